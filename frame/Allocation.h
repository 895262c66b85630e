// The library's allocation and release operators forward to the host
// allocator (MyAllocate, MyFree); they serve the library's own objects only.
// A failed allocation yields null: objects are made through qv::New, which
// tests the block before it constructs anything.
#pragma once

#include <new>
#include <utility>

#include "frame/Export.h"

namespace qv {

// A block of `size` bytes from the library's allocation operator, or null.
QVMODELS_API void* AllocateBlock(std::size_t size) noexcept;
// Releases a block of AllocateBlock. A header's inline code that keeps a
// block pairs the two: compiled into a caller outside the library, a bare
// new and delete would reach that program's operators, not the library's.
QVMODELS_API void ReleaseBlock(void* block) noexcept;

// A new T constructed with `args` in a block of the library's allocation
// operator; null, with nothing constructed, when the block is refused.
template <class T, class... Args>
T* New(Args&&... args) {
  void* block = AllocateBlock(sizeof(T));
  if (block == nullptr) return nullptr;
  return ::new (block) T(std::forward<Args>(args)...);
}

}  // namespace qv
