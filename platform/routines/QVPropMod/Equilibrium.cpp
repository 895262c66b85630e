// Phase equilibrium in QVPropMod: K-values from a local set, the phase
// factor, and the efficiency residuals (rigorous and from a local set).
#include <algorithm>
#include <cmath>
#include <vector>

#include "LocalSets.h"
#include "Routine.h"
#include "qvcompat/Platform.h"

namespace {

using qvr::Call;
using qvr::LocalSet;

bool Positive(double v) { return v > 0.0 && std::isfinite(v); }

LocalSet* SetOf(Call& call, int arg) { return qvr::FindSet(call.Real(arg)); }

// Vapour-liquid K-values of a set's liquid at T (K) and P (bar): value,
// d/dT and d/dP per component.
struct LocalK {
  double k, dT, dP;
};
LocalK KOf(const LocalSet& s, int liquid, int i, double T, double pBar) {
  const std::size_t c = static_cast<std::size_t>(i);
  const double b = s.bK[liquid][c];
  const double k = std::exp(std::max(-250.0, std::min(250.0, s.LnK(s.lnK[liquid][c], b, T, pBar * qvr::kBarToPa))));
  return {k, -k * b / (T * T), -k / pBar};
}

}  // namespace

// K-values of liquid 1 or 2: T, P, DSID, liquid number -> K.
QVR_ROUTINE(JT55IF_gpp0kx, "rrri", "a", qvr::kPlain) {
  LocalSet* s = SetOf(call, 2);
  const double T = qvr::Kelvin(call.Real(0)), p = call.Real(1);
  const int liquid = call.Integer(3) - 1;
  if (!s || (liquid != 0 && liquid != 1) || !s->hasK[liquid] || call.OutSize(0) != s->Size() || !Positive(T) ||
      !Positive(p))
    return false;
  for (int i = 0; i < s->Size(); ++i) {
    LocalK k = KOf(*s, liquid, i, T, p);
    call.OutArray(0)[i] = k.k;
    call.D(i, 0, k.dT);
    call.D(i, 1, k.dP);
  }
  return true;
}

// Water between vapour and free water: T, P, DSID -> K2W.
QVR_ROUTINE(JT55IF_gpp0kw, "rrr", "r", qvr::kPlain) {
  LocalSet* s = SetOf(call, 2);
  const double T = qvr::Kelvin(call.Real(0)), p = call.Real(1);
  if (!s || !s->hasK2W || !Positive(T) || !Positive(p)) return false;
  const double k = std::exp(s->LnK(s->lnK2W, s->bK2W, T, p * qvr::kBarToPa));
  call.Out(0) = k;
  call.D(0, 0, -k * s->bK2W / (T * T));
  call.D(0, 1, -k / p);
  return true;
}

// Water between free water and liquid 1: T, DSID -> KLW.
QVR_ROUTINE(JT55IF_gppklw, "rr", "r", qvr::kPlain) {
  LocalSet* s = SetOf(call, 1);
  const double T = qvr::Kelvin(call.Real(0));
  if (!s || !s->hasKLW || !Positive(T)) return false;
  const double k = std::exp(s->LnK(s->lnKLW, s->bKLW, T, s->P0));
  call.Out(0) = k;
  call.D(0, 0, -k * s->bKLW / (T * T));
  return true;
}

// Liquid-liquid K-values, liquid 2 over liquid 1: T, DSID -> K.
QVR_ROUTINE(JT55IF_gppkll, "rr", "a", qvr::kPlain) {
  LocalSet* s = SetOf(call, 1);
  const double T = qvr::Kelvin(call.Real(0));
  if (!s || !s->hasKLL || call.OutSize(0) != s->Size() || !Positive(T)) return false;
  for (int i = 0; i < s->Size(); ++i) {
    const std::size_t c = static_cast<std::size_t>(i);
    const double k = std::exp(std::max(-250.0, std::min(250.0, s->LnK(s->lnKLL[c], s->bKLL[c], T, s->P0))));
    call.OutArray(0)[i] = k;
    call.D(i, 0, -k * s->bKLL[c] / (T * T));
  }
  return true;
}

