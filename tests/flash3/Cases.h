// Cases of the three-phase flash models for the tests: water, toluene and
// benzene at 75 °C and 1 bar, near their split into a water-rich and an
// organic liquid beside a vapour, under each option setting, as a case file
// gives them.
#pragma once

#include <string>
#include <vector>

#include "support/FlashCases.h"

namespace flash3test {

using namespace flashtest;

inline const Names& Components() {
  static const Names kComponents = {"WATER", "TOLUENE", "BENZENE"};
  return kComponents;
}

inline json Each(const std::vector<double>& values) { return flashtest::Each(Components(), values); }

inline json FlashCase(const std::string& model, const Options& s) {
  static const Stream kStream{Components(),
                              {0.5, 0.3, 0.2},
                              {0.4, 0.3, 0.3},
                              75.0,
                              1.0,
                              0.3,
                              -0.1,
                              {{"LF1", 0.35},
                               {"LF2", 0.35},
                               {"X1", Each({0.02, 0.58, 0.40})},
                               {"X2", Each({0.998, 0.0008, 0.0012})},
                               {"Y", Each({0.45, 0.20, 0.35})},
                               {"K1", Each({20.0, 0.35, 0.9})},
                               {"K2", Each({0.45, 250.0, 300.0})},
                               {"VFACTOR", 0.01},
                               {"L1FACTOR", 0.02},
                               {"L2FACTOR", 0.03}}};
  return flashtest::FlashCase(model, kStream, s);
}

}  // namespace flash3test
