// Explicit equations that the property, split and flash models share: the
// mass-density relation, the two-phase balances, the sum equation of the
// phase factors and the two forms of phase existence. Each is written once
// here as a formula; a model passes its variables and the row of its site
// table for each equation. Residuals are left side minus right side, and
// every occurrence of a variable or parameter is a non-zero of its own, in
// the order the formula is written.
#pragma once

#include <type_traits>
#include <utility>

#include "containers/Containers.h"
#include "frame/Formula.h"
#include "frame/Protocol.h"
#include "frame/ValueHelpers.h"
#include "models/common/Arguments.h"
#include "models/common/Composition.h"

namespace qv {
namespace props {

// Σ A(j) over the members of `set`, and Σ A(j)·B(j), as formulas: the
// generated sums of the models are their values.
// An array that keeps its elements for its own set sums them without a
// lookup per member.
template <class A, class = void>
struct KeepsElements : std::false_type {};
template <class A>
struct KeepsElements<A, std::void_t<decltype(std::declval<A&>().Elements(std::declval<const JTValue&>()))>>
    : std::true_type {};

template <class A>
auto SumOf(const JTValue& set, A& a) {
  if constexpr (KeepsElements<A>::value)
    return formula::SumOfElements(a.Elements(set));
  else
    return formula::Sum(set, [&a](const char* j) { return formula::V(a(j)); });
}
template <class A, class B>
auto SumOfProducts(const JTValue& set, A& a, B& b) {
  return formula::Sum(set, [&a, &b](const char* j) { return formula::V(a(j)) * formula::V(b(j)); });
}

// RHOM / MW = RHO: a liquid's molar density from its mass density and molar
// weight (non-zeros RHOM, MW, RHO).
void MassDensityRelation(Walker& w, const Site& site, QV_VarParam& rhom, QV_VarParam& mw, QV_VarParam& rho);

// One phase's share of a mixture property: its fraction and its value.
struct Share {
  QV_VarParam& fraction;
  QV_VarParam& value;
};

// TOTAL = F1·V1 + F2·V2 (+ F3·V3), the sum formed phase by phase in the
// order given (non-zeros TOTAL, then F and V of each phase): the enthalpy
// balance, each component's balance and the mixture entropy. MixtureOf is
// its formula, for a loop of balances (Walker::Eqs); a loop that shares the
// fractions gives them as leaves it read once (formula::Hold).
template <class F>
auto MixtureOf(QV_VarParam& total, const F& f1, QV_VarParam& v1, const F& f2, QV_VarParam& v2) {
  using formula::V;
  return V(total) - (f1 * V(v1) + f2 * V(v2));
}
template <class F>
auto MixtureOf(QV_VarParam& total, const F& f1, QV_VarParam& v1, const F& f2, QV_VarParam& v2, const F& f3,
               QV_VarParam& v3) {
  using formula::V;
  return V(total) - (f1 * V(v1) + f2 * V(v2) + f3 * V(v3));
}
inline auto MixtureOf(QV_VarParam& total, const Share& first, const Share& second) {
  using formula::V;
  return MixtureOf(total, V(first.fraction), first.value, V(second.fraction), second.value);
}
inline auto MixtureOf(QV_VarParam& total, const Share& first, const Share& second, const Share& third) {
  using formula::V;
  return MixtureOf(total, V(first.fraction), first.value, V(second.fraction), second.value, V(third.fraction),
                   third.value);
}
void Mixture(Walker& w, const Site& site, QV_VarParam& total, const Share& first, const Share& second);
void Mixture(Walker& w, const Site& site, QV_VarParam& total, const Share& first, const Share& second,
             const Share& third);

// Z(i) = F1·X1(i) + F2·X2(i) for each member i of `components`.
template <class A>
void ComponentBalance(Walker& w, const Site& site, const JTValue& components, A& z, QV_VarParam& f1, A& x1,
                      QV_VarParam& f2, A& x2) {
  QV_StringSetIter i(components);
  while (i.Next()) Mixture(w, site, z(i.fv()), {f1, x1(i.fv())}, {f2, x2(i.fv())});
}

// H = F1·H1 + F2·H2.
inline void EnthalpyBalance(Walker& w, const Site& site, QV_VarParam& h, QV_VarParam& f1, QV_VarParam& h1,
                            QV_VarParam& f2, QV_VarParam& h2) {
  Mixture(w, site, h, {f1, h1}, {f2, h2});
}

// 1 = F1 + F2 (non-zeros F1, F2).
void PhaseFractions(Walker& w, const Site& site, QV_VarParam& f1, QV_VarParam& f2);

// FACTOR1 + Σ X1 = FACTOR2 + Σ X2 over `components` (non-zeros FACTOR1,
// X1(j) for each j, FACTOR2, X2(j) for each j).
template <class A>
void FactorSums(Walker& w, const Site& site, const JTValue& components, QV_VarParam& factor1, A& x1,
                QV_VarParam& factor2, A& x2) {
  using formula::V;
  w.Eq(site, (V(factor1) + SumOf(components, x1)) - (V(factor2) + SumOf(components, x2)));
}

// Smooth phase existence of one phase: FACTOR = 0.5·(D + sqrt(D² + TOL)) with
// D = FACTOR - FRACTION, a smoothed max(0, D), so that FACTOR = min(FACTOR,
// FRACTION) in the limit (non-zeros FACTOR, FACTOR, FRACTION, FACTOR,
// FRACTION, TOL). Where TOL is 0 and FACTOR equals FRACTION the form has no
// derivative; the Jacobian then fails with a message instead of handing the
// solver an infinity.
void SmoothExistence(Walker& w, const Site& site, QV_VarParam& factor, QV_VarParam& fraction, QV_VarParam& tol);

// ZFACTOR = 1: the phase-factor calls must both give the value 1.
void UnitFactor(Walker& w, const Site& site, QV_VarParam& zfactor);

// VARIABLE = 0 (one non-zero).
void Zero(Walker& w, const Site& site, QV_VarParam& variable);

// The rows of the phase-existence block: the smooth pair, or the two
// phase-factor calls and ZFACTOR = 1.
struct ExistenceSites {
  Site smooth1, smooth2;
  Site factor1, factor2;
  Site unit;
};

// Phase existence of two phases, each given by its fraction and its phase
// factor: the smooth form of both, or one phase-factor call of each bound to
// the common ZFACTOR, with ZFACTOR = 1.
void PhaseExistence(Walker& w, bool smooth, const ExistenceSites& sites, QV_VarParam& fraction1, QV_VarParam& factor1,
                    QV_VarParam& fraction2, QV_VarParam& factor2, QV_VarParam& zfactor, QV_VarParam& tol);

// The phase existence of a split of a liquid into liquids 1 and 2, smooth
// when its FLASHBASIS is "SmoothEquation".
template <class M>
void SplitExistence(Walker& w, const ExistenceSites& sites, M& m) {
  PhaseExistence(w, "SmoothEquation" == m.FLASHBASIS, sites, m.LF1, m.L1FACTOR, m.LF2, m.L2FACTOR, m.ZFACTOR,
                 m.FLASHSMOOTHTOL);
}

// The rows of a split's balances.
struct BalanceSites {
  Site components, enthalpy, fractions;
};

// The balances of a split in groups group to group + 2: each component's,
// the enthalpy's and that of the phase fractions.
template <class M>
void SplitBalances(Walker& w, int group, const BalanceSites& sites, M& m) {
  w.Group(group, [&] { ComponentBalance(w, sites.components, m.ComponentList().fv(), m.Z, m.LF1, m.X1, m.LF2, m.X2); });
  w.Group(group + 1, [&] { EnthalpyBalance(w, sites.enthalpy, m.H, m.LF1, m.HL1, m.LF2, m.HL2); });
  w.Group(group + 2, [&] { PhaseFractions(w, sites.fractions, m.LF1, m.LF2); });
}

// A split's feed Z sums to 1 where the case fixes it whole: false, and the
// operation failed naming Z and its sum, otherwise (Composition.h).
template <class M>
bool SplitFeedSumsToOne(Walker& w, M& m) {
  return FixedCompositionSumsToOne(w, m.ComponentList().fv(), m.Z, m, m.QV_ContainerId());
}

}  // namespace props
}  // namespace qv
