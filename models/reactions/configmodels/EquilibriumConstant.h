// The equilibrium constant of one reaction (IRXN) at the approach
// temperature TEQ = T + DTEQ(1), into KEQ(IRXN) and LNKEQ(IRXN) of the
// enclosing rate model: by the reaction's four-coefficient correlation of
// ln K, from the participants' ideal-gas Gibbs energies, or, for a reaction
// with ions, from the electrolyte routine.
#pragma once

#include "models/reactions/configmodels/ConfigurationModels.h"

// The kinetic-class holders: registered by name, never read here. Their
// array's holders are declared before this first use, or the instances made
// here would be merged hidden and not exported.
class QV_KORCLSDISTUNION;
QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_KORCLSDISTUNION)

class QVMODELS_API QV_CALCKEQ : public qv::Described<QV_CALCKEQ, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_CALCKEQ)
  void Describe(qv::Walker& w);
  // Σ COEF(i)·G_0(i) over the reaction's participants.
  double Sigma121903160();

  QV_Global<QV_REALPARAMETER> C_TO_K;
  QV_Global<QV_REALPARAMETER> GJ_TO_KJ;
  QV_Global<QV_REALPARAMETER> HR_TO_S;
  QV_Global<QV_REALPARAMETER> R;
  QV_External<QV_ARRAY_I<QV_KORCLSDISTUNION, QV_KORCLSDISTUNION>> CLSDIST;
  QV_External<QV_INTEGERPARAMETER> ICFG;
  QV_External<QV_INTEGERPARAMETER> ICLS;
  QV_External<QV_STRINGPARAMETER> IRXN;
  QV_External<QV_ARRAY_I<QV_KORRXNCFGMODEL, QV_KORRXNCFGMODEL>> IRXNCFGMODEL;
  QV_External<QV_INTEGERPARAMETER> IRXNCONCTYPE;
  QV_External<QV_INTEGERPARAMETER> ISUBCLS;
  QV_External<QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE>> KEQ;
  QV_External<QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE>> LNKEQ;
  QV_External<QV_TEMPERATURE> T;
  QV_GLOBALSTRUCTUREREFNAME<QV_KORRXNCFG> IRXNCFG;
  QV_REALPARAMETER P_REF;
  QV_REALPARAMETER EPS;
  QV_ARRAY_S<QV_GIBBS_MOL_VAP, QV_GIBBS_MOL_VAP> G_0;
  QV_GIBBS_MOL_VAP DG_0;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> ZEQ;
  QV_TEMPERATURE TEQ;
  QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE> STOIC_COEF;
};
QV_DECLARE_MODEL(CALCKEQ)
QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_CALCKEQ)

namespace qv {
namespace rxn {

// The name of the structure a configuration reference reaches, for a
// sub-model's reference to name the same one; null when it reaches none.
const char* StructureName(QV_GlobalStructureRefBase& reference);

// The statement that points each equilibrium-constant model of `holder`
// over `set` at the configuration `reference` reaches.
void PointAtConfiguration(const Assigner& a, QV_ARRAY_I<QV_CALCKEQ, QV_CALCKEQ>& holder, const JTValue& set,
                          QV_GlobalStructureRefBase& reference, int ordinal);

}  // namespace rxn
}  // namespace qv
