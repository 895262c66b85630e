// What the SmoothEquation forms cannot reach, said where a solve stops on
// it: the stop then names the form's limit and what the case gives in
// another form or with another variable fixed, as tried, not a cause in
// the case.
#pragma once

#include <functional>
#include <string>

#include "qvhost/System.h"

namespace qvhost {

// Where a free-water model (PROPS_FLASH2W, PROPS_LWE and their kin) in the
// SmoothEquation form stopped with free water present and X2.WATER held at
// its upper bound 1: that form's limit, then `otherForm`, what the case
// gives in the Equation form as tried (left out where empty). Empty
// otherwise.
std::string SmoothFreeWaterLimit(System& system, const std::function<std::string()>& otherForm);

// Whether a flash in the SmoothEquation form fixes VF at 0 or 1. Its
// smoothed phase existence holds each phase's fraction times its factor
// at FLASHSMOOTHTOL/4, so an absent phase's fraction is never 0: no state
// meets such a VF, and every solve of it stops.
bool SmoothVfAtBound(System& system);

// Where SmoothVfAtBound: that limit and what to fix for the point meant,
// VFR at the same value, with `tried`, what the case gives
// with that VFR in place of VF (left out where empty). Empty otherwise.
std::string SmoothVfLimit(System& system, const std::function<std::string(double vfr)>& tried);

// `message`, a stop's words, its account of the stop (from "; held at
// bounds" on, else from "; largest scaled residuals" on) given way to the
// limit, which is what holds there; the limit added where it holds
// neither; as it is where there is no limit.
std::string WithSmoothLimit(const std::string& message, const std::string& limit);

// A converged flash's state as a statement names it: T and P where the
// case leaves them free, and every phase fraction the model has.
std::string FlashStateWords(System& system);

// The largest difference of a phase's fraction between two answers of
// one model, the phases paired as SmoothStateOff pairs them; NaN where
// either answer cannot be read.
double PhaseAmountsApart(System& a, System& b);

// A SmoothEquation flash's phase amounts against `stable`, the same
// state's answer of the procedure form `form`: the phases paired (the
// liquids by composition, free water as pure water) and their fractions
// compared. The smoothing holds each phase's fraction times its factor at
// FLASHSMOOTHTOL/4, so a phase on the point of forming has both at half
// the root of FLASHSMOOTHTOL: an amount off by more than the root is more
// than the smoothing alone gives a phase, where a phase forms beside two
// others (a three-phase bubble point) or a liquid near its plait point
// splits. At the default 1e-6 the root is the 1e-3 under which the
// stability check takes a smooth form's phase for absent.
struct SmoothOff {
  double tolerance = 0;  // FLASHSMOOTHTOL; 0 where the system is no smooth flash
  double reach = 0;      // its root
  double most = 0;       // the largest difference of a phase's fraction
  // Each phase whose fraction differs by more than `reach`, with both
  // fractions; empty where none does, or where the amounts at that T and
  // P are a line of answers (a binary's three-phase point).
  std::string named;
};
SmoothOff SmoothStateOff(System& system, System& stable, const std::string& form);

}  // namespace qvhost
