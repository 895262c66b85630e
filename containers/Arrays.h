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

#include <new>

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

// The elements of a one-index array for the members of its own index set, in
// the set's order, found once and kept while the set keeps its content stamp
// (every change of a set takes a new one; the elements themselves stay as
// long as the array). An evaluation states its equations again in every pass,
// and the lookups cost more than the equations' arithmetic. Only what was
// found is kept: a member without an element is looked up, and reported, at
// every reading. A copy keeps nothing: its elements are its own.
class KeptElements {
 public:
  KeptElements() = default;
  KeptElements(const KeptElements&) {}
  KeptElements& operator=(const KeptElements&) {
    Forget();
    return *this;
  }

  // The set value the array is indexed over (null: none known).
  void IndexedOver(const JTValue* own) {
    own_ = own;
    Forget();
  }
  const JTValue* Own() const { return own_; }
  // The kept elements when `set` is the array's own set with the content they
  // were found under; null otherwise.
  QV_Type* const* For(const JTValue& set) const {
    return stamp_ != 0 && &set == own_ && set.ContentStamp() == stamp_ ? items_.Data() : nullptr;
  }
  int Count() const { return count_; }
  // Room for n elements; false without memory.
  QV_Type** Make(int n) {
    Forget();
    return items_.Make(n) ? items_.Data() : nullptr;
  }
  void Keep(unsigned long long stamp, int count) {
    stamp_ = stamp;
    count_ = count;
  }
  void Forget() { stamp_ = 0; }

 private:
  const JTValue* own_ = nullptr;
  qv::KeptArray<QV_Type*> items_;
  int count_ = 0;
  unsigned long long stamp_ = 0;  // 0: nothing kept
};

// What Elements() hands out: element k of a set's members, from the kept
// elements, or looked up by its member's text where none are kept.
template <class T, class Array>
class ElementsOf {
 public:
  ElementsOf(Array& array, const JTValue& set, QV_Type* const* kept, int count)
      : array_(&array), set_(&set), kept_(kept), count_(count) {}
  int Count() const { return count_; }
  T& operator[](int k) const { return kept_ != nullptr ? static_cast<T&>(*kept_[k]) : (*array_)(set_->String(k)); }

 private:
  Array* array_;
  const JTValue* set_;
  QV_Type* const* kept_;
  int count_;
};

}  // namespace qv

#define QV_ARRAY_ELEMENT_CHECK(T, Same) \
  static_assert(std::is_same<T, Same>::value, "an array names its element class twice")

// One text index.
template <class T, class Same>
class QV_ARRAY_S : public QV_BASE_S {
  QV_ARRAY_ELEMENT_CHECK(T, Same);

 public:
  QV_INLINE_API QV_ARRAY_S() {}
  ~QV_ARRAY_S() override;
  QV_INLINE_API QV_ARRAY_S& operator*() { return *this; }
  QV_INLINE_API QV_ARRAY_S& v() { return *this; }
  QV_INLINE_API T& operator()(const char* index) { return qv::ElementOrPlaceholder<T>(Find(index), *this, index); }
  // The elements of the members of `set` in its order: kept (KeptElements)
  // when `set` is the array's own index set, else looked up one by one.
  QV_INLINE_API qv::ElementsOf<T, QV_ARRAY_S> Elements(const JTValue& set) {
    if (QV_Type* const* kept = kept_.For(set)) return qv::ElementsOf<T, QV_ARRAY_S>(*this, set, kept, kept_.Count());
    return ElementsFound(set);
  }
  QV_INLINE_API void SetDim(QV_Set& set) {
    QV_BASE_S::SetDim(set);
    kept_.IndexedOver(&set.v());
  }
  // A new element built with the registration flag, owned by the base; null
  // when the allocation fails.
  QV_Type* NewElement() override;

 private:
  // Elements when none are kept for `set`: found and kept, or looked up.
  QV_RARE qv::ElementsOf<T, QV_ARRAY_S> ElementsFound(const JTValue& set);
  qv::KeptElements kept_;
};

// One integer index.
template <class T, class Same>
class QV_ARRAY_I : public QV_BASE_I {
  QV_ARRAY_ELEMENT_CHECK(T, Same);

