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
#include "qvhost/Numbers.h"
#include "qvhost/Verify.h"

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

}  // namespace

double FeedBoils(const qvr::Mixture& mixture, const std::vector<double>& z, double t, double p, bool decant) {
  return std::log(VapourSum(mixture, t, p, FeedPotentials(mixture, t, z, decant)));
}

void DataTemperatures(const qvr::Mixture& mixture, double* lowest, double* highest) {
  *lowest = HUGE_VAL, *highest = -HUGE_VAL;
  for (int i = 0; i < mixture.Size(); ++i) {
    const qvr::Component& c = mixture.Comp(i);
    *lowest = std::min({*lowest, c.psatTmin, c.cpTmin});
    *highest = std::max({*highest, c.psatTmax, c.cpTmax});
  }
}

double BubbleCrossing(const std::function<double(double)>& excess, double t, double boils, double lowest,
                      double highest, int* past) {
  *past = 0;
  // A point the measure cannot be taken at (NaN) is stepped around: halved
  // back towards the last point that gave a number.
  auto measured = [&excess](double from, double& at) {
    double f = excess(at);
    for (int tries = 0; tries < 40 && !std::isfinite(f); ++tries) {
      at = 0.5 * (at + from);
      f = excess(at);
    }
    return f;
  };
  // Bracketed from t in steps from 10 K, each twice the last, within the
  // data, then found by regula falsi (Illinois) on ln of the vapour's sum.
  const bool down = boils > 0;
  double hot = t, cold = t, fHot = boils, fCold = boils;
  for (double step = 10.0; step < 1e5; step *= 2) {
    if (down) {
      if (!(fCold > 0) || !(cold > lowest)) break;
      hot = cold, fHot = fCold;
      cold = std::max(cold - step, lowest);
      fCold = measured(hot, cold);
    } else {
      if (!(fHot <= 0) || !(hot < highest)) break;
      cold = hot, fCold = fHot;
      hot = std::min(hot + step, highest);
      fHot = measured(cold, hot);
    }
  }
  if (down && fCold > 0 && !(cold > lowest)) *past = -1;
  if (!down && fHot <= 0 && !(hot < highest)) *past = 1;
  if (!(fCold <= 0) || !(fHot > 0)) return std::nan("");
  int kept = 0;  // the end kept by the last steps: +1 hot, -1 cold
  for (int it = 0; it < 100 && hot - cold > 1e-6; ++it) {
    double at = hot - fHot * (hot - cold) / (fHot - fCold);
    if (!(at > cold && at < hot)) at = 0.5 * (hot + cold);
    double f = excess(at);
    if (!std::isfinite(f)) {
      at = 0.5 * (hot + cold);
      f = excess(at);
    }
    // Nowhere left to step: the bracket's hot end bounds the crossing.
    if (!std::isfinite(f)) break;
    if (f == 0) {
      hot = at;
      break;
    }
    if (f > 0) {
      hot = at, fHot = f;
      if (kept == -1) fCold *= 0.5;
      kept = -1;
    } else {
      cold = at, fCold = f;
      if (kept == 1) fHot *= 0.5;
      kept = 1;
    }
  }
  // Going down, the highest T at which none forms; going up, the lowest at
  // which one does.
  return hot;
}

double FeedBubblePoint(const qvr::Mixture& m, const std::vector<double>& z, double p, bool decant, double t,
                       double boils, int* past) {
  double lowest = 0, highest = 0;
  DataTemperatures(m, &lowest, &highest);
  lowest = std::max(lowest, 1.0);
  return BubbleCrossing([&](double at) { return FeedBoils(m, z, at, p, decant); }, t, boils, lowest, highest, past);
}

std::string LiquidsAboveBubblePoint(System& system) {
  FlashAnswer s;
  if (!ReadFlashAnswer(system, &s) || !s.Split() || s.z.empty()) return "";
  const qvr::Mixture m = s.Mixture();
  // Over the answer's largest liquid (the organic one beside free water);
  // where the stability test finds that the answer's liquids would split,
  // over the feed's split into two liquids: liquids that are not the
  // feed's state say nothing of where it boils.
  const bool split = !VerifyPhases(system).found.empty();
  const bool decant = s.kind == FlashKind::kFreeWaterSplit && !split;
  double sum = 0;
  if (split) {
    sum = std::exp(FeedBoils(m, s.z, s.t, s.p, false));
  } else {
    for (double w : s.VapourW()) sum += w;
  }
  if (!(sum > 1 + kBoils)) return "";
  int past = 0;
  const double bubble = FeedBubblePoint(m, s.z, s.p, decant, s.t, std::log(sum), &past);
  std::string from;
  if (past < 0) {
    double lowest = 0, highest = 0;
    DataTemperatures(m, &lowest, &highest);
    from = " bar at every T of the routines' data from their lowest, " + Short(lowest - 273.15) + " C, up to T " +
           Short(s.t - 273.15) + " C: its bubble point lies below them";
  } else if (std::isfinite(bubble)) {
    from = " bar from " + Short(bubble - 273.15) + " C (its bubble point), below T " + Short(s.t - 273.15) + " C";
  } else {
    // The liquids boil at T all the same.
    from = " bar at T " + Short(s.t - 273.15) + " C (its bubble point was not found)";
  }
  std::string model = system.ModelName();
  for (char& c : model) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  char distance[40];
  std::snprintf(distance, sizeof distance, "%.4g", 1 - sum);
  return "a vapour would form: tangent-plane distance " + std::string(distance) + "; the feed boils at " +
         Short(s.p / 1e5) + from + "; " + model + " holds no vapour and gives the liquids as if none formed" +
         (split ? ", and its liquids would split" : "") + ": " +
         (decant ? "PROPS_FLASH2W holds it beside free water" : "PROPS_FLASH3 holds it beside two liquids");
}

}  // namespace qvhost
