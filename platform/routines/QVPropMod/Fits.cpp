// Local-parameter fits of the single-phase models: each fits a local set at
// the call's T and P (and composition) and returns its identifier in the
// output slot, which the procedure presets with the identifier the model's
// variable holds (see AcquireSet). A pre-call refits; a post-call does
// nothing. Their derivatives are 0: the identifier does not move with the
// inputs.
#include <cmath>
#include <initializer_list>

#include "LocalSets.h"
#include "Routine.h"

namespace {

using qvr::Call;

// Fits the base of the caller's set over the call's component list (of
// `n` components); null on failure. `fresh`: the identifier preset was not
// the set's (the model's variable has not taken it yet).
qvr::LocalSet* FitBase(Call& call, int n, int outArg, std::vector<int>& idx, bool* fresh = nullptr) {
  const double T = qvr::Kelvin(call.Real(0)), P = call.Real(1) * qvr::kBarToPa;
  if (!(T > 0.0) || !(P > 0.0)) return nullptr;
  if (n >= 0 && !qvr::ListMixture(n, idx)) return nullptr;
  const double preset = call.Out(outArg);
  qvr::LocalSet& set = qvr::AcquireSet(preset, call.Owner());
  if (fresh) *fresh = preset != static_cast<double>(set.id);
  if (!qvr::FitBase(set, qvr::Mixture(idx), T, P)) return nullptr;
  call.Out(outArg) = set.id;
  return &set;
}

}  // namespace

// Vapour set (enthalpy, density): T, P, Y.
QVR_ROUTINE(JT55IF_gplvpr, "rra", "r", qvr::kPrecall) {
  std::vector<int> idx;
  return FitBase(call, call.Size(2), 0, idx) != nullptr;
}

// Vapour entropy set: T, P, Y.
QVR_ROUTINE(JT55IF_gplvsp, "rra", "r", qvr::kPrecall) {
  std::vector<int> idx;
  return FitBase(call, call.Size(2), 0, idx) != nullptr;
}

// Liquid set (enthalpy, density of liquid 1 at X, molar weight): T, P, X.
QVR_ROUTINE(JT55IF_gpllpr, "rra", "r", qvr::kPrecall) {
  std::vector<int> idx;
  qvr::LocalSet* set = FitBase(call, call.Size(2), 0, idx);
  return set && qvr::FitLiquid(*set, 0, qvr::Mixture(idx), call.Array(2));
}

// Liquid entropy set: T, P, X.
QVR_ROUTINE(JT55IF_gpllsp, "rra", "r", qvr::kPrecall) {
  std::vector<int> idx;
  return FitBase(call, call.Size(2), 0, idx) != nullptr;
}

// Free-water entropy set: T, P; the list only brackets the call, the set
// holds free water alone.
QVR_ROUTINE(JT55IF_gplwsp, "rr", "r", qvr::kPrecall) {
  std::vector<int> idx;
  return FitBase(call, -1, 0, idx) != nullptr;
}

