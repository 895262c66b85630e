// The walk of a model tree that WalkTree and the settling's survey share
// (SystemTree.cpp, System.cpp), and a path's keys as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "qvcompat/CastByClass.h"
#include "qvhost/System.h"

namespace qvhost {
namespace tree {

// A path's keys as text, dotted.
inline std::string Join(const std::vector<std::string>& keys) {
  std::string path;
  for (const std::string& key : keys) path += (path.empty() ? "" : ".") + key;
  return path;
}

// The index text of an element's name ("Water" of "Z(Water)"), as a span of
// the name.
inline std::pair<const char*, std::size_t> KeySpan(const QV_Containable& element) {
  const char* name = element.Name();
  if (name == nullptr) return {"", 0};
  const std::size_t length = std::strlen(name);
  const char* open = static_cast<const char*>(std::memchr(name, '(', length));
  const char* close = name + length;
  while (close != name && close[-1] != ')') --close;
  if (open == nullptr || close == name || close - 1 < open) return {name, length};
  return {open + 1, static_cast<std::size_t>(close - 1 - (open + 1))};
}

// The objects a walk has met: open addressing in one array, kept from walk
// to walk. A node per object (a hash set's) made a large tree's walk
// allocate and free an object's worth of blocks every round, and its time
// grew faster than the tree.
class SeenSet {
 public:
  // Costs what the last walk met, not the array's size: a settling walks
  // many small structures after the large tree.
  void Clear() {
    for (std::size_t i : used_) slots_[i] = nullptr;
    used_.clear();
  }
  // True when the object is new.
  bool Insert(const void* object) {
    if (2 * (used_.size() + 1) > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(object) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == object) return false;
      if (slots_[i] == nullptr) {
        slots_[i] = object;
        used_.push_back(i);
        return true;
      }
    }
  }

 private:
  static std::size_t Hash(const void* object) {
    const std::uint64_t bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 24);
  }
  void Grow() {
    std::vector<const void*> old(slots_.empty() ? 256 : 2 * slots_.size(), nullptr);
    old.swap(slots_);
    used_.clear();
    for (const void* object : old)
      if (object != nullptr) Insert(object);
  }
  std::vector<const void*> slots_;
  std::vector<std::size_t> used_;
};

// The walk of WalkTree, over a visitor with the members Push(key, length),
// Pop(), EnterModel, LeaveModel, Variable and Reference: the path is the
// visitor's to keep, as keys or as text. A visitor without kPaths is handed
// no keys, one without kValues no variables or references: a walk for the
// models' order alone reads no names and no values.
template <class Visit>
struct Walk {
  Visit& visit;
  SeenSet& seen;

  void Model(QV_ModelType& model) {
    if (!seen.Insert(&model)) return;
    visit.EnterModel(model);
    int n = model.PropertyCount();
    for (int i = 0; i < n; ++i) {
      // A walk without values meets models alone: a leaf (a variable, a set)
      // is passed by unread, one cache line fewer per variable every round.
      if constexpr (!Visit::kValues)
        if (model.PropertyIsLeaf(i)) continue;
      QV_Containable* property = model.PropertyAt(i);
      if (property == nullptr) continue;
      if constexpr (Visit::kPaths) {
        const char* name = property->Name();
        visit.Push(name, name == nullptr ? 0 : std::strlen(name));
      }
      Object(*property);
      if constexpr (Visit::kPaths) visit.Pop();
    }
    visit.LeaveModel(model);
  }

  void Object(QV_Containable& object) {
    if (object.IsReference()) {
      if constexpr (Visit::kValues) visit.Reference(object);
      // Only a virtual holder's object belongs to the tree.
      // Asked once per class: every reference is met at every round.
      if (auto* holder = qvcompat::CastByClass<QV_VirtualBase>(&object))
        if (QV_Type* linked = holder->VirtualLink()) Object(*linked);
      return;
    }
    if (object.IsAnArray()) {
      // Only an array answers IsAnArray, only a model IsModel.
      auto* array = static_cast<QV_Matrix*>(&object);
      if (!seen.Insert(array)) return;
      int n = array->ElementCount();
      for (int i = 0; i < n; ++i) {
        // Made here when missing, whatever the walk reads of it.
        QV_Type* element = array->ElementAt(i);
        if (element == nullptr) continue;
        if constexpr (!Visit::kValues)
          if (array->ElementsAreLeaves()) continue;
        if constexpr (Visit::kPaths) {
          const auto key = KeySpan(*element);
          visit.Push(key.first, key.second);
        }
        Object(*element);
        if constexpr (Visit::kPaths) visit.Pop();
      }
      return;
    }
    if (object.IsModel()) {
      Model(static_cast<QV_ModelType&>(object));
      return;
    }
    // Only a variable answers IsValue. No cast searches the class tree here:
    // across the libraries it compares type names.
    if constexpr (Visit::kValues) {
      if (object.IsValue()) {
        auto* value = static_cast<QV_VarParam*>(&object);
        if (seen.Insert(value)) visit.Variable(*value);
      }
    }
  }
};

}  // namespace tree
}  // namespace qvhost
