#!/usr/bin/env bash
# Cross-builds the library, the stand-in platform and the host for 32-bit
# Windows, the target (PE32 DLLs and programs in <build>/bin), and runs every
# test under wine. Where the machine cannot run 32-bit programs, 32-bit wine
# cannot either: the 32-bit library, host and routines are then built and the
# DLL's export table checked. With QV_WINE64=1 the tests then run as a 64-bit
# Windows build (<build>-x86_64) under 64-bit wine, with the same C runtime
# and Windows calls: about seven more minutes on two cores, which CI's budget
# does not hold beside the 32-bit tests under qemu. QV_NO_I386=1 takes the
# no-32-bit path anywhere. The stage says which it ran.
# Usage: scripts/build-windows.sh [build-dir]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/machine.sh
scripts/setup.sh windows
build=${1:-build-windows}
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Configures a Windows build with a toolchain of cmake/toolchains, at an
# optimisation level.
configure() {
  cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$2.cmake" \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=$3 -DNDEBUG" -DQV_GTEST_FROM_SOURCE=ON \
    -DQV_TESTS=ON -DQV_BENCH=OFF -DQV_FUZZ=OFF >/dev/null
}

# Runs every test of a build under its wine; the wine processes of the
# build's prefix, which otherwise linger a while, are ended afterwards.
run_tests() {
  local status=0 reruns=0
  rm -f "$1/wine-reruns.log"
  ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs" || status=$?
  "$1/wine-run.sh" --server -k >/dev/null 2>&1 || true
  [ -f "$1/wine-reruns.log" ] && reruns=$(wc -l <"$1/wine-reruns.log")
  echo "wine reruns (a program passed whole, then wine died as it ended): $reruns"
  return "$status"
}

# No module of ours has a thread_local object with a destructor: in a DLL
# (and a program) built by mingw it is destroyed after the thread's copy of
# it has been freed, and a thread that ends can crash. Such an object
# registers its destructor through __cxa_thread_atexit.
check_thread_exit() {
  local module found=""
  for module in "$2"/bin/*.dll "$2"/bin/*.exe; do
    case $(basename "$module") in libgcc_s_*.dll | libstdc++-6.dll | libwinpthread-1.dll) continue ;; esac
    if "$1" -p "$module" | grep -q __cxa_thread_atexit; then found+=" $(basename "$module")"; fi
  done
  if [ -n "$found" ]; then
    echo "thread_local objects with destructors in:$found" >&2
    return 1
  fi
  echo "no module registers a destructor to run as a thread ends"
}

if qv_runs_i386; then
  scripts/setup.sh wine
  configure "$build" mingw-i686 -O2
  cmake --build "$build" -j "$jobs"
  check_thread_exit i686-w64-mingw32-objdump "$build"
  status=0
  run_tests "$build" || status=$?
  echo "WINDOWS TESTS RAN: every test program of the 32-bit Windows build under 32-bit wine."
  exit "$status"
fi

# The 32-bit target, built without its test programs (over half of the
# compile time, and none could run here), and checked where no program runs:
# the models the sources export, listed when the build was configured (a
# build with tests carries the formatter's test hooks too), and each
# procedure instance made once.
configure "$build" mingw-i686 -O2
cmake --build "$build" -j "$jobs" --target qvmodels qvhost routines
python3 scripts/check_exports.py objdump i686-w64-mingw32-objdump "$build/bin/qvmodels.dll" "$build/ModelList.inc" \
  --test-hooks
objects=$(find "$build/CMakeFiles/qvmodels.dir" -name '*.obj' | sort | paste -sd '|')
cmake -DNM=i686-w64-mingw32-nm "-DOBJECTS=$objects" -P cmake/CheckInstancesOnce.cmake
check_thread_exit i686-w64-mingw32-objdump "$build"

if [ "${QV_WINE64:-0}" != 1 ]; then
  echo "################################################################"
  echo "WINDOWS TESTS NOT RUN: this machine runs no 32-bit programs ($i386_why),"
  echo "so no 32-bit wine. Built the 32-bit library, the host and the routines"
  echo "and checked the DLL's export table. QV_WINE64=1 runs every test as a"
  echo "64-bit Windows build under 64-bit wine."
  echo "################################################################"
  exit 0
fi

# The tests, as a 64-bit Windows build under 64-bit wine, where wine runs a
# program of that build at all: a probe, which makes the build's wine prefix
# while the build compiles.
scripts/setup.sh windows64 wine64
build64=$build-x86_64
# At -O1: a fifth less compile time than -O2, and the same arithmetic (no
# contraction, no reordering).
configure "$build64" mingw-x86_64 -O1
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'int main() { return 0; }\n' >"$probe/probe.c"
x86_64-w64-mingw32-gcc-posix -o "$probe/probe.exe" "$probe/probe.c"
"$build64/wine-run.sh" "$probe/probe.exe" >"$probe/out" 2>&1 </dev/null &
probe_pid=$!
cmake --build "$build64" -j "$jobs"
if ! wait "$probe_pid"; then
  echo "################################################################"
  echo "WINDOWS TESTS NOT RUN: this machine runs no 32-bit programs ($i386_why),"
  echo "so no 32-bit wine, and 64-bit wine cannot run a program here either:"
  cat "$probe/out"
  echo "Built the 32-bit library, the host and the routines, checked the DLL's"
  echo "export table, and built the 64-bit tests; no Windows test ran."
  echo "################################################################"
  exit 0
fi
check_thread_exit x86_64-w64-mingw32-objdump "$build64"
status=0
run_tests "$build64" || status=$?
echo "################################################################"
echo "WINDOWS TESTS RAN AS A 64-BIT BUILD: this machine runs no 32-bit programs"
echo "($i386_why), so no 32-bit wine. Every test program of the 64-bit"
echo "Windows build ran under 64-bit wine; the 32-bit library, host and"
echo "routines were built and the DLL's export table checked."
echo "################################################################"
exit "$status"
