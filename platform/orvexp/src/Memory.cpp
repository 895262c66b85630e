#include "orvexp/Memory.h"

#include <cstdlib>

#include "qvcompat/Platform.h"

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

// A block of a cache line or more starts on a line of its own: a
// variable's hot fields (its kind, whether it is fixed, its number) then share one line with
// its table pointer, where at malloc's 16-byte alignment they straddle two.
// Every block stays one that free takes back: a module that frees what
// another allocated (an inline destructor, say) must not corrupt the heap.
constexpr std::size_t kLine = 64;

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
  void* block = size >= kLine ? qvcompat::LineAlignedAllocate(size, kLine) : std::malloc(size != 0 ? size : 1);
  if (block != nullptr) ++s.live;
  return block;
}

void MyFree(void* block) {
  if (block == nullptr) return;
  --State().live;
  std::free(block);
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
