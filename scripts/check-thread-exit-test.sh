#!/usr/bin/env bash
# The thread-exit check against DLLs made for it: one with a thread_local
# object with a destructor and thousands of exports (its import table comes
# before a long export table, as in the model library) must fail it, and the
# same DLL without the destructor must pass.
# Usage: scripts/check-thread-exit-test.sh CXX OBJDUMP
set -euo pipefail
cxx=$1 objdump=$2
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
make_dll() {
  {
    echo '#include <string>'
    echo 'struct Held { std::string text; ~Held() { text.clear(); } };'
    for i in $(seq 1 6000); do
      echo "extern \"C\" __declspec(dllexport) int QvExportedNumber$i() { return $i; }"
    done
    if [ "$2" = with ]; then
      echo 'extern "C" __declspec(dllexport) int Touch() { thread_local Held held; held.text += "x"; return 1; }'
    else
      echo 'extern "C" __declspec(dllexport) int Touch() { static Held held; held.text += "x"; return 1; }'
    fi
  } >"$dir/$1.cpp"
  "$cxx" -O0 -shared -o "$dir/$1.dll" "$dir/$1.cpp"
}
make_dll destructor with
make_dll plain without
if "$here/check-thread-exit.sh" "$objdump" "$dir/plain.dll" "$dir/destructor.dll" 2>"$dir/err"; then
  echo "check-thread-exit-test: the check passed a DLL with a thread_local destructor" >&2
  exit 1
fi
if ! grep -qx 'thread_local objects with destructors in: destructor.dll' "$dir/err"; then
  echo "check-thread-exit-test: the check failed otherwise than expected:" >&2
  cat "$dir/err" >&2
  exit 1
fi
"$here/check-thread-exit.sh" "$objdump" "$dir/plain.dll" >/dev/null
echo "the thread-exit check fails on a DLL with a thread_local destructor and 6000 exports, and passes one without"
