#!/usr/bin/env bash
# Runs a command with address-space randomisation off for it and its children,
# where the machine allows it. For sanitizer builds only: the sanitizer
# runtimes of our compilers keep their shadow memory at fixed addresses, and on
# kernels that randomise with more bits (vm.mmap_rnd_bits 32) a library can
# land there, so that a sound program dies at random with SIGSEGV.
# Usage: scripts/no-aslr.sh command [args...]
# Exits with the command's status; says so on stderr when it could not turn
# randomisation off.
set -uo pipefail
arch=$(uname -m)
if setarch "$arch" -R true 2>/dev/null; then
  exec setarch "$arch" -R "$@"
fi
echo "no-aslr.sh: this machine refuses to turn address randomisation off" >&2
exec "$@"
