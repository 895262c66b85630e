#!/usr/bin/env bash
# Checks that the C++ files a change touches are formatted as .clang-format
# says, each file as a whole (so the tree comes to the format as it is
# worked on), with clang-format 14: other versions format differently.
#
# Usage: scripts/check-format.sh [base commit]
#
# The change is what differs between the base and the working tree. Without
# a base: on a branch, its merge-base with main; on main itself (or a clone
# that has no main), the first parent of the last commit. A clone without
# that parent (a clone of depth 1) cannot tell what changed and fails.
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

base=${1:-}
if [ -z "$base" ]; then
  for main in main origin/main; do
    if git rev-parse -q --verify "$main^{commit}" >/dev/null; then
      fork=$(git merge-base HEAD "$main" || true)
      if [ -n "$fork" ] && [ "$fork" != "$(git rev-parse HEAD)" ]; then base=$fork; fi
      break
    fi
  done
fi
if [ -z "$base" ]; then
  if ! git rev-parse -q --verify 'HEAD^1^{commit}' >/dev/null; then
    echo "check-format: the last commit has no parent here (a shallow clone?); pass a base commit" >&2
    exit 2
  fi
  base=HEAD^1
fi
base_id=$(git rev-parse --verify "$base^{commit}")

files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(
  git diff -z --name-only --diff-filter=ACMR "$base_id" -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.inc')

bad=()
for f in ${files[@]+"${files[@]}"}; do
  if ! "$tool" --style=file "$f" | diff -u --label "$f" --label "$f (formatted)" "$f" -; then bad+=("$f"); fi
done

echo "check-format: ${#files[@]} file(s) changed since $(git rev-parse --short "$base_id"), ${#bad[@]} not formatted"
if [ ${#bad[@]} -gt 0 ]; then
  echo "to format them: $tool -i ${bad[*]}"
  exit 1
fi
