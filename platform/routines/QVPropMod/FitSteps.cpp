#include "FitSteps.h"

#include <cmath>

namespace qvr {

LocalSet* CallersSet(Call& call, int n, std::vector<int>& idx, bool* fresh) {
  const double T = Kelvin(call.Real(0)), P = call.Real(1) * kBarToPa;
  if (!(T > 0.0) || !(P > 0.0)) return nullptr;
  if (n >= 0 && !ListMixture(n, idx)) return nullptr;
  const double preset = call.Out(0);
  LocalSet& set = AcquireSet(preset, call.Owner());
  if (fresh) *fresh = preset != static_cast<double>(set.id);
  if (!FitBase(set, Mixture(idx), T, P)) return nullptr;
  call.Out(0) = set.id;
  return &set;
}

bool FitBaseOnly(Call& call, int n) {
  std::vector<int> idx;
  return CallersSet(call, n, idx) != nullptr;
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

bool FitThreePhases(Call& call) {
  std::vector<int> idx;
  const int n = call.Size(2);
  if (!Sized(call, {3, 4, 7, 8}, n)) return false;
  bool fresh = false;
  LocalSet* s = CallersSet(call, n, idx, &fresh);
  const Mixture m(idx);
  const double *x1 = call.Array(2), *x2 = call.Array(3);
  if (!s || !FitLiquid(*s, 0, m, x1) || !FitLiquid(*s, 1, m, x2) || !FitK(*s, 0, m, x1) || !FitK(*s, 1, m, x2))
    return false;
  // The fitted K-values follow the caller's labelling of the liquids.
  call.Out(1) = 0.0;  // LOCK1
  call.Out(2) = 0.0;  // LOCK2
  if (!fresh) return true;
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
  std::vector<int> idx;
  const int n = call.Size(2);
  if (!Sized(call, {3, 6}, n)) return false;
  bool fresh = false;
  LocalSet* s = CallersSet(call, n, idx, &fresh);
  const Mixture m(idx);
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
