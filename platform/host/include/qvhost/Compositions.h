// Where the compositions of a solved flash or liquid split do not sum to 1.
#pragma once

#include <string>

#include "qvhost/System.h"

namespace qvhost {

// Where a solved flash's or liquid split's feed (Z), or the composition of
// a phase present at the answer, does not sum to 1 beyond what its phase
// factors and convergence leave: which do, their sums and what to fix or
// free (the equations hold the sums only through a fixed feed). Empty
// where they sum to 1 or the phases are not recognised.
std::string CompositionSums(System& system);

}  // namespace qvhost
