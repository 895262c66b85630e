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
# directory configured before may have them off. The flags are demo.sh's.
scripts/configure-native.sh "$build" -DQV_TESTS=ON -DQV_BENCH=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
