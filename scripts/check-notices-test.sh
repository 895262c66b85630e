#!/usr/bin/env bash
# The check of the package's notices (scripts/check_notices.py) against
# packages made to pass and to fail it: a whole one passes, and each with one
# fault planted (a notice missing, empty, cut short or unfinished, a licence
# text cut or changed, the mingw-w64 runtime's notice only inside another's,
# a note on installing that leaves something out) fails, naming that fault:
# each case passes only where the branch of the check that finds it is there.
# The whole package holds the licence texts as Debian's copyright files do
# (indented, "." for an empty line), the GPL as Debian ships it, and the
# note on installing that scripts/package-notices.sh writes, which must also
# tell a Windows user what the check does not ask for (below). The DLLs are
# empty files: the check reads the folder, not them.
# Usage: scripts/check-notices-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# The cases' changes run in each case's folder and reach the scripts here.
# shellcheck disable=SC2034
here=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gpl=/usr/share/common-licenses/GPL-3
if [ ! -s "$gpl" ]; then
  echo "check-notices-test: no GPL-3 text at $gpl (Debian's base-files has it)" >&2
  exit 1
fi

crlf() { sed 's/\r$//; s/$/\r/'; }
# A licence text of scripts/notices as a Debian copyright file's stanza has it.
stanza() {
  printf 'License: %s\n' "$1"
  sed 's/^/ /; s/^ $/ ./' "scripts/notices/$1.txt"
  echo
}

# A whole package in $1.
whole() {
  mkdir -p "$1/licenses"
  : >"$1/qvmodels.dll"
  for dll in libgcc_s_dw2-1.dll libstdc++-6.dll; do
    : >"$1/$dll"
    {
      echo "The following runtime libraries are licensed under the terms of the"
      echo "GNU General Public License (v3 or later) with version 3.1 of the GCC"
      echo "Runtime Library Exception (included in this file):"
      echo
      cat scripts/notices/GCC-exception-3.1.txt
    } | crlf >"$1/licenses/$dll.txt"
  done
  : >"$1/libwinpthread-1.dll"
  {
    printf 'Files: mingw-w64-libraries/winpthreads/*\nCopyright: 2011-2016 mingw-w64 project\n'
    stanza expat
    printf 'Files: mingw-w64-libraries/winpthreads/include/pthread.h\nCopyright: 2010 Lockless Inc.\n'
    stanza BSD-3-clause-Lockless
  } >"$1/licenses/libwinpthread-1.dll.txt"
  {
    printf 'Files: *\nCopyright: 2009-2016 the mingw-w64 project\n'
    stanza ZPL-2.1
    printf 'Files: mingw-w64-crt/gdtoa/*\nCopyright: 1997-2001 Lucent Technologies\n'
    stanza Lucent
    printf 'Files: mingw-w64-crt/gdtoa/qnan.c\nCopyright: 2004, 2005 David M. Gay\n'
    stanza David-Gay
  } | crlf >"$1/licenses/mingw-w64-runtime.txt"
  crlf <"$gpl" >"$1/licenses/GPL-3.txt"
  scripts/package-notices.sh --note "$1" qvmodels.dll
}

whole "$work/whole"
if ! python3 scripts/check_notices.py "$work/whole" qvmodels.dll >"$work/out" 2>&1; then
  echo "check-notices-test: a whole package failed the check:" >&2
  cat "$work/out" >&2
  exit 1
fi

# What the note must tell beside what the check asks for: a phrase of its
# text (lines joined, lower case) and what it tells.
note=$(tr -d '\r' <"$work/whole/INSTALL.txt" | tr '\n' ' ' | tr -s ' ' | tr '[:upper:]' '[:lower:]')
while IFS='|' read -r phrase tells; do
  if [[ "$note" != *"$phrase"* ]]; then
    echo "check-notices-test: INSTALL.txt does not say $tells (\"$phrase\")" >&2
    exit 1
  fi
done <<'TELLS'
only a 32-bit host program loads it|that only a 32-bit host loads the DLL
beside its own orvexp.dll and stemvale.dll|where the host finds the DLL
how a host is told which model library to load is the host's own|who tells the host which library to load
already holds dlls of the runtime's names, do not overwrite them|what to do where the host's folder holds the runtime
qvhost.exe info|how to check the install
126 a dll it imports is not found|what a failed load's error number means
TELLS

# Each case: a name, what the check must say, and what it changes in a whole
# package. Each is planted in a copy of the whole one; one Python checks them
# all (its start costs more than a check), the first through the command too.
names=() says=() count=0
while IFS='|' read -r name said change; do
  count=$((count + 1))
  names+=("$name") says+=("$said")
  cp -r "$work/whole" "$work/case$count"
  (cd "$work/case$count" && eval "$change")
