#!/usr/bin/env bash
# Builds the library, the stand-in platform, the host and every test, and runs
# every test; fails when no test ran.
# Usage: scripts/test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh native
build=${1:-build}
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Tests and benchmarks on, whatever the build directory's cache says: a build
# directory configured before may have them off.
# Line tables only: enough for a backtrace, and the heavy template files
# compile about a tenth faster than with full debug information.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  -DQV_TESTS=ON -DQV_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
