#!/usr/bin/env bash
# Installs what the build needs and is missing (Debian packages).
# Usage: scripts/setup.sh [native] [format] [sanitize] [fuzz] [clang-19] [i386] [qemu] [windows] [wine]
#                        [windows64] [wine64]
set -euo pipefail

want=(cmake g++ make libgtest-dev libbenchmark-dev nlohmann-json3-dev libeigen3-dev python3)
for extra in "$@"; do
  case "$extra" in
    native) want+=(valgrind) ;;
    format) want+=(clang-format-14 git) ;;
    sanitize) want+=(clang libclang-rt-14-dev) ;;
    fuzz) want+=(clang libclang-rt-14-dev) ;;
    clang-19) want+=(clang-19 libclang-rt-19-dev llvm-19) ;;
    i386) want+=(clang g++-multilib googletest) ;;
    qemu) want+=(qemu-user) ;;
    windows) want+=(g++-mingw-w64-i686-posix googletest binutils-mingw-w64-i686) ;;
    wine) want+=(wine wine32:i386) ;;
    windows64) want+=(g++-mingw-w64-x86-64-posix googletest binutils-mingw-w64-x86-64) ;;
    wine64) want+=(wine wine64) ;;
    *) echo "setup.sh: unknown part '$extra'" >&2; exit 2 ;;
  esac
done

need_i386=0
for extra in "$@"; do [ "$extra" = wine ] && need_i386=1; done

missing=()
for pkg in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
if [ "$need_i386" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  missing+=(wine32:i386)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
if [ "$need_i386" = 1 ]; then $SUDO dpkg --add-architecture i386; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
