// What a converged answer's state says that the answer itself does not:
// temperatures and pressures the solve found past the routines' data, and
// a liquid-only model's liquids where the feed would boil.
#pragma once

#include <string>
#include <vector>

#include "qvhost/System.h"

namespace qvhost {

// The solved temperatures outside every correlation of the routines' data
// for the case's components, and the solved pressures above their highest
// critical pressure (where no component boils and the vapour pressures are
// extrapolated), as FarFixedValues says of fixed ones; empty when there are
// none.
std::string SolvedPastData(System& system);

// A solved liquid split (PROPS_LLE, PROPS_LWE) whose liquids would boil at
// its T and P (an ideal-gas vapour over them below the tangent plane, the
// stability test's measure): the feed's bubble temperature at that P (the
// lowest T at which a vapour forms over its liquids, split as the model
// splits them: two liquids, or a liquid beside free water) and the model
// that holds the vapour. Empty otherwise.
std::string LiquidsAboveBubblePoint(System& system);

// Both, for a converged answer.
std::vector<std::string> AnswerWarnings(System& system);

}  // namespace qvhost
