// A reactor for the concentration models, as the tests build it: the
// reaction-model interface (its state per phase), one configuration model,
// one converter per concentration type with the basis and phase the type
// names, and the wiring that feeds each converter its phase's state. The
// converters and the wiring find everything by name, as they do under the
// library's reaction model.
#pragma once

#include <string>

#include "../reaction_config/Fixture.h"
#include "models/reactions/Concentration.h"
#include "support/Harness.h"

namespace keqtest {

using rxncfgtest::json;

class Converters : public qv::rxn::NoEquations<Converters, QV_KORRXNBASEMODEL> {
  using Base = QV_KORRXNBASEMODEL;

 public:
  Converters();
  void SetDims() override;
  long ExecuteAssignments(int level, int second) override;

  QV_INTEGERSET CONFIGURATIONS;
  QV_ARRAY_I<QV_KORRXNCFGMODEL, QV_KORRXNCFGMODEL> IRXNCFGMODEL;
  QV_ARRAY_I<QV_MF2CONC, QV_MF2CONC> DRVFORCE;
  QV_CALCCONC IDRVFORCE;
};

// The configuration the next systems of model "KEQ_CONVERTERS" get.
void UseConfiguration(const json& values);
constexpr const char* kConverters = "KEQ_CONVERTERS";

// A configuration of power-law reactions, one per phase of `types`, with
// the concentration types `types` (each [phase, basis]).
json WithTypes(const std::vector<std::pair<std::string, std::string>>& types);

}  // namespace keqtest
