#include "models/common/Equations.h"

#include <cmath>

#include "procedures/equilibrium/EquilibriumProcedures.h"

namespace qv {
namespace props {

void MassDensityRelation(Walker& w, const Site& site, QV_VarParam& rhom, QV_VarParam& mw, QV_VarParam& rho) {
  const double m = rhom.Real(), weight = mw.Real();
  w.Eq(site.ordinal, site.name, m / weight - rho.Real(),
       {{rhom, 1.0 / weight}, {mw, -(m / Square(weight))}, {rho, -1.0}});
}

void Mixture(Walker& w, const Site& site, QV_VarParam& total, std::initializer_list<Share> shares) {
  double sum = 0.0;
  bool first = true;
  for (const Share& share : shares) {
    const double term = share.fraction.Real() * share.value.Real();
    sum = first ? term : sum + term;
    first = false;
  }
  Walker::Equation e = w.Begin(site.ordinal, site.name, total.Real() - sum);
  e.Occurs(total, 1.0);
  for (const Share& share : shares) {
    e.Occurs(share.fraction, -share.value.Real());
    e.Occurs(share.value, -share.fraction.Real());
  }
}

void PhaseFractions(Walker& w, const Site& site, QV_VarParam& f1, QV_VarParam& f2) {
  w.Eq(site.ordinal, site.name, 1.0 - (f1.Real() + f2.Real()), {{f1, -1.0}, {f2, -1.0}});
}

void SmoothExistence(Walker& w, const Site& site, QV_VarParam& factor, QV_VarParam& fraction, QV_VarParam& tol) {
  const double d = factor.Real() - fraction.Real();
  const double s = std::sqrt(Square(d) + tol.Real());
  const double q = -0.5 * (1.0 / (2.0 * s));
  if (w.pass() == Walker::Pass::Jacobian && !w.Stopped() && !(s > 0.0)) {
    char name[32];
    w.Fail(kFaultResult,
           "%s: %s is 0 and %s equals %s, where the smooth phase-existence form has no derivative; give %s a "
           "value above 0",
           Walker::SiteName(site.ordinal, site.name, name, sizeof name), tol.Name(), factor.Name(), fraction.Name(),
           tol.Name());
    return;
  }
  w.Eq(site.ordinal, site.name, factor.Real() - 0.5 * (d + s),
       {{factor, 1.0}, {factor, -0.5}, {fraction, 0.5}, {factor, 2.0 * d * q}, {fraction, -2.0 * d * q}, {tol, q}});
}

void UnitFactor(Walker& w, const Site& site, QV_VarParam& zfactor) {
  w.Eq(site.ordinal, site.name, zfactor.Real() + (-1.0), {{zfactor, 1.0}});
}

void Zero(Walker& w, const Site& site, QV_VarParam& variable) {
  w.Eq(site.ordinal, site.name, variable.Real(), {{variable, 1.0}});
}

void PhaseExistence(Walker& w, bool smooth, const ExistenceSites& sites, QV_VarParam& fraction1, QV_VarParam& factor1,
                    QV_VarParam& fraction2, QV_VarParam& factor2, QV_VarParam& zfactor, QV_VarParam& tol) {
  if (smooth) {
    SmoothExistence(w, sites.smooth1, factor1, fraction1, tol);
    SmoothExistence(w, sites.smooth2, factor2, fraction2, tol);
  } else {
    Call<QVProc_PPHASEFAC>(w, sites.factor1, nullptr, fraction1, factor1, zfactor);
    Call<QVProc_PPHASEFAC>(w, sites.factor2, nullptr, fraction2, factor2, zfactor);
    UnitFactor(w, sites.unit, zfactor);
  }
}

}  // namespace props
}  // namespace qv
