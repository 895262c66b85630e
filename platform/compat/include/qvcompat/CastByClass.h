// dynamic_cast worked out once per class: across the libraries a cast
// compares class names, while its answer (the offset to the target part, or
// none) is the same for every object of a class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <typeinfo>

namespace qvcompat {

// dynamic_cast<To*>(object), asked once per class and thread. A class is
// known by its type record and a copy of that record's name: a library
// unloaded and another loaded in its place may put another class's record at
// the same address. A class with two records (one per library) is asked
// twice. The answers sit in a small table per thread, by the record's
// address; one whose name is longer than an entry holds is asked each time.
// The table has no destructor: a thread_local object with one, in a DLL
// built by mingw, is destroyed after the thread's copy has been freed.
template <class To, class From>
To* CastByClass(From* object) {
  if (object == nullptr) return nullptr;
  constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
  constexpr std::size_t kEntries = 32, kLongestName = 111;
  struct Known {
    const std::type_info* type;
    std::ptrdiff_t offset;
    char name[kLongestName + 1];
  };
  thread_local Known known[kEntries];
  const std::type_info* type = &typeid(*object);
  const auto at = reinterpret_cast<std::uintptr_t>(type);
  Known& entry = known[((at >> 4) ^ (at >> 10)) % kEntries];
  const char* name = type->name();
  if (entry.type != type || std::strcmp(entry.name, name) != 0) {
    To* cast = dynamic_cast<To*>(object);
    const std::ptrdiff_t offset =
        cast == nullptr ? kNone : reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(object);
    const std::size_t length = std::strlen(name);
    if (length > kLongestName) return cast;
    entry.type = type;
    entry.offset = offset;
    std::memcpy(entry.name, name, length + 1);
  }
  return entry.offset == kNone ? nullptr : reinterpret_cast<To*>(reinterpret_cast<char*>(object) + entry.offset);
}

}  // namespace qvcompat