// Phase factor: fraction a, factor b -> 1 + a + b - sqrt(a^2 + b^2), the
// Fischer-Burmeister function shifted to 1. It is 1 exactly when a >= 0,
// b >= 0 and one of them is 0, and smooth everywhere but at a = b = 0,
// where the derivatives are taken along a = b.
QVR_ROUTINE(JT55IF_spphasef, "rr", "r", qvr::kPlain) {
  const double a = call.Real(0), b = call.Real(1), r = std::hypot(a, b);
  call.Out(0) = 1.0 + ((a + b) - r);  // grouped so that it is exactly 1 on the axes
  if (r > 0) {
    call.D(0, 0, 1.0 - a / r);
    call.D(0, 1, 1.0 - b / r);
  } else {
    call.D(0, 0, 1.0 - std::sqrt(0.5));
    call.D(0, 1, 1.0 - std::sqrt(0.5));
  }
  return true;
}

namespace {

// Efficiency residuals, with K_i and d lnK_i:
//   vaporization  R_i = Y_i - EFF_i (1 + LOCK) K_i X_i
//   Murphree      R_i = Y_i - YIN_i - EFF_i ((1 + LOCK) K_i X_i - YIN_i)
// Argument positions; -1 where the form has none.
struct EffArgs {
  int y, x, eff, lock, yin, t, p;
};

// Rigorous array form over the call's list: K-values from X.
bool ArrayResidual(Call& call, const EffArgs& a) {
  const int n = call.Size(a.y);
  const double T = qvr::Kelvin(call.Real(a.t)), p = call.Real(a.p);
  if (call.Size(a.x) != n || call.Size(a.eff) != n || (a.yin >= 0 && call.Size(a.yin) != n) || call.OutSize(0) != n ||
      !Positive(T) || !Positive(p))
    return false;
  const qvr::Mixture* list = qvr::ListMixture(n);
  if (list == nullptr) return false;
  const qvr::Mixture& m = *list;
  const std::size_t nn = static_cast<std::size_t>(n);
  // The call's arrays, zeroed, in a buffer grown to the largest list met.
  std::vector<double>& scratch = qvr::ScratchArray(qvr::Scratch::kBody);
  if (scratch.size() < nn * nn + 2 * nn) scratch.resize(nn * nn + 2 * nn);
  std::fill(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(nn * nn + 2 * nn), 0.0);
  double* lnK = scratch.data();
  double* dT = lnK + nn;
  double* dx = dT + nn;
  const double *y = call.Array(a.y), *x = call.Array(a.x), *eff = call.Array(a.eff);
  const double* yin = a.yin >= 0 ? call.Array(a.yin) : nullptr;
  const double lock = a.lock >= 0 ? call.Real(a.lock) : 0.0;
  m.LnK(T, p * qvr::kBarToPa, x, lnK, dT, dx);
  double* r = call.OutArray(0);
  for (int i = 0; i < n; ++i) {
    const std::size_t c = static_cast<std::size_t>(i);
    const double k = std::exp(std::max(-250.0, std::min(250.0, lnK[c])));
    const double q = (1.0 + lock) * k * x[i];
    r[i] = yin ? y[i] - yin[i] - eff[i] * (q - yin[i]) : y[i] - eff[i] * q;
    call.D(i, call.Element(a.y) + i, 1.0);
    call.D(i, call.Element(a.eff) + i, -(yin ? q - yin[i] : q));
    if (yin) call.D(i, call.Element(a.yin) + i, -1.0 + eff[i]);
    if (a.lock >= 0) call.D(i, call.Element(a.lock), -eff[i] * k * x[i]);
    const double g = -eff[i] * (1.0 + lock) * k * x[i];  // d R_i / d lnK_i
    for (int j = 0; j < n; ++j)
      call.D(i, call.Element(a.x) + j, g * dx[c * nn + j] + (i == j ? -eff[i] * (1.0 + lock) * k : 0.0));
    call.D(i, call.Element(a.t), g * dT[c]);
    call.D(i, call.Element(a.p), -g / p);
  }
  return true;
}

// Local scalar form for one component, named by a string, of the set's
// liquid 1 or 2.
bool ScalarResidual(Call& call, const EffArgs& a, int name, int dsid, int liquidArg) {
  LocalSet* s = SetOf(call, dsid);
  const int liquid = call.Integer(liquidArg) - 1;
  const double T = qvr::Kelvin(call.Real(a.t)), p = call.Real(a.p);
  if (!s || (liquid != 0 && liquid != 1) || !s->hasK[liquid] || !Positive(T) || !Positive(p)) return false;
  const int i = s->Find(call.String(name).c_str());
  if (i < 0) return false;
  const LocalK k = KOf(*s, liquid, i, T, p);
  const double y = call.Real(a.y), x = call.Real(a.x), eff = call.Real(a.eff), lock = call.Real(a.lock);
  const double yin = a.yin >= 0 ? call.Real(a.yin) : 0.0;
  const double q = (1.0 + lock) * k.k * x;
  call.Out(0) = a.yin >= 0 ? y - yin - eff * (q - yin) : y - eff * q;
  call.D(0, call.Element(a.y), 1.0);
  call.D(0, call.Element(a.x), -eff * (1.0 + lock) * k.k);
  call.D(0, call.Element(a.eff), -(a.yin >= 0 ? q - yin : q));
  call.D(0, call.Element(a.lock), -eff * k.k * x);
  if (a.yin >= 0) call.D(0, call.Element(a.yin), -1.0 + eff);
  call.D(0, call.Element(a.t), -eff * (1.0 + lock) * x * k.dT);
  call.D(0, call.Element(a.p), -eff * (1.0 + lock) * x * k.dP);
  return true;
}

}  // namespace

