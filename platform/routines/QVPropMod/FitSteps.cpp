#include "FitSteps.h"

#include <algorithm>
#include <cmath>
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

const double* LiquidToFit(Call& call, const LocalSet& s, const Mixture& m, int x, int y, std::vector<double>& held) {
  const int n = call.Size(x);
  const double* given = call.Array(x);
  for (int i = 0; i < n; ++i)
    if (std::isfinite(given[i]) && given[i] > 0) return given;
  const double* vapour = call.Array(y);
  if (!NearestLiquid(m, s.T0, s.P0, std::vector<double>(vapour, vapour + call.Size(y)), held)) return nullptr;
  return held.data();
}

bool Sized(Call& call, std::initializer_list<int> arrays, int n) {
  for (int a : arrays)
    if (call.Size(a) != n) return false;
  return true;
}

namespace {

// The stability decision and the single liquid's label are functions of
// the call's inputs alone, so that the model's residuals are functions of
// its point: the same point gives the same locks whatever the calls before
// it. The liquid splits where its least tangent-plane distance falls below
// the flash routines' own threshold, so that a second liquid the flash
// finds is never locked away.
constexpr double kSplitOn = -kTrialTolerance;
// Liquid fractions at or below this are no liquid: with both liquids absent
// (a vapour) the fit tests liquid 1 and locks liquid 2, whatever rounding
// leaves in the two fractions.
constexpr double kAbsent = 1e-10;
// The single liquid is liquid 2 only where liquid 2 holds this much more of
// the feed than liquid 1: a forward difference steps a fraction by 1e-6,
// and a label that followed the larger fraction there (both at 0 in a
// vapour) would swap the locks and give them derivatives of 1e6.
constexpr double kLabelBand = 1e-5;
// A liquid 2 within this of liquid 1 has not split off yet.
constexpr double kSameLiquid = 1e-3;
// The lock of an absent liquid: its K-values doubled, so that its incipient
// composition sums to 1/2 and its phase factor stays clear of 0.
constexpr double kLock = 1.0;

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

// The split of the model's liquid `tested` (at the phase fractions the model
// holds, liquid `trial` below its tangent plane) into X1, X2, LF1 and LF2:
// liquid 2 the liquid richer in the key components where the caller
// identifies the liquids by them, else the denser, as the flash routines
// label theirs. False, with the inputs as they were, where no split is found.
bool WriteSplit(Call& call, const Mixture& m, double T, const std::vector<double>& tested,
                const std::vector<double>& trial) {
  LiquidSplit split;
  if (!SplitLiquid(m, T, tested, trial, split)) return false;
  const double keysA = call.String(21) == "Key components" ? KeyShare(call, m, split.a) : -1;
  const bool bIs2 = keysA >= 0 ? KeyShare(call, m, split.b) > keysA
                               : m.LiquidMassDensity(T, split.b.data()).v > m.LiquidMassDensity(T, split.a.data()).v;
  const std::vector<double>& x1 = bIs2 ? split.a : split.b;
  const std::vector<double>& x2 = bIs2 ? split.b : split.a;
  std::copy(x1.begin(), x1.end(), call.MutableArray(2));
  std::copy(x2.begin(), x2.end(), call.MutableArray(3));
  // The liquid keeps its amount; each liquid takes its share of it.
  const double liquid = std::max(0.0, call.Real(5)) + std::max(0.0, call.Real(6));
  const double share2 = bIs2 ? split.shareB : 1.0 - split.shareB;
  call.SetReal(5, liquid * (1.0 - share2));
  call.SetReal(6, liquid * share2);
  return true;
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
  const bool two = least.tm < kSplitOn;
  // Two liquids where the model holds liquid and has not split it yet: the
  // split is written into its inputs X1, X2, LF1 and LF2, which the
  // procedure writes back into the model's variables, so that the solve
  // leaves the root of two equal liquids. In a vapour (the liquids
  // incipient), or where no split is found, liquid 2 is fitted at the liquid
  // the test found, so that the local model leads the model's liquid 2
  // there.
  double apart = 0;
  for (int i = 0; i < n; ++i) apart = std::max(apart, std::fabs(x1[i] - x2[i]));
  const bool liquid = std::max(call.Real(5), call.Real(6)) > kAbsent;
  const bool unsplit = two && apart < kSameLiquid;
  const double* fit2 = unsplit && !(liquid && WriteSplit(call, m, s->T0, tested, least.x)) ? least.x.data() : x2;
  if (!FitLiquid(*s, 0, m, x1) || !FitLiquid(*s, 1, m, fit2) || !FitK(*s, 0, m, x1) || !FitK(*s, 1, m, fit2))
    return false;
  if (two) {
    call.Out(1) = 0.0;  // LOCK1
    call.Out(2) = 0.0;  // LOCK2
  } else {
    // One liquid: the other is locked out. By key components, the single
    // liquid is liquid 2 when they make up most of it; otherwise liquid 1,
    // unless the model holds clearly more of liquid 2 (kLabelBand); with
    // neither liquid present, liquid 1.
    const double keys = call.String(21) == "Key components" ? KeyShare(call, m, tested) : -1;
    const double f1 = call.Real(5), f2 = call.Real(6);
    const bool single2 = keys >= 0 ? keys > 0.5 : f2 > std::max(f1, 0.0) + kLabelBand;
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
