// Assignment statements that the property, split and flash models share.
// Each takes the model's Assigner (level and second number) and the
// statement's ordinal; statuses are not read.
#pragma once

#include "containers/Containers.h"
#include "frame/Protocol.h"
#include "frame/ValueHelpers.h"
#include "types/Types.h"

namespace qv {
namespace props {

// GLOBAL := the value every referencing model gives it, under the name the
// reference is registered with.
template <class T>
void AssignGlobal(const Assigner& a, QV_Global<T>& global, int ordinal) {
  AssignGlobalDefault(*global, global.Name(), a.Second(), a.Level(), ordinal);
}

// Each of `globals` in turn, as statements first, first + 1, ...
template <class... Globals>
void AssignGlobals(const Assigner& a, int first, Globals&... globals) {
  int ordinal = first;
  (AssignGlobal(a, globals, ordinal++), ...);
}

// TARGET := the current value of SOURCE (a model's option from its global).
inline void Copy(const Assigner& a, QV_VarParamProp& target, const QV_VarParamProp& source, int ordinal) {
  a(target, source.Value(), ordinal);
}

// X(i) := 1/N for each member i of `components`, N their number. An element
// the array does not have yet (its index set not sized) is left to the next
// run of the assignments.
template <class A>
void Uniform(const Assigner& a, A& x, const JTValue& components, int ordinal) {
  const int n = ValueSetSize(components);
  if (n == 0) return;
  const double share = 1.0 / n;
  QV_StringSetIter i(components);
  while (i.Next())
    if (QV_Type* element = x.Find(i.fv())) a(*element, share, ordinal);
}

// SPEC := fixed and VALUE := value for each element of `x` over `components`,
// as two statements; FixEachOf fixes several arrays, as statements first,
// first + 1, ...
template <class A>
void FixEach(const Assigner& a, A& x, const JTValue& components, int specOrdinal) {
  QV_StringSetIter i(components);
  while (i.Next())
    if (QV_Type* element = x.Find(i.fv())) a.Spec(static_cast<QV_VarParam&>(*element), QV_SPEC_FIXED, specOrdinal);
}
template <class... A>
void FixEachOf(const Assigner& a, const JTValue& components, int first, A&... arrays) {
  int ordinal = first;
  (FixEach(a, arrays, components, ordinal++), ...);
}
template <class A>
void EachValue(const Assigner& a, A& x, const JTValue& components, double value, int ordinal) {
  QV_StringSetIter i(components);
  while (i.Next())
    if (QV_Type* element = x.Find(i.fv())) a(*element, value, ordinal);
}

// SEGMENTS := the component list's option "SEGMENTS".
inline void SegmentsFromList(const Assigner& a, QV_STRINGSET& segments, QV_COMPONENTLISTNAME& list, int ordinal) {
  a(segments, list.OptionArray()("SEGMENTS").fv(), ordinal);
}

// Polymer properties are always rigorous: PROPMODE := "Rigorous" when
// POLYMERPROP is "Yes" at this statement.
inline void PolymerRule(const Assigner& a, const QV_STRINGPARAMETER& polymerprop, QV_STRINGPARAMETER& propmode,
                        int ordinal) {
  if ("Yes" == polymerprop) a(propmode, "Rigorous", ordinal);
}

// The options of a split solved as a flash from their globals: PROPMODE,
// FLASHBASIS and FLASHSMOOTHTOL, as statements first to first + 2.
template <class M>
void FlashOptionStatements(const Assigner& a, M& m, int first) {
  Copy(a, m.PROPMODE, *m.GLOBALPROPMODE, first);
  Copy(a, m.FLASHBASIS, *m.GLOBALFLASHBASIS, first + 1);
  Copy(a, m.FLASHSMOOTHTOL, *m.GLOBALFLASHSMOOTHTOL, first + 2);
}

// The compositions of a split, X1, X2 and Z := 1/N each, as statements first
// to first + 2.
template <class M>
void SplitStatements(const Assigner& a, M& m, int first) {
  const JTValue& components = m.ComponentList().fv();
  Uniform(a, m.X1, components, first);
  Uniform(a, m.X2, components, first + 1);
  Uniform(a, m.Z, components, first + 2);
}

// The six statements of the single-phase property models: GLOBALPROPMODE :=
// "Local", PROPMODE := GLOBALPROPMODE, X(i) := 1/N, POLYMERPROP := "No",
// SEGMENTS from the list, and the polymer rule.
template <class M, class A>
void SinglePhaseStatements(const Assigner& a, M& m, A& x) {
  QV_COMPONENTLISTNAME& list = m.ComponentList();
  AssignGlobal(a, m.GLOBALPROPMODE, 1);
  Copy(a, m.PROPMODE, *m.GLOBALPROPMODE, 2);
  Uniform(a, x, list.fv(), 3);
  a(m.POLYMERPROP, "No", 4);
  SegmentsFromList(a, m.SEGMENTS, list, 5);
  PolymerRule(a, m.POLYMERPROP, m.PROPMODE, 6);
}

}  // namespace props
}  // namespace qv
