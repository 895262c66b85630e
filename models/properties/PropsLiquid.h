// The liquid property models: from T, P and X the molar enthalpy H, molar
// density RHO, molar weight MW and mass density RHOM, rigorously, by the
// polymer routines or from a fitted local set; the second class also gives
// the liquid molar entropy S. The two stay separate classes; their equations
// come from the same property blocks.
#pragma once

#include "models/common/Members.h"

class QVMODELS_API QV_PROPS_LIQUID : public qv::Described<QV_PROPS_LIQUID, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_LIQUID)
  // Group 3: every equation.
  void Describe(qv::Walker& w);

  QV_PHASE_MEMBERS(X, QV_ENTH_MOL_LIQ, QV_DENS_MOL_LIQ)
  QV_DENS_MASS_LIQ RHOM;
  QV_NOTYPE DSID;
  QV_POLYMER_MEMBERS
};
QV_DECLARE_MODEL(PROPS_LIQUID)

class QVMODELS_API QV_PROPS_LIQ_ENTR : public qv::Described<QV_PROPS_LIQ_ENTR, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_LIQ_ENTR)
  // Group 3: every equation, the entropy ones included.
  void Describe(qv::Walker& w);

  QV_PHASE_MEMBERS(X, QV_ENTH_MOL_LIQ, QV_DENS_MOL_LIQ)
  QV_ENTR_MOL_LIQ S;
  QV_DENS_MASS_LIQ RHOM;
  QV_NOTYPE DSID;
  QV_NOTYPE DSID_ENTR;
  QV_POLYMER_MEMBERS
};
QV_DECLARE_MODEL(PROPS_LIQ_ENTR)
