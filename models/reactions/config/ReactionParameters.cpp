/*
 * Defines the parameter structures a reaction configuration stores per reaction and per phase and
 * component, with their default values and fixed specifications. In each, Construct registers the
 * members under their names, SetDims ties the arrays to the sets that index them, and
 * ExecuteAssignments supplies values. The order matters in the largest structure: its class,
 * reversibility and equilibrium method decide the contents of internal sets, and those sets decide
 * which optional arrays and blocks have elements. The lookups rely on the same three predicates to
 * tell whether equilibrium data exist.
 */
#include "models/reactions/config/ReactionParameters.h"

#include "identity/ModelExports.h"

using qv::rxn::FixEach;
using qv::rxn::Range;
using qv::rxn::Truth;
using qv::rxn::ValueEach;

// ---- QV_LHHWRXNPARAM --------------------------------------------------------------

QV_LHHWRXNPARAM::QV_LHHWRXNPARAM(bool reg)
    : NoEquations(false),
      QV_ADSORPTION_MEMBERS_INIT,
      AF(true),
      BF(true),
      CF(true),
      DF(true),
      AR(true),
      BR(true),
      CR(true),
      DR(true) {
  // With reg false the members stay unregistered until Construct is called separately. Called from
  // here, Construct resolves to this class's version even for an object of a derived class.
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_LHHWRXNPARAM, QV_GENERICSTRUCTURE, "Structure LHHWRXNPARAM")

void QV_LHHWRXNPARAM::Construct() {
  QV_GENERICSTRUCTURE::Construct();
  qv::rxn::OwnAdsorption(*this, "Set of adsorption terms");
  qv::Own(this, {{AF, "AF", "First coef for calculation of forward driving force constant"},
                 {BF, "BF", "Second coef for calculation of forward driving force constant"},
                 {CF, "CF", "Third coef for calculation of forward driving force constant"},
                 {DF, "DF", "Fourth coef for calculation of forward driving force constant"},
                 {AR, "AR", "First coef for calculation of reverse driving force constant"},
                 {BR, "BR", "Second coef for calculation of reverse driving force constant"},
                 {CR, "CR", "Third coef for calculation of reverse driving force constant"},
                 {DR, "DR", "Fourth coef for calculation of reverse driving force constant"}});
}

void QV_LHHWRXNPARAM::SetDims() {
  qv::rxn::SizeAdsorption(*this);
  QV_GENERICSTRUCTURE::SetDims();
}

long QV_LHHWRXNPARAM::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_GENERICSTRUCTURE>(*this, level, second, [&](const qv::Assigner& a) {
    auto statements = [&] {
      qv::rxn::AdsorptionStatements(a, *this);
      // The driving-force coefficients, each its value then SPEC; the
      // reverse constant defaults to exp(-10), the others to exp(0).
      struct Coefficient {
        QV_REALVARIABLE& variable;
        double value;
      };
      // The order of this table fixes the statement numbers, two per coefficient from 8 on: AF
      // takes 8 and 9, AR as the fifth entry takes 16 and 17, and DR ends at 23. Inserting or
      // moving an entry renumbers those after it.
      const Coefficient coefficients[] = {{AF, 0.0},   {BF, 0.0}, {CF, 0.0}, {DF, 0.0},
                                          {AR, -10.0}, {BR, 0.0}, {CR, 0.0}, {DR, 0.0}};
      int ordinal = 8;
      for (const Coefficient& c : coefficients) {
        a(c.variable, c.value, ordinal++);
        a.Spec(c.variable, QV_SPEC_FIXED, ordinal++);
      }
    };
    // The set step and the statements are handed over separately because the set step takes a pass
    // number and may be run on its own, apart from the values.
    qv::rxn::AroundInternalSets([&](int pass) { qv::rxn::AdsorptionSet(a, *this, pass); }, statements);
  });
}

QV_EXPORT_STRUCTURE(LHHWRXNPARAM)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_LHHWRXNPARAM)

// ---- QV_EQUILRXNPARAM -------------------------------------------------------------

QV_EQUILRXNPARAM::QV_EQUILRXNPARAM(bool reg) : NoEquations(false) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_EQUILRXNPARAM, QV_GENERICSTRUCTURE, "Structure EQUILRXNPARAM")

void QV_EQUILRXNPARAM::Construct() { QV_GENERICSTRUCTURE::Construct(); }

void QV_EQUILRXNPARAM::SetDims() { QV_GENERICSTRUCTURE::SetDims(); }

// There are no statements to run at this level, so the call goes straight to the base with level
// lowered by one and second unchanged.
long QV_EQUILRXNPARAM::ExecuteAssignments(int level, int second) {
  return QV_GENERICSTRUCTURE::ExecuteAssignments(level - 1, second);
}

QV_EXPORT_STRUCTURE(EQUILRXNPARAM)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_EQUILRXNPARAM)

// ---- QV_CSTOICHPARAM --------------------------------------------------------------

