// A liquid split (PROPS_LLE, PROPS_LWE) has no place for a vapour: where its
// liquids would boil at the answer's T and P, it says so, with the feed's
// bubble temperature at that P. Both by the routines' own liquids (Mixture,
// Stability) and vapour pressures, the vapour an ideal gas as their flashes
// take it: a vapour forms over liquids of potentials d_i = ln x_i gamma_i
// where sum_i exp(d_i) Psat_i / P passes 1.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AnswerValues.h"
#include "Components.h"
#include "Mixture.h"
#include "Stability.h"
#include "qvhost/DataRange.h"

namespace qvhost {

namespace {

// Below this fraction a liquid is absent.
constexpr double kPresent = 1e-5;
// How far past 1 the vapour's sum must be to count: the stability check's
// bound on an answer's convergence.
constexpr double kBoils = 100 * qvr::kTrialTolerance;

struct SplitAt {
  std::vector<std::string> names;
  std::vector<int> indices;
  double t = 0, p = 0;  // K, Pa
  std::vector<double> z, x1, x2;
  double lf1 = 0, lf2 = 0;
  bool decant = false;  // liquid 2 is free water
};

// A liquid split's answer: no vapour, two liquids; false for any other
// model, or where the routines' data lack a component.
bool ReadSplit(System& system, SplitAt* s) {
  if (system.Find("VF") != nullptr || system.Find("Y") != nullptr || system.Find("X1") == nullptr) return false;
  TreeVisitor visitor;
  visitor.variable = [&](QV_VarParam&, const std::vector<std::string>& keys) {
    if (keys.size() == 2 && keys[0] == "X1") s->names.push_back(keys[1]);
  };
  WalkTree(system.Top(), visitor);
  if (s->names.empty()) return false;
  for (const std::string& c : s->names) {
    const int index = qvr::FindComponent(c.c_str());
    if (index < 0) return false;
    s->indices.push_back(index);
  }
  QV_VarParam* t = VarAt(system, "T");
  QV_VarParam* p = VarAt(system, "P");
  QV_VarParam* lf1 = VarAt(system, "LF1");
  QV_VarParam* lf2 = VarAt(system, "LF2");
  if (t == nullptr || p == nullptr || lf1 == nullptr || lf2 == nullptr) return false;
  s->t = t->Real() + 273.15, s->p = p->Real() * 1e5, s->lf1 = lf1->Real(), s->lf2 = lf2->Real();
  for (double v : {s->t, s->p, s->lf1, s->lf2})
    if (!std::isfinite(v)) return false;
  if (!(s->t > 0) || !(s->p > 0)) return false;
  bool ok = true;
  s->z = Composition(system, "Z", s->names, &ok);
  s->x1 = Composition(system, "X1", s->names, &ok);
  s->x2 = Composition(system, "X2", s->names, &ok);
  s->decant = system.Find("LLSTABILITYCHECK") == nullptr;
  return ok;
}

// The potentials of liquids that are all liquid 1's alone, but for free
// water: pure water at unit activity.
std::vector<double> FreeWaterPotentials(const qvr::Mixture& m) {
  std::vector<double> d(static_cast<std::size_t>(m.Size()), -HUGE_VAL);
  if (m.Water() >= 0) d[static_cast<std::size_t>(m.Water())] = 0.0;
  return d;
}

// The potentials of the feed's liquids at t, split as the model splits
// them: beside free water, the organic liquid whose water is at unit
// activity where that leaves water to decant; else the feed's split into
// two liquids by the stability test, or the feed as one liquid.
std::vector<double> FeedPotentials(const qvr::Mixture& m, double t, const std::vector<double>& z, bool decant) {
  const std::size_t n = z.size();
  if (decant && m.Water() >= 0) {
    const std::size_t k = static_cast<std::size_t>(m.Water());
    if (z[k] >= 1) return FreeWaterPotentials(m);
    std::vector<double> organic = z, g(n);
    bool converged = false;
    for (int it = 0; it < 200 && !converged; ++it) {
      m.LnGamma(t, organic.data(), g.data(), nullptr, nullptr);
      const double water = std::min(1.0, std::exp(-g[k]));
      converged = std::fabs(water - organic[k]) < 1e-12;
      for (std::size_t i = 0; i < n; ++i) organic[i] = i == k ? water : z[i] * (1 - water) / (1 - z[k]);
    }
    return qvr::LiquidPotentials(m, t, converged && organic[k] < z[k] ? organic : z);
  }
  const std::vector<double> d = qvr::LiquidPotentials(m, t, z);
  if (decant) return d;
  const std::vector<qvr::LiquidTrial> trials = qvr::LiquidTrials(m, t, d);
  qvr::LiquidSplit split;
  if (!trials.empty() && qvr::SplitLiquid(m, t, z, trials.front().x, split))
    return qvr::LiquidPotentials(m, t, split.a);
  return d;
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
  SplitAt s;
  if (!ReadSplit(system, &s)) return "";
  const qvr::Mixture m(s.indices);
  // The answer's liquids: the larger (the organic one beside free water).
  std::vector<double> d;
  if (s.decant ? s.lf1 > kPresent : std::max(s.lf1, s.lf2) > kPresent)
    d = qvr::LiquidPotentials(m, s.t, s.decant || s.lf1 >= s.lf2 ? s.x1 : s.x2);
  else if (s.decant && s.lf2 > kPresent)
    d = FreeWaterPotentials(m);
  else
    return "";
  const double sum = VapourSum(m, s.t, s.p, d);
  if (!(sum > 1 + kBoils)) return "";
  // The bubble temperature: the lowest at which the feed's liquids boil,
  // bracketed below the answer's T in steps from 10 K, each twice the last,
  // and then found by regula falsi (Illinois) on ln of the vapour's sum.
  auto excess = [&](double t) { return std::log(VapourSum(m, t, s.p, FeedPotentials(m, t, s.z, s.decant))); };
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
         (s.decant ? "PROPS_FLASH2W holds it beside free water" : "PROPS_FLASH3 holds it beside two liquids");
}

}  // namespace qvhost
