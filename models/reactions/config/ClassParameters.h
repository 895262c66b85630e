// The parameters of a kinetic class: the class union with one GLHHW block
// per subclass of a "GLHHW" class, the GLHHW subclass block (the adsorption
// expression its reactions share) and one adsorption term. The adsorption
// part is written once here for the GLHHW block and the LHHW reaction block.
#pragma once

#include "models/reactions/config/Roots.h"

// One adsorption term: its components and their exponents.
class QVMODELS_API QV_ADSPARAM : public qv::rxn::NoEquations<QV_ADSPARAM, QV_GENERICSTRUCTURE> {
  QV_CONTAINER_PROTOCOL(QV_ADSPARAM)
  QV_STRINGSET ACTIVECOMPS;
  QV_ARRAY_S<QV_REALVARIABLE, QV_REALVARIABLE> EXPONENT;
};
QV_DECLARE_STRUCTURE(ADSPARAM)
QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_ADSPARAM)

// The adsorption terms of an expression (Σ_i K_i·Π_j C_j^e_ij)^ADS_POWER:
// NADSTERM terms numbered by ADSTERMSET, four coefficients KADSCOEF(i, 1..4)
// of each term's constant, and the terms' components in ADSPARAM(i).
#define QV_ADSORPTION_MEMBERS                             \
  QV_INTEGERPARAMETER NADSTERM;                           \
  QV_INTEGERSET ADSTERMSET;                               \
  QV_ARRAY_II<QV_REALVARIABLE, QV_REALVARIABLE> KADSCOEF; \
  QV_INTEGERSET QV_KADSCOEF_SET2;                         \
  QV_REALVARIABLE ADS_POWER;                              \
  QV_ARRAY_I<QV_ADSPARAM, QV_ADSPARAM> ADSPARAM;
#define QV_ADSORPTION_MEMBERS_INIT NADSTERM(true), ADSTERMSET(true), QV_KADSCOEF_SET2(true), ADS_POWER(true)

namespace qv {
namespace rxn {

// Registers the adsorption members; the two blocks describe ADSTERMSET in
// words of their own.
template <class Block>
void OwnAdsorption(Block& b, const char* termSetDescription) {
  Own(&b, {{b.NADSTERM, "NADSTERM", "Number of term in the Adsoprtion expression"},
           {b.ADSTERMSET, "ADSTERMSET", termSetDescription},
           {b.QV_KADSCOEF_SET2, "QV_KADSCOEF_SET2"},
           {b.KADSCOEF, "KADSCOEF", "Coef for calculating adsorption constants for each adsorption term"},
           {b.ADS_POWER, "ADS_POWER", "Adsorption power"},
           {b.ADSPARAM, "ADSPARAM", "Active adsorption component in each adsorption term"}});
}

template <class Block>
void SizeAdsorption(Block& b) {
  b.KADSCOEF.SetDim(b.ADSTERMSET, b.QV_KADSCOEF_SET2);
  b.ADSPARAM.SetDim(b.ADSTERMSET);
}

// Statement 1, in both passes: the coefficient set 1:4.
template <class Block>
void AdsorptionSet(const Assigner& a, Block& b, int pass) {
  a.InitialiseSet(b, b.QV_KADSCOEF_SET2, Range(4), 1, pass);
}

// Statements 2 to 7: one term, its four coefficients and the power fixed at 0.
template <class Block>
void AdsorptionStatements(const Assigner& a, Block& b) {
  a(b.NADSTERM, 1, 2);
  a(b.ADSTERMSET, Range(b.NADSTERM.fv()), 3);
  const QV_IntSetValue coefficients = Range(4);
  ValueEach(a, 4, 0, b.KADSCOEF, b.ADSTERMSET.fv(), coefficients);
  FixEach(a, 5, b.KADSCOEF, b.ADSTERMSET.fv(), coefficients);
  a(b.ADS_POWER, 0, 6);
  a.Spec(b.ADS_POWER, QV_SPEC_FIXED, 7);
}

}  // namespace rxn
}  // namespace qv

// The adsorption expression of one GLHHW subclass: the phase and basis of
// its concentrations and its terms.
class QVMODELS_API QV_GLHHWCLSPARAM : public qv::rxn::NoEquations<QV_GLHHWCLSPARAM, QV_KORRXNATTRDEF> {
  QV_CONTAINER_PROTOCOL(QV_GLHHWCLSPARAM)
  QV_RXNPHASEDEF PHASE;
  QV_CBASISDEF CBASIS;
  QV_ADSORPTION_MEMBERS
};
QV_DECLARE_STRUCTURE(GLHHWCLSPARAM)
QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_GLHHWCLSPARAM)

// One kinetic class: its kind (RXNCLASS), its subclasses, and for a "GLHHW"
// class a GLHHW block per subclass.
class QVMODELS_API QV_KORCLSPARAMUNION : public qv::rxn::NoEquations<QV_KORCLSPARAMUNION, QV_RXNCLSDEFSTRUCT> {
  QV_CONTAINER_PROTOCOL(QV_KORCLSPARAMUNION)
  QV_INTEGERPARAMETER NSUBCLS;
  QV_ARRAY_I<QV_GLHHWCLSPARAM, QV_GLHHWCLSPARAM> GLHHW;
  QV_INTEGERSET QV_GLHHW_SET1;
};
QV_DECLARE_STRUCTURE(KORCLSPARAMUNION)
QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_KORCLSPARAMUNION)
