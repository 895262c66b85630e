# 32-bit Linux build with clang -m32, on the 32-bit libraries of the host's
# multilib GCC (g++-multilib).
#   cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux.cmake
# clang rather than GCC: where no 32-bit program runs, the tests run under
# qemu-i386, and clang's code ran them in 17% fewer seconds (486 s against
# 583 s of CPU), and compiled in 17% less (348 s against 418 s). GCC's
# warnings are held by the native build and by the 32-bit Windows build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# SSE2 arithmetic instead of the x87 unit: doubles are rounded to double at
# every step, as on x86-64, so results agree bit for bit with the 64-bit build.
set(_qv_m32 "-m32 -msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "${_qv_m32}")
set(CMAKE_CXX_FLAGS_INIT "${_qv_m32}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# Only 32-bit libraries may be found; the 64-bit ones in /usr/lib/x86_64-linux-gnu
# would be picked up otherwise (GoogleTest is therefore built from source).
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# Debian's GoogleTest library is 64-bit only, and Google Benchmark is native only.
set(QV_GTEST_FROM_SOURCE ON CACHE BOOL "Build GoogleTest from /usr/src/googletest")
set(QV_BENCH OFF CACHE BOOL "Build the benchmarks")
