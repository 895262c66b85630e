# Cross build for 32-bit Windows, the target, with Debian's mingw-w64
# (g++-mingw-w64-i686-posix); the programs and tests run under wine (wine32).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR x86)
set(_qv_triple i686-w64-mingw32)
# SSE2 arithmetic as on x86-64 (no x87 excess precision), and no trust in a
# 16-byte aligned stack on entry: 32-bit Windows callers guarantee only 4.
set(_qv_cpu "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(_qv_libgcc libgcc_s_dw2-1.dll)
set(_qv_winearch win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