// Fits of the flash and split models. Each fits the caller's set at T, P and
// the phase compositions it is given, returns the identifier (and, with key
// components, the lock values LOCK1 = LOCK2 = 0: the fitted K-values already
// follow the model's own labelling of the liquids), and writes the local
// model's values at the fit point back into the property inputs (K-values,
// enthalpies, densities, molar weights), so that the model's variables start
// from consistent values. T, P, compositions and phase fractions are never
// changed. The damping flag, LIQIDMETHOD and the key components are
// accepted and not needed: every fit is exact at its point.
//
// The write-back only starts the variables off: it happens while the
// identifier the model presets is not yet the set's (the first calls), and
// no more once the model holds it, so that it never works against the
// model's own equations for those properties or disturbs the differences
// of its Jacobian.
namespace {

using qvr::LocalSet;

struct Phase {
  double h;    // GJ/kmol
  double rho;  // kg/m3 (liquids)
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

Phase FreeWater(const LocalSet& s) {
  const double mw = qvr::Components()[static_cast<std::size_t>(qvr::WaterIndex())].mw;
  return Phase{s.hW * qvr::kJmolToGJkmol, s.rhoW, mw};
}

void PutK(Call& call, int arg, const std::vector<double>& lnK) {
  double* k = call.MutableArray(arg);
  for (std::size_t i = 0; i < lnK.size(); ++i) k[i] = std::exp(lnK[i]);
}

double VapourDensity(const LocalSet& s) { return qvr::VapourMolarDensity(s.T0, s.P0).v; }

// Sizes of the composition-like arrays agree with the list.
bool Sized(Call& call, std::initializer_list<int> arrays, int n) {
  for (int a : arrays)
    if (call.Size(a) != n) return false;
  return true;
}

}  // namespace

// Two-phase flash, dew and bubble point: T, P, X, Y, LF, K, HL, HV, RHOML,
// RHOV, MWL, MWV, damping -> DSID.
QVR_ROUTINE(JT55IF_gpl2pf, "rraararrrrrri", "r", qvr::kPrecall) {
  std::vector<int> idx;
  const int n = call.Size(2);
  if (!Sized(call, {3, 5}, n)) return false;
  bool fresh = false;
  LocalSet* s = FitBase(call, n, 0, idx, &fresh);
  const qvr::Mixture m(idx);
  if (!s || !qvr::FitLiquid(*s, 0, m, call.Array(2)) || !qvr::FitK(*s, 0, m, call.Array(2))) return false;
  if (!fresh) return true;
  Phase l = Liquid(*s, 0, call.Array(2)), v = Vapour(*s, call.Array(3));
  PutK(call, 5, s->lnK[0]);
  call.SetReal(6, l.h);
  call.SetReal(7, v.h);
  call.SetReal(8, l.rho);
  call.SetReal(9, VapourDensity(*s));
  call.SetReal(10, l.mw);
  call.SetReal(11, v.mw);
  return true;
}

// Free-water flash: T, P, X1, Y, LF1, LF2, K1, K2W, HL1, HL2, HV, RHOML1,
// RHOML2, RHOL1, RHOL2, RHOV, MWL1, MWV -> DSID. Liquid 2 is free water.
QVR_ROUTINE(JT55IF_gpl2pw, "rraarrarrrrrrrrrrr", "r", qvr::kPrecall) {
  std::vector<int> idx;
  const int n = call.Size(2);
  if (!Sized(call, {3, 6}, n)) return false;
  bool fresh = false;
  LocalSet* s = FitBase(call, n, 0, idx, &fresh);
  const qvr::Mixture m(idx);
  if (!s || !qvr::FitLiquid(*s, 0, m, call.Array(2)) || !qvr::FitK(*s, 0, m, call.Array(2)) || !qvr::FitK2W(*s))
    return false;
  s->hasRho[1] = true;
  s->rho[1] = s->rhoW;
  s->beta[1] = s->betaW;
  if (!fresh) return true;
  Phase l = Liquid(*s, 0, call.Array(2)), w = FreeWater(*s), v = Vapour(*s, call.Array(3));
  PutK(call, 6, s->lnK[0]);
  call.SetReal(7, std::exp(s->lnK2W));
  call.SetReal(8, l.h);
  call.SetReal(9, w.h);
  call.SetReal(10, v.h);
  call.SetReal(11, l.rho);
  call.SetReal(12, w.rho);
  call.SetReal(13, l.rho / l.mw);
  call.SetReal(14, w.rho / w.mw);
  call.SetReal(15, VapourDensity(*s));
  call.SetReal(16, l.mw);
  call.SetReal(17, v.mw);
  return true;
}

// Liquid and free water: T, P, X1, LF1, LF2, KLW, HL1, HL2, RHOML1, RHOML2,
// RHOL1, RHOL2, MWL1 -> DSID.
QVR_ROUTINE(JT55IF_gpllwe, "rrarrrrrrrrrr", "r", qvr::kPrecall) {
  std::vector<int> idx;
  const int n = call.Size(2);
  bool fresh = false;
  LocalSet* s = FitBase(call, n, 0, idx, &fresh);
  const qvr::Mixture m(idx);
  if (!s || !qvr::FitLiquid(*s, 0, m, call.Array(2)) || !qvr::FitKLW(*s, m, call.Array(2))) return false;
  s->hasRho[1] = true;
  s->rho[1] = s->rhoW;
  s->beta[1] = s->betaW;
  if (!fresh) return true;
  Phase l = Liquid(*s, 0, call.Array(2)), w = FreeWater(*s);
  call.SetReal(5, std::exp(s->lnKLW));
  call.SetReal(6, l.h);
  call.SetReal(7, w.h);
  call.SetReal(8, l.rho);
  call.SetReal(9, w.rho);
  call.SetReal(10, l.rho / l.mw);
  call.SetReal(11, w.rho / w.mw);
  call.SetReal(12, l.mw);
  return true;
}

// Two liquids: T, P, X1, X2, LF1, LF2, K, HL1, HL2, RHOML1, RHOML2, RHOL1,
// RHOL2, MWL1, MWL2, LIQIDMETHOD, KEYCOMPSA -> DSID, LOCK1, LOCK2.
QVR_ROUTINE(JT55IF_gplllekc, "rraarrarrrrrrrrsS", "rrr", qvr::kPrecall) {
  std::vector<int> idx;
  const int n = call.Size(2);
  if (!Sized(call, {3, 6}, n)) return false;
  bool fresh = false;
  LocalSet* s = FitBase(call, n, 0, idx, &fresh);
  const qvr::Mixture m(idx);
  if (!s || !qvr::FitLiquid(*s, 0, m, call.Array(2)) || !qvr::FitLiquid(*s, 1, m, call.Array(3)) ||
      !qvr::FitKLL(*s, m, call.Array(2), call.Array(3)))
    return false;
  call.Out(1) = 0.0;  // LOCK1
  call.Out(2) = 0.0;  // LOCK2
  if (!fresh) return true;
  Phase l1 = Liquid(*s, 0, call.Array(2)), l2 = Liquid(*s, 1, call.Array(3));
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

// Three phases: T, P, X1, X2, Y, LF1, LF2, K1, K2, HL1, HL2, HV, RHOML1,
// RHOML2, RHOL1, RHOL2, RHOV, MWL1, MWL2, MWV, damping, LIQIDMETHOD,
// KEYCOMPSA -> DSID, LOCK1, LOCK2.
QVR_ROUTINE(JT55IF_gpl3pfkc, "rraaarraarrrrrrrrrrrisS", "rrr", qvr::kPrecall) {
  std::vector<int> idx;
  const int n = call.Size(2);
  if (!Sized(call, {3, 4, 7, 8}, n)) return false;
  bool fresh = false;
  LocalSet* s = FitBase(call, n, 0, idx, &fresh);
  const qvr::Mixture m(idx);
  const double *x1 = call.Array(2), *x2 = call.Array(3);
  if (!s || !qvr::FitLiquid(*s, 0, m, x1) || !qvr::FitLiquid(*s, 1, m, x2) || !qvr::FitK(*s, 0, m, x1) ||
      !qvr::FitK(*s, 1, m, x2))
    return false;
  call.Out(1) = 0.0;  // LOCK1
  call.Out(2) = 0.0;  // LOCK2
  if (!fresh) return true;
  Phase l1 = Liquid(*s, 0, x1), l2 = Liquid(*s, 1, x2), v = Vapour(*s, call.Array(4));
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
