// The rate model of an equilibrium reaction: instead of a rate law it holds
// the reaction at equilibrium, ln K = Σ ν ln a over products minus reactants,
// and leaves the rate to the flowsheet; switched off, it sets the rate to 0.
// The activities are the reaction's floored concentrations ("Correlation")
// or the reacting phase's thermodynamic activities from fugacity or activity
// coefficients ("Rigorous").
#pragma once

#include "models/reactions/rates/RateLaw.h"
#include "procedures/reaction/ReactionProcedures.h"

class QVMODELS_API QV_EQUILRXNRATE : public qv::Described<QV_EQUILRXNRATE, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_EQUILRXNRATE)
  void Describe(qv::Walker& w);
  // A component's concentration over {IRXNCONCTYPE} (n = -1) or its
  // selector, for the reactants and for the products; the four logarithmic
  // driving forces (reactants and products, on concentrations and on
  // activities). NaN, after a fault, where a lookup misses.
  double Max122015688(QV_StringSetIter& j, int n, double v);
  double Max122018432(QV_StringSetIter& j, int n, double v);
  double Sigma122015344();
  double Sigma122018168();
  double Sigma122026048();
  double Sigma122028296();

  QV_External<QV_ARRAY_I<QV_KORCLSDISTUNION, QV_KORCLSDISTUNION>> CLSDIST;
  QV_External<QV_ARRAY_I<QV_MF2CONC, QV_MF2CONC>> DRVFORCE;
  QV_External<QV_INTEGERPARAMETER> ICFG;
  QV_External<QV_INTEGERPARAMETER> ICLS;
  QV_External<QV_STRINGPARAMETER> IRXN;
  QV_External<QV_ARRAY_I<QV_KORRXNCFGMODEL, QV_KORRXNCFGMODEL>> IRXNCFGMODEL;
  QV_External<QV_INTEGERPARAMETER> IRXNCONCTYPE;
  QV_External<QV_INTEGERPARAMETER> ISUBCLS;
  QV_External<QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE>> KEQ;
  QV_External<QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE>> LNKEQ;
  QV_External<QV_ARRAY_S<QV_MOLWEIGHT, QV_MOLWEIGHT>> MW;
  QV_External<QV_PRESSURE> P;
  QV_External<QV_ARRAY_S<QV_REACTION, QV_REACTION>> RATE;
  QV_External<QV_TEMPERATURE> T;
  QV_External<QV_ARRAY_SS<QV_MOLEFRACTION, QV_MOLEFRACTION>> Z;
  QV_GLOBALSTRUCTUREREFNAME<QV_KORRXNCFG> IRXNCFG;
  QV_REALPARAMETER P_REF;
  QV_REALPARAMETER EPS;
  QV_REALVARIABLE LNDRVFORCEFWD;
  QV_REALVARIABLE LNDRVFORCEREV;
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> ZEQ;
  QV_ARRAY_S<QV_FUGA_VAP, QV_FUGA_VAP> FUGA_COEFF_VAP;
  QV_ARRAY_S<QV_FUGA_LIQ, QV_FUGA_LIQ> FUGA_COEFF_LIQ;
  QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE> A;
  QV_ARRAY_S<QV_ACT_COEFF_LIQ, QV_ACT_COEFF_LIQ> GAMMA;
  QV_CALCKEQ EQUILCALC;
};
QV_DECLARE_MODEL(EQUILRXNRATE)
QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_EQUILRXNRATE)
