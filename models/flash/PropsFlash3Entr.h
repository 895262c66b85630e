// The flash of a feed into a vapour and two liquids with molar entropies:
// the three-phase flash on its own members, with the entropies of the three
// phases from every property path and the mixture entropy balance in a group
// of its own.
#pragma once

#include "models/flash/kit/ThreePhaseModel.h"

class QVMODELS_API QV_PROPS_FLASH3_ENTR : public qv::Described<QV_PROPS_FLASH3_ENTR, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_FLASH3_ENTR)
  // Groups 15 to 18.
  void Describe(qv::Walker& w);

  // Σ Y(i), Σ X1(i), Σ Y(i) and Σ X2(i) over the component list.
  double Sigma122702816();
  double Sigma122703160();
  double Sigma122703576();
  double Sigma122703928();

  QV_FLASH3_GLOBALS
  QV_Global<QV_STRINGSET> NONCONDENSIBLES;
  QV_Global<QV_STRINGSET> NONVOLATILES;
  QV_FLASH3_OPTIONS
  QV_TWO_LIQUID_STREAM
  QV_ENTR_MOL S;
  QV_ENTR_MOL_LIQ SL1;
  QV_ENTR_MOL_LIQ SL2;
  QV_ENTR_MOL_VAP SV;
  QV_TWO_LIQUID_PHASES
  QV_FLASH3_EQUILIBRIUM
  QV_NOTYPE DSID_ENTR_VAP;
  QV_NOTYPE DSID_ENTR_LIQ1;
  QV_NOTYPE DSID_ENTR_LIQ2;
  QV_POLYMER_MEMBERS
};
QV_DECLARE_MODEL(PROPS_FLASH3_ENTR)
