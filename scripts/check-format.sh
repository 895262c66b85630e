#!/usr/bin/env bash
# Checks that the C++ files are formatted as .clang-format says, each file
# as a whole, with clang-format 14: other versions format differently.
#
# Usage: scripts/check-format.sh [base commit]
#
# Without a base every C++ file the tree tracks is checked (the tree is kept
# formatted, so CI needs no history to tell what changed); with one, only the
# files that differ between the base and the working tree. Tables that are
# aligned by hand say `// clang-format off` above their rows.
# CLANG_FORMAT names another clang-format 14 program.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$tool" >/dev/null; then
  echo "check-format: $tool not found (Debian package clang-format-14)" >&2
  exit 2
fi
if ! "$tool" --version | grep -q 'version 14\.'; then
  echo "check-format: $tool is not clang-format 14: $("$tool" --version)" >&2
  exit 2
fi

files=()
if [ $# -gt 0 ]; then
  base_id=$(git rev-parse --verify "$1^{commit}")
  what="changed since $(git rev-parse --short "$base_id")"
  while IFS= read -r -d '' f; do files+=("$f"); done < <(
    git diff -z --name-only --diff-filter=ACMR "$base_id" -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.inc')
else
  what="in the tree"
  while IFS= read -r -d '' f; do files+=("$f"); done < <(
    git ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.inc')
fi

# One clang-format run for many files names those that differ (its start-up
# was most of the time of a run per file: 48 s on one core against 3 s); it
# fails only when it cannot format. Those files are then each formatted
# whole, and their difference printed, the name last after a marker.
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}
listing=""
if [ ${#files[@]} -gt 0 ] && ! listing=$(printf '%s\0' "${files[@]}" |
  xargs -0 -r -n 64 -P "$jobs" "$tool" --style=file --dry-run 2>&1); then
  printf '%s\n' "$listing" >&2
  echo "check-format: $tool failed" >&2
  exit 2
fi
differ=()
while IFS= read -r f; do differ+=("$f"); done < <(
  printf '%s\n' "$listing" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: [a-z]*: code should be clang-formatted.*/\1/p' | sort -u)
# It prints nothing for a formatted file: output that names no file is a
# message this script does not know, and fails the check.
if [ -n "$listing" ] && [ ${#differ[@]} -eq 0 ]; then
  printf '%s\n' "$listing" >&2
  echo "check-format: $tool printed what this script cannot read" >&2
  exit 2
fi
check_one() {
  if ! "$tool" --style=file "$1" | diff -u --label "$1" --label "$1 (formatted)" "$1" -; then echo "@@unformatted $1"; fi
}
out=""
for f in ${differ[@]+"${differ[@]}"}; do out+=$(check_one "$f")$'\n'; done
bad=()
while IFS= read -r line; do
  case $line in
    "@@unformatted "*) bad+=("${line#@@unformatted }") ;;
    *) printf '%s\n' "$line" ;;
  esac
done <<<"$out"

echo "check-format: ${#files[@]} file(s) $what, ${#bad[@]} not formatted"
if [ ${#bad[@]} -gt 0 ]; then
  echo "to format them: $tool -i ${bad[*]}"
  exit 1
fi
