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

# The files in parallel, each printing its difference and, last, its name
# after a marker when it differs.
check_one() {
  if ! "$tool" --style=file "$1" | diff -u --label "$1" --label "$1 (formatted)" "$1" -; then echo "@@unformatted $1"; fi
}
export -f check_one
export tool
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}
out=$(printf '%s\0' ${files[@]+"${files[@]}"} | xargs -0 -r -n 8 -P "$jobs" bash -c 'for f; do check_one "$f"; done' _)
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
