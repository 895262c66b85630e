// The stability check of a solved flash, bubble or dew point or liquid
// split: the phases that would form at its answer, by the routines'
// tangent-plane test.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "qvhost/System.h"

namespace qvhost {

// A phase that would lower the Gibbs energy at an answer.
struct Instability {
  std::string phase;                                        // "vapour", "liquid 2", "a second liquid" ...
  double distance = 0.0;                                    // tangent-plane distance of the stability test's phase
  std::vector<std::pair<std::string, double>> composition;  // that phase's
  // The model has room for that phase: the answer is not the stable state.
  // Otherwise (a split of the one liquid of a two-phase model) a warning.
  bool wrong = true;
  // The model's place that phase could take, where the answer holds a
  // duplicate (liquid 1 alike to the free water, or the second of two alike
  // liquids); empty when the place was free or there is none.
  std::string place;
  std::string Describe() const;
};

struct Verification {
  bool checked = false;  // the model's phases were recognised and tested
  std::vector<Instability> found;
  // Two present phases that are one liquid: the one to keep, then its
  // duplicate ("liquid 1", "liquid 2"); empty when there are none.
  std::vector<std::string> alike;
  bool Stable() const;
};

// The phases of a solved flash, bubble or dew point or liquid split tested
// by the routines' tangent-plane test against a present phase: an absent
// vapour (not of a liquid split, which states none), liquid or free water,
// and the split of a present or incipient liquid. Unchecked for a model
// whose phases are not recognised or whose components the routines' data
// lack.
Verification VerifyPhases(System& system);

}  // namespace qvhost
