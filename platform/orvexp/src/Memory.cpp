#include "orvexp/Memory.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Counters {
  long live = 0;
  long calls = 0;
  // FailAllocations
  long skip = 0;
  long failCount = 0;
  // FailAllocationsOfSize
  std::size_t failSize = 0;
  long failSizeCount = 0;
  // Either hook armed: off, an allocation costs one test more than malloc.
  bool armed = false;
  void Rearm() { armed = failCount > 0 || failSizeCount > 0; }
};

Counters& State() {
  static Counters counters;
  return counters;
}

// Every block carries, just before it, the address malloc gave. A block of
// a cache line or more starts on a line of its own: a variable's hot fields
// (its kind, SPEC, number) then share one line with its table pointer, where
// at malloc's 16-byte alignment they straddle two. A smaller block keeps
// malloc's alignment (16 bytes in, a multiple of it).
constexpr std::uintptr_t kLine = 64;
constexpr std::uintptr_t kSmall = 16;  // room for the address, and a multiple of malloc's alignment

void* Place(void* raw, std::size_t size) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t block = size >= kLine ? (at + kLine) & ~(kLine - 1) : at + kSmall;
  reinterpret_cast<void**>(block)[-1] = raw;
  return reinterpret_cast<void*>(block);
}

}  // namespace

void* MyAllocate(std::size_t size) {
  Counters& s = State();
  ++s.calls;
  if (s.armed) {
    if (s.failSizeCount > 0 && size == s.failSize) {
      --s.failSizeCount;
      s.Rearm();
      return nullptr;
    }
    if (s.failCount > 0) {
      if (s.skip > 0) {
        --s.skip;
      } else {
        --s.failCount;
        s.Rearm();
        return nullptr;
      }
    }
  }
  // malloc aligns at least to a pointer's size, so a large block's line
  // starts at least a pointer past malloc's address: room for it.
  const std::size_t padding = size >= kLine ? kLine : kSmall;
  if (size > static_cast<std::size_t>(-1) - padding) return nullptr;
  void* raw = std::malloc(size + padding);
  if (raw == nullptr) return nullptr;
  ++s.live;
  return Place(raw, size);
}

void MyFree(void* block) {
  if (block == nullptr) return;
  --State().live;
  std::free(static_cast<void**>(block)[-1]);
}

namespace orvexp {

long LiveBlocks() { return State().live; }
long AllocationCalls() { return State().calls; }

void FailAllocations(long skip, long count) {
  State().skip = skip > 0 ? skip : 0;
  State().failCount = count > 0 ? count : 0;
  State().Rearm();
}

void FailAllocationsOfSize(std::size_t size, long count) {
  State().failSize = size;
  State().failSizeCount = count > 0 ? count : 0;
  State().Rearm();
}

}  // namespace orvexp
