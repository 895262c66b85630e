// The marked entries either side of what the host hands a model to write
// (the pattern's row and column lists, an evaluation's values): a model
// that writes past its part is named rather than left to spoil a
// neighbour's (SystemBuild.cpp, SystemEvaluate.cpp).
#pragma once

namespace qvhost {

// Entries outside what a call may write hold this value before the call; a
// model never computes it.
const double kMarker = -9.87654321012345e299;

const int kGuard = 16;

const int kRowMarker = -777777;

}  // namespace qvhost
