// Global-structure references. Part of containers/Containers.h; include that.
#pragma once

#if !defined(QV_CONTAINERS_INSIDE)
#error "include containers/Containers.h"
#endif

// A model's named reference to a global structure of class T. Its value names
// the structure; the host resolves it.
template <class T>
class QV_GLOBALSTRUCTUREREFNAME : public QV_GlobalStructureRefBase {
 public:
  QV_INLINE_API QV_GLOBALSTRUCTUREREFNAME() : QV_GlobalStructureRefBase(nullptr) {}
  ~QV_GLOBALSTRUCTUREREFNAME() override;

  // The structure. Unresolved, the fault is reported and the placeholder of T
  // answers.
  T& operator*();
  QV_INLINE_API operator T&() { return **this; }

  // The host's new structure when it has none of the name: a T built with the
  // registration flag, owned by the host; null when the allocation fails.
  QV_INLINE_API QV_ModelType* CreateDummyInstance() override { return qv::New<T>(true); }

  // Whether the candidate is a T or derives from one; no candidate is not.
  bool CheckCompatibleStructureType(QV_ModelType* candidate) override;
};

template <class T>
QV_GLOBALSTRUCTUREREFNAME<T>::~QV_GLOBALSTRUCTUREREFNAME() = default;

template <class T>
T& QV_GLOBALSTRUCTUREREFNAME<T>::operator*() {
  QV_ModelType* structure = Dereference();
  if (structure == nullptr) {
    qv::ReportFault("Global structure reference %s is not resolved", qv::DisplayName(this).text);
    return qv::Placeholder<T>();
  }
  return static_cast<T&>(*structure);
}

template <class T>
bool QV_GLOBALSTRUCTUREREFNAME<T>::CheckCompatibleStructureType(QV_ModelType* candidate) {
  return candidate != nullptr && candidate->ContainerDerivesFrom(T::QV_ContainerId());
}
