// Concentrations for the rate laws: QV_MF2CONC turns the mole fractions of
// one phase into one concentration per component on the basis CBASIS names
// (mole or mass fraction, molarity, molality, partial pressure, mass
// concentration, the two activity forms, fugacity); QV_CALCCONC ties each
// converter of the reaction model's DRVFORCE to the state of the reactor
// phase its concentration type names.
#pragma once

#include "models/reactions/config/Lookups.h"
#include "models/reactions/configmodels/ConfigurationModels.h"

class QVMODELS_API QV_MF2CONC : public qv::Described<QV_MF2CONC, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_MF2CONC)
  void Describe(qv::Walker& w);

  QV_Global<QV_REALPARAMETER> BAR_TO_N_M2;
  QV_Global<QV_REALPARAMETER> KMOLE_TO_MOLE;
  QV_Global<QV_STRINGPARAMETER> WATERID;
  QV_External<QV_INTEGERPARAMETER> ICFG;
  QV_External<QV_ARRAY_I<QV_KORRXNCFGMODEL, QV_KORRXNCFGMODEL>> IRXNCFGMODEL;
  QV_External<QV_PRESSURE> P;
  QV_External<QV_TEMPERATURE> T;
  QV_REALPARAMETER P_REF;
  QV_STRINGPARAMETER PHASE;
  QV_STRINGPARAMETER CBASIS;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Z;
  QV_ARRAY_S<QV_POS_LARGE, QV_POS_LARGE> CONC;
  QV_DENS_MOL RHO;
  QV_MOLWEIGHT MW;
  QV_ARRAY_S<QV_FUGA_VAP, QV_FUGA_VAP> FUGA_COEFF_VAP;
  QV_ARRAY_S<QV_FUGA_LIQ, QV_FUGA_LIQ> FUGA_COEFF_LIQ;
  QV_ARRAY_S<QV_ACT_COEFF_LIQ, QV_ACT_COEFF_LIQ> GAMMA;
};
QV_DECLARE_MODEL(MF2CONC)
QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_MF2CONC)

class QVMODELS_API QV_CALCCONC : public qv::Described<QV_CALCCONC, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_CALCCONC)
  void Describe(qv::Walker& w);

  QV_External<QV_ARRAY_I<QV_MF2CONC, QV_MF2CONC>> DRVFORCE;
  QV_External<QV_INTEGERPARAMETER> ICFG;
  QV_External<QV_ARRAY_I<QV_KORRXNCFGMODEL, QV_KORRXNCFGMODEL>> IRXNCFGMODEL;
  QV_External<QV_ARRAY_S<QV_MOLWEIGHT, QV_MOLWEIGHT>> MW;
  QV_External<QV_PRESSURE> P;
  QV_External<QV_ARRAY_S<QV_DENS_MOL, QV_DENS_MOL>> RHO;
  QV_External<QV_ARRAY_SS<QV_MOLEFRACTION, QV_MOLEFRACTION>> Z;
  QV_GLOBALSTRUCTUREREFNAME<QV_KORRXNCFG> IRXNCFG;
};
QV_DECLARE_MODEL(CALCCONC)

namespace qv {
namespace rxn {

// DRVFORCE(type) as a converter: null, with a fault naming the type, when
// DRVFORCE reaches no array, the array has no such element, or the element
// is no concentration model.
QV_MF2CONC* Converter(QV_ExternalBase& drvforce, int type, const Asker& asker);

}  // namespace rxn
}  // namespace qv
