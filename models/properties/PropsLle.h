// The split of one liquid into two liquid phases: the balances, each
// component's liquid-liquid equilibrium X2(i) = EFF(i)·K(i)·X1(i) on a mole,
// mass or standard-volume basis, phase existence through the phase factors,
// the lock values of the optional stability check, and the properties and
// K-values of both liquids (routines, local set or a temperature
// correlation).
#pragma once

#include "models/common/Members.h"

class QVMODELS_API QV_PROPS_LLE : public qv::Described<QV_PROPS_LLE, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_LLE)
  // Groups 21 to 27.
  void Describe(qv::Walker& w);

  // Over the component list: Σ X1(j)·MWC(j), Σ X2(j)·MWC(j), Σ X1(j)·VLSTDC(j),
  // Σ X2(j)·VLSTDC(j) (the caller's iterator is not used), Σ X1(j), Σ X2(j).
  double Sigma123202712(QV_StringSetIter& unused);
  double Sigma123204832(QV_StringSetIter& unused);
  double Sigma123206528(QV_StringSetIter& unused);
  double Sigma123208648(QV_StringSetIter& unused);
  double Sigma123209600();
  double Sigma123209920();

  QV_Global<QV_FLASHMODE> GLOBALFLASHBASIS;
  QV_Global<QV_FLASHSMOOTHTOL> GLOBALFLASHSMOOTHTOL;
  QV_Global<QV_ONOFF> GLOBALLLSTABILITYCHECK;
  QV_Global<QV_PROPERTYMODE> GLOBALPROPMODE;
  QV_Global<QV_REALPARAMETER> UCF12;
  QV_PROPERTYMODE PROPMODE;
  QV_FLASHMODE FLASHBASIS;
  QV_FLASHSMOOTHTOL FLASHSMOOTHTOL;
  QV_ONOFF LLSTABILITYCHECK;
  QV_KLLSPECTYPE KLLSPEC;
  QV_KLLBASISTYPE KLLBASIS;
  QV_STRINGSET KEYCOMPS;
  QV_ARRAY_S<QV_STRINGPARAMETER, QV_STRINGPARAMETER> KEYCOMPSA;
  QV_STRINGSET QV_KEYCOMPSA_SET1;
  QV_LIQIDMETHODPARAM LIQIDMETHOD;
  QV_LIQUID_SPLIT_MEMBERS
  QV_ARRAY_S<QV_POS_SMALL, QV_POS_SMALL> EFF;
  QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE> KLL_A;
  QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE> KLL_B;
  QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE> KLL_C;
  QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE> KLL_D;
  QV_ARRAY_S<QV_K_VALUE, QV_K_VALUE> K;
  QV_DENS_MASS_LIQ RHOML1;
  QV_DENS_MASS_LIQ RHOML2;
  QV_NOTYPE LOCK1;
  QV_NOTYPE LOCK2;
  QV_PHASEFACTOR L1FACTOR;
  QV_PHASEFACTOR L2FACTOR;
  QV_NOTYPE ZFACTOR;
  QV_NOTYPE DSID;
  QV_ARRAY_S<QV_MOLWEIGHT, QV_MOLWEIGHT> MWC;
  QV_ARRAY_S<QV_VOL_MOL_LIQ, QV_VOL_MOL_LIQ> VLSTDC;
  QV_POLYMER_MEMBERS
};
QV_DECLARE_MODEL(PROPS_LLE)
