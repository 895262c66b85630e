// What the routines and the host both take for free water.
#pragma once

namespace qvr {

// A liquid whose every mole fraction lies this close to pure water's is the
// free water's kind.
constexpr double kFreeWaterAlike = 1e-2;

}  // namespace qvr
