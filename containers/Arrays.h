// Arrays indexed by texts or integers, one index or two. Part of
// containers/Containers.h; include that.
//
// Each template is a thin typed layer over an untyped base of the host (one
// index) or of Stemvale (two indices): the base keeps, sizes, enumerates and
// finds the elements; the layer makes a new element of its class when the base
// asks and hands out found elements typed as that class. Every array names its
// element class twice, as in QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION>.
#pragma once

#if !defined(QV_CONTAINERS_INSIDE)
#error "include containers/Containers.h"
#endif

namespace qv {

// The found element as a T; with none, the fault naming the array and the
// index, and the placeholder of T.
template <class T, class... Index>
T& ElementOrPlaceholder(QV_Type* element, const QV_Containable& array, Index... index) {
  if (element == nullptr) {
    ReportMissingElement(array, index...);
    return Placeholder<T>();
  }
  return static_cast<T&>(*element);
}

}  // namespace qv

#define QV_ARRAY_ELEMENT_CHECK(T, Same) \
  static_assert(std::is_same<T, Same>::value, "an array names its element class twice")

// One text index.
template <class T, class Same>
class QV_ARRAY_S : public QV_BASE_S {
  QV_ARRAY_ELEMENT_CHECK(T, Same);

 public:
  QV_ARRAY_S() {}
  QV_ARRAY_S& operator*() { return *this; }
  QV_ARRAY_S& v() { return *this; }
  T& operator()(const char* index) { return qv::ElementOrPlaceholder<T>(Find(index), *this, index); }
  // A new element built with the registration flag, owned by the base; null
  // when the allocation fails.
  QV_Type* NewElement() override;
};

// One integer index.
template <class T, class Same>
class QV_ARRAY_I : public QV_BASE_I {
  QV_ARRAY_ELEMENT_CHECK(T, Same);

 public:
  QV_ARRAY_I() {}
  QV_ARRAY_I& operator*() { return *this; }
  QV_ARRAY_I& v() { return *this; }
  T& operator()(int index) { return qv::ElementOrPlaceholder<T>(Find(index), *this, index); }
  QV_Type* NewElement() override;
};

// Two text indices.
template <class T, class Same>
class QV_ARRAY_SS : public QV_BASE_SS {
  QV_ARRAY_ELEMENT_CHECK(T, Same);

 public:
  QV_ARRAY_SS() {}
  QV_ARRAY_SS& operator*() { return *this; }
  QV_ARRAY_SS& v() { return *this; }
  T& operator()(const char* index1, const char* index2) {
    return qv::ElementOrPlaceholder<T>(Find(index1, index2), *this, index1, index2);
  }
  QV_Type* NewElement() override;
};

// Two integer indices.
template <class T, class Same>
class QV_ARRAY_II : public QV_BASE_II {
  QV_ARRAY_ELEMENT_CHECK(T, Same);

 public:
  QV_ARRAY_II() {}
  QV_ARRAY_II& operator*() { return *this; }
  QV_ARRAY_II& v() { return *this; }
  T& operator()(int index1, int index2) {
    return qv::ElementOrPlaceholder<T>(Find(index1, index2), *this, index1, index2);
  }
  QV_Type* NewElement() override;
};

// A text index, then an integer index.
template <class T, class Same>
class QV_ARRAY_SI : public QV_BASE_SI {
  QV_ARRAY_ELEMENT_CHECK(T, Same);

 public:
  QV_ARRAY_SI() {}
  QV_ARRAY_SI& operator*() { return *this; }
  QV_ARRAY_SI& v() { return *this; }
  T& operator()(const char* index1, int index2) {
    return qv::ElementOrPlaceholder<T>(Find(index1, index2), *this, index1, index2);
  }
  QV_Type* NewElement() override;
};

#undef QV_ARRAY_ELEMENT_CHECK

template <class T, class Same>
QV_Type* QV_ARRAY_S<T, Same>::NewElement() {
  return qv::New<T>(true);
}
template <class T, class Same>
QV_Type* QV_ARRAY_I<T, Same>::NewElement() {
  return qv::New<T>(true);
}
template <class T, class Same>
QV_Type* QV_ARRAY_SS<T, Same>::NewElement() {
  return qv::New<T>(true);
}
template <class T, class Same>
QV_Type* QV_ARRAY_II<T, Same>::NewElement() {
  return qv::New<T>(true);
}
template <class T, class Same>
QV_Type* QV_ARRAY_SI<T, Same>::NewElement() {
  return qv::New<T>(true);
}
