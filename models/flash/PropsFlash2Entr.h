// The vapour-liquid flash with molar entropies: the flash of
// QV_PROPS_FLASH2 on its own members, with the vapour and liquid entropies
// from every property path and the mixture entropy balance in a group of its
// own.
#pragma once

#include "models/flash/kit/TwoPhase.h"

class QVMODELS_API QV_PROPS_FLASH2_ENTR : public qv::Described<QV_PROPS_FLASH2_ENTR, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_FLASH2_ENTR)
  // Groups 11 to 14.
  void Describe(qv::Walker& w);

  // Σ Y(i) and Σ X(i) over the component list.
  double Sigma122368928();
  double Sigma122369240();

  QV_FLASH2_GLOBALS
  QV_FLASH2_STREAM
  QV_ENTR_MOL S;
  QV_ENTR_MOL_LIQ SL;
  QV_ENTR_MOL_VAP SV;
  QV_FLASH2_FACTORS
  QV_NOTYPE DSID_ENTR_VAP;
  QV_NOTYPE DSID_ENTR_LIQ;
  QV_POLYMER_MEMBERS
};
QV_DECLARE_MODEL(PROPS_FLASH2_ENTR)