QV_CSTOICHPARAM::QV_CSTOICHPARAM(bool reg) : NoEquations(false), ACTIVERXN(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_CSTOICHPARAM, QV_GENERICSTRUCTURE, "Structure CSTOICHPARAM")

void QV_CSTOICHPARAM::Construct() {
  QV_GENERICSTRUCTURE::Construct();
  qv::Own(this, {{ACTIVERXN, "ACTIVERXN", "Reactions in which component participates"},
                 {COEF, "COEF", "Stoichiometric coeff of component in reaction"}});
}

void QV_CSTOICHPARAM::SetDims() {
  // COEF is indexed by reaction name through ACTIVERXN: with R1 and R3 in the set, COEF(R1) and
  // COEF(R3) are its elements. Coefficient in the lookups tests this same set before it reads
  // COEF.
  COEF.SetDim(ACTIVERXN);
  QV_GENERICSTRUCTURE::SetDims();
}

// The coefficients are fixed; their values are the model writer's.
long QV_CSTOICHPARAM::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_GENERICSTRUCTURE>(*this, level, second,
                                                   [&](const qv::Assigner& a) { FixEach(a, 1, COEF, ACTIVERXN.fv()); });
}

QV_EXPORT_STRUCTURE(CSTOICHPARAM)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_SS, QV_CSTOICHPARAM)

// ---- QV_KORRXNPARAMUNION ----------------------------------------------------------

QV_KORRXNPARAMUNION::QV_KORRXNPARAMUNION(bool reg)
    : NoEquations(false),
      STATUS(true),
      PHASE(true),
      CBASIS(true),
      RBASIS(true),
      KMETHOD(true),
      REVERSIBLE(true),
      ISUBCLS(true),
      PRE_EXP(true),
      ACT_ENERGY(true),
      TEMP_EXP(true),
      TREF(true),
      ACTIVECOMPS(true),
      REACTANTS(true),
      PRODUCTS(true),
      REVPARAMCALC(true),
      ACTIVECOMPSREV(true),
      KEQMETHOD(true),
      QV_KEQCOEF_SET1(true),
      QV_KEQCOEF_SET2(true),
      QV_DTEQ_SET1(true),
      HASIONS(true),
      QV_LHHW_SET1(true),
      QV_EQUIL_SET1(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_KORRXNPARAMUNION, QV_RXNCLSDEFSTRUCT, "Structure KORRXNPARAMUNION")

void QV_KORRXNPARAMUNION::Construct() {
  QV_RXNCLSDEFSTRUCT::Construct();
  ACTIVEPHASE.AddProperty(this, "ACTIVEPHASE", nullptr, 0, false);
  qv::Own(this, {{STATUS, "STATUS"},
                 {PHASE, "PHASE"},
                 {CBASIS, "CBASIS"},
                 {RBASIS, "RBASIS"},
                 {KMETHOD, "KMETHOD"},
                 {REVERSIBLE, "REVERSIBLE"},
                 {ISUBCLS, "ISUBCLS"},
                 {PRE_EXP, "PRE_EXP", "Pre-exponential constant or rate constant at reference temperature"},
                 {ACT_ENERGY, "ACT_ENERGY", "Activiation energy"},
                 {TEMP_EXP, "TEMP_EXP", "Temperarue exponent for rate constant"},
                 {TREF, "TREF", "Reference temperarue"},
                 {ACTIVECOMPS, "ACTIVECOMPS", "Components that contribute to the driving force"},
                 {EXPONENT, "EXPONENT", "component exponents"},
                 {REACTANTS, "REACTANTS", "component id of reactants"},
                 {PRODUCTS, "PRODUCTS", "component id of products"},
                 {REVPARAMCALC, "REVPARAMCALC"},
                 {ACTIVECOMPSREV, "ACTIVECOMPSREV", "Components that contribute to the reverse driving force"},
                 {EXPONENTREV, "EXPONENTREV", "component exponents for reverse reaction"},
                 {KEQMETHOD, "KEQMETHOD"},
                 {QV_KEQCOEF_SET1, "QV_KEQCOEF_SET1"},
                 {QV_KEQCOEF_SET2, "QV_KEQCOEF_SET2"},
                 {KEQCOEF, "KEQCOEF", "Coef for calculating equilibrium constant"},
                 {QV_DTEQ_SET1, "QV_DTEQ_SET1"},
                 {DTEQ, "DTEQ", "Temperature approach to equilibrium"},
                 {HASIONS, "HASIONS"},
                 {QV_LHHW_SET1, "QV_LHHW_SET1"},
                 {LHHW, "LHHW"},
                 {QV_EQUIL_SET1, "QV_EQUIL_SET1"},
                 {EQUIL, "EQUIL"}});
}

