// External-reference holders. Part of containers/Containers.h; include that.
#pragma once

#if !defined(QV_CONTAINERS_INSIDE)
#error "include containers/Containers.h"
#endif

// A model's (or structure's) reference, under a property name, to an object of
// class T that an enclosing model owns. The host links it by the registered
// name; the holder owns nothing and has no state of its own.
template <class T>
class QV_External : public QV_ExternalBase {
 public:
  QV_INLINE_API QV_External() : QV_ExternalBase(nullptr) {}
  ~QV_External() override;

  // The linked object. Unlinked, the fault is reported and the placeholder of
  // T answers, so the operation can finish and report its failure.
  T& operator*();

  // T's container identifier: a type's, array's or multiport variant's is its
  // host root's, a port's, model's or structure's its own.
  const char* ExternalTypeName() const override;
};

template <class T>
QV_External<T>::~QV_External() = default;

template <class T>
T& QV_External<T>::operator*() {
  QV_Containable* link = ExternalLink();
  if (link == nullptr) {
    qv::ReportFault("External reference %s is not linked", qv::DisplayName(this).text);
    return qv::Placeholder<T>();
  }
  return static_cast<T&>(*link);
}

template <class T>
const char* QV_External<T>::ExternalTypeName() const {
  return T::QV_ContainerId();
}
