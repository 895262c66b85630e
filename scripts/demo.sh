#!/usr/bin/env bash
# Builds the library, the routines and the host, and runs the host on the
# example cases.
# Usage: scripts/demo.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
# What the build needs; not valgrind, which only the tests and benchmarks use.
scripts/setup.sh
build=${1:-build}
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Builds only what it runs, and leaves the directory's test and benchmark
# settings as they are for scripts/test.sh, with test.sh's flags: either one
# reuses what the other compiled.
scripts/configure-native.sh "$build"
cmake --build "$build" -j "$jobs" --target qvhost qvmodels routines
python3 scripts/demo.py "$build/bin/qvhost" examples
