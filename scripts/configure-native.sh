#!/usr/bin/env bash
# Configures the native build that scripts/demo.sh and scripts/test.sh share:
# both give the same build type and flags, so that whichever runs second
# reuses what the first compiled. Further arguments go to cmake.
# Line tables only: enough for a backtrace, and the heavy template files
# compile about a tenth faster than with full debug information.
# Usage: scripts/configure-native.sh BUILD-DIR [cmake-argument...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
shift
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "$@" >/dev/null
