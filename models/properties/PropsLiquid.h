// The liquid property models: from T, P and X the molar enthalpy H, molar
// density RHO, molar weight MW and mass density RHOM, rigorously, by the
// polymer routines or from a fitted local set; the second class also gives
// the liquid molar entropy S. The two stay separate classes; their equations
// come from the same property blocks.
#pragma once

#include "containers/Containers.h"
#include "frame/Export.h"
#include "frame/Protocol.h"
#include "stemvale/Stemvale.h"
#include "types/Types.h"

class QVMODELS_API QV_PROPS_LIQUID : public qv::Described<QV_PROPS_LIQUID, QV_GENERICMODEL> {
 public:
  explicit QV_PROPS_LIQUID(bool reg = true);
  ~QV_PROPS_LIQUID() override;
  static const char* QV_ContainerId();
  QV_PROPS_LIQUID& operator*() { return *this; }
  void Construct();

  void SetDims() override;
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  long ExecuteAssignments(int level, int second) override;
  // Group 3: every equation.
  void Describe(qv::Walker& w);

  QV_Global<QV_PROPERTYMODE> GLOBALPROPMODE;
  QV_PROPERTYMODE PROPMODE;
  QV_TEMPERATURE T;
  QV_PRESSURE P;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X;
  QV_ENTH_MOL_LIQ H;
  QV_DENS_MOL_LIQ RHO;
  QV_MOLWEIGHT MW;
  QV_DENS_MASS_LIQ RHOM;
  QV_NOTYPE DSID;
  QV_YESNO POLYMERPROP;
  QV_STRINGSET SEGMENTS;
  QV_ZMOM_MASS ZMOMC;
  QV_ARRAY_S<QV_SEG_MASS, QV_SEG_MASS> SFLOWC;
  QV_SMOM_MASS SMOMC;
};

class QVMODELS_API QV_PROPS_LIQ_ENTR : public qv::Described<QV_PROPS_LIQ_ENTR, QV_GENERICMODEL> {
 public:
  explicit QV_PROPS_LIQ_ENTR(bool reg = true);
  ~QV_PROPS_LIQ_ENTR() override;
  static const char* QV_ContainerId();
  QV_PROPS_LIQ_ENTR& operator*() { return *this; }
  void Construct();

  void SetDims() override;
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  long ExecuteAssignments(int level, int second) override;
  // Group 3: every equation, the entropy ones included.
  void Describe(qv::Walker& w);

  QV_Global<QV_PROPERTYMODE> GLOBALPROPMODE;
  QV_PROPERTYMODE PROPMODE;
  QV_TEMPERATURE T;
  QV_PRESSURE P;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X;
  QV_ENTH_MOL_LIQ H;
  QV_DENS_MOL_LIQ RHO;
  QV_MOLWEIGHT MW;
  QV_ENTR_MOL_LIQ S;
  QV_DENS_MASS_LIQ RHOM;
  QV_NOTYPE DSID;
  QV_NOTYPE DSID_ENTR;
  QV_YESNO POLYMERPROP;
  QV_STRINGSET SEGMENTS;
  QV_ZMOM_MASS ZMOMC;
  QV_ARRAY_S<QV_SEG_MASS, QV_SEG_MASS> SFLOWC;
  QV_SMOM_MASS SMOMC;
};
