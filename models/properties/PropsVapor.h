// The vapour property model: from T, P and Y its molar enthalpy H, molar
// density RHO and molar weight MW, rigorously, by the polymer routines or from
// a fitted local set; and the same model with the vapour molar entropy S.
#pragma once

#include "containers/Containers.h"
#include "frame/Export.h"
#include "frame/Protocol.h"
#include "stemvale/Stemvale.h"
#include "types/Types.h"

class QVMODELS_API QV_PROPS_VAPOR : public qv::Described<QV_PROPS_VAPOR, QV_GENERICMODEL> {
 public:
  explicit QV_PROPS_VAPOR(bool reg = true);
  ~QV_PROPS_VAPOR() override;
  static const char* QV_ContainerId();
  QV_PROPS_VAPOR& operator*() { return *this; }
  void Construct();

  void SetDims() override;
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  long ExecuteAssignments(int level, int second) override;
  // Group 3: enthalpy and density (and the local fit); group 4: molar weight.
  void Describe(qv::Walker& w);

  QV_Global<QV_PROPERTYMODE> GLOBALPROPMODE;
  QV_PROPERTYMODE PROPMODE;
  QV_TEMPERATURE T;
  QV_PRESSURE P;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Y;
  QV_ENTH_MOL_VAP H;
  QV_DENS_MOL_VAP RHO;
  QV_MOLWEIGHT MW;
  QV_NOTYPE DSID;
  QV_YESNO POLYMERPROP;
  QV_STRINGSET SEGMENTS;
  QV_ZMOM_MASS ZMOMC;
  QV_ARRAY_S<QV_SEG_MASS, QV_SEG_MASS> SFLOWC;
  QV_SMOM_MASS SMOMC;
};

class QVMODELS_API QV_PROPS_VAP_ENTR : public qv::Described<QV_PROPS_VAP_ENTR, QV_PROPS_VAPOR> {
 public:
  explicit QV_PROPS_VAP_ENTR(bool reg = true);
  ~QV_PROPS_VAP_ENTR() override;
  static const char* QV_ContainerId();
  QV_PROPS_VAP_ENTR& operator*() { return *this; }
  void Construct();

  void SetDims() override;
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  long ExecuteAssignments(int level, int second) override;
  // Group 1: the entropy, after the vapour model's groups.
  void Describe(qv::Walker& w);

  QV_ENTR_MOL_VAP S;
  QV_NOTYPE DSID_ENTR;
};
