#!/usr/bin/env bash
# Builds the formatter fuzz target with clang in its own build directory and
# runs it for a bounded time.
# Usage: scripts/fuzz.sh [seconds (default 60)] [build-dir (default build-fuzz)]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh fuzz
seconds=${1:-60}
build=${2:-build-fuzz}
jobs=$(nproc 2>/dev/null || echo 2)
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_FUZZ=ON -DQV_TESTS=OFF -DQV_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target jtprint_fuzz
corpus="$build/corpus/jtprint"
mkdir -p "$corpus"
scripts/no-aslr.sh "$build/bin/jtprint_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=20 \
  -dict=fuzz/jtprint.dict -print_final_stats=1 "$corpus"
