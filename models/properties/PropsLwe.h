// The liquid split into an organic liquid 1 and a free-water liquid 2: the
// balances of the split, the water equilibrium X2(w) = EFF·KLW·X1(w), phase
// existence through the phase factors, water alone in liquid 2, and the
// properties of both liquids (liquid 2 from the free-water routines).
#pragma once

#include "containers/Containers.h"
#include "frame/Export.h"
#include "frame/Protocol.h"
#include "stemvale/Stemvale.h"
#include "types/Types.h"

class QVMODELS_API QV_PROPS_LWE : public qv::Described<QV_PROPS_LWE, QV_GENERICMODEL> {
 public:
  explicit QV_PROPS_LWE(bool reg = true);
  ~QV_PROPS_LWE() override;
  static const char* QV_ContainerId();
  QV_PROPS_LWE& operator*() { return *this; }
  void Construct();

  void SetDims() override;
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  long ExecuteAssignments(int level, int second) override;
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
  QV_TEMPERATURE T;
  QV_PRESSURE P;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X1;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X2;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Z;
  QV_FRACTION LF1;
  QV_FRACTION LF2;
  QV_ENTH_MOL H;
  QV_ENTH_MOL_LIQ HL1;
  QV_ENTH_MOL_LIQ HL2;
  QV_DENS_MOL_LIQ RHOL1;
  QV_DENS_MOL_LIQ RHOL2;
  QV_MOLWEIGHT MWL1;
  QV_MOLWEIGHT MWL2;
  QV_POS_SMALL EFF;
  QV_K_VALUE KLW;
  QV_DENS_MASS_LIQ RHOML1;
  QV_DENS_MASS_LIQ RHOML2;
  QV_PHASEFACTOR L1FACTOR;
  QV_PHASEFACTOR L2FACTOR;
  QV_NOTYPE ZFACTOR;
  QV_NOTYPE DSID;
  QV_YESNO POLYMERPROP;
  QV_STRINGSET SEGMENTS;
  QV_ZMOM_MASS ZMOMC;
  QV_ARRAY_S<QV_SEG_MASS, QV_SEG_MASS> SFLOWC;
  QV_SMOM_MASS SMOMC;
};
