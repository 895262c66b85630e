// What the host says of a reaction case beyond its solve: the warnings of a
// set-up case, those of a solved one and the causes of a stopped one.
#pragma once

#include <string>
#include <vector>

#include "qvhost/System.h"

namespace qvhost {

// A reaction whose coefficients' signs contradict its REACTANTS or PRODUCTS
// (a component on both sides takes either sign); and where the case gives
// the molar weights MWS, a component whose MWS lies far from the molecular
// weight of the property data (kg/mol for kg/kmol, say) and a reaction that
// does not balance mass: by the property data's molecular weights where the
// data hold every participant (Σ COEF · MW off 0 past their rounding, at
// any size), else by Σ COEF · MWS off 0 beyond the rounding of the molar
// weights as typed. Each names the reaction or component and the amount.
std::vector<std::string> ReactionBalanceWarnings(System& system);

// Warnings about a solved reaction case: a reaction whose RATE is 0 because
// the case left its rate constant PRE_EXP at its default 0; one whose
// stoichiometric coefficients the case left at their default 0 (every one);
// one whose rate constant K is 0 (or subnormal) because exp(-ACT_ENERGY/(R T))
// underflowed; one whose equilibrium constant is 1 from a correlation whose
// coefficients KEQCOEF were all left at their default 0; and a kinetic one
// with a rate constant whose rate has no EXPONENT (ACTIVECOMPS empty), so of
// zero order.
std::vector<std::string> ZeroRateWarnings(System& system);

// What a reaction case left unsaid when its solve stops: a reaction on
// and held at equilibrium (its class's, qvhost/Models.h) whose KEQ is 1
// from a correlation whose KEQCOEF were all left at their default 0, and
// one whose RATE is left to no equation (some maximum matching of the
// pattern leaves it unmatched) because the state its equilibrium ties is
// fixed, naming RATE to fix and T to free (a participant's fraction freed
// in its place does not solve);
// and an irreversible reaction whose RATE the case fixes below 0, which its
// rate law never gives. Empty when there are none.
std::vector<std::string> ReactionStopCauses(System& system);

// The same causes, each with the swap it advises as values where it is one
// the user can make as it stands: `rate` to fix and `freed` to free (both
// empty otherwise).
struct ReactionStopCause {
  std::string text, rate, freed;
};
std::vector<ReactionStopCause> ReactionStopCauseValues(System& system);

}  // namespace qvhost
