// Cases of the free-water flash models for the tests: water, benzene and
// toluene at 78 °C and 1 bar, where a vapour, an aromatic liquid and free
// water stand side by side, under each option setting, as a case file gives
// them.
#pragma once

#include <string>
#include <vector>

#include "support/FlashCases.h"

namespace flash2wtest {

using namespace flashtest;

inline const Names& Components() {
  static const Names kComponents = {"WATER", "BENZENE", "TOLUENE"};
  return kComponents;
}

// Over the components, in their order.
inline json Each(const std::vector<double>& values) { return flashtest::Each(Components(), values); }

inline json FlashCase(const std::string& model, const Options& s) {
  static const Stream kStream{Components(),
                              {0.5, 0.25, 0.25},
                              {0.5, 0.25, 0.25},
                              78.0,
                              1.0,
                              0.58,
                              -0.1,
                              {{"LF1", 0.17},
                               {"LF2", 0.25},
                               {"Y", Each({0.44, 0.33, 0.23})},
                               {"X1", Each({0.0045, 0.34, 0.6555})},
                               {"X2", Each({1.0, 0.0, 0.0})},
                               {"K1", Each({97.0, 0.95, 0.36})},
                               {"K1W", 97.0},
                               {"K2W", 0.44},
                               {"VFACTOR", 0.01},
                               {"L1FACTOR", 0.01},
                               {"L2FACTOR", 0.01}}};
  return flashtest::FlashCase(model, kStream, s);
}

}  // namespace flash2wtest
