// Virtual holders. Part of containers/Containers.h; include that.
#pragma once

#if !defined(QV_CONTAINERS_INSIDE)
#error "include containers/Containers.h"
#endif

// A holder of a sub-object of declared class T whose concrete class the host
// chooses. The link lives in the base; the holder adds what needs T: a new
// default instance, T's identifier and typed access to the linked instance.
template <class T>
class QV_Virtual : public QV_VirtualBase {
 public:
  // Initialises the holder's own string-parameter attributes every time,
  // registered or not; creates no T.
  QV_INLINE_API QV_Virtual() : QV_VirtualBase(nullptr) { InitializeSystemAttributes(); }
  ~QV_Virtual() override;

  // The linked instance. With none, the fault is reported and the placeholder
  // of T answers.
  T& operator*();

  // A further default instance of T, owned by the caller; null when the
  // allocation fails. The holder's link does not change.
  QV_Type* NewDefaultVirtual() override;

  const char* VirtualBaseType() const override;
};

template <class T>
QV_Virtual<T>::~QV_Virtual() = default;

template <class T>
T& QV_Virtual<T>::operator*() {
  QV_Type* link = VirtualLink();
  if (link == nullptr) {
    qv::ReportFault("Virtual holder %s links no instance", qv::DisplayName(this).text);
    return qv::Placeholder<T>();
  }
  return static_cast<T&>(*link);
}

template <class T>
QV_Type* QV_Virtual<T>::NewDefaultVirtual() {
  return qv::NewRegistered<T>();
}

template <class T>
const char* QV_Virtual<T>::VirtualBaseType() const {
  return T::QV_ContainerId();
}
