// A liquid-only model's liquids where the feed would boil.
#pragma once

#include <string>

#include "qvhost/System.h"

namespace qvhost {

// A solved liquid split (PROPS_LLE, PROPS_LWE) whose liquids would boil at
// its T and P (an ideal-gas vapour over them below the tangent plane, the
// stability test's measure): the feed's bubble temperature at that P (the
// lowest T at which a vapour forms over its liquids, split as the model
// splits them: two liquids, or a liquid beside free water) and the model
// that holds the vapour. Empty otherwise.
std::string LiquidsAboveBubblePoint(System& system);

}  // namespace qvhost
