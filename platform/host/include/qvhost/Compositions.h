// Compositions that do not sum to 1: those a set-up case fixes, and those of
// a solved flash or liquid split.
#pragma once

#include <string>
#include <vector>

#include "qvhost/System.h"

namespace qvhost {

// Warnings about the set-up system: a composition (a one-index array of mole
// or mass fractions, or each phase's row of a two-index one) whose elements
// are all fixed, some by the user or none given a value, and do not sum to 1
// beyond round-off.
std::vector<std::string> CompositionWarnings(System& system);
// Warnings about the set-up system: a stream's fixed pressure left at its
// type's default.
std::vector<std::string> StreamDefaultWarnings(System& system);

// Where a solved flash's or liquid split's feed (Z), or the composition of
// a phase present at the answer, does not sum to 1 beyond what its phase
// factors and convergence leave: which do, their sums and what to fix or
// free (the equations hold the sums only through a fixed feed). Empty
// where they sum to 1 or the phases are not recognised.
std::string CompositionSums(System& system);

}  // namespace qvhost
