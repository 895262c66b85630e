// Cases of the two-phase flash models for the tests: benzene, toluene and
// n-hexane at 95 °C and 1 bar, about half vaporised, under each option
// setting, as a case file gives them.
#pragma once

#include <string>
#include <vector>

#include "support/FlashCases.h"

namespace flash2test {

using namespace flashtest;

inline const Names& Components() {
  static const Names kComponents = {"BENZENE", "TOLUENE", "N-HEXANE"};
  return kComponents;
}

// Over the components, in their order.
inline json Each(const std::vector<double>& values) { return flashtest::Each(Components(), values); }

inline json FlashCase(const std::string& model, const Options& s) {
  static const Stream kStream{Components(),
                              {0.4, 0.4, 0.2},
                              {0.4, 0.3, 0.3},
                              95.0,
                              1.0,
                              0.45,
                              0.05,
                              {{"LF", 0.55},
                               {"X", Each({0.35, 0.55, 0.10})},
                               {"Y", Each({0.45, 0.23, 0.32})},
                               {"K", Each({1.3, 0.5, 2.8})},
                               {"VFACTOR", 0.01},
                               {"LFACTOR", 0.02}}};
  return flashtest::FlashCase(model, kStream, s);
}

}  // namespace flash2test
