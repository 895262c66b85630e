// A liquid split's warning that its feed boils at the answer's T and P,
// with what the model that holds the vapour holds there: that model's own
// flash is solved, so the warning needs the library and the case.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "qvhost/Loader.h"
#include "qvhost/Solver.h"
#include "qvhost/System.h"

namespace qvhost {

// A solved liquid split (PROPS_LLE, PROPS_LWE) whose liquids would boil at
// its T and P (an ideal-gas vapour over them below the tangent plane, the
// stability test's measure): the feed's bubble point at that P and what
// the model that holds the vapour holds there. The bubble point is where,
// going down from the answer's T, a vapour stops forming over the feed's
// liquids, split as the model splits them (two liquids, or a liquid beside
// free water), or as two liquids where the stability test finds the
// answer's liquids would split; past the routines' data it says so. The
// model is PROPS_FLASH2W beside free water, else PROPS_FLASH3; its own
// flash of the feed at that T and P (its Procedure form, with the case's
// components, lists, globals and PROPMODE, the three-phase flash's
// liquid-liquid check on) is said as "PROPS_FLASH3 holds one liquid beside
// the vapour at this T and P (VF 0.864, LF1 0.136, LF2 0)", its own
// fractions, or that it did not converge there. Empty where the liquids do
// not boil, or where that flash holds no vapour either.
std::string LiquidsAboveBubblePoint(Loader& library, const nlohmann::json& document, const std::string& directory,
                                    const NewtonOptions& options, System& system);

}  // namespace qvhost
