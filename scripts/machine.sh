# Sourced by the build scripts: what this machine can run, how the
# sanitizer programs must run on it, and the stage's note for CI's closing
# list. Sets variables; prints nothing but the notes.

# A line for the closing list of CI's stages (.ci/run gives QV_STAGE_NOTE, a
# file): what the stage ran, and plainly what it did not. Printed too.
qv_note() {
  echo "=== note: $*"
  if [ -n "${QV_STAGE_NOTE:-}" ]; then echo "$*" >>"$QV_STAGE_NOTE"; fi
}

# True when the machine runs 32-bit x86 programs; otherwise sets i386_why.
# Some kernels cannot ("Exec format error"). QV_NO_I386=1 answers no, so the
# other path can be tried on any machine.
qv_runs_i386() {
  i386_why=""
  if [ -n "${QV_NO_I386:-}" ]; then
    i386_why="QV_NO_I386 is set"
    return 1
  fi
  local dir status=0
  dir=$(mktemp -d)
  # The smallest 32-bit program: no library, only the exit system call.
  printf '%s\n' 'void _start(void) { __asm__ volatile("movl $1, %eax\n xorl %ebx, %ebx\n int $0x80"); }' >"$dir/probe.c"
  if ! gcc -m32 -nostdlib -static -o "$dir/probe" "$dir/probe.c" 2>"$dir/err"; then
    echo "machine.sh: cannot build the 32-bit probe: $(cat "$dir/err")" >&2
    rm -rf "$dir"
    exit 1
  fi
  ("$dir/probe") 2>"$dir/err" || status=$?
  if [ "$status" -ne 0 ]; then
    i386_why="a 32-bit program fails here: $(tr -d '\n' <"$dir/err") (status $status)"
    rm -rf "$dir"
    return 1
  fi
  rm -rf "$dir"
}

# How to build and run sanitizer programs. The sanitizer runtimes of GCC 12
# and clang 14 keep their shadow memory at fixed addresses; where the kernel
# randomises with more than 28 bits a library can land there, and a sound
# program dies at random. In order of preference:
#   no-aslr   the distribution's clang (14), the programs run with
#             randomisation off (setarch -R), where the machine allows it;
#   plain     the distribution's clang as it is, where the kernel randomises
#             with at most 28 bits;
#   clang-19  clang 19 for everything: its runtimes live with 32 random bits.
# QV_SANITIZERS=no-aslr|plain|clang-19 forces one. Sets san_mode, san_why and
# san_run (the prefix that runs a sanitizer program).
qv_choose_sanitizers() {
  local bits
  bits=$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo unknown)
  if [ -n "${QV_SANITIZERS:-}" ]; then
    san_mode=$QV_SANITIZERS
    san_why="forced by QV_SANITIZERS"
  elif setarch "$(uname -m)" -R true 2>/dev/null; then
    san_mode=no-aslr
    san_why="setarch -R is allowed"
  elif [ "$bits" != unknown ] && [ "$bits" -le 28 ]; then
    san_mode=plain
    san_why="setarch -R is refused; the kernel randomises with $bits bits"
  else
    san_mode=clang-19
    san_why="setarch -R is refused and the kernel randomises with $bits bits"
  fi
  case "$san_mode" in
    no-aslr) san_run=(scripts/no-aslr.sh) ;;
    plain | clang-19) san_run=() ;;
    *)
      echo "machine.sh: unknown QV_SANITIZERS '$san_mode' (no-aslr, plain or clang-19)" >&2
      exit 2
      ;;
  esac
}
