// The search for where a liquid starts to boil, apart from the routines
// that measure it.
#pragma once

#include <functional>

namespace qvhost {

// Where `excess` (ln of the vapour's sum, above 0 where a vapour forms)
// crosses 0, searched from t where it is `boils`, within [lowest, highest]:
// FeedBubblePoint's search, a point where `excess` gives no number stepped
// around. `past` and the NaN as FeedBubblePoint says.
double BubbleCrossing(const std::function<double(double)>& excess, double t, double boils, double lowest,
                      double highest, int* past);

}  // namespace qvhost
