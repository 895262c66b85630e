// The flash of a feed into a vapour and two liquids: from temperature,
// pressure (or enthalpy, or a vapour fraction), overall composition and
// enthalpy, the three phase fractions and compositions and the phase
// properties, by its own equations (phase factors, exact or smoothed, with
// locks that tell one liquid from two) or by an external flash routine, on
// the rigorous, polymer or local property path.
#pragma once

#include "models/flash/kit/ThreePhaseModel.h"

class QVMODELS_API QV_PROPS_FLASH3 : public qv::Described<QV_PROPS_FLASH3, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_FLASH3)
  // Groups 15 to 17.
  void Describe(qv::Walker& w);

  // Σ Y(i), Σ X1(i), Σ Y(i) and Σ X2(i) over the component list.
  double Sigma122470216();
  double Sigma122470568();
  double Sigma122470984();
  double Sigma122471328();

  QV_FLASH3_GLOBALS
  QV_Global<QV_STRINGSET> NONCONDENSIBLES;
  QV_Global<QV_STRINGSET> NONVOLATILES;
  QV_FLASH3_OPTIONS
  QV_TWO_LIQUID_STREAM
  QV_TWO_LIQUID_PHASES
  QV_FLASH3_EQUILIBRIUM
  QV_POLYMER_MEMBERS
};
QV_DECLARE_MODEL(PROPS_FLASH3)
