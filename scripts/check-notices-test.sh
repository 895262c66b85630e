#!/usr/bin/env bash
# The check of the package's notices (scripts/check_notices.py) against
# packages made to pass and to fail it: a whole one passes, and each with
# one thing missing (a runtime DLL's notice, the exception in the GCC
# runtime's, winpthreads' licence text, the GPL's text, the note on
# installing, a DLL the note leaves out) fails. The DLLs are empty files: the
# check reads the folder, not them.
# Usage: scripts/check-notices-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

gcc_notice='The following runtime libraries are licensed under the terms of the
GNU General Public License (v3 or later) with version 3.1 of the GCC
Runtime Library Exception (included in this file):
GCC RUNTIME LIBRARY EXCEPTION
Version 3.1, 31 March 2009'
pthread_notice='Files: mingw-w64-libraries/winpthreads/*
License: expat
  * Redistributions in binary form must reproduce the above copyright
    notice, this list of conditions and the following disclaimer.
License: expat
 Permission is hereby granted, free of charge, to any person obtaining'

# A whole package in $1.
whole() {
  mkdir -p "$1/licenses"
  : >"$1/qvmodels.dll"
  for dll in libgcc_s_dw2-1.dll libstdc++-6.dll; do
    : >"$1/$dll"
    printf '%s\r\n' "$gcc_notice" >"$1/licenses/$dll.txt"
  done
  : >"$1/libwinpthread-1.dll"
  printf '%s\n' "$pthread_notice" >"$1/licenses/libwinpthread-1.dll.txt"
  printf '                    GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007\n' \
    >"$1/licenses/GPL-3.txt"
  printf 'qvmodels.dll libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll\n' >"$1/INSTALL.txt"
}

check() { python3 scripts/check_notices.py "$1" qvmodels.dll >"$work/out" 2>&1; }

whole "$work/whole"
if ! check "$work/whole"; then
  echo "check-notices-test: a whole package failed the check:" >&2
  cat "$work/out" >&2
  exit 1
fi

failed=0 count=0
# Each case: a name, and what it takes from a whole package.
while IFS='|' read -r name change; do
  count=$((count + 1))
  package="$work/case$count"
  whole "$package"
  (cd "$package" && eval "$change")
  if check "$package"; then
    echo "check-notices-test: a package with $name passed the check" >&2
    failed=1
  elif ! grep -q . "$work/out"; then
    echo "check-notices-test: a package with $name failed the check without a word" >&2
    failed=1
  fi
done <<'CASES'
no notice for libwinpthread-1.dll|rm licenses/libwinpthread-1.dll.txt
no licenses folder|rm -r licenses
winpthreads' notice without its licence text|sed -i '/Permission/d' licenses/libwinpthread-1.dll.txt
libstdc++'s notice without the exception|sed -i '/EXCEPTION/d' licenses/libstdc++-6.dll.txt
an empty notice for libgcc|: >licenses/libgcc_s_dw2-1.dll.txt
no GPL text|rm licenses/GPL-3.txt
no note on installing|rm INSTALL.txt
a note that leaves out a DLL|sed -i 's/libwinpthread-1.dll//' INSTALL.txt
a DLL the notices do not know|: >libextra.dll; echo libextra.dll >>INSTALL.txt
CASES
[ "$failed" = 0 ] && echo "check-notices-test: the notice check passes a whole package and fails each with a notice missing"
exit "$failed"
