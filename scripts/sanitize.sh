#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test (see scripts/machine.sh for which compilers and how).
# Usage: scripts/sanitize.sh [build-dir]   (default build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/machine.sh
build=${1:-build-asan}
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}
qv_choose_sanitizers
echo "sanitizers: $san_mode ($san_why)"
if [ "$san_mode" = clang-19 ]; then
  if ! scripts/setup.sh native clang-19 || ! command -v clang++-19 >/dev/null; then
    echo "################################################################"
    echo "SANITIZER STAGE SKIPPED: the sanitizer programs cannot run here"
    echo "with the default compilers ($san_why), and clang 19 could not be"
    echo "installed. No test ran under the sanitizers."
    echo "################################################################"
    qv_note "tests NOT RUN under the sanitizers (clang 19 needed here and not installable)"
    exit 0
  fi
  # clang warns where GCC does not; the native stage holds the code to
  # -Werror, this one to the sanitizers.
  compilers=(-DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 -DQV_WERROR=OFF)
else
  # clang rather than GCC: the same sanitizers, with warnings as errors, at
  # under half GCC's compile time for this build (its heaviest test program
  # took 73 s of CPU with GCC and 20 s with clang).
  scripts/setup.sh native sanitize
  compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQV_WERROR=ON)
fi
# The sanitizers' reports need line tables only (-g1), which compile faster.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DQV_SANITIZE=ON \
  -DQV_TESTS=ON -DQV_BENCH=OFF "${compilers[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
# clang 19's runtimes find their own symbolizer only on the PATH.
symbolizer=/usr/lib/llvm-19/bin/llvm-symbolizer
[ "$san_mode" = clang-19 ] && [ -x "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "${san_run[@]}" ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
