// The vapour-liquid flash: from temperature, pressure (or enthalpy, or a
// vapour fraction), overall composition and enthalpy of a stream, the phase
// fractions and compositions and the phase properties, by its own equations
// (with phase factors, exact or smoothed) or by an external flash routine,
// on the rigorous, polymer or local property path.
#pragma once

#include "models/flash/kit/TwoPhase.h"

class QVMODELS_API QV_PROPS_FLASH2 : public qv::Described<QV_PROPS_FLASH2, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_FLASH2)
  // Groups 11 to 13.
  void Describe(qv::Walker& w);

  // Σ Y(i) and Σ X(i) over the component list.
  double Sigma122207360();
  double Sigma122207672();

  QV_FLASH2_GLOBALS
  QV_FLASH2_STREAM
  QV_FLASH2_FACTORS
  QV_POLYMER_MEMBERS
};
QV_DECLARE_MODEL(PROPS_FLASH2)
