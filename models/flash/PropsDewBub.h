// The dew point (QV_PROPS_DEW2: the liquid in equilibrium with a given
// vapour, Σ X = 1) and the bubble point (QV_PROPS_BUB2: the vapour in
// equilibrium with a given liquid, Σ Y = 1), with the properties of both
// phases on the rigorous or the local path. The two differ only in the sum
// that closes them and in their call numbers.
#pragma once

#include "models/flash/kit/TwoPhase.h"

#define QV_SATURATION_MEMBERS                     \
  QV_Global<QV_PROPERTYMODE> GLOBALPROPMODE;      \
  QV_PROPERTYMODE PROPMODE;                       \
  QV_TEMPERATURE T;                               \
  QV_PRESSURE P;                                  \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X; \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Y; \
  QV_FRACTION HALF;                               \
  QV_ENTH_MOL_LIQ HL;                             \
  QV_ENTH_MOL_VAP HV;                             \
  QV_DENS_MOL_LIQ RHOL;                           \
  QV_DENS_MOL_VAP RHOV;                           \
  QV_MOLWEIGHT MWL;                               \
  QV_MOLWEIGHT MWV;                               \
  QV_ARRAY_S<QV_K_VALUE, QV_K_VALUE> K;           \
  QV_DENS_MASS_LIQ RHOML;                         \
  QV_NOTYPE DSID;

class QVMODELS_API QV_PROPS_DEW2 : public qv::Described<QV_PROPS_DEW2, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_DEW2)
  // Groups 3 to 5.
  void Describe(qv::Walker& w);

  // Σ X(i) over the component list.
  double Sigma123327864();

  QV_SATURATION_MEMBERS
};
QV_DECLARE_MODEL(PROPS_DEW2)

class QVMODELS_API QV_PROPS_BUB2 : public qv::Described<QV_PROPS_BUB2, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_PROPS_BUB2)
  // Groups 3 to 5.
  void Describe(qv::Walker& w);

  // Σ Y(i) over the component list.
  double Sigma123302152();

  QV_SATURATION_MEMBERS
};
QV_DECLARE_MODEL(PROPS_BUB2)
