# Cross build for 64-bit Windows with Debian's mingw-w64
# (g++-mingw-w64-x86-64-posix); the programs and tests run under wine64. Not
# the target: it runs the Windows tests, with the Windows C runtime, on
# machines that cannot run 32-bit programs and so no 32-bit wine.
#   cmake -S . -B build-windows64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(_qv_triple x86_64-w64-mingw32)
set(_qv_cpu "")
set(_qv_libgcc libgcc_s_seh-1.dll)
set(_qv_winearch win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
