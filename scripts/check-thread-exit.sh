#!/usr/bin/env bash
# Fails when a Windows module registers a destructor to run as a thread ends
# (__cxa_thread_atexit in its import tables): a thread_local object with a
# destructor, which a mingw module destroys after the thread's copy of it has
# been freed. objdump's whole output is written out before it is searched: a
# search that stopped at its first match would end objdump early, and the
# import tables of a large DLL come before megabytes of exports. Only the
# import tables count: the C++ runtime exports the function it provides.
# Usage: scripts/check-thread-exit.sh OBJDUMP MODULE...
set -euo pipefail
objdump=$1
shift
dump=$(mktemp)
trap 'rm -f "$dump"' EXIT
found=""
for module in "$@"; do
  if ! "$objdump" -p "$module" >"$dump"; then
    echo "check-thread-exit: $objdump cannot read $module" >&2
    exit 1
  fi
  if awk '/^The .* Tables/ { imports = /^The Import Tables/ }
           imports && /[[:space:]]__cxa_thread_atexit$/ { found = 1 }
           END { exit !found }' "$dump"; then
    found+=" $(basename "$module")"
  fi
done
if [ -n "$found" ]; then
  echo "thread_local objects with destructors in:$found" >&2
  exit 1
fi
echo "none of $# modules registers a destructor to run as a thread ends"
