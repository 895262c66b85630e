// The global reaction configuration: reactions by name, kinetic classes and
// concentration types by number, phases by name, stoichiometry and
// activities (the base), and the parameters of every class and reaction with
// the statements that copy each reaction's class into its parameters, form
// the active phases and derive the automatic reverse exponents.
#pragma once

#include "models/reactions/config/ReactionParameters.h"

class QVMODELS_API QV_KORRXNBASECFG : public qv::rxn::NoEquations<QV_KORRXNBASECFG, QV_KORRXNATTRDEF> {
  QV_CONTAINER_PROTOCOL(QV_KORRXNBASECFG)
  // The component list the stoichiometry is indexed by: the one the host
  // gives the structure, else the host's default list.
  QV_COMPONENTLISTNAME& Components();
  // Whether RXNLIST lists each reaction of RXNSET once; a fault names each
  // reaction left out or listed again.
  bool ListsEachReactionOnce();

  QV_STRINGSET ACTIVEPHASE;
  QV_STRINGSET RXNSET;
  QV_INTEGERSET CLSSET;
  QV_INTEGERSET RXNLISTSET;
  QV_INTEGERSET CONCTYPESET;
  QV_INTEGERPARAMETER0 NRXN;
  QV_INTEGERPARAMETER0 NCLS;
  QV_INTEGERPARAMETER0 NCONCTYPE;
  QV_ARRAY_SS<QV_CSTOICHPARAM, QV_CSTOICHPARAM> CSTOICH;
  QV_ARRAY_I<QV_STRINGPARAMETER, QV_STRINGPARAMETER> RXNLIST;
  QV_INTEGERSET QV_RXNLIST_SET1;
  QV_ARRAY_I<QV_STRINGPARAMETER, QV_STRINGPARAMETER> ACTIVECLS;
  QV_INTEGERSET QV_ACTIVECLS_SET1;
  QV_ARRAY_SI<QV_INTEGERPARAMETER, QV_INTEGERPARAMETER> RXNCLS;
  QV_INTEGERSET QV_RXNCLS_SET2;
  QV_ARRAY_II<QV_STRINGPARAMETER, QV_STRINGPARAMETER> ACTIVECONCTYPE;
  QV_INTEGERSET QV_ACTIVECONCTYPE_SET1;
  QV_INTEGERSET QV_ACTIVECONCTYPE_SET2;
  QV_ARRAY_I<QV_INTEGERPARAMETER, QV_INTEGERPARAMETER> CLSCONCTYPE;
  QV_ARRAY_S<QV_INTEGERPARAMETER, QV_INTEGERPARAMETER> RXNCONCTYPE;
  QV_STRINGSET RXNACTDEF;
  QV_ARRAY_S<QV_REALVARIABLE, QV_REALVARIABLE> RXNACT;
  QV_ARRAY_S<QV_STRINGSET, QV_STRINGSET> ACTIVEACT;

 private:
  // Stands for the host's default list where the host gives none.
  QV_COMPONENTLISTNAME defaultComponents_;
};
QV_DECLARE_STRUCTURE(KORRXNBASECFG)

class QVMODELS_API QV_KORRXNCFG : public qv::rxn::NoEquations<QV_KORRXNCFG, QV_KORRXNBASECFG> {
  QV_CONTAINER_PROTOCOL(QV_KORRXNCFG)
  // The set of the phases of RXNSET's reactions, each once, in set order.
  // The set is this configuration's own and is rebuilt at each call.
  const QV_SetValue& UnionFn117651568();

  QV_STRINGPARAMETER ID;
  QV_ARRAY_I<QV_KORCLSPARAMUNION, QV_KORCLSPARAMUNION> CLSPARAM;
  QV_ARRAY_S<QV_KORRXNPARAMUNION, QV_KORRXNPARAMUNION> RXNPARAM;

 private:
  void ClassStatements(const qv::Assigner& a);
  void ReverseExponents(const qv::Assigner& a);
  void ComponentsKnown();

  QV_SetValue activePhases_;
};
QV_DECLARE_STRUCTURE(KORRXNCFG)
