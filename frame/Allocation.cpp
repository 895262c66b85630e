// The library's global allocation and release operators. They stay inside
// the library, so they serve its own objects only and never replace the
// allocator of the host process; everything the library allocates lives in
// the host's heap, which is where whoever releases it returns it.
#include "frame/Allocation.h"

#include <cstddef>
#include <new>

#include "orvexp/Memory.h"
#include "qvcompat/Platform.h"

QV_HIDE_GLOBAL_ALLOCATION_OPERATORS()

// A refused block comes back as null, without an exception; the library is
// compiled to test new-expressions for null.
void* operator new(std::size_t size) { return MyAllocate(size); }
void* operator new[](std::size_t size) { return MyAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return MyAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return MyAllocate(size); }

void operator delete(void* block) noexcept { MyFree(block); }
void operator delete[](void* block) noexcept { MyFree(block); }
void operator delete(void* block, std::size_t) noexcept { MyFree(block); }
void operator delete[](void* block, std::size_t) noexcept { MyFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { MyFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { MyFree(block); }

namespace qv {

void* AllocateBlock(std::size_t size) noexcept { return MyAllocate(size); }
void ReleaseBlock(void* block) noexcept { MyFree(block); }

}  // namespace qv
