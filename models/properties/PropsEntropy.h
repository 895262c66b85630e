// The molar entropy S of a stream of one, two or three phases at T and P.
// VALIDPHASES names the phases present; each phase's entropy comes from the
// rigorous routine or from a fitted local set, and the multi-phase cases mix
// them by the phase fractions.
#pragma once

#include "identity/ModelIdentity.h"

class QVMODELS_API QV_PROPS_ENTR : public qv::Described<QV_PROPS_ENTR, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_ENTR)
  // Group 5: every equation.
  void Describe(qv::Walker& w);

  QV_Global<QV_PROPERTYMODE> GLOBALPROPMODE;
  QV_STRINGPARAMETER VALIDPHASES;
  QV_PROPERTYMODE PROPMODE;
  QV_TEMPERATURE T;
  QV_PRESSURE P;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Y;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X1;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X2;
  QV_FRACTION VF;
  QV_FRACTION LF;
  QV_FRACTION LF1;
  QV_FRACTION LF2;
  QV_ENTR_MOL_VAP SV;
  QV_ENTR_MOL_LIQ SL;
  QV_ENTR_MOL_LIQ SL1;
  QV_ENTR_MOL_LIQ SL2;
  QV_ENTR_MOL S;
  QV_NOTYPE DSIDV;
  QV_NOTYPE DSIDL1;
  QV_NOTYPE DSIDL2;
};
QV_DECLARE_MODEL(PROPS_ENTR)
