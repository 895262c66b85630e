// The reaction warnings a set-up case draws before it is solved; the
// warnings of a solved reaction case and the causes of a stopped one, which
// ReactionWarnings.cpp defines too, are declared in qvhost/Case.h.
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

}  // namespace qvhost