void QV_KORRXNPARAMUNION::SetDims() {
  EXPONENT.SetDim(ACTIVECOMPS);
  EXPONENTREV.SetDim(ACTIVECOMPSREV);
  KEQCOEF.SetDim(QV_KEQCOEF_SET1, QV_KEQCOEF_SET2);
  DTEQ.SetDim(QV_DTEQ_SET1);
  LHHW.SetDim(QV_LHHW_SET1);
  EQUIL.SetDim(QV_EQUIL_SET1);
  QV_RXNCLSDEFSTRUCT::SetDims();
}

// Each test reads the current values, left to right, stopping as soon as its
// result is known.
bool QV_KORRXNPARAMUNION::DerivesReverse() const { return "Yes" == REVERSIBLE && "Automatic" == REVPARAMCALC; }
// An "Equil" reaction has an equilibrium constant whatever REVERSIBLE and REVPARAMCALC say; any
// other class needs "Yes" and "Automatic" together.
bool QV_KORRXNPARAMUNION::HasEquilibriumConstant() const { return DerivesReverse() || "Equil" == RXNCLASS; }
bool QV_KORRXNPARAMUNION::HasCorrelation() const { return HasEquilibriumConstant() && "Correlation" == KEQMETHOD; }

long QV_KORRXNPARAMUNION::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_RXNCLSDEFSTRUCT>(*this, level, second, [&](const qv::Assigner& a) {
    auto sets = [&](int pass) {
      // Range(Truth(test)) holds the index 1 when the test is true and nothing otherwise, which
      // switches an optional array on or off. For an "Equil" reaction with KEQMETHOD
      // "Correlation", KEQCOEF gets one row of four, DTEQ and EQUIL one element each, and LHHW
      // none. Under another method KEQCOEF is empty too, although its second set still holds four.
      a.InitialiseSet(*this, QV_KEQCOEF_SET1, Range(Truth(HasCorrelation())), 1, pass);
      a.InitialiseSet(*this, QV_KEQCOEF_SET2, Range(4), 2, pass);
      a.InitialiseSet(*this, QV_DTEQ_SET1, Range(Truth(HasEquilibriumConstant())), 3, pass);
      a.InitialiseSet(*this, QV_LHHW_SET1, Range(Truth("LHHW" == RXNCLASS)), 4, pass);
      a.InitialiseSet(*this, QV_EQUIL_SET1, Range(Truth("Equil" == RXNCLASS)), 5, pass);
    };
    auto statements = [&] {
      a(REVERSIBLE, "No", 6);
      a(ISUBCLS, 1, 7);
      // The rate-constant data: SPEC, then the integer 0, each.
      QV_VarParam* const constants[] = {&PRE_EXP, &ACT_ENERGY, &TEMP_EXP, &TREF};
      int ordinal = 8;
      for (QV_VarParam* c : constants) {
        a.Spec(*c, QV_SPEC_FIXED, ordinal++);
        a(*c, 0, ordinal++);
      }
      FixEach(a, 16, EXPONENT, ACTIVECOMPS.fv());
      ValueEach(a, 17, 1, EXPONENT, ACTIVECOMPS.fv());
      // The reverse rate may depend on any component of the reaction or of its forward driving
      // force. Reactants A and B, product C and ACTIVECOMPS A and D give A, B, C and D. For an
      // "Equil" or irreversible reaction this statement is skipped, so ACTIVECOMPSREV gets no
      // value from it.
      if ("Yes" == REVERSIBLE && "Equil" != RXNCLASS) {
        QV_SetValue reverse(REACTANTS.fv());
        reverse += PRODUCTS.fv();
        reverse += ACTIVECOMPS.fv();
        a(ACTIVECOMPSREV, reverse, 18);
      }
      // These loops run over ACTIVECOMPSREV and so must follow statement 18, which may just have
      // filled it.
      FixEach(a, 19, EXPONENTREV, ACTIVECOMPSREV.fv());
      ValueEach(a, 20, 0, EXPONENTREV, ACTIVECOMPSREV.fv());
      const QV_IntSetValue coefficients = Range(4);
      // The index ranges are worked out again from the predicates, not read from the internal
      // sets. They must match the expressions in the sets step above, or the loops would address
      // elements that KEQCOEF does not have or leave some without a value.
      const QV_IntSetValue correlated = Range(Truth(HasCorrelation()));
      ValueEach(a, 21, 0, KEQCOEF, correlated, coefficients);
      FixEach(a, 22, KEQCOEF, correlated, coefficients);
      // DTEQ depends only on the equilibrium constant, not on the correlation, so it gets its zero
      // approach under any KEQMETHOD.
      const QV_IntSetValue approached = Range(Truth(HasEquilibriumConstant()));
      ValueEach(a, 23, 0.0, DTEQ, approached);
      FixEach(a, 24, DTEQ, approached);
      a(HASIONS, "No", 25);
    };
    qv::rxn::AroundInternalSets(sets, statements);
  });
}

QV_EXPORT_STRUCTURE(KORRXNPARAMUNION)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_S, QV_KORRXNPARAMUNION)
