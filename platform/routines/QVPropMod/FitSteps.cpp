#include "FitSteps.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "Stability.h"

namespace qvr {

LocalSet* CallersSet(Call& call, int n, const Mixture*& m, bool* fresh) {
  m = &EmptyMixture();
  const double T = Kelvin(call.Real(0)), P = call.Real(1) * kBarToPa;
  if (!(T > 0.0) || !(P > 0.0)) return nullptr;
  if (n >= 0) {
    const Mixture* list = ListMixture(n);
    if (list == nullptr) return nullptr;
    m = list;
  }
  const double preset = call.Out(0);
  LocalSet& set = AcquireSet(preset, call.Owner());
  if (fresh) *fresh = preset != static_cast<double>(set.id);
  if (!FitBase(set, *m, T, P)) return nullptr;
  call.Out(0) = set.id;
  return &set;
}

bool FitBaseOnly(Call& call, int n) {
  const Mixture* m = nullptr;
  return CallersSet(call, n, m) != nullptr;
}

Phase Liquid(const LocalSet& s, int k, const double* x) {
  Phase p{0, s.rho[k], 0};
  for (int i = 0; i < s.Size(); ++i) {
    p.h += x[i] * s.hL[static_cast<std::size_t>(i)];
    p.mw += x[i] * s.mw[static_cast<std::size_t>(i)];
  }
  p.h *= kJmolToGJkmol;
  return p;
}

Phase Vapour(const LocalSet& s, const double* y) {
  Phase p{0, 0, 0};
  for (int i = 0; i < s.Size(); ++i) {
    p.h += y[i] * s.hV[static_cast<std::size_t>(i)];
    p.mw += y[i] * s.mw[static_cast<std::size_t>(i)];
  }
  p.h *= kJmolToGJkmol;
  return p;
}

Phase FreeWater(const LocalSet& s) {
  const double mw = Components()[static_cast<std::size_t>(WaterIndex())].mw;
  return Phase{s.hW * kJmolToGJkmol, s.rhoW, mw};
}

double VapourDensity(const LocalSet& s) { return VapourMolarDensity(s.T0, s.P0).v; }

void PutK(Call& call, int arg, const std::vector<double>& lnK) {
  double* k = call.MutableArray(arg);
  for (std::size_t i = 0; i < lnK.size(); ++i) k[i] = std::exp(lnK[i]);
}

bool Sized(Call& call, std::initializer_list<int> arrays, int n) {
  for (int a : arrays)
    if (call.Size(a) != n) return false;
  return true;
}

namespace {

// The stability decision of a set flips to two liquids where the least
// tangent-plane distance falls below kSplitOn, the flash routines' own
// threshold, so that a second liquid the flash finds is never locked away;
// and back to one only where the liquid is clearly stable, its least
// stationary point other than itself kSplitOff above the tangent plane: the
// band, on the stable side of the split's boundary, keeps the decision
// still under the 1e-6 steps of forward differences, which would otherwise
// see a lock jump by 1.
constexpr double kSplitOn = -kTrialTolerance;
constexpr double kSplitOff = 1e-5;
// Liquid fractions at or below this are no liquid: with both liquids absent
// (a vapour) the fit tests liquid 1 and locks liquid 2, whatever rounding
// leaves in the two fractions.
constexpr double kAbsent = 1e-10;
// The single liquid's label moves to the other liquid only when that one
// holds this much more of the feed: a forward difference steps a fraction
// by 1e-6, and a label that follows the larger fraction there (both at 0
// in a vapour) swaps the locks and gives them derivatives of 1e6.
constexpr double kLabelBand = 1e-5;
// A liquid 2 within this of liquid 1 has not split off yet.
constexpr double kSameLiquid = 1e-3;
// The lock of an absent liquid: its K-values doubled, so that its incipient
// composition sums to 1/2 and its phase factor stays clear of 0.
constexpr double kLock = 1.0;

std::map<int, bool>& TwoLiquids() {
  static std::map<int, bool> decisions;
  return decisions;
}

// The label of the single liquid of each set that has one: true for liquid
// 2.
std::map<int, bool>& SingleIsLiquid2() {
  static std::map<int, bool> labels;
  return labels;
}

// The liquid the model holds: liquids 1 and 2 mixed by their fractions, or
// liquid 1 while neither has any; normalised, negative parts dropped.
bool TestedLiquid(Call& call, int n, std::vector<double>& x) {
  const double *x1 = call.Array(2), *x2 = call.Array(3);
  const double f1 = std::max(0.0, call.Real(5)), f2 = std::max(0.0, call.Real(6));
  x.assign(static_cast<std::size_t>(n), 0.0);
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double v = std::max(f1, f2) > kAbsent ? f1 * x1[i] + f2 * x2[i] : x1[i];
    sum += x[static_cast<std::size_t>(i)] = std::isfinite(v) && v > 0 ? v : 0.0;
  }
  if (!(sum > 0)) return false;
  for (double& v : x) v /= sum;
  return true;
}

// The mole fraction of the key components (KEYCOMPSA's names that are
// components) in x; -1 without any.
double KeyShare(Call& call, const Mixture& m, const std::vector<double>& x) {
  double share = -1;
  std::string name;
  for (int e = 0; e < call.Size(22); ++e) {
    if (!call.Text(22, e, name)) continue;
    const int i = m.Find(name.c_str());
    if (i < 0) continue;
    share = std::max(share, 0.0) + x[static_cast<std::size_t>(i)];
  }
  return share;
}

}  // namespace

// The local model's values at the fit point into the property inputs.
bool WriteBackThreePhases(Call& call, const LocalSet& set);

