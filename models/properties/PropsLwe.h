// The liquid split into an organic liquid 1 and a free-water liquid 2: the
// balances of the split, the water equilibrium X2(w) = EFF·KLW·X1(w), phase
// existence through the phase factors, water alone in liquid 2, and the
// properties of both liquids (liquid 2 from the free-water routines).
#pragma once

#include "models/common/Members.h"

class QVMODELS_API QV_PROPS_LWE : public qv::Described<QV_PROPS_LWE, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_LWE)
  // Groups 5 to 13.
  void Describe(qv::Walker& w);

  // Σ X1(i) and Σ X2(i) over the component list.
  double Sigma123136992();
  double Sigma123137312();

  QV_Global<QV_FLASHMODE> GLOBALFLASHBASIS;
  QV_Global<QV_FLASHSMOOTHTOL> GLOBALFLASHSMOOTHTOL;
  QV_Global<QV_PROPERTYMODE> GLOBALPROPMODE;
  QV_Global<QV_REALPARAMETER> MWW;
  QV_Global<QV_STRINGPARAMETER> WATERID;
  QV_PROPERTYMODE PROPMODE;
  QV_FLASHMODE FLASHBASIS;
  QV_FLASHSMOOTHTOL FLASHSMOOTHTOL;
  QV_LIQUID_SPLIT_MEMBERS
  QV_POS_SMALL EFF;
  QV_K_VALUE KLW;
  QV_DENS_MASS_LIQ RHOML1;
  QV_DENS_MASS_LIQ RHOML2;
  QV_PHASEFACTOR L1FACTOR;
  QV_PHASEFACTOR L2FACTOR;
  QV_NOTYPE ZFACTOR;
  QV_NOTYPE DSID;
  QV_POLYMER_MEMBERS
};
QV_DECLARE_MODEL(PROPS_LWE)
