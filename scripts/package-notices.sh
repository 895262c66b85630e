#!/usr/bin/env bash
# Writes into a package folder the notices of the compiler's runtime DLLs
# that ship in it, and its note on installing (INSTALL.txt). Each runtime
# DLL's notice, licenses/<dll>.txt, is the copyright file of the Debian
# package the DLL came from, as installed on this machine (the package, its
# version and its source package named above it); the GPL's text, which the
# GCC runtime's notice refers to, is licenses/GPL-3.txt. The mingw-w64
# runtime, which the compiler links into every DLL it makes (its start-up
# code, and gdtoa's number conversions with the C library's functions that
# use them), has its own notice, licenses/mingw-w64-runtime.txt, made the
# same way from the package that holds it. Texts get Windows line ends.
# With --note it writes INSTALL.txt alone, for the DLLs the folder holds.
# Usage: scripts/package-notices.sh FOLDER COMPILER OWN_DLL
#        scripts/package-notices.sh --note FOLDER OWN_DLL
set -euo pipefail

crlf() { sed 's/\r$//; s/$/\r/'; }

# The runtime DLLs of the folder: every DLL but its own, into $runtime.
runtime_dlls() {
  local dll
  runtime=()
  for dll in "$folder"/*.dll; do
    [ "$(basename "$dll")" = "$own" ] || runtime+=("$(basename "$dll")")
  done
}

# INSTALL.txt: what the host needs, where the DLLs go, how to check them,
# and their notices. What it says of the host is what the library is built
# for: a 32-bit DLL loaded into the host's process beside the host's
# orvexp.dll and Stemvale.dll, which it imports. The rest is Windows' own
# loader: its search order, one DLL of a name in a process, its error
# numbers.
write_note() {
  local name
  {
    cat <<NOTE
$own: the model library, for 32-bit Windows

What the host needs
-------------------
$own is a 32-bit (x86) DLL: only a 32-bit host program loads
it. Windows refuses a 32-bit DLL to a 64-bit program (error 193).

The host loads $own into its own process, beside its own
orvexp.dll and Stemvale.dll, which $own imports. How a host is
told which model library to load is the host's own: see its
documentation. The stand-in host qvhost.exe loads the $own of
its own folder, or the file its --library option names.

Installing
----------
Copy every DLL of this folder together into the folder of the host's
program, where the host's own orvexp.dll and Stemvale.dll are:

NOTE
    printf '  %-20s  the model library\n' "$own"
    for name in "${runtime[@]}"; do printf '  %-20s  the C++ runtime of the compiler that built it\n' "$name"; done
    cat <<NOTE

Windows looks for the DLLs a library imports among those the process has
loaded, then in the folder of the program that loads it, its system
folders, the current folder and PATH: not beside the library. So the
runtime DLLs must sit in the host's folder too.

Where the host's folder already holds DLLs of the runtime's names, do not
overwrite them: a process holds one DLL of a name, which every library
in it shares, the host's own among them. Copy $own and only the
runtime DLLs the folder lacks, and check the install (below). Where it
fails with error 127, the folder's runtime is of another version than
the one $own was built with: keep a copy of the folder's runtime
DLLs, put this package's in their place, and check both $own and
the host itself. Where the host then fails, put its copies back: that
host's libraries and this $own cannot share one runtime.

Checking
--------
With the stand-in host, in its folder:

  qvhost.exe info    loads $own, initialises it, lists its entry
                     points
  qvhost.exe list    the models a case can run

With the host itself, build a flowsheet with one of the library's
models (PROPS_VAPOR, say). Where $own cannot be loaded, the
Windows error number says why:

  126  a DLL it imports is not found: a runtime DLL, orvexp.dll or
       Stemvale.dll is not in the host's folder
  127  a DLL of one of those names but of another version was found
       first
  193  the program is 64-bit, or a DLL is not a 32-bit Windows DLL

Licences
--------
$own is this project's. The runtime DLLs are not, and every DLL
here, $own too, carries the mingw-w64 runtime linked in. Their
notices:

NOTE
    for name in "${runtime[@]}"; do printf '  %-32s  %s\n' "licenses/$name.txt" "the notice of that DLL"; done
    printf '  %-32s  %s\n' licenses/mingw-w64-runtime.txt "the mingw-w64 runtime's, with gdtoa's"
    printf '  %-32s  %s\n' licenses/GPL-3.txt "the GPL-3.0, which the GCC runtime's"
    printf '  %-32s  %s\n' "" "notice names"
    cat <<NOTE

The GCC runtime ships under the GPL-3.0 with the GCC Runtime Library
Exception.
Keep the licenses folder with the DLLs wherever they are copied on: their
licences ask for their notices with every binary copy.
NOTE
  } | crlf >"$folder/INSTALL.txt"
}

if [ "${1:-}" = --note ]; then
  folder=$2 own=$3
  runtime_dlls
  write_note
  exit 0
fi
folder=$1 compiler=$2 own=$3

# The installed package that holds a file: by the path the compiler gives,
# else by that path with its links resolved.
package_of() {
  local path
  for path in "$1" "$(realpath "$1")"; do
    if dpkg -S "$path" >/dev/null 2>&1; then
      dpkg -S "$path" | head -n 1 | sed 's/: .*//; s/:.*//'
      return 0
    fi
  done
  return 1
}

# The installed package that holds the compiler's file $1 (a DLL, or the
# runtime's library), into $pkg, and its copyright file, into $copyright.
find_copyright() {
  local from
  from=$("$compiler" -print-file-name="$1")
  if [ ! -f "$from" ] || ! pkg=$(package_of "$from"); then
    echo "package-notices: no installed package holds $1 ($from): its notice is unknown" >&2
    exit 1
  fi
  copyright=/usr/share/doc/$pkg/copyright
  if [ ! -s "$copyright" ]; then
    echo "package-notices: $pkg, which holds $1, has no copyright file ($copyright)" >&2
    exit 1
  fi
}

# The package's version and source package, then its copyright file.
from_package() {
  echo "from the Debian package $(dpkg-query -W -f='${Package} ${Version}' "$pkg"),"
  echo "built from the source package $(dpkg-query -W -f='${source:Package}' "$pkg"), where its source is."
  echo "The package's copyright file follows."
  echo
  cat "$copyright"
}

rm -rf "$folder/licenses"
mkdir -p "$folder/licenses"
runtime_dlls
for name in "${runtime[@]}"; do
  find_copyright "$name"
  {
    echo "$name comes unchanged, but for its debug information (stripped),"
    from_package
  } | crlf >"$folder/licenses/$name.txt"
done
find_copyright libmingwex.a
{
  echo "The mingw-w64 runtime: every DLL of this folder, $own too, carries"
  echo "parts of it, linked in by the compiler: its start-up code, and gdtoa's"
  echo "conversions of floating-point numbers where the C library's functions"
  echo "that use them are called. The runtime is under the ZPL-2.1 (Files: *"
  echo "below), gdtoa under the licences of Lucent Technologies and David M. Gay"
  echo "(Files: mingw-w64-crt/gdtoa/*). It comes"
  from_package
} | crlf >"$folder/licenses/mingw-w64-runtime.txt"
crlf </usr/share/common-licenses/GPL-3 >"$folder/licenses/GPL-3.txt"

write_note
