// Global-parameter references. Part of containers/Containers.h; include that.
#pragma once

#if !defined(QV_CONTAINERS_INSIDE)
#error "include containers/Containers.h"
#endif

// A model's reference to the host's global parameter of type T, registered
// under the parameter's name (containers/GlobalParameters.h lists them). Not
// exported: the library's own models are its only users.
template <class T>
class QV_Global : public QV_GlobalBase {
 public:
  QV_Global() : QV_GlobalBase(nullptr) {}

  // The global object. Unlinked, the fault is reported and the placeholder of
  // T answers.
  T& operator*();

  // The host's new global when it has none of the name: a T built with the
  // registration flag, owned by the host; null when the allocation fails.
  QV_Containable* NewDefaultGlobal() override { return qv::New<T>(true); }
};

template <class T>
T& QV_Global<T>::operator*() {
  QV_Containable* link = GlobalLink();
  if (link == nullptr) {
    qv::ReportFault("Global parameter reference %s is not linked", qv::DisplayName(this).text);
    return qv::Placeholder<T>();
  }
  return static_cast<T&>(*link);
}
