#include "BoundAdvice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qvhost {

namespace {

std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3e", x);
  return text;
}

// Half the sum of squares of the scaled residuals.
double HalfSquares(const std::vector<double>& f, const std::vector<double>& scale) {
  double sum = 0.0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const double r = f[i] / scale[i];
    sum += r * r;
  }
  return std::isfinite(sum) ? 0.5 * sum : HUGE_VAL;
}

}  // namespace

std::string HeldAtBounds(const StopPoint& at) {
  const std::size_t n = at.x.size();
  std::vector<double> gradient(n, 0.0);
  const std::vector<int>& rows = at.system.Rows();
  const std::vector<int>& cols = at.system.Cols();
  for (std::size_t k = 0; k < rows.size() && k < at.jacobian.size(); ++k)
    if (cols[k] >= 0) {
      const double s = at.scale[static_cast<std::size_t>(rows[k])];
      gradient[static_cast<std::size_t>(cols[k])] += at.jacobian[k] / s * (at.f[static_cast<std::size_t>(rows[k])] / s);
    }
  const double merit = HalfSquares(at.f, at.scale);
  std::vector<std::string> held, past;
  std::string example;
  for (std::size_t j = 0; j < n; ++j) {
    if (at.lower[j] == at.upper[j]) continue;
    const bool lower = at.x[j] <= at.lower[j];
    if (!lower && !(at.x[j] >= at.upper[j])) continue;
    const std::string name = at.system.UnknownName(static_cast<int>(j));
    const double bound = lower ? at.lower[j] : at.upper[j];
    held.push_back(name + (lower ? " at its lower bound " : " at its upper bound ") + Number(bound));
    // Moved outward by its own size, it would lower the merit by more
    // than rounding.
    const double outward = lower ? gradient[j] : -gradient[j];
    if (!(outward * std::max(std::fabs(at.x[j]), at.floor[j]) > 1e-6 * merit)) continue;
    past.push_back(name + (lower ? "'s lower bound " : "'s upper bound ") + Number(bound));
    if (example.empty()) {
      const double magnitude = std::max(std::fabs(bound), 1.0);
      char wider[64];
      std::snprintf(wider, sizeof wider, lower ? "[%.6g, null]" : "[null, %.6g]",
                    lower ? bound - 9.0 * magnitude : bound + 9.0 * magnitude);
      example = "{\"" + name + "\": " + wider + "}";
    }
  }
  if (held.empty()) return std::string();
  std::string text = "held at bounds: " + NameSome(held, 8);
  if (!past.empty())
    text += "; the answer lies past " + NameSome(past, 8) +
            ": a case widens a variable's bounds under \"bounds\" ([lower, upper], null keeping a bound), as "
            "\"bounds\": " +
            example;
  return text;
}

}  // namespace qvhost
