#!/usr/bin/env bash
# Cross-builds the library, the stand-in platform and the host for 32-bit
# Windows (PE32 DLLs and programs in <build>/bin) and runs every test under wine.
# Usage: scripts/build-windows.sh [build-dir]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows
build=${1:-build-windows}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DQV_GTEST_FROM_SOURCE=ON -DQV_BENCH=OFF -DQV_FUZZ=OFF >/dev/null
# Ends the wine processes of the build's prefix, which otherwise linger a while.
trap '"$build/wine-run.sh" --server -k >/dev/null 2>&1 || true' EXIT
# Under parallel load the wine process now and then dies with SIGSEGV as a
# program ends, after the program has printed its whole result: the build,
# whose test discovery runs the programs, and a test that dies are tried up to
# three times.
cross_build() { cmake --build "$build" -j "$jobs"; }
cross_build || cross_build || cross_build
ctest --test-dir "$build" --output-on-failure -j "$jobs" --repeat until-pass:3
