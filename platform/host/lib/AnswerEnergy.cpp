// The Gibbs energy and entropy of a solved flash's phases
// (qvhost/AnswerEnergy.h), as the routines' stability test and enthalpy
// see them.
#include "qvhost/AnswerEnergy.h"

#include <cmath>
#include <string>
#include <vector>

#include "Components.h"
#include "FlashAnswer.h"
#include "Mixture.h"

namespace qvhost {

namespace {

// G/RT per mole of feed of the phases `f` read, at t (K) and p (Pa).
double GibbsOf(const FlashAnswer& f, double t, double p) {
  if (f.Saturation() || !(t > 0) || !(p > 0)) return std::nan("");
  const qvr::Mixture mixture(f.indices);
  const std::size_t n = f.names.size();
  std::vector<double> lng(n);
  double g = 0;
  for (const AnswerPhase& ph : f.phases) {
    if (!(ph.fraction > 0)) continue;
    if (!ph.vapour) mixture.LnGamma(t, ph.x.data(), lng.data(), nullptr, nullptr);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(ph.x[i] > 0)) continue;
      const double mu = ph.vapour ? std::log(ph.x[i] * p) - qvr::LnPsat(mixture.Comp(static_cast<int>(i)), t).v
                                  : std::log(ph.x[i]) + lng[i];
      sum += ph.x[i] * mu;
    }
    g += ph.fraction * sum;
  }
  return g;
}

}  // namespace

double GibbsEnergy(System& system, double tC, double pBar) {
  FlashAnswer f;
  if (!ReadFlashAnswer(system, &f)) return std::nan("");
  return GibbsOf(f, std::isnan(tC) ? f.t : tC + 273.15, std::isnan(pBar) ? f.p : pBar * 1e5);
}

double Entropy(System& system) {
  FlashAnswer f;
  if (!ReadFlashAnswer(system, &f)) return std::nan("");
  const double g = GibbsOf(f, f.t, f.p);
  if (std::isnan(g)) return std::nan("");
  const qvr::Mixture mixture(f.indices);
  const std::size_t n = f.names.size();
  // S = (H - G) / T with the routines' H (the liquids' ideal mixing of the
  // pure liquids' enthalpies, the vapour the ideal gas's) and G as the
  // K-values state it: the pure liquids' entropy, the vapour's heat of
  // vaporisation over T, less R times G/RT against the pure liquids.
  double s = 0;
  for (const AnswerPhase& ph : f.phases) {
    if (!(ph.fraction > 0)) continue;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(ph.x[i] > 0)) continue;
      const qvr::Component& c = mixture.Comp(static_cast<int>(i));
      double si = qvr::LiquidEntropy(c, f.t).v / qvr::kR;
      if (ph.vapour) si += qvr::Hvap(c, f.t).v / (qvr::kR * f.t);
      s += ph.fraction * ph.x[i] * si;
    }
  }
  return s - g;
}

}  // namespace qvhost
