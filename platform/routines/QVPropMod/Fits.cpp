// Local-parameter fits of the single-phase models: each fits a local set at
// the call's T and P (and composition) and returns its identifier in the
// output slot, which the procedure presets with the identifier the model's
// variable holds (see AcquireSet). A pre-call refits; a post-call does
// nothing. Their derivatives are 0: the identifier does not move with the
// inputs.
#include <cmath>
#include <vector>

#include "FitSteps.h"

// Vapour set (enthalpy, density): T, P, Y.
QVR_ROUTINE(JT55IF_gplvpr, "rra", "r", qvr::kPrecall) { return qvr::FitBaseOnly(call, call.Size(2)); }

// Vapour entropy set: T, P, Y.
QVR_ROUTINE(JT55IF_gplvsp, "rra", "r", qvr::kPrecall) { return qvr::FitBaseOnly(call, call.Size(2)); }

// Liquid set (enthalpy, density of liquid 1 at X, molar weight): T, P, X.
QVR_ROUTINE(JT55IF_gpllpr, "rra", "r", qvr::kPrecall) {
  const qvr::Mixture* list = nullptr;
  qvr::LocalSet* set = qvr::CallersSet(call, call.Size(2), list);
  return set && qvr::FitLiquid(*set, 0, *list, call.Array(2));
}

// Liquid entropy set: T, P, X.
QVR_ROUTINE(JT55IF_gpllsp, "rra", "r", qvr::kPrecall) { return qvr::FitBaseOnly(call, call.Size(2)); }

// Free-water entropy set: T, P; the list only brackets the call, the set
// holds free water alone.
QVR_ROUTINE(JT55IF_gplwsp, "rr", "r", qvr::kPrecall) { return qvr::FitBaseOnly(call, -1); }

// Fits of the flash and split models. Each fits the caller's set at T, P and
// the phase compositions it is given, returns the identifier (and, with key
// components, the lock values LOCK1 and LOCK2), and writes the local
// model's values at the fit point back into the property inputs (K-values,
// enthalpies, densities, molar weights), so that the model's variables start
// from consistent values. T and P are never changed, nor compositions and
// phase fractions but in one case. The three-phase fit's locks come from a
// liquid-liquid stability test of the liquid the model holds: 0 and 0 for
// two liquids, 1 on the absent liquid for one; where the liquid splits while
// the model's two liquids are still one, the fit writes the split into X1,
// X2, LF1 and LF2 (on every call, as the caller's solve must leave that
// root). The two-liquid fit's locks are 0: its K-values
// follow the model's own labelling of the liquids. The damping flag is
// accepted and not needed: every fit is exact at its point.
//
// The write-back only starts the variables off: it happens while the
// identifier the model presets is not yet the set's (the first calls), and
// no more once the model holds it, so that it never works against the
// model's own equations for those properties or disturbs the differences
// of its Jacobian.
using qvr::LocalSet;
using qvr::Phase;

// Two-phase flash, dew and bubble point: T, P, X, Y, LF, K, HL, HV, RHOML,
// RHOV, MWL, MWV, damping -> DSID.
QVR_ROUTINE(JT55IF_gpl2pf, "rraararrrrrri", "r", qvr::kPrecall) {
  const qvr::Mixture* list = nullptr;
  const int n = call.Size(2);
  if (!Sized(call, {3, 5}, n)) return false;
  bool fresh = false;
  LocalSet* s = qvr::CallersSet(call, n, list, &fresh);
  const qvr::Mixture& m = *list;
  std::vector<double> held;
  const double* x = s ? qvr::LiquidToFit(call, *s, m, 2, 3, held) : nullptr;
  if (!x || !qvr::FitLiquid(*s, 0, m, x) || !qvr::FitK(*s, 0, m, x)) return false;
  if (!fresh) return true;
  Phase l = Liquid(*s, 0, x), v = Vapour(*s, call.Array(3));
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
  const qvr::Mixture* list = nullptr;
  const int n = call.Size(2);
  if (!Sized(call, {3, 6}, n)) return false;
  bool fresh = false;
  LocalSet* s = qvr::CallersSet(call, n, list, &fresh);
  const qvr::Mixture& m = *list;
  std::vector<double> held;
  const double* x = s ? qvr::LiquidToFit(call, *s, m, 2, 3, held) : nullptr;
  if (!x || !qvr::FitLiquid(*s, 0, m, x) || !qvr::FitK(*s, 0, m, x) || !qvr::FitK2W(*s)) return false;
  s->hasRho[1] = true;
  s->rho[1] = s->rhoW;
  s->beta[1] = s->betaW;
  if (!fresh) return true;
  Phase l = Liquid(*s, 0, x), w = FreeWater(*s), v = Vapour(*s, call.Array(3));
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
  const qvr::Mixture* list = nullptr;
  const int n = call.Size(2);
  bool fresh = false;
  LocalSet* s = qvr::CallersSet(call, n, list, &fresh);
  const qvr::Mixture& m = *list;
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
QVR_ROUTINE(JT55IF_gplllekc, "rraarrarrrrrrrrsS", "rrr", qvr::kPrecall) { return qvr::FitTwoLiquids(call); }

// Three phases: T, P, X1, X2, Y, LF1, LF2, K1, K2, HL1, HL2, HV, RHOML1,
// RHOML2, RHOL1, RHOL2, RHOV, MWL1, MWL2, MWV, damping, LIQIDMETHOD,
// KEYCOMPSA -> DSID, LOCK1, LOCK2.
QVR_ROUTINE(JT55IF_gpl3pfkc, "rraaarraarrrrrrrrrrrisS", "rrr", qvr::kPrecall) {
  return qvr::FitThreePhases(call, /*testStability=*/true);
}

// The host says that the procedure object with this argument block goes:
// its local set goes with it.
extern "C" QV_DECL_EXPORT void QVR_ObjectGone(const void* block) { qvr::ReleaseSets(block); }
