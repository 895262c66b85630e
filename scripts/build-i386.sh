#!/usr/bin/env bash
# Builds the library, the stand-in platform and the host for 32-bit Linux
# (-m32) and runs every test.
# Usage: scripts/build-i386.sh [build-dir]   (default build-i386)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh i386
build=${1:-build-i386}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/i686-linux.cmake" \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DQV_GTEST_FROM_SOURCE=ON -DQV_BENCH=OFF -DQV_FUZZ=OFF >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
