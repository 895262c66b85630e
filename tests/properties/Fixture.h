// What the property model tests share beyond the harness: the tolerance of
// their derivative checks, Newton's method that must converge, and the ideal
// gas.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Harness.h"

namespace propstest {

using nlohmann::json;
using qvtest::ModelSystem;
using qvtest::When;

// Procedures without derivatives of their own give forward differences (step
// 1e-6), whose error on strongly curved activity terms reaches 1e-4
// (platforms differ in the last bits of the differenced routine), hence the
// tolerance; a wrong sign or a missing term is off by far more.
inline qvhost::JacobianCheckOptions Differencing() {
  qvhost::JacobianCheckOptions options;
  options.tolerance = 5e-4;
  return options;
}

// The Jacobian against central differences and every single group against
// group 0, on the built system.
inline void ExpectProtocolAndDerivatives(ModelSystem& run) {
  qvtest::ProtocolOptions options;
  options.jacobian = Differencing();
  EXPECT_TRUE(qvtest::ProtocolHolds(run, options));
}

// Newton from the current values.
inline qvhost::NewtonResult Solve(ModelSystem& run) {
  qvhost::NewtonResult result = run.Solve();
  EXPECT_TRUE(result.converged) << result.stop << ": " << result.message;
  return result;
}

// The ideal-gas molar density, kmol/m3, at T in °C and P in bar.
inline double IdealGasDensity(double tC, double pBar) { return pBar * 1e5 / (8.314462618 * (tC + 273.15)) / 1000.0; }

}  // namespace propstest