bool FitThreePhases(Call& call, bool testStability) {
  const Mixture* list = nullptr;
  const int n = call.Size(2);
  if (!Sized(call, {3, 4, 7, 8}, n)) return false;
  bool fresh = false;
  LocalSet* s = CallersSet(call, n, list, &fresh);
  const Mixture& m = *list;
  const double *x1 = call.Array(2), *x2 = call.Array(3);
  // Without the stability test both liquids stay as the model labels them.
  if (!testStability) {
    if (!s || !FitLiquid(*s, 0, m, x1) || !FitLiquid(*s, 1, m, x2) || !FitK(*s, 0, m, x1) || !FitK(*s, 1, m, x2))
      return false;
    call.Out(1) = 0.0;
    call.Out(2) = 0.0;
    return !fresh || WriteBackThreePhases(call, *s);
  }
  std::vector<double> tested;
  if (!s || !TestedLiquid(call, n, tested)) return false;
  // Is the liquid the model holds stable?
  const LiquidTrial least = LeastTrial(m, s->T0, tested);
  const auto known = TwoLiquids().find(s->id);
  bool two = known != TwoLiquids().end() ? known->second : least.tm < kSplitOn;
  if (two && !(least.tm < kSplitOn) && LeastTrial(m, s->T0, tested, true).tm > kSplitOff) two = false;
  if (!two && least.tm < kSplitOn) two = true;
  TwoLiquids()[s->id] = two;
  // Two liquids where the model has not split its liquid yet: liquid 2 is
  // fitted at the liquid the test found, so that the local model leads the
  // model's liquid 2 there.
  double split = 0;
  for (int i = 0; i < n; ++i) split = std::max(split, std::fabs(x1[i] - x2[i]));
  const double* fit2 = two && split < kSameLiquid ? least.x.data() : x2;
  if (!FitLiquid(*s, 0, m, x1) || !FitLiquid(*s, 1, m, fit2) || !FitK(*s, 0, m, x1) || !FitK(*s, 1, m, fit2))
    return false;
  if (two) {
    call.Out(1) = 0.0;  // LOCK1
    call.Out(2) = 0.0;  // LOCK2
  } else {
    // One liquid: the other is locked out. By key components, the single
    // liquid is liquid 2 when they make up most of it; otherwise it keeps the
    // label the model gives it, liquid 1 unless the model holds more of 2;
    // with neither liquid present, liquid 1. A label once given stays until
    // the other liquid holds kLabelBand more.
    const double keys = call.String(21) == "Key components" ? KeyShare(call, m, tested) : -1;
    const double f1 = call.Real(5), f2 = call.Real(6);
    bool single2 = false;
    if (keys >= 0) {
      single2 = keys > 0.5;
    } else {
      // A set the caller has not taken yet starts a new solve.
      const auto held = fresh ? SingleIsLiquid2().end() : SingleIsLiquid2().find(s->id);
      if (held == SingleIsLiquid2().end())
        single2 = std::max(f1, f2) > kAbsent && f2 > f1;
      else
        single2 = held->second ? !(f1 > f2 + kLabelBand) : f2 > f1 + kLabelBand;
    }
    SingleIsLiquid2()[s->id] = single2;
    call.Out(1) = single2 ? kLock : 0.0;
    call.Out(2) = single2 ? 0.0 : kLock;
  }
  return !fresh || WriteBackThreePhases(call, *s);
}

bool WriteBackThreePhases(Call& call, const LocalSet& set) {
  const LocalSet* s = &set;
  const double *x1 = call.Array(2), *x2 = call.Array(3);
  const Phase l1 = Liquid(*s, 0, x1), l2 = Liquid(*s, 1, x2), v = Vapour(*s, call.Array(4));
  PutK(call, 7, s->lnK[0]);
  PutK(call, 8, s->lnK[1]);
  call.SetReal(9, l1.h);
  call.SetReal(10, l2.h);
  call.SetReal(11, v.h);
  call.SetReal(12, l1.rho);
  call.SetReal(13, l2.rho);
  call.SetReal(14, l1.rho / l1.mw);
  call.SetReal(15, l2.rho / l2.mw);
  call.SetReal(16, VapourDensity(*s));
  call.SetReal(17, l1.mw);
  call.SetReal(18, l2.mw);
  call.SetReal(19, v.mw);
  return true;
}

bool FitTwoLiquids(Call& call) {
  const Mixture* list = nullptr;
  const int n = call.Size(2);
  if (!Sized(call, {3, 6}, n)) return false;
  bool fresh = false;
  LocalSet* s = CallersSet(call, n, list, &fresh);
  const Mixture& m = *list;
  const double *x1 = call.Array(2), *x2 = call.Array(3);
  if (!s || !FitLiquid(*s, 0, m, x1) || !FitLiquid(*s, 1, m, x2) || !FitKLL(*s, m, x1, x2)) return false;
  call.Out(1) = 0.0;  // LOCK1
  call.Out(2) = 0.0;  // LOCK2
  if (!fresh) return true;
  const Phase l1 = Liquid(*s, 0, x1), l2 = Liquid(*s, 1, x2);
  PutK(call, 6, s->lnKLL);
  call.SetReal(7, l1.h);
  call.SetReal(8, l2.h);
  call.SetReal(9, l1.rho);
  call.SetReal(10, l2.rho);
  call.SetReal(11, l1.rho / l1.mw);
  call.SetReal(12, l2.rho / l2.mw);
  call.SetReal(13, l1.mw);
  call.SetReal(14, l2.mw);
  return true;
}

}  // namespace qvr
