// The search for where a liquid starts to boil (qvhost/BubbleCrossing.h).
#include "qvhost/BubbleCrossing.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qvhost {

double BubbleCrossing(const std::function<double(double)>& excess, double t, double boils, double lowest,
                      double highest, int* past) {
  *past = 0;
  // A point the measure cannot be taken at (NaN) is stepped around: halved
  // back towards the last point that gave a number.
  auto measured = [&excess](double from, double& at) {
    double f = excess(at);
    for (int tries = 0; tries < 40 && !std::isfinite(f); ++tries) {
      at = 0.5 * (at + from);
      f = excess(at);
    }
    return f;
  };
  // Bracketed from t in steps from 10 K, each twice the last, within the
  // data, then found by regula falsi (Illinois) on ln of the vapour's sum.
  const bool down = boils > 0;
  double hot = t, cold = t, fHot = boils, fCold = boils;
  for (double step = 10.0; step < 1e5; step *= 2) {
    if (down) {
      if (!(fCold > 0) || !(cold > lowest)) break;
      hot = cold, fHot = fCold;
      cold = std::max(cold - step, lowest);
      fCold = measured(hot, cold);
    } else {
      if (!(fHot <= 0) || !(hot < highest)) break;
      cold = hot, fCold = fHot;
      hot = std::min(hot + step, highest);
      fHot = measured(cold, hot);
    }
  }
  if (down && fCold > 0 && !(cold > lowest)) *past = -1;
  if (!down && fHot <= 0 && !(hot < highest)) *past = 1;
  if (!(fCold <= 0) || !(fHot > 0)) return std::nan("");
  int kept = 0;  // the end kept by the last steps: +1 hot, -1 cold
  for (int it = 0; it < 100 && hot - cold > 1e-6; ++it) {
    double at = hot - fHot * (hot - cold) / (fHot - fCold);
    if (!(at > cold && at < hot)) at = 0.5 * (hot + cold);
    double f = excess(at);
    if (!std::isfinite(f)) {
      at = 0.5 * (hot + cold);
      f = excess(at);
    }
    // Nowhere left to step: the bracket's hot end bounds the crossing.
    if (!std::isfinite(f)) break;
    if (f == 0) {
      hot = at;
      break;
    }
    if (f > 0) {
      hot = at, fHot = f;
      if (kept == -1) fCold *= 0.5;
      kept = -1;
    } else {
      cold = at, fCold = f;
      if (kept == 1) fHot *= 0.5;
      kept = 1;
    }
  }
  // Going down, the highest T at which none forms; going up, the lowest at
  // which one does.
  return hot;
}

}  // namespace qvhost
