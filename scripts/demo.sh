#!/usr/bin/env bash
# Builds everything and runs the host on the example cases.
# Usage: scripts/demo.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh native
build=${1:-build}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF -DQV_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target qvhost qvmodels routines
python3 scripts/demo.py "$build/bin/qvhost" examples
