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
#include "FitSteps.h"

// Three phases: T, P, X1, X2, Y, LF1, LF2, K1, K2, HL1, HL2, HV, RHOML1,
// RHOML2, RHOL1, RHOL2, RHOV, MWL1, MWL2, MWV, damping -> DSID, LOCK1, LOCK2.
QVR_ROUTINE(JT55IF_gpl3pf, "rraaarraarrrrrrrrrrri", "rrr", qvr::kPrecall) {
  return qvr::FitThreePhases(call, /*testStability=*/false);
}

// Two liquids: T, P, X1, X2, LF1, LF2, K (liquid 2 over liquid 1), HL1, HL2,
// RHOML1, RHOML2, RHOL1, RHOL2, MWL1, MWL2 -> DSID, LOCK1, LOCK2.
QVR_ROUTINE(JT55IF_gpllle, "rraarrarrrrrrrr", "rrr", qvr::kPrecall) { return qvr::FitTwoLiquids(call); }

// Free water: T, P -> DSID of a set holding free water (enthalpy, entropy,
// mass density); the list only brackets the call.
QVR_ROUTINE(JT55IF_gplwpr, "rr", "r", qvr::kPrecall) { return qvr::FitBaseOnly(call, -1); }
