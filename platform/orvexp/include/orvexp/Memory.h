// The host allocator. Every heap object that crosses between the host and a
// model library comes from here, so that whoever releases it returns it to
// the heap it came from.
#pragma once

#include <cstddef>

#include "orvexp/Export.h"

// Returns a block of `size` bytes, or null when the allocator refuses.
ORVEXP_API void* MyAllocate(std::size_t size);
// Takes back a block from MyAllocate; null is accepted and ignored.
ORVEXP_API void MyFree(void* block);

namespace orvexp {

// Blocks handed out and not yet taken back.
ORVEXP_API long LiveBlocks();
// Number of MyAllocate calls so far (failed ones included).
ORVEXP_API long AllocationCalls();
// Fault injection for tests, off unless asked for: after `skip` more
// successful allocations, the next `count` allocations return null, so
// FailAllocations(k - 1, 1) refuses the k-th allocation from now.
// FailAllocations(0, 0) switches it off.
ORVEXP_API void FailAllocations(long skip, long count);
// Fault injection by size: the next `count` requests of exactly `size` bytes
// return null, whatever else is allocated in between.
ORVEXP_API void FailAllocationsOfSize(std::size_t size, long count);

}  // namespace orvexp
