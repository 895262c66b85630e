// The vapour property model: from T, P and Y its molar enthalpy H, molar
// density RHO and molar weight MW, rigorously, by the polymer routines or from
// a fitted local set; and the same model with the vapour molar entropy S.
#pragma once

#include "models/common/Members.h"

class QVMODELS_API QV_PROPS_VAPOR : public qv::Described<QV_PROPS_VAPOR, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_VAPOR)
  // Group 3: enthalpy and density (and the local fit); group 4: molar weight.
  void Describe(qv::Walker& w);

  QV_PHASE_MEMBERS(Y, QV_ENTH_MOL_VAP, QV_DENS_MOL_VAP)
  QV_NOTYPE DSID;
  QV_POLYMER_MEMBERS
};
QV_DECLARE_MODEL(PROPS_VAPOR)

class QVMODELS_API QV_PROPS_VAP_ENTR : public qv::Described<QV_PROPS_VAP_ENTR, QV_PROPS_VAPOR> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_VAP_ENTR)
  // Group 1: the entropy, after the vapour model's groups.
  void Describe(qv::Walker& w);

  QV_ENTR_MOL_VAP S;
  QV_NOTYPE DSID_ENTR;
};
QV_DECLARE_MODEL(PROPS_VAP_ENTR)
