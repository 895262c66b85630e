// Array elements addressed by assignment statements. The host runs the
// assignments and the sizing in its own order, and a set an array follows may
// take a new member only in the second pass of the same call, so a statement
// can address an element the array does not hold yet. Such a statement is
// skipped without a fault; the host's next call applies it.
#pragma once

#include "containers/Containers.h"

namespace qv {

template <class T, class Same>
T* HeldElement(QV_ARRAY_S<T, Same>& array, const char* index) {
  return static_cast<T*>(array.Find(index));
}

template <class T, class Same>
T* HeldElement(QV_ARRAY_I<T, Same>& array, int index) {
  return static_cast<T*>(array.Find(index));
}

}  // namespace qv
