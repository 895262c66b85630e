// dynamic_cast worked out once per class: across the libraries a cast
// compares class names, while its answer (the offset to the target part, or
// none) is the same for every object of a class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>
#include <unordered_map>

namespace qvcompat {

// dynamic_cast<To*>(object), asked once per class and thread. A class is
// known by its type record and that record's name: a library unloaded and
// another loaded in its place may put another class's record at the same
// address. A class with two records (one per library) is asked twice.
template <class To, class From>
To* CastByClass(From* object) {
  if (object == nullptr) return nullptr;
  constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
  struct Known {
    std::string name;
    std::ptrdiff_t offset;
  };
  thread_local std::unordered_map<const std::type_info*, Known> known;
  const std::type_info* type = &typeid(*object);
  Known& entry = known[type];
  if (entry.name.empty() || std::strcmp(entry.name.c_str(), type->name()) != 0) {
    To* cast = dynamic_cast<To*>(object);
    entry.name = type->name();
    entry.offset = cast == nullptr ? kNone : reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(object);
  }
  return entry.offset == kNone ? nullptr : reinterpret_cast<To*>(reinterpret_cast<char*>(object) + entry.offset);
}

}  // namespace qvcompat
