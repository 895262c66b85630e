// The reaction warnings a set-up case draws before it is solved.
#pragma once

#include <string>
#include <vector>

#include "qvhost/System.h"

namespace qvhost {

// Where the case gives the molar weights MWS: a component whose MWS lies
// far from the molecular weight of the property data (kg/mol for kg/kmol,
// say), a reaction whose coefficients' signs contradict its REACTANTS or
// PRODUCTS, and a reaction whose Σ COEF · MWS is off 0 beyond the rounding
// of the molar weights, each naming the reaction or component and the
// amount.
std::vector<std::string> ReactionBalanceWarnings(System& system);

}  // namespace qvhost
