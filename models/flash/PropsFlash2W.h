// The free-water flash: from temperature, pressure (or enthalpy, or a vapour
// fraction), overall composition and enthalpy of a stream, a vapour, an
// organic liquid and a free-water liquid that holds only the water component,
// with their fractions, compositions and properties, by its own equations
// (with phase factors, exact or smoothed) or by an external three-phase flash
// routine, on the rigorous, polymer or local property path.
#pragma once

#include "models/flash/kit/FreeWater.h"

class QVMODELS_API QV_PROPS_FLASH2W : public qv::Described<QV_PROPS_FLASH2W, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_FLASH2W)
  // Groups 11 to 14.
  void Describe(qv::Walker& w);

  // Σ Y(i), Σ X1(i), Σ Y(i) and Σ X2(i) over the component list.
  double Sigma122843032();
  double Sigma122843376();
  double Sigma122843792();
  double Sigma122844136();

  QV_FLASH2W_GLOBALS
  QV_FLASH2W_STREAM
  QV_TWO_LIQUID_PHASES
  QV_FLASH2W_EQUILIBRIUM
  QV_POLYMER_MEMBERS
};
QV_DECLARE_MODEL(PROPS_FLASH2W)
