#!/usr/bin/env bash
# Builds the formatter fuzz target with clang in its own build directory and
# runs it for a bounded time (see scripts/machine.sh for which clang and how).
# Usage: scripts/fuzz.sh [seconds (default 60)] [build-dir (default build-fuzz)]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/machine.sh
seconds=${1:-60}
build=${2:-build-fuzz}
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}
qv_choose_sanitizers
echo "sanitizers: $san_mode ($san_why)"
if [ "$san_mode" = clang-19 ]; then
  if ! scripts/setup.sh clang-19 || ! command -v clang++-19 >/dev/null; then
    echo "################################################################"
    echo "FUZZING SKIPPED: the fuzz target cannot run here with clang 14"
    echo "($san_why), and clang 19 could not be installed."
    echo "################################################################"
    qv_note "fuzzing NOT RUN (clang 19 needed here and not installable)"
    exit 0
  fi
  cc=clang-19 cxx=clang++-19
else
  scripts/setup.sh fuzz
  cc=clang cxx=clang++
fi
CC=$cc CXX=$cxx cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_FUZZ=ON -DQV_TESTS=OFF -DQV_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target jtprint_fuzz
corpus="$build/corpus/jtprint"
mkdir -p "$corpus"
"${san_run[@]}" "$build/bin/jtprint_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=20 \
  -dict=fuzz/jtprint.dict -print_final_stats=1 "$corpus"
