// Checks a routine's derivatives (call type 4) against central differences
// of its values (call type 0), element by element.
#pragma once

#include <cmath>
#include <set>

#include "Harness.h"

namespace rt {

// `fixed`: input arguments that are not perturbed (identifiers, liquid
// numbers, strings); their derivative entries must be 0.
inline void CheckDerivatives(Call& c, const std::set<int>& fixed, double rel = 2e-6) {
  SCOPED_TRACE(c.Name());
  // The call type 4 run comes first, at the unperturbed inputs; its derivatives are copied to
  // `ana` before the value runs below.
  ASSERT_EQ(c.Run(4), 0);
  const int nOut = c.OutputElements(), nIn = c.InputElements();
  std::vector<double> ana(static_cast<std::size_t>(nOut * nIn)), base(static_cast<std::size_t>(nOut));
  for (int o = 0; o < nOut; ++o) {
    for (int m = 0; m < nIn; ++m) ana[static_cast<std::size_t>(o * nIn + m)] = c.D(o, m);
  }
  // Joins the output arrays into one vector in the element order of `ana`; the loop ends only once
  // they add up to nOut elements.
  auto outputs = [&c, nOut]() {
    std::vector<double> v;
    for (int k = 0; v.size() < static_cast<std::size_t>(nOut); ++k) {
      std::vector<double> a = c.OutArray(k);
      v.insert(v.end(), a.begin(), a.end());
    }
    return v;
  };
  base = outputs();
  int m = 0;
  for (int k = 0;; ++k) {
    if (m >= nIn) break;
    Arg& a = c.In(k);
    // `m` counts elements across all arguments and advances in the loop header, so the `continue`
    // below keeps it in step.
    for (int e = 0; e < a.Elements(); ++e, ++m) {
      if (fixed.count(k) || (a.kind != 'r' && a.kind != 'a')) {
        for (int o = 0; o < nOut; ++o)
          EXPECT_EQ(ana[static_cast<std::size_t>(o * nIn + m)], 0.0) << "input " << k << " output " << o;
        continue;
      }
      double& x = a.reals[static_cast<std::size_t>(e)];
      // The step grows with large inputs only: 6e-5 at 60, but 1e-6 at 0.25 or 0.
      const double x0 = x, h = 1e-6 * std::max(1.0, std::fabs(x0));
      x = x0 + h;
      ASSERT_EQ(c.Run(0), 0) << "input " << k << "[" << e << "] + h";
      std::vector<double> up = outputs();
      x = x0 - h;
      ASSERT_EQ(c.Run(0), 0) << "input " << k << "[" << e << "] - h";
      std::vector<double> down = outputs();
      x = x0;
      for (int o = 0; o < nOut; ++o) {
        const double num = (up[o] - down[o]) / (2 * h), an = ana[static_cast<std::size_t>(o * nIn + m)];
        // The absolute part covers derivatives near 0, where rounding in the difference, about
        // 1e-10 of the value at the smallest step, outweighs the relative part.
        EXPECT_NEAR(an, num, rel * std::max(std::fabs(an), std::fabs(num)) + 1e-8 * (1.0 + std::fabs(base[o])))
            << "d output " << o << " / d input " << k << "[" << e << "]";
      }
    }
  }
  ASSERT_EQ(c.Run(0), 0);
}

}  // namespace rt
