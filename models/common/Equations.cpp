/*
 * States the explicit equations shared by two-phase models, each as one residual that is zero when
 * the equation holds. Every function hands its formula to the walker at the caller's site.
 * PhaseExistence picks between the smooth pair and the procedure calls, which need one more
 * equation.
 */
#include "models/common/Equations.h"

#include <cmath>

#include "procedures/equilibrium/EquilibriumProcedures.h"

namespace qv {
namespace props {

using formula::Sqrt;
using formula::Square;
using formula::V;

// MW is a divisor, so it must not be 0; RHOM 800 with MW 20 balances at RHO 40.
void MassDensityRelation(Walker& w, const Site& site, QV_VarParam& rhom, QV_VarParam& mw, QV_VarParam& rho) {
  w.Eq(site, V(rhom) / V(mw) - V(rho));
}

void Mixture(Walker& w, const Site& site, QV_VarParam& total, const Share& first, const Share& second) {
  w.Eq(site, MixtureOf(total, first, second));
}

void Mixture(Walker& w, const Site& site, QV_VarParam& total, const Share& first, const Share& second,
             const Share& third) {
  w.Eq(site, MixtureOf(total, first, second, third));
}

void PhaseFractions(Walker& w, const Site& site, QV_VarParam& f1, QV_VarParam& f2) {
  w.Eq(site, 1.0 - (V(f1) + V(f2)));
}

void SmoothExistence(Walker& w, const Site& site, QV_VarParam& factor, QV_VarParam& fraction, QV_VarParam& tol) {
  w.At(Walker::When::Differentiating, [&] {
    const double d = factor.Real() - fraction.Real();
    // Testing the root, not D, also catches a D so small that its square underflows to 0. The
    // return leaves just the lambda, so the equation below is still stated.
    if (std::sqrt(::Square(d) + tol.Real()) > 0.0) return;
    char name[32];
    w.Fail(kFaultResult,
           "%s: %s is 0 and %s equals %s, where the smooth phase-existence form has no derivative; give %s a "
           "value above 0",
           Walker::SiteName(*site.Row(), name, sizeof name), tol.Name(), factor.Name(), fraction.Name(), tol.Name());
  });
  const auto d = V(factor) - V(fraction);
  // With TOL 0 the residual is min(FACTOR, FRACTION): 0.3 and 0.4 give D = -0.1 and leave 0.3.
  w.Eq(site, V(factor) - 0.5 * (d + Sqrt(Square(d) + V(tol))));
}

void UnitFactor(Walker& w, const Site& site, QV_VarParam& zfactor) { w.Eq(site, V(zfactor) + -1.0); }

void Zero(Walker& w, const Site& site, QV_VarParam& variable) { w.Eq(site, V(variable)); }

void PhaseExistence(Walker& w, bool smooth, const ExistenceSites& sites, QV_VarParam& fraction1, QV_VarParam& factor1,
                    QV_VarParam& fraction2, QV_VarParam& factor2, QV_VarParam& zfactor, QV_VarParam& tol) {
  if (smooth) {
    SmoothExistence(w, sites.smooth1, factor1, fraction1, tol);
    SmoothExistence(w, sites.smooth2, factor2, fraction2, tol);
  } else {
    // Both calls share ZFACTOR, so the unit equation below binds the two phases together; the
    // smooth branch leaves ZFACTOR untouched.
    Call<QVProc_PPHASEFAC>(w, sites.factor1, nullptr, fraction1, factor1, zfactor);
    Call<QVProc_PPHASEFAC>(w, sites.factor2, nullptr, fraction2, factor2, zfactor);
    UnitFactor(w, sites.unit, zfactor);
  }
}

}  // namespace props
}  // namespace qv
