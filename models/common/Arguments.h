// Giving a procedure its arguments. A call site names the model's variables
// in the procedure's argument order, inputs then outputs, and these helpers
// turn them into Argument / SetDimensionSize / Element calls: a variable or
// parameter is a by-reference scalar, Each(array, set) an array over the
// members of a set in the set's order, PolymerInputs the three segment
// attributes, and an int, double or text a constant.
#pragma once

#include "containers/Containers.h"
#include "frame/Protocol.h"
#include "types/Types.h"

namespace qv {
namespace props {

using MoleFractions = QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION>;
using SegmentFlows = QV_ARRAY_S<QV_SEG_MASS, QV_SEG_MASS>;

// An array argument: the elements of `array` for the members of `set`.
template <class A>
struct Over {
  A& array;
  const JTValue& set;
};

template <class A>
Over<A> Each(A& array, const JTValue& set) {
  return Over<A>{array, set};
}

// ZMOMC, SFLOWC over SEGMENTS and SMOMC: what the polymer procedures take
// after the composition.
struct PolymerInputs {
  QV_VarParam& zmom;
  SegmentFlows& sflow;
  QV_STRINGSET& segments;
  QV_VarParam& smom;
};

template <class P>
void GiveOne(P& p, QV_VarParam& variable) {
  p.Argument(variable);
}
template <class P>
void GiveOne(P& p, int constant) {
  p.Argument(constant);
}
template <class P>
void GiveOne(P& p, double constant) {
  p.Argument(constant);
}
template <class P>
void GiveOne(P& p, const char* constant) {
  p.Argument(constant);
}
template <class P, class A>
void GiveOne(P& p, const Over<A>& a) {
  p.Argument();
  QV_StringSetIter member(a.set);
  p.SetDimensionSize(member.Elements());
  while (member.Next()) p.Element(a.array(member.fv()));
}
template <class P>
void GiveOne(P& p, const PolymerInputs& polymer) {
  p.Argument(polymer.zmom);
  GiveOne(p, Each(polymer.sflow, polymer.segments.fv()));
  p.Argument(polymer.smom);
}

template <class P, class... Args>
void Give(P& p, Args&... args) {
  (GiveOne(p, args), ...);
}

// One procedure-call site. `list` is the model's component list; procedures
// that take none ignore it.
template <class P, class... Args>
void Call(Walker& w, const Site& site, QV_COMPONENTLISTNAME* list, Args&&... args) {
  w.Procedure<P>(site, list, [&](P& p) { Give(p, args...); });
}

}  // namespace props
}  // namespace qv