 public:
  QV_INLINE_API QV_ARRAY_I() {}
  ~QV_ARRAY_I() override;
  QV_INLINE_API QV_ARRAY_I& operator*() { return *this; }
  QV_INLINE_API QV_ARRAY_I& v() { return *this; }
  QV_INLINE_API T& operator()(int index) { return qv::ElementOrPlaceholder<T>(Find(index), *this, index); }
  QV_Type* NewElement() override;
};

// Two text indices.
template <class T, class Same>
class QV_ARRAY_SS : public QV_BASE_SS {
  QV_ARRAY_ELEMENT_CHECK(T, Same);

 public:
  QV_INLINE_API QV_ARRAY_SS() {}
  ~QV_ARRAY_SS() override;
  QV_INLINE_API QV_ARRAY_SS& operator*() { return *this; }
  QV_INLINE_API QV_ARRAY_SS& v() { return *this; }
  QV_INLINE_API T& operator()(const char* index1, const char* index2) {
    return qv::ElementOrPlaceholder<T>(Find(index1, index2), *this, index1, index2);
  }
  QV_Type* NewElement() override;
};

// Two integer indices.
template <class T, class Same>
class QV_ARRAY_II : public QV_BASE_II {
  QV_ARRAY_ELEMENT_CHECK(T, Same);

 public:
  QV_INLINE_API QV_ARRAY_II() {}
  ~QV_ARRAY_II() override;
  QV_INLINE_API QV_ARRAY_II& operator*() { return *this; }
  QV_INLINE_API QV_ARRAY_II& v() { return *this; }
  QV_INLINE_API T& operator()(int index1, int index2) {
    return qv::ElementOrPlaceholder<T>(Find(index1, index2), *this, index1, index2);
  }
  QV_Type* NewElement() override;
};

// A text index, then an integer index.
template <class T, class Same>
class QV_ARRAY_SI : public QV_BASE_SI {
  QV_ARRAY_ELEMENT_CHECK(T, Same);

 public:
  QV_INLINE_API QV_ARRAY_SI() {}
  ~QV_ARRAY_SI() override;
  QV_INLINE_API QV_ARRAY_SI& operator*() { return *this; }
  QV_INLINE_API QV_ARRAY_SI& v() { return *this; }
  QV_INLINE_API T& operator()(const char* index1, int index2) {
    return qv::ElementOrPlaceholder<T>(Find(index1, index2), *this, index1, index2);
  }
  QV_Type* NewElement() override;
};

#undef QV_ARRAY_ELEMENT_CHECK

template <class T, class Same>
QV_ARRAY_S<T, Same>::~QV_ARRAY_S() = default;
template <class T, class Same>
QV_Type* QV_ARRAY_S<T, Same>::NewElement() {
  return qv::New<T>(true);
}
template <class T, class Same>
qv::ElementsOf<T, QV_ARRAY_S<T, Same>> QV_ARRAY_S<T, Same>::ElementsFound(const JTValue& set) {
  using View = qv::ElementsOf<T, QV_ARRAY_S>;
  const int n = set.SetSize();
  if (&set != kept_.Own() || !set.IsStringSet()) return View(*this, set, nullptr, n);
  QV_Type** items = kept_.Make(n);
  if (items == nullptr) return View(*this, set, nullptr, n);
  for (int k = 0; k < n; ++k)
    if ((items[k] = Find(set.String(k))) == nullptr) return View(*this, set, nullptr, n);
  kept_.Keep(set.ContentStamp(), n);
  return View(*this, set, items, n);
}
template <class T, class Same>
QV_ARRAY_I<T, Same>::~QV_ARRAY_I() = default;
template <class T, class Same>
QV_Type* QV_ARRAY_I<T, Same>::NewElement() {
  return qv::New<T>(true);
}
template <class T, class Same>
QV_ARRAY_SS<T, Same>::~QV_ARRAY_SS() = default;
template <class T, class Same>
QV_Type* QV_ARRAY_SS<T, Same>::NewElement() {
  return qv::New<T>(true);
}
template <class T, class Same>
QV_ARRAY_II<T, Same>::~QV_ARRAY_II() = default;
template <class T, class Same>
QV_Type* QV_ARRAY_II<T, Same>::NewElement() {
  return qv::New<T>(true);
}
template <class T, class Same>
QV_ARRAY_SI<T, Same>::~QV_ARRAY_SI() = default;
template <class T, class Same>
QV_Type* QV_ARRAY_SI<T, Same>::NewElement() {
  return qv::New<T>(true);
}
