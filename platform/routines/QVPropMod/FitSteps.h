// The steps the local-parameter fit routines share: the caller's set fitted
// at the call's T and P, the local model's phase values at the fit point
// for the write-back into the property inputs, and the whole three-phase
// and two-liquid fits, which two routines each offer.
#pragma once

#include <initializer_list>
#include <vector>

#include "LocalSets.h"
#include "Routine.h"

namespace qvr {

// The caller's set with its base fitted at the call's T and P (inputs 0 and
// 1) over the list of n components (-1: free water only), its identifier in
// output 0, and in `m` the list's mixture (empty for -1 or on failure); null
// on failure. `fresh`: the identifier preset was not the set's (the model's
// variable has not taken it yet).
LocalSet* CallersSet(Call& call, int n, const Mixture*& m, bool* fresh = nullptr);

// CallersSet and nothing more: the fits of the single-phase models.
bool FitBaseOnly(Call& call, int n);

// A phase of the local model at the fit point.
struct Phase {
  double h;    // GJ/kmol
  double rho;  // kg/m3 (liquids)
  double mw;   // kg/kmol
};

Phase Liquid(const LocalSet& s, int k, const double* x);
Phase Vapour(const LocalSet& s, const double* y);
Phase FreeWater(const LocalSet& s);
// kmol/m3 at the fit point.
double VapourDensity(const LocalSet& s);
// exp(lnK) into the array input `arg`.
void PutK(Call& call, int arg, const std::vector<double>& lnK);
// The liquid of array input `x` to fit at: x itself where it has a positive
// part; where it holds none (an absent liquid's composition a solver's step
// took to zero), the liquid nearest to forming from the vapour of array
// input `y` at the set's T and P, kept in `held`. Null where neither has a
// liquid to give.
const double* LiquidToFit(Call& call, const LocalSet& s, const Mixture& m, int x, int y, std::vector<double>& held);
// The composition-like array inputs all have n elements.
bool Sized(Call& call, std::initializer_list<int> arrays, int n);

// Three phases: T, P, X1, X2, Y, LF1, LF2, K1, K2, HL1, HL2, HV, RHOML1,
// RHOML2, RHOL1, RHOL2, RHOV, MWL1, MWL2, MWV, damping (and, with
// testStability, LIQIDMETHOD, KEYCOMPSA) -> DSID, LOCK1, LOCK2. With
// testStability the locks come from a liquid-liquid stability test of the
// liquid the model holds (Stability.h): 0 and 0 for two liquids, 1 on the
// liquid that is absent for one; without it both are 0. The locks are
// functions of the inputs alone, so where the model holds liquid that
// splits while X1 = X2, the split is written into X1, X2, LF1 and LF2,
// which the procedure writes back (a torn equation): the solve then leaves
// the root of two equal liquids.
bool FitThreePhases(Call& call, bool testStability);

// Two liquids: T, P, X1, X2, LF1, LF2, K (liquid 2 over liquid 1), HL1, HL2,
// RHOML1, RHOML2, RHOL1, RHOL2, MWL1, MWL2 (and the inputs that follow, not
// needed) -> DSID, LOCK1, LOCK2.
bool FitTwoLiquids(Call& call);

}  // namespace qvr
