// What the SmoothEquation forms cannot reach, said where a solve stops on
// it: the stop then names the form's limit and the form that solves the
// state, not a cause in the case.
#pragma once

#include <string>

#include "qvhost/System.h"

namespace qvhost {

// Where a free-water model (PROPS_FLASH2W, PROPS_LWE and their kin) in the
// SmoothEquation form stopped with free water present and X2.WATER held at
// its upper bound 1: that form's limit and the form that solves the state.
// Empty otherwise.
std::string SmoothFreeWaterLimit(System& system);

// `message`, a stop's words, its account of the bounds held (from "; held
// at bounds" on) given way to the limit, which is what holds there; as it
// is where it holds no such account or there is no limit.
std::string WithSmoothLimit(const std::string& message, const std::string& limit);

}  // namespace qvhost
