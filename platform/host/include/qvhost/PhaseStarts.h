// Start values of a flash's phases: the absent phases of a procedure
// form's answer, a liquid split's liquids from its feed, a bubble or dew
// point's incipient phase, and the routine's state where an answer is not
// the model's.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "qvhost/System.h"
#include "qvhost/Verify.h"

namespace qvhost {

// A flash's equation form started from a procedure form's answer: its
// absent phases (the `started` unknowns among theirs) given the
// compositions and phase factors its equations state for them (the
// stationary point's unnormalised W and 1 - sum W), where the procedure
// reports normalised incipient compositions. The SmoothEquation form's
// absent liquid beside a present one starts at the tangent plane's other
// stationary point (SmoothLiquidApart), where that form holds it absent.
void CompleteAbsentPhases(System& system, const std::vector<std::string>& started);

// Whether a two-liquid flash's answer in the SmoothEquation form, its
// reference a present liquid, has a liquid apart from it to hold absent:
// a stationary point of the tangent plane other than its own, where the
// smooth form's answer with one liquid absent has that liquid; in a
// free-water model, one apart from the free water's kind for liquid 1.
// Where the trials find none, that form has no such answer.
bool SmoothLiquidApart(System& system);

// Start values for solving again where the answer is not the model's state
// and the model has no procedure form of another calculation: a liquid
// split's two liquids from the stability test's phase (the routines' split
// of the feed), or two alike liquids as one (the duplicate's fraction moved
// to the one kept; in the SmoothEquation form the duplicate at the other
// stationary point). Says what it started from; empty when it set nothing.
std::string RestartFromStability(System& system, const Verification& verification);

// Start values of a liquid split (PROPS_LLE, PROPS_LWE) from its feed, as
// the routines' stability test splits it: two liquids the feed splits
// into, or the organic liquid beside free water; where it does not split,
// the feed as liquid 1 and liquid 2 absent at its stationary point. The
// unknowns of `given` (upper-case paths) keep the case's start; `started`
// gets those set. Says what it started from; empty when it set nothing.
std::string StartSplit(System& system, const std::set<std::string>& given, std::vector<std::string>* started);

// Start values of a bubble or dew point at its T and P as they stand (the
// case's start values or the defaults): the incipient phase the routines
// give there, a dew point's liquid nearest to forming from its vapour (the
// stability test's trial of least tangent-plane distance) or the vapour
// over a bubble point's liquid, and the K-values between the two. Left at
// their defaults (equal compositions, K-values of 1), a dew point of
// acetone and water stopped from a start 0.02 K off its answer, a K-value
// at its lower bound. The unknowns of `given` (upper-case paths) keep the
// case's start; `started` gets those set. Says what it started from; empty
// when it set nothing. With `incipient` (a composition in the model's order
// of components), a dew point's liquid is that one instead: the stability
// test's phase at a root that is not the stable state.
std::string StartSaturation(System& system, const std::set<std::string>& given, std::vector<std::string>* started,
                            const std::vector<double>* incipient = nullptr);

}  // namespace qvhost
