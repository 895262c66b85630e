#!/usr/bin/env bash
# Cross-builds the library, the stand-in platform and the host for 32-bit
# Windows, the target (PE32 DLLs and programs in <build>/bin), and runs every
# test under wine; builds and checks the DLL to ship as well
# (scripts/package-windows.sh). Where the machine cannot run 32-bit programs,
# 32-bit wine cannot either: the package (the Release library without test
# hooks, with its runtime DLLs), the host and the routines are then built and
# checked, and no Windows test runs unless QV_WINE64=1 asks for them as a
# 64-bit Windows build (<build>-x86_64) under 64-bit wine, with the same C
# runtime and Windows calls: about seven more minutes on two cores, which
# CI's budget does not hold beside the 32-bit tests under qemu. Tests asked
# for that cannot run fail the stage. QV_NO_I386=1 takes the no-32-bit path
# anywhere. The stage says which it ran, and what it did not.
# Usage: scripts/build-windows.sh [build-dir]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/machine.sh
scripts/setup.sh windows
build=${1:-build-windows}
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The check of the thread-exit check itself: it must fail on a DLL made to
# fail it.
scripts/check-thread-exit-test.sh i686-w64-mingw32-g++-posix i686-w64-mingw32-objdump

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

# No module of ours registers a thread_local destructor
# (scripts/check-thread-exit.sh); the compiler's runtime DLLs are not ours.
check_thread_exit() {
  local module modules=()
  for module in "$2"/bin/*.dll "$2"/bin/*.exe; do
    case $(basename "$module") in libgcc_s_*.dll | libstdc++-6.dll | libwinpthread-1.dll) continue ;; esac
    modules+=("$module")
  done
  scripts/check-thread-exit.sh "$1" "${modules[@]}"
}

if qv_runs_i386; then
  scripts/setup.sh wine
  # The tested build at -O1, which cuts its compile by a third for some
  # tenth more of wine's run; the DLL to ship is packaged at -O2 below.
  configure "$build" mingw-i686 -O1
  cmake --build "$build" -j "$jobs"
  check_thread_exit i686-w64-mingw32-objdump "$build"
  status=0
  run_tests "$build" || status=$?
  # The DLL to ship: another build, without the tests' hooks.
  scripts/package-windows.sh "$build-package"
  echo "WINDOWS TESTS RAN: every test program of the 32-bit Windows build under 32-bit wine."
  if [ "$status" = 0 ]; then
    qv_note "every Windows test ran under 32-bit wine; DLL packaged and checked"
  else
    qv_note "Windows tests ran under 32-bit wine and some FAILED; DLL packaged and checked"
  fi
  exit "$status"
fi

# The 32-bit target where no 32-bit program runs: the package (the library
# without test hooks, which this build is, as no test program could run
# here), the host and the routines, checked: the exports, imports and
# thread-exit registrations of the package, each procedure instance made
# once, and no module of the build registering a thread-exit destructor.
scripts/package-windows.sh "$build" qvhost routines
objects=$(find "$build/CMakeFiles/qvmodels.dir" -name '*.obj' | sort | paste -sd '|')
cmake -DNM=i686-w64-mingw32-nm "-DOBJECTS=$objects" -P cmake/CheckInstancesOnce.cmake
check_thread_exit i686-w64-mingw32-objdump "$build"

if [ "${QV_WINE64:-0}" != 1 ]; then
  echo "################################################################"
  echo "WINDOWS TESTS NOT RUN: this machine runs no 32-bit programs ($i386_why),"
  echo "so no 32-bit wine. Built and checked the DLL to ship, the host and the"
  echo "routines. QV_WINE64=1 runs every test as a 64-bit Windows build under"
  echo "64-bit wine."
  echo "################################################################"
  qv_note "DLL built, packaged and checked; Windows tests NOT RUN (no 32-bit execution; QV_WINE64=1 not set)"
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
  echo "WINDOWS TESTS NOT RUN, THOUGH ASKED FOR (QV_WINE64=1): this machine runs"
  echo "no 32-bit programs ($i386_why), and 64-bit wine cannot run a program"
  echo "here either:"
  cat "$probe/out"
  echo "################################################################"
  qv_note "DLL built, packaged and checked; Windows tests asked for (QV_WINE64=1) and NOT RUN: wine64 cannot run here"
  exit 1
fi
check_thread_exit x86_64-w64-mingw32-objdump "$build64"
status=0
run_tests "$build64" || status=$?
echo "################################################################"
echo "WINDOWS TESTS RAN AS A 64-BIT BUILD: this machine runs no 32-bit programs"
echo "($i386_why), so no 32-bit wine. Every test program of the 64-bit"
echo "Windows build ran under 64-bit wine; the 32-bit DLL to ship, the host"
echo "and the routines were built and checked."
echo "################################################################"
if [ "$status" = 0 ]; then
  qv_note "DLL built, packaged and checked; every Windows test ran as a 64-bit build under wine64 (none as 32-bit)"
else
  qv_note "DLL built, packaged and checked; Windows tests ran as a 64-bit build under wine64 and some FAILED"
fi
exit "$status"