// Y, X, EFF, LOCK, T, P -> RESID.
QVR_ROUTINE(JT55IF_spykxD, "aaarrr", "a", qvr::kPlain) { return ArrayResidual(call, {0, 1, 2, 3, -1, 4, 5}); }
// Y, X, EFF, LOCK, YIN, T, P -> RESID.
QVR_ROUTINE(JT55IF_spykx_murphreeD, "aaararr", "a", qvr::kPlain) { return ArrayResidual(call, {0, 1, 2, 3, 4, 5, 6}); }
// Free-water models, liquid 1: Y, X1, EFF1, T, P -> RESID.
QVR_ROUTINE(JT55IF_spykxw, "aaarr", "a", qvr::kPlain) { return ArrayResidual(call, {0, 1, 2, -1, -1, 3, 4}); }
// Y, X1, EFF1, YIN, T, P -> RESID.
QVR_ROUTINE(JT55IF_spykx_murphreew, "aaaarr", "a", qvr::kPlain) { return ArrayResidual(call, {0, 1, 2, -1, 3, 4, 5}); }
// Y(c), X(c), EFF(c), LOCK, T, P, component name, DSID, liquid number -> RESID(c).
QVR_ROUTINE(JT55IF_spykxl, "rrrrrrsri", "r", qvr::kPlain) {
  return ScalarResidual(call, {0, 1, 2, 3, -1, 4, 5}, 6, 7, 8);
}
// Y(c), X(c), EFF(c), LOCK, YIN(c), T, P, component name, DSID, liquid number -> RESID(c).
QVR_ROUTINE(JT55IF_spykx_murphreel, "rrrrrrrsri", "r", qvr::kPlain) {
  return ScalarResidual(call, {0, 1, 2, 3, 4, 5, 6}, 7, 8, 9);
}
