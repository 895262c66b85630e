// The free-water flash of QV_PROPS_FLASH2W whose stream is an enclosing
// model's: T, P, the phase compositions and fractions, the phase enthalpies,
// the vapour's density and molar weight and the efficiency type are
// references to that model's properties; the flash owns the rest. It has no
// polymer path.
#pragma once

#include "models/flash/kit/FreeWater.h"

class QVMODELS_API QV_PROPS_FLASH2W_EXT : public qv::Described<QV_PROPS_FLASH2W_EXT, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_FLASH2W_EXT)
  // Groups 6 to 9.
  void Describe(qv::Walker& w);

  // Σ Y(i), Σ X1(i), Σ Y(i) and Σ X2(i) over the component list.
  double Sigma122942240();
  double Sigma122942584();
  double Sigma122943000();
  double Sigma122943344();

  QV_Global<QV_FLASHMODE> GLOBALFLASHBASIS;
  QV_Global<QV_FLASHSMOOTHTOL> GLOBALFLASHSMOOTHTOL;
  QV_Global<QV_ONOFF> GLOBALPROPDAMPING;
  QV_Global<QV_PROPERTYMODE> GLOBALPROPMODE;
  QV_Global<QV_REALPARAMETER> MWW;
  QV_Global<QV_STRINGPARAMETER> WATERID;
  QV_External<QV_EFFICTYPE> EFFTYPE;
  QV_External<QV_ENTH_MOL_LIQ> HL1;
  QV_External<QV_ENTH_MOL_LIQ> HL2;
  QV_External<QV_ENTH_MOL_VAP> HV;
  QV_External<QV_LIQFRACTION> LF1;
  QV_External<QV_LIQFRACTION> LF2;
  QV_External<QV_MOLWEIGHT> MWV;
  QV_External<QV_PRESSURE> P;
  QV_External<QV_DENS_MOL_VAP> RHOV;
  QV_External<QV_TEMPERATURE> T;
  QV_External<QV_VAPFRACTION> VF;
  QV_External<QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION>> X1;
  QV_External<QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION>> X2;
  QV_External<QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION>> Y;
  QV_PROPERTYMODE PROPMODE;
  QV_FLASHMODE FLASHBASIS;
  QV_STRINGPARAMETER RIGOR;
  QV_ONOFF PROPDAMPING;
  QV_FLASHSMOOTHTOL FLASHSMOOTHTOL;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Z;
  QV_VAPFRACTION VFR;
  QV_ENTH_MOL H;
  QV_DENS_MOL_LIQ RHOL1;
  QV_DENS_MOL_LIQ RHOL2;
  QV_MOLWEIGHT MWL1;
  QV_MOLWEIGHT MWL2;
  QV_FLASH2W_EQUILIBRIUM
};
QV_DECLARE_MODEL(PROPS_FLASH2W_EXT)
