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

// An array of T that a model or an array keeps, in the library's own blocks
// (AllocateBlock, ReleaseBlock), so that it is made and released alike
// wherever its inline code is compiled. Not copied: what it keeps belongs
// to its owner.
template <class T>
class KeptArray {
 public:
  KeptArray() = default;
  KeptArray(const KeptArray&) = delete;
  KeptArray& operator=(const KeptArray&) = delete;
  ~KeptArray() { Clear(); }
  // n elements, value-initialised, in the block held when it is large
  // enough; false (and none) without memory.
  bool Make(int n) {
    Destroy();
    if (n > capacity_) {
      Clear();
      items_ = static_cast<T*>(AllocateBlock(sizeof(T) * static_cast<std::size_t>(n)));
      if (items_ == nullptr) return false;
      capacity_ = n;
    }
    for (int k = 0; k < n; ++k) ::new (static_cast<void*>(items_ + k)) T();
    count_ = n;
    return true;
  }
  void Clear() {
    Destroy();
    ReleaseBlock(items_);
    items_ = nullptr;
    capacity_ = 0;
  }
  int Count() const { return count_; }
  T* Data() { return items_; }
  const T* Data() const { return items_; }
  T& operator[](int k) { return items_[k]; }
  const T& operator[](int k) const { return items_[k]; }

 private:
  void Destroy() {
    for (int k = 0; k < count_; ++k) items_[k].~T();
    count_ = 0;
  }
  T* items_ = nullptr;
  int capacity_ = 0;
  int count_ = 0;
};

}  // namespace qv
