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
# Usage: scripts/package-notices.sh FOLDER COMPILER OWN_DLL
set -euo pipefail
folder=$1 compiler=$2 own=$3

crlf() { sed 's/\r$//; s/$/\r/'; }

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
runtime=()
for dll in "$folder"/*.dll; do
  name=$(basename "$dll")
  [ "$name" = "$own" ] && continue
  runtime+=("$name")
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

{
  cat <<NOTE
$own: the model library, for 32-bit Windows

Installing
----------
Copy every DLL of this folder together into the folder of the host's
program, where the host's own orvexp.dll and Stemvale.dll are:

NOTE
  printf '  %-20s  the model library\n' "$own"
  for name in "${runtime[@]}"; do printf '  %-20s  the C++ runtime of the compiler that built it\n' "$name"; done
  cat <<NOTE

Windows looks for the DLLs a library needs beside the program that loads it
(or on PATH), not beside the library, so the runtime DLLs must sit there
too. Where another program's runtime DLLs of the same names are found
first, replace neither: keep this package's in the host's folder, which
Windows searches first.

Licences
--------
$own is this project's. The runtime DLLs are not, and every DLL here,
$own too, carries the mingw-w64 runtime linked in. Their notices:

NOTE
  for name in "${runtime[@]}"; do printf '  %-36s  %s\n' "licenses/$name.txt" "the notice of $name"; done
  printf '  %-36s  %s\n' licenses/mingw-w64-runtime.txt "the mingw-w64 runtime's, with gdtoa's"
  printf '  %-36s  %s\n' licenses/GPL-3.txt "the GPL-3.0, which the GCC runtime's notice names"
  cat <<NOTE

The GCC runtime ships under the GPL-3.0 with the GCC Runtime Library
Exception. Keep the licenses folder with the DLLs wherever they are copied
on: their licences ask for their notices with every binary copy.
NOTE
} | crlf >"$folder/INSTALL.txt"
