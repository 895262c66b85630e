#!/usr/bin/env bash
# Fails when a build without tests (the one to ship) would compile the
# library's sources in other groups than the tested build at BUILD does: a
# source that a build with tests compiles apart (for its own definitions)
# joins its folder's group without them, where its file-local names may
# clash with its neighbours'. Only configures; compiles nothing.
# Usage: scripts/check-unity.sh CMAKE SOURCE_DIR BUILD_DIR
set -euo pipefail
cmake=$1 src=$2 build=$3
groups() { (cd "$1/CMakeFiles/qvmodels.dir/Unity" && for f in *.cxx; do echo "== $f"; grep '#include' "$f"; done); }
ship=$(mktemp -d)
trap 'rm -rf "$ship"' EXIT
"$cmake" -S "$src" -B "$ship" -DQV_TESTS=OFF -DQV_BENCH=OFF >/dev/null
if ! diff <(groups "$build") <(groups "$ship"); then
  echo "a build without tests groups the library's sources otherwise (< tested, > without tests)"
  exit 1
fi
echo "the library's $(groups "$build" | grep -c '^==') groups are the same with and without tests"
