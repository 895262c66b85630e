#!/usr/bin/env bash
# Builds the library, the stand-in platform and the host for 32-bit Linux
# (-m32) and runs every test: natively where the machine runs 32-bit
# programs, otherwise under qemu-user (QV_NO_I386=1 takes that path anywhere),
# qvhost's own tests among them: they start qvhost through the emulator too
# (QV_TEST_EMULATOR), so that every example is solved and every case of the
# README run as the 32-bit build.
# Usage: scripts/build-i386.sh [build-dir]   (default build-i386)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/machine.sh
scripts/setup.sh i386
build=${1:-build-i386}
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}
emulator=(-UCMAKE_CROSSCOMPILING_EMULATOR)
how="natively"
# Run natively, the tests cost a small part of the compile, which -O1 cuts
# by a third; under qemu, where the run costs most, -O2. SSE2 arithmetic
# with -ffp-contract=off rounds alike at either level.
level=-O1
if qv_runs_i386; then
  echo "32-bit programs run natively"
else
  level=-O2
  echo "32-bit programs cannot run natively ($i386_why): the tests run under qemu-i386"
  scripts/setup.sh qemu
  emulator=(-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/qemu-i386)
  how="under qemu-i386 (no 32-bit execution here)"
fi
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/i686-linux.cmake" \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=$level -DNDEBUG" -DQV_GTEST_FROM_SOURCE=ON \
  -DQV_TESTS=ON -DQV_BENCH=OFF -DQV_FUZZ=OFF "${emulator[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
status=0
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" || status=$?
# Every entry, qvhost's own tests among them: none is left out.
listed=$(ctest --test-dir "$build" -N | sed -n 's/^Total Tests: //p')
if [ "$status" = 0 ]; then
  qv_note "all $listed test entries ran $how, qvhost's own tests (every example, the README's cases) among them"
else
  qv_note "$listed test entries ran $how; some FAILED"
fi
exit "$status"
