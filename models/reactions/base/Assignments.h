// What the assignments of the reaction structures and models share: the set
// values their statements build, the two passes around internal index sets,
// the element a statement writes, and the result a statement's fault gives.
#pragma once

#include <type_traits>

#include "containers/Containers.h"
#include "frame/Faults.h"
#include "frame/Protocol.h"

namespace qv {
namespace rxn {

// A structure or model with no equations of its own: the protocol answers
// with its counts and offsets only.
template <class Self, class Base>
class NoEquations : public Described<Self, Base> {
 public:
  using Described<Self, Base>::Described;
  void Describe(Walker&) {}
};

// The integers 1..n, none for n < 1; the constant sets 1:2 and 1:4 are
// Range(2) and Range(4).
inline QV_IntSetValue Range(int n) { return QV_IntSetValue(1, n); }

// A test as the bound of a range: 1 when it holds, else 0.
inline int Truth(bool holds) { return holds ? 1 : 0; }

// 1 when `text` is a member of `set`, else 0 (text first).
inline int IsInSet(const char* text, const JTValue& set) { return set.Contains(text) ? 1 : 0; }

// A class's statements around its internal index sets: the sets in pass 0,
// the other statements once, the sets again in pass 1, so that the second
// initialisation sees what the statements assigned.
template <class Sets, class Statements>
void AroundInternalSets(Sets&& sets, Statements&& statements) {
  sets(0);
  statements();
  sets(1);
}

// The result of ExecuteAssignments: the base's when it failed, a fault's when
// a statement met one (a failure is never reported as success), else the
// base's.
class AssignmentScope {
 public:
  AssignmentScope() : start_(FaultCount()) {}
  long Result(long base) const {
    if (base < 0) return base;
    return FaultCount() != start_ ? kFaultResult : base;
  }

 private:
  long start_;
};

// A class's ExecuteAssignments: its base's at level - 1 with the same second
// number, then `statements(a)` with an Assigner of this level; the result as
// AssignmentScope gives it.
template <class Base, class Self, class Statements>
long Assignments(Self& self, int level, int second, Statements&& statements) {
  AssignmentScope scope;
  const long result = self.Base::ExecuteAssignments(level - 1, second);
  const Assigner a(level, second);
  statements(a);
  return scope.Result(result);
}

// The element of `array` that a statement writes. Null, quietly, while the
// array is not sized yet: the host sizes it and runs the assignments again.
// Null with a fault naming the array and the index when a sized array has no
// such element (an index outside its sets, or no memory for it).
template <class Array, class... Index>
auto Target(Array& array, Index... index) -> std::remove_reference_t<decltype(array(index...))>* {
  using Element = std::remove_reference_t<decltype(array(index...))>;
  if (array.Dimensions() == 0) return nullptr;
  QV_Type* element = array.Find(index...);
  if (element == nullptr) {
    ReportMissingElement(array, index...);
    return nullptr;
  }
  return static_cast<Element*>(element);
}

// f(member) for each member of a set of texts, or of integers, in set order.
template <class F>
void EachText(const JTValue& set, F&& f) {
  QV_StringSetIter i(set);
  while (i.Next()) f(i.fv());
}
template <class F>
void EachInteger(const JTValue& set, F&& f) {
  QV_IntegerSetIter i(set);
  while (i.Next()) f(i.fv());
}

// f(element) for the element of a one-index array at each member of
// `members` (texts or integers, as the array is indexed) that Target gives.
template <class Array, class F>
void EachElement(Array& array, const JTValue& members, F&& f) {
  if constexpr (std::is_invocable<Array&, const char*>::value) {
    EachText(members, [&](const char* j) {
      if (auto* e = Target(array, j)) f(*e);
    });
  } else {
    EachInteger(members, [&](int i) {
      if (auto* e = Target(array, i)) f(*e);
    });
  }
}

// The same over two integer indices: i in `rows`, and within it k in `cols`.
template <class Array, class F>
void EachElement(Array& array, const JTValue& rows, const JTValue& cols, F&& f) {
  EachInteger(rows, [&](int i) {
    EachInteger(cols, [&](int k) {
      if (auto* e = Target(array, i, k)) f(*e);
    });
  });
}

// SPEC := fixed for each element over the members (or the two sets).
template <class Array, class... Sets>
void FixEach(const Assigner& a, int ordinal, Array& array, const Sets&... sets) {
  EachElement(array, sets..., [&](QV_VarParam& e) { a.Spec(e, QV_SPEC_FIXED, ordinal); });
}
// VALUE := value for each element over the members (or the two sets): an
// int goes to the host as an integer, a double as a real.
template <class V, class Array, class... Sets>
void ValueEach(const Assigner& a, int ordinal, const V& value, Array& array, const Sets&... sets) {
  EachElement(array, sets..., [&](QV_VarParam& e) { a(e, value, ordinal); });
}

}  // namespace rxn
}  // namespace qv
