// The free-water flash with molar entropies: the flash of QV_PROPS_FLASH2W
// on its own members, with the entropies of the vapour, the organic liquid
// and the free water from every property path, and the mixture entropy
// balance in a group of its own.
#pragma once

#include "models/flash/kit/FreeWater.h"

class QVMODELS_API QV_PROPS_FLASH2W_ENTR : public qv::Described<QV_PROPS_FLASH2W_ENTR, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_FLASH2W_ENTR)
  // Groups 11 to 15.
  void Describe(qv::Walker& w);

  // Σ Y(i), Σ X1(i), Σ Y(i) and Σ X2(i) over the component list.
  double Sigma123034384();
  double Sigma123034728();
  double Sigma123035144();
  double Sigma123035488();

  QV_FLASH2W_GLOBALS
  QV_FLASH2W_STREAM
  QV_ENTR_MOL S;
  QV_ENTR_MOL_LIQ SL1;
  QV_ENTR_MOL_LIQ SL2;
  QV_ENTR_MOL_VAP SV;
  QV_TWO_LIQUID_PHASES
  QV_FLASH2W_EQUILIBRIUM
  QV_NOTYPE DSID_ENTR_VAP;
  QV_NOTYPE DSID_ENTR_LIQ1;
  QV_NOTYPE DSID_ENTR_WAT;
  QV_POLYMER_MEMBERS
};
QV_DECLARE_MODEL(PROPS_FLASH2W_ENTR)
