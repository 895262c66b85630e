#!/usr/bin/env bash
# Cross-builds the library, the stand-in platform and the host for 32-bit
# Windows (PE32 DLLs and programs in <build>/bin) and runs every test under
# wine. Where the machine cannot run 32-bit programs, wine cannot either: the
# build is then made and the DLL's export table checked, and the tests are not
# run (QV_NO_I386=1 takes that path anywhere).
# Usage: scripts/build-windows.sh [build-dir]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/machine.sh
scripts/setup.sh windows
build=${1:-build-windows}
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}
run_tests=1
qv_runs_i386 || run_tests=0
[ "$run_tests" = 1 ] && scripts/setup.sh wine
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DQV_GTEST_FROM_SOURCE=ON \
  -DQV_TESTS=ON -DQV_BENCH=OFF -DQV_FUZZ=OFF >/dev/null
if [ "$run_tests" = 1 ]; then
  cmake --build "$build" -j "$jobs"
else
  # Test programs that cannot run here are not built: over half of the
  # stage's compile time, and no check reads them.
  cmake --build "$build" -j "$jobs" --target qvmodels qvhost routines
fi

if [ "$run_tests" = 0 ]; then
  # What can be checked without running a Windows program.
  # The models the sources export, listed when the build was configured; a
  # build with tests carries the formatter's test hooks too.
  python3 scripts/check_exports.py objdump i686-w64-mingw32-objdump "$build/bin/qvmodels.dll" "$build/ModelList.inc" \
    --test-hooks
  objects=$(find "$build/CMakeFiles/qvmodels.dir" -name '*.obj' | sort | paste -sd '|')
  cmake -DNM=i686-w64-mingw32-nm "-DOBJECTS=$objects" -P cmake/CheckInstancesOnce.cmake
  echo "################################################################"
  echo "WINDOWS TESTS NOT RUN: wine runs 32-bit Windows programs as 32-bit"
  echo "Linux processes, and this machine cannot run those ($i386_why)."
  echo "Built the library, the host and the routines, and checked the DLL's"
  echo "export table; no test program was built or ran."
  echo "################################################################"
  exit 0
fi

# Ends the wine processes of the build's prefix, which otherwise linger a while.
trap '"$build/wine-run.sh" --server -k >/dev/null 2>&1 || true' EXIT
rm -f "$build/wine-reruns.log"
status=0
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" || status=$?
reruns=0
[ -f "$build/wine-reruns.log" ] && reruns=$(wc -l <"$build/wine-reruns.log")
echo "wine reruns (a program passed whole, then wine died as it ended): $reruns"
exit "$status"
