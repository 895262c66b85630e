// A liquid split (PROPS_LLE, PROPS_LWE) has no place for a vapour: where its
// liquids would boil at the answer's T and P, it says so, with the feed's
// bubble temperature at that P. Both by the routines' own liquids (Mixture,
// Stability) and vapour pressures, the vapour an ideal gas as their flashes
// take it: a vapour forms over liquids of potentials d_i = ln x_i gamma_i
// where sum_i exp(d_i) Psat_i / P passes 1.
#include "LiquidBoiling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Components.h"
#include "FlashAnswer.h"
#include "Mixture.h"
#include "Stability.h"

namespace qvhost {

namespace {

// How far past 1 the vapour's sum must be to count: the stability check's
// bound on an answer's convergence.
constexpr double kBoils = 100 * qvr::kTrialTolerance;

// The potentials of the feed's liquids at t, split as the model splits
// them: beside free water, the organic liquid whose water is at unit
// activity where that leaves water to decant (pure water alone where the
// feed is); else the feed's split into two liquids by the stability test,
// or the feed as one liquid.
std::vector<double> FeedPotentials(const qvr::Mixture& m, double t, const std::vector<double>& z, bool decant) {
  if (decant && m.Water() >= 0) {
    const std::size_t k = static_cast<std::size_t>(m.Water());
    if (z[k] >= 1) {
      std::vector<double> d(z.size(), -HUGE_VAL);
      d[k] = 0.0;
      return d;
    }
    std::vector<double> organic;
    return qvr::LiquidPotentials(m, t, OrganicBesideFreeWater(m, t, z, &organic) ? organic : z);
  }
  qvr::LiquidSplit split;
  if (!decant && SplitOfFeed(m, t, z, &split)) return qvr::LiquidPotentials(m, t, split.a);
  return qvr::LiquidPotentials(m, t, z);
}

// sum_i exp(d_i) Psat_i(t) / p: past 1 where a vapour forms over liquids
// of potentials d.
double VapourSum(const qvr::Mixture& m, double t, double p, const std::vector<double>& d) {
  double sum = 0;
  for (std::size_t i = 0; i < d.size(); ++i)
    if (std::isfinite(d[i])) sum += std::exp(d[i] + qvr::LnPsat(m.Comp(static_cast<int>(i)), t).v - std::log(p));
  return sum;
}

std::string Plain(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

}  // namespace

std::string LiquidsAboveBubblePoint(System& system) {
  FlashAnswer s;
  if (!ReadFlashAnswer(system, &s) || !s.Split() || s.z.empty()) return "";
  const bool decant = s.kind == FlashKind::kFreeWaterSplit;
  const qvr::Mixture m = s.Mixture();
  // Over the answer's largest liquid (the organic one beside free water).
  double sum = 0;
  for (double w : s.VapourW()) sum += w;
  if (!(sum > 1 + kBoils)) return "";
  // The bubble temperature: the lowest at which the feed's liquids boil,
  // bracketed below the answer's T in steps from 10 K, each twice the last,
  // and then found by regula falsi (Illinois) on ln of the vapour's sum.
  auto excess = [&](double t) { return std::log(VapourSum(m, t, s.p, FeedPotentials(m, t, s.z, decant))); };
  double hot = s.t, cold = s.t, fHot = std::log(sum), fCold = fHot;
  for (double step = 10.0; step < 1e5 && cold > 1.0 && fCold > 0; step *= 2) {
    hot = cold, fHot = fCold;
    cold = std::max(cold - step, 1.0);
    fCold = excess(cold);
  }
  if (!(fCold <= 0) || !(fHot > 0)) return "";
  int kept = 0;  // the end kept by the last steps: +1 hot, -1 cold
  for (int it = 0; it < 100 && hot - cold > 1e-6; ++it) {
    double t = hot - fHot * (hot - cold) / (fHot - fCold);
    if (!(t > cold && t < hot)) t = 0.5 * (hot + cold);
    const double f = excess(t);
    if (!std::isfinite(f)) return "";
    if (f == 0) {
      hot = t;
      break;
    }
    if (f > 0) {
      hot = t, fHot = f;
      if (kept == -1) fCold *= 0.5;
      kept = -1;
    } else {
      cold = t, fCold = f;
      if (kept == 1) fHot *= 0.5;
      kept = 1;
    }
  }
  std::string model = system.ModelName();
  for (char& c : model) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  char distance[40];
  std::snprintf(distance, sizeof distance, "%.4g", 1 - sum);
  return "a vapour would form: tangent-plane distance " + std::string(distance) + "; the feed boils at " +
         Plain(s.p / 1e5) + " bar from " + Plain(hot - 273.15) + " C (its bubble point), below T " +
         Plain(s.t - 273.15) + " C; " + model + " holds no vapour and gives the liquids as if none formed: " +
         (decant ? "PROPS_FLASH2W holds it beside free water" : "PROPS_FLASH3 holds it beside two liquids");
}

}  // namespace qvhost
