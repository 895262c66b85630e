#!/usr/bin/env bash
# The 32-bit Windows model library as a user installs it: a Release build
# without the tests' hooks (QV_TESTS=OFF), installed with the GCC runtime
# DLLs it needs into one folder, <build>/package/qvmodels, with the runtime
# DLLs' licence notices (licenses/) and a note on installing (INSTALL.txt),
# and checked there: its exports (the entry points and the 47 models, no
# test hook), its imports (Windows system DLLs, the platform's orvexp.dll
# and Stemvale.dll, and the files beside it), that no module of it registers
# a thread-exit destructor, and that every runtime DLL carries its notice.
# The runtime ships beside the DLL rather than linked into it: the
# platform's libraries use the same runtime, and an exception raised in one
# module must unwind through another's frames (cmake/toolchains/mingw.cmake).
# Extra arguments are further targets to build in the same build (the host,
# the routines).
# Usage: scripts/package-windows.sh [build-dir [target...]]   (default build-windows-package)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows
build=${1:-build-windows-package}
[ $# -gt 0 ] && shift
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}
triple=i686-w64-mingw32
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DQV_GTEST_FROM_SOURCE=ON \
  -DQV_TESTS=OFF -DQV_BENCH=OFF -DQV_FUZZ=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target qvmodels "$@"
package="$build/package/qvmodels"
rm -rf "$package"
cmake --install "$build" --prefix "$package" --component library --strip >/dev/null
# The runtime DLLs as the toolchain has them carry their debug information
# (libstdc++-6.dll: over 20 MB); only that is dropped.
for dll in "$package"/*.dll; do
  [ "$(basename "$dll")" = qvmodels.dll ] || "$triple-strip" --strip-debug "$dll"
done
# The notices come from the Debian packages the runtime DLLs came from, as
# the toolchain's compiler (cmake/toolchains/mingw.cmake) finds them.
scripts/package-notices.sh "$package" "$triple-g++-posix" qvmodels.dll
python3 scripts/check_exports.py objdump "$triple-objdump" "$package/qvmodels.dll" "$build/ModelList.inc" --models 47
python3 scripts/check_imports.py "$triple-objdump" "$package" orvexp.dll Stemvale.dll
scripts/check-thread-exit.sh "$triple-objdump" "$package"/*.dll
# The notice check must fail a package missing a notice before it passes this one.
scripts/check-notices-test.sh
python3 scripts/check_notices.py "$package" qvmodels.dll
echo "package: $package"
ls -lR "$package"
