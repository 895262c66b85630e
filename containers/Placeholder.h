// What the containers fall back on when a reference is not linked or an array
// has no element for an index: the fault is reported (and counted, so that the
// operation that met it ends with a negative result), and a placeholder object
// of the expected class answers in place of the missing one, so that nothing
// null is ever dereferenced.
#pragma once

#include <cstdio>
#include <type_traits>

#include "frame/Allocation.h"
#include "frame/Faults.h"
#include "orvexp/orvexp.h"

namespace qv {

// An object's name for a message, copied out of the host's text: the host
// rebuilds an object's path in place each time it is asked for it, so two
// names of one object in one message would otherwise read freed memory.
struct ShownName {
  char text[256];
};

// The dotted path of a registered object, else its own name, else
// `otherwise`.
inline ShownName NameOf(const QV_Containable& object, const char* otherwise) {
  const char* name = object.FullName();
  if (name == nullptr || *name == '\0') name = object.Name();
  ShownName shown;
  std::snprintf(shown.text, sizeof shown.text, "%s",
                name != nullptr && *name != '\0' ? name : (otherwise != nullptr ? otherwise : ""));
  return shown;
}

// A name for messages, never empty: NameOf, with markers for no object and
// for one that is not registered.
inline ShownName DisplayName(const QV_Containable* object) {
  if (object == nullptr) return ShownName{"(none)"};
  return NameOf(*object, "(unregistered)");
}

inline const char* IndexText(const char* index) { return index != nullptr ? index : "(null)"; }

// A new instance as the host asks for it: types, ports, models and structures
// built with the registration flag; arrays and multiport variants, which take
// no flag, with their default constructor. Null when the allocation fails.
template <class T>
T* NewRegistered() {
  if constexpr (std::is_constructible<T, bool>::value) {
    return New<T>(true);
  } else {
    return New<T>();
  }
}

// The placeholder of class T: one per class, built unregistered on first use.
// It absorbs reads and writes. It is never destroyed, because a late fault may
// still reach it while the host and the library's statics are torn down.
template <class T>
T& Placeholder() {
  alignas(T) static unsigned char storage[sizeof(T)];
  static T* const object = [] {
    if constexpr (std::is_constructible<T, bool>::value) {
      return ::new (static_cast<void*>(storage)) T(false);
    } else {
      return ::new (static_cast<void*>(storage)) T();
    }
  }();
  return *object;
}

// Reports an array lookup that found nothing, naming the array and the index.
inline void ReportMissingElement(const QV_Containable& array, const char* index) {
  ReportFault("Array %s has no element (%s)", DisplayName(&array).text, IndexText(index));
}
inline void ReportMissingElement(const QV_Containable& array, int index) {
  ReportFault("Array %s has no element (%d)", DisplayName(&array).text, index);
}
inline void ReportMissingElement(const QV_Containable& array, const char* index1, const char* index2) {
  ReportFault("Array %s has no element (%s, %s)", DisplayName(&array).text, IndexText(index1), IndexText(index2));
}
inline void ReportMissingElement(const QV_Containable& array, int index1, int index2) {
  ReportFault("Array %s has no element (%d, %d)", DisplayName(&array).text, index1, index2);
}
inline void ReportMissingElement(const QV_Containable& array, const char* index1, int index2) {
  ReportFault("Array %s has no element (%s, %d)", DisplayName(&array).text, IndexText(index1), index2);
}

}  // namespace qv