done <<'CASES'
no notice for libwinpthread-1.dll|libwinpthread-1.dll ships without its notice|rm licenses/libwinpthread-1.dll.txt
no licenses folder|libstdc++-6.dll ships without its notice|rm -r licenses
winpthreads' notice without its licence text|does not hold the whole expat licence text|sed -i '/Permission/d' licenses/libwinpthread-1.dll.txt
libstdc++'s notice without the exception|does not hold the whole GCC-exception-3.1|sed -i '/EXCEPTION/,$d' licenses/libstdc++-6.dll.txt
libgcc's exception cut before its last section|does not hold the whole GCC-exception-3.1|sed -i '/No Weakening/,$d' licenses/libgcc_s_dw2-1.dll.txt
an empty notice for libgcc|(licenses/libgcc_s_dw2-1.dll.txt) is empty|: >licenses/libgcc_s_dw2-1.dll.txt
a notice that reads TODO|(licenses/libstdc++-6.dll.txt) is not finished: it reads "TODO"|echo TODO >licenses/libstdc++-6.dll.txt
a TODO left in a whole notice|(licenses/libwinpthread-1.dll.txt) is not finished: it reads "TODO"|echo 'TODO: check the years' >>licenses/libwinpthread-1.dll.txt
no GPL text|licenses/GPL-3.txt is missing|rm licenses/GPL-3.txt
a GPL text cut before its appendix|licenses/GPL-3.txt is not the whole GPL-3.0|sed -i '/END OF TERMS AND CONDITIONS/,$d' licenses/GPL-3.txt
a GPL text cut at its middle|licenses/GPL-3.txt is not the whole GPL-3.0|head -c 17000 licenses/GPL-3.txt >cut && mv cut licenses/GPL-3.txt
a GPL text with one word changed|licenses/GPL-3.txt is not the whole GPL-3.0|sed -i '0,/modify it/s//change it/' licenses/GPL-3.txt
the runtime's notice only inside winpthreads'|without its notice (licenses/mingw-w64-runtime.txt)|cat licenses/mingw-w64-runtime.txt >>licenses/libwinpthread-1.dll.txt && rm licenses/mingw-w64-runtime.txt
the runtime's notice without gdtoa's licence|does not hold the whole Lucent licence text|sed -i '/LUCENT DISCLAIMS/d' licenses/mingw-w64-runtime.txt
the runtime's notice without its ZPL|does not hold the whole ZPL-2.1 licence text|sed -i '/Servicemarks/d' licenses/mingw-w64-runtime.txt
no note on installing|no note on installing (INSTALL.txt)|rm INSTALL.txt
a note that leaves out a DLL|INSTALL.txt does not say where libwinpthread-1.dll goes|sed -i 's/  libwinpthread-1.dll//' INSTALL.txt
a note that only lists the DLLs|INSTALL.txt does not say where the DLLs go|echo qvmodels.dll libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll >INSTALL.txt
a note that names no notice|INSTALL.txt does not name the notice licenses/GPL-3.txt|sed -i '/licenses\//d' INSTALL.txt
a note that lets the notices be left behind|INSTALL.txt does not say that the licenses folder stay|sed -i '/^Keep/d' INSTALL.txt
an unfinished note|INSTALL.txt is not finished: it reads "TBD"|echo 'Upgrading: TBD' >>INSTALL.txt
a DLL the notices do not know|libextra.dll is a DLL whose licence the check does not know|: >libextra.dll; echo 'Copyright 2020 someone' >licenses/libextra.dll.txt; "$here/scripts/package-notices.sh" --note . qvmodels.dll
CASES
python3 - "$work" "$count" <<'CHECK'
import os
import sys

sys.path.insert(0, "scripts")
import check_notices

work, count = sys.argv[1], int(sys.argv[2])
for case in range(1, count + 1):
    problems = check_notices.check(os.path.join(work, "case%d" % case), {"qvmodels.dll"})
    with open(os.path.join(work, "case%d.out" % case), "w") as f:
        f.write("".join(p + "\n" for p in problems))
CHECK
failed=0
if python3 scripts/check_notices.py "$work/case1" qvmodels.dll >"$work/out" 2>&1 || ! cmp -s <(sed 1d "$work/out" | sed 's/^  //') "$work/case1.out"; then
  echo "check-notices-test: the check's command does not fail with what it found in a package with ${names[0]}:" >&2
  cat "$work/out" >&2
  failed=1
fi
for ((i = 1; i <= count; i++)); do
  if [ ! -s "$work/case$i.out" ]; then
    echo "check-notices-test: a package with ${names[i - 1]} passed the check" >&2
    failed=1
  elif ! grep -qF -- "${says[i - 1]}" "$work/case$i.out"; then
    echo "check-notices-test: a package with ${names[i - 1]} failed the check without saying \"${says[i - 1]}\":" >&2
    cat "$work/case$i.out" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "check-notices-test: the notice check passes a whole package and fails each of $count with a fault planted, naming it"
exit "$failed"
