#!/usr/bin/env bash
# Builds the library, the stand-in platform and the host for 32-bit Linux
# (-m32) and runs every test: natively where the machine runs 32-bit
# programs, otherwise under qemu-user (QV_NO_I386=1 takes that path anywhere).
# Usage: scripts/build-i386.sh [build-dir]   (default build-i386)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/machine.sh
scripts/setup.sh i386
build=${1:-build-i386}
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}
emulator=(-UCMAKE_CROSSCOMPILING_EMULATOR)
skip=()
if qv_runs_i386; then
  echo "32-bit programs run natively"
else
  echo "32-bit programs cannot run natively ($i386_why): the tests run under qemu-i386"
  scripts/setup.sh qemu
  emulator=(-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/qemu-i386)
  # qemu-user runs the program it is given, not the programs that one
  # starts: qvhost's own tests start qvhost, which is run under qemu below.
  skip=(-E '^host\.QvHostTest(\..*)?$')
fi
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/i686-linux.cmake" \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DQV_GTEST_FROM_SOURCE=ON \
  -DQV_TESTS=ON -DQV_BENCH=OFF -DQV_FUZZ=OFF "${emulator[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" "${skip[@]}"
if [ ${#skip[@]} -ne 0 ]; then
  echo "NOT RUN under qemu-i386: the tests of QvHostTest (they start the program qvhost)."
  # In their place the 32-bit qvhost itself, with the 32-bit library, under
  # qemu-i386: it must load the library and list its models, and run every
  # example without crashing (which examples solve is the tests' business).
  host=(qemu-i386 "$build/bin/qvhost")
  "${host[@]}" info >/dev/null
  "${host[@]}" list >/dev/null
  # The examples run side by side, one per core, each with its own output.
  runs="$build/qemu-runs"
  rm -rf "$runs"
  mkdir -p "$runs"
  # shellcheck disable=SC2016
  printf '%s\0' examples/*.json | xargs -0 -n 1 -P "$jobs" bash -c '
    name=$(basename "$2" .json) status=0
    qemu-i386 "$0/bin/qvhost" run "$2" >"$1/$name.out" 2>"$1/$name.err" || status=$?
    echo "$status" >"$1/$name.status"' "$build" "$runs"
  solved=0 total=0
  for example in examples/*.json; do
    name=$(basename "$example" .json)
    status=$(cat "$runs/$name.status")
    total=$((total + 1))
    if [ "$status" -ge 128 ]; then
      echo "qvhost crashed under qemu-i386 on $example (status $status):" >&2
      cat "$runs/$name.err" >&2
      exit 1
    fi
    [ "$status" = 0 ] && solved=$((solved + 1))
  done
  echo "qvhost under qemu-i386: info and list answered; $solved of $total examples solved, none crashed"
  [ "$solved" -gt 0 ]
fi
