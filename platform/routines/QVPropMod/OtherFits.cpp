// Local-parameter fits offered to model writers: the three-phase flash, the
// liquid-liquid split and free water. They work as the fits of the library's
// own models (Fits.cpp): each fits the set of its procedure object at T, P
// and the phase compositions it is given, returns the identifier (and the
// lock values 0: the fitted K-values follow the caller's labelling of the
// liquids), refits at a pre-call and does nothing at a post-call. While the
// identifier the model presets is not yet the set's, the three-phase and
// liquid-liquid fits also leave the local model's values at the fit point in
// their property inputs (K-values, enthalpies, densities, molar weights), for
// the procedure to write back; T, P, compositions and fractions are never
// changed, and neither is the damping flag. Their derivatives are 0.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "LocalSets.h"
#include "Routine.h"

namespace {

using qvr::Call;
using qvr::LocalSet;

struct Phase {
  double h;    // GJ/kmol
  double rho;  // kg/m3
  double mw;   // kg/kmol
};

Phase Liquid(const LocalSet& s, int k, const double* x) {
  Phase p{0, s.rho[k], 0};
  for (int i = 0; i < s.Size(); ++i) {
    p.h += x[i] * s.hL[static_cast<std::size_t>(i)];
    p.mw += x[i] * s.mw[static_cast<std::size_t>(i)];
  }
  p.h *= qvr::kJmolToGJkmol;
  return p;
}

Phase Vapour(const LocalSet& s, const double* y) {
  Phase p{0, 0, 0};
  for (int i = 0; i < s.Size(); ++i) {
    p.h += y[i] * s.hV[static_cast<std::size_t>(i)];
    p.mw += y[i] * s.mw[static_cast<std::size_t>(i)];
  }
  p.h *= qvr::kJmolToGJkmol;
  return p;
}

void PutK(Call& call, int arg, const std::vector<double>& lnK) {
  double* k = call.MutableArray(arg);
  for (std::size_t i = 0; i < lnK.size(); ++i) k[i] = std::exp(lnK[i]);
}

bool Sized(Call& call, std::initializer_list<int> arrays, int n) {
  for (int a : arrays)
    if (call.Size(a) != n) return false;
  return true;
}

// The caller's set with its base fitted at the call's T and P over the list
// (n components; -1: free water only); null on failure. `fresh`: the
// identifier preset was not the set's.
LocalSet* Base(Call& call, int n, std::vector<int>& idx, bool* fresh) {
  const double T = qvr::Kelvin(call.Real(0)), P = call.Real(1) * qvr::kBarToPa;
  if (!(T > 0.0) || !(P > 0.0)) return nullptr;
  if (n >= 0 && !qvr::ListMixture(n, idx)) return nullptr;
  const double preset = call.Out(0);
  LocalSet& set = qvr::AcquireSet(preset, call.Owner());
  if (fresh) *fresh = preset != static_cast<double>(set.id);
  if (!qvr::FitBase(set, qvr::Mixture(idx), T, P)) return nullptr;
  call.Out(0) = set.id;
  return &set;
}

}  // namespace

// Three phases: T, P, X1, X2, Y, LF1, LF2, K1, K2, HL1, HL2, HV, RHOML1,
// RHOML2, RHOL1, RHOL2, RHOV, MWL1, MWL2, MWV, damping -> DSID, LOCK1, LOCK2.
QVR_ROUTINE(JT55IF_gpl3pf, "rraaarraarrrrrrrrrrri", "rrr", qvr::kPrecall) {
  std::vector<int> idx;
  const int n = call.Size(2);
  if (!Sized(call, {3, 4, 7, 8}, n)) return false;
  bool fresh = false;
  LocalSet* s = Base(call, n, idx, &fresh);
  const qvr::Mixture m(idx);
  const double *x1 = call.Array(2), *x2 = call.Array(3);
  if (!s || !qvr::FitLiquid(*s, 0, m, x1) || !qvr::FitLiquid(*s, 1, m, x2) || !qvr::FitK(*s, 0, m, x1) ||
      !qvr::FitK(*s, 1, m, x2))
    return false;
  call.Out(1) = 0.0;
  call.Out(2) = 0.0;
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
  call.SetReal(16, qvr::VapourMolarDensity(s->T0, s->P0).v);
  call.SetReal(17, l1.mw);
  call.SetReal(18, l2.mw);
  call.SetReal(19, v.mw);
  return true;
}

// Two liquids: T, P, X1, X2, LF1, LF2, K (liquid 2 over liquid 1), HL1, HL2,
// RHOML1, RHOML2, RHOL1, RHOL2, MWL1, MWL2 -> DSID, LOCK1, LOCK2.
QVR_ROUTINE(JT55IF_gpllle, "rraarrarrrrrrrr", "rrr", qvr::kPrecall) {
  std::vector<int> idx;
  const int n = call.Size(2);
  if (!Sized(call, {3, 6}, n)) return false;
  bool fresh = false;
  LocalSet* s = Base(call, n, idx, &fresh);
  const qvr::Mixture m(idx);
  const double *x1 = call.Array(2), *x2 = call.Array(3);
  if (!s || !qvr::FitLiquid(*s, 0, m, x1) || !qvr::FitLiquid(*s, 1, m, x2) || !qvr::FitKLL(*s, m, x1, x2))
    return false;
  call.Out(1) = 0.0;
  call.Out(2) = 0.0;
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

// Free water: T, P -> DSID of a set holding free water (enthalpy, entropy,
// mass density); the list only brackets the call.
QVR_ROUTINE(JT55IF_gplwpr, "rr", "r", qvr::kPrecall) {
  std::vector<int> idx;
  return Base(call, -1, idx, nullptr) != nullptr;
}
