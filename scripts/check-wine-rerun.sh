#!/usr/bin/env bash
# Checks that the wine wrapper of a Windows build runs a program again only
# for wine's known death at exit, and with the loader of its width, against a
# stand-in wine that acts each case.
# Usage: scripts/check-wine-rerun.sh WINE_RUN_SCRIPT
set -euo pipefail
wrapper=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/wine" <<'WINE'
#!/bin/bash
# The stand-in: prints what the case says, then ends as it says. Called as
# the 32-bit loader on a 64-bit prefix it cannot start, as on a machine that
# has wine32 but runs no 32-bit program.
if [ "$WINEARCH" = win64 ] && [ "$(basename "$0")" = wine ]; then
  echo "wine: cannot execute the 32-bit loader" >&2
  exit 126
fi
json=""
for arg in "$@"; do
  case "$arg" in --gtest_output=json:*) json=${arg#--gtest_output=json:Z:} json=${json//\\//} ;; esac
done
case "$CASE" in
  passed-then-died) echo "[  PASSED  ] 1 test." ;;
  failed-then-died) echo "[  FAILED  ] 1 test, listed below:" && echo "[  PASSED  ] 0 tests." ;;
  died-midway) echo "[ RUN      ] Suite.Test" ;;
  listed-then-died) echo "Suite." && echo '{"testsuites": []}' >"$json" ;;
  listing-cut-short) echo "Suite." ;;
  passed) echo "[  PASSED  ] 1 test." && exit 0 ;;
  failed) echo "[  FAILED  ] 1 test" && exit 1 ;;
esac
kill -SEGV $$
WINE
cp "$dir/wine" "$dir/wine64"
printf '#!/bin/sh\nexit 0\n' >"$dir/wineserver"
chmod +x "$dir/wine" "$dir/wine64" "$dir/wineserver"
failures=0
# case, expected status, expected reruns, program arguments
while read -r case status reruns args; do
  rm -f "$dir/reruns"
  got=0
  CASE=$case PATH="$dir:$PATH" QV_WINE_RERUNS="$dir/reruns" "$wrapper" prog.exe $args >/dev/null 2>&1 || got=$?
  n=0
  [ -f "$dir/reruns" ] && n=$(wc -l <"$dir/reruns")
  if [ "$got" != "$status" ] || [ "$n" != "$reruns" ]; then
    echo "FAILED $case: status $got (expected $status), reruns $n (expected $reruns)"
    failures=$((failures + 1))
  fi
done <<'CASES'
passed-then-died  139 2 --gtest_filter=Suite.Test
failed-then-died  139 0 --gtest_filter=Suite.Test
died-midway       139 0 --gtest_filter=Suite.Test
listed-then-died  139 2 --gtest_list_tests
listing-cut-short 139 0 --gtest_list_tests
passed            0   0 --gtest_filter=Suite.Test
failed            1   0 --gtest_filter=Suite.Test
CASES
[ "$failures" = 0 ] && echo "the wrapper reruns only wine's death after a whole passing result"
exit "$failures"
