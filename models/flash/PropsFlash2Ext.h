// The vapour-liquid flash of QV_PROPS_FLASH2 whose stream is an enclosing
// model's: T, P, the phase compositions and fractions, the phase enthalpies,
// the vapour's density and molar weight and the efficiency type are
// references to that model's properties; the flash owns the rest.
#pragma once

#include "models/flash/kit/TwoPhase.h"

class QVMODELS_API QV_PROPS_FLASH2_EXT : public qv::Described<QV_PROPS_FLASH2_EXT, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_FLASH2_EXT)
  // Groups 7 to 9.
  void Describe(qv::Walker& w);

  // Σ Y(i) and Σ X(i) over the component list.
  double Sigma122284200();
  double Sigma122284512();

  QV_FLASH2_GLOBALS
  QV_External<QV_EFFICTYPE> EFFTYPE;
  QV_External<QV_ENTH_MOL_LIQ> HL;
  QV_External<QV_ENTH_MOL_VAP> HV;
  QV_External<QV_LIQFRACTION> LF;
  QV_External<QV_MOLWEIGHT> MWV;
  QV_External<QV_PRESSURE> P;
  QV_External<QV_DENS_MOL_VAP> RHOV;
  QV_External<QV_TEMPERATURE> T;
  QV_External<QV_VAPFRACTION> VF;
  QV_External<QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION>> X;
  QV_External<QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION>> Y;
  QV_PROPERTYMODE PROPMODE;
  QV_FLASHMODE FLASHBASIS;
  QV_ONOFF PROPDAMPING;
  QV_FLASHSMOOTHTOL FLASHSMOOTHTOL;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Z;
  QV_VAPFRACTION VFR;
  QV_ENTH_MOL H;
  QV_DENS_MOL_LIQ RHOL;
  QV_MOLWEIGHT MWL;
  QV_ARRAY_S<QV_POS_SMALL, QV_POS_SMALL> EFF;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> YIN;
  QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE> RESID;
  QV_FLASH2_FACTORS
  QV_POLYMER_MEMBERS
};
QV_DECLARE_MODEL(PROPS_FLASH2_EXT)
