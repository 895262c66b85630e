// What a converged answer's state says that the answer itself does not:
// temperatures and pressures the solve found past the routines' data.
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

// The warnings of a converged answer.
std::vector<std::string> AnswerWarnings(System& system);

}  // namespace qvhost
