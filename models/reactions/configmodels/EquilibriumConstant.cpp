/*
 * Builds the equations that give one reaction its equilibrium constant, and the helpers that look
 * up what they need. Each operation first resolves the reaction from the configuration, and a
 * failed lookup ends it before anything is built from missing data. Describe then sets the
 * approach temperature in group 4, and in group 5 follows one of three routes chosen by KEQMETHOD
 * and HASIONS. The correlation and Gibbs-energy routes find LNKEQ and derive KEQ from it; the
 * electrolyte route gets KEQ from its routine and leaves LNKEQ to the exponential equation. The
 * assignments supply the starting values and the fixed or free status these routes rely on.
 */
#include "models/reactions/configmodels/EquilibriumConstant.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "frame/JtPrint.h"
#include "identity/ModelExports.h"
#include "models/common/Arguments.h"
#include "models/common/Assignments.h"
#include "models/common/Members.h"
#include "models/reactions/base/Assignments.h"
#include "models/reactions/base/Temperature.h"
#include "models/reactions/config/Lookups.h"
#include "procedures/reaction/ReactionProcedures.h"

using qv::formula::V;
using qv::rxn::Asker;
using qv::rxn::Asking;
using qv::rxn::EachText;
using qv::rxn::Element;
using qv::rxn::Label;

namespace {
namespace equilibrium_constant {

enum class At {
  Temperature = 1,
  CorrelatedLog,
  CorrelatedConstant,
  GibbsEnergies,
  ReactionGibbs,
  RigorousLog,
  Participant,
  Spectator,
  Electrolyte,
  RigorousConstant
};
// One row per enumerator of At, in the same order; a new equation or call needs an entry in both
// lists. A single reaction uses only the rows of its own route.
constexpr qv::SiteRow kRows[] = {
    qv::EquationRow(At::Temperature, qv::kUnnamed),
    qv::EquationRow(At::CorrelatedLog, "LnKeqTermCorr"),
    qv::EquationRow(At::CorrelatedConstant, "KeqTermCorr"),
    qv::CallRow(At::GibbsEnergies, qv::kUnnamed, 121902656),
    qv::EquationRow(At::ReactionGibbs, qv::kUnnamed),
    qv::EquationRow(At::RigorousLog, "LnKeqTermRig"),
    qv::EquationRow(At::Participant, qv::kUnnamed),
    qv::EquationRow(At::Spectator, qv::kUnnamed),
    qv::CallRow(At::Electrolyte, "LnKeqTermRigElec", 121907456),
    qv::EquationRow(At::RigorousConstant, qv::kUnnamed),
};
constexpr qv::Sites<At> kSites{kRows};

// What the model reads of its reaction in one operation: null members after
// a fault, which names what is missing.
struct Reaction {
  // The pointers are borrowed from the configuration, the reaction's parameters and the enclosing
  // model. Nothing here frees them, and each operation resolves them afresh.
  QV_KORRXNCFG* cf = nullptr;
  QV_KORRXNPARAMUNION* prx = nullptr;
  const char* name = nullptr;
  QV_VarParam* keq = nullptr;
  QV_VarParam* lnkeq = nullptr;
  // REACTANTS, then the PRODUCTS not among them.
  QV_StrSetValue participants{nullptr};
};

// The order matters: the reaction is looked up in the configuration, and its name then selects the
// elements of KEQ and LNKEQ.
bool Resolve(QV_CALCKEQ& m, Reaction& r) {
  const Asker asker{m};
  r.cf = qv::rxn::ConfigurationOf(m.IRXNCFG, asker);
  if (r.cf == nullptr) return false;
  r.name = (*m.IRXN).fv();
  r.prx = qv::rxn::ReactionParameters(*r.cf, r.name, Asker{m, "IRXN"});
  if (r.prx == nullptr) return false;
  r.keq = Element(*m.KEQ, Asking::Evaluating, r.name);
  r.lnkeq = Element(*m.LNKEQ, Asking::Evaluating, r.name);
  r.participants = QV_StrSetValue(r.prx->REACTANTS.fv());
  // A component on both sides is kept once: REACTANTS {A, B} and PRODUCTS {B, C} give A, B, C.
  // Sums over participants therefore take B's coefficient a single time.
  r.participants += r.prx->PRODUCTS.fv();
  return r.keq != nullptr && r.lnkeq != nullptr;
}

// COEF(i) = CSTOICH(PHASE, i).COEF(reaction) of a participant (checked by
// Participating before).
QV_VarParam& Coefficient(const Reaction& r, const char* i) {
  return *qv::rxn::Coefficient(*r.cf, r.prx->PHASE.fv(), i, r.name, Asker{*r.cf});
}

// Whether every participant is a component of the model's list and has its
// coefficient; a fault names the first that is not or has none.
bool Participating(QV_CALCKEQ& m, const Reaction& r) {
  const JTValue& components = m.ComponentList().fv();
  bool ok = true;
  EachText(r.participants, [&](const char* i) {
    // The walk over the participants goes on after a failure, so this test keeps later ones from
    // adding further faults.
    if (!ok) return;
    if (!components.Contains(i)) {
      qv::ReportFault("%s: participant %s of reaction %s is not in the component list", Label(m).text, i, r.name);
      ok = false;
      return;
    }
    ok = qv::rxn::Coefficient(*r.cf, r.prx->PHASE.fv(), i, r.name, Asker{m}) != nullptr;
  });
  return ok;
}

// The Gibbs-energy constant is on the ideal gas's 1-bar basis; a rate over
// concentrations in other units would take it too large or small by a
// factor and still converge. Said once per structure, naming reaction, basis
// and factor. The activity bases ("Mole gamma", "Molal gamma") and
// "Fugacity" are taken as they come.
void WarnOfUnits(const Reaction& r) {
  QV_INTEGERPARAMETER* type = qv::rxn::Target(r.cf->RXNCONCTYPE, r.name);
  // The reaction's concentration type is an index into ACTIVECONCTYPE, whose second entry is the
  // basis. If either lookup gives null, there is no warning.
  QV_STRINGPARAMETER* basis = type != nullptr ? qv::rxn::Target(r.cf->ACTIVECONCTYPE, type->fv(), 2) : nullptr;
  if (basis == nullptr) return;
  double change = 0.0;  // Σν over the participants
  // For A + B -> C with coefficients -1, -1 and 1 the sum is -1, and the partial-pressure text
  // gives (1e5)^-1 = 1e-05. A sum of 0 cancels the unit factor, so the three bases tested against
  // it then give no warning; the mass bases and molality warn whatever the sum.
  EachText(r.participants, [&](const char* i) { change += Coefficient(r, i).Real(); });
  const double kPascalPerBar = 1e5;
  char factor[160];
  if ("Partial pressure" == *basis && change != 0.0)
    std::snprintf(factor, sizeof factor, " (N/m2), off by the factor (1e5)^%g = %g", change,
                  std::pow(kPascalPerBar, change));
  else if ("Mole fraction" == *basis && change != 0.0)
    std::snprintf(factor, sizeof factor, ", off by the factor (1 bar/P)^%g in a vapour, which moves with P", change);
  else if ("Molarity" == *basis && change != 0.0)
    std::snprintf(factor, sizeof factor,
                  " (kmol/m3), off by the factor (1 bar/(R T))^%g in a vapour (R T in m3 bar/kmol), "
                  "which moves with T",
                  change);
  else if ("Mass fraction" == *basis || "Mass concentration" == *basis || "Molality" == *basis)
    std::snprintf(factor, sizeof factor, ", off by a factor of the molecular weights and the state");
  else
    return;
  char text[512];
  std::snprintf(text, sizeof text,
                "warning: reaction %s: KEQ from Gibbs energies (1 bar) meets the basis \"%s\"%s; use \"Fugacity\" "
                "or a correlation",
                r.name, basis->fv(), factor);
  // The text goes through "%s" so that a percent sign in a reaction or basis name is not read as a
  // format.
  JtPrint(0, "%s", text);
}

}  // namespace equilibrium_constant
}  // namespace

// The base is built with false because Construct calls the base's Construct itself, before it
// registers the members declared here.
QV_CALCKEQ::QV_CALCKEQ(bool reg) : Described(false), P_REF(true), EPS(true), DG_0(true), TEQ(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_CALCKEQ, QV_GENERICMODEL, "Model CALCKEQ")

void QV_CALCKEQ::Construct() {
  QV_GENERICMODEL::Construct();
  qv::props::RegisterGlobals(this, {{C_TO_K, "C_TO_K"}, {GJ_TO_KJ, "GJ_TO_KJ"}, {HR_TO_S, "HR_TO_S"}, {R, "R"}});
  qv::Own(this, {{CLSDIST, "CLSDIST"},
                 {ICFG, "ICFG"},
                 {ICLS, "ICLS"},
                 {IRXN, "IRXN"},
                 {IRXNCFGMODEL, "IRXNCFGMODEL"},
                 {IRXNCONCTYPE, "IRXNCONCTYPE"},
                 {ISUBCLS, "ISUBCLS"},
                 {KEQ, "KEQ"},
                 {LNKEQ, "LNKEQ"},
                 {T, "T"},
                 {IRXNCFG, "IRXNCFG"},
                 {P_REF, "P_REF"},
                 {EPS, "EPS"},
                 {G_0, "G_0"},
                 {DG_0, "DG_0"},
                 {ZEQ, "ZEQ"},
                 {TEQ, "TEQ", "Temperature at which equilibrium constant is computed"},
                 {STOIC_COEF, "STOIC_COEF"}});
}

// These three arrays are indexed by component, spectators included, since both procedure calls in
// Describe pass values over the whole list.
void QV_CALCKEQ::SetDims() {
  qv::props::SizeOver(*ComponentList(), G_0, ZEQ, STOIC_COEF);
  QV_GENERICMODEL::SetDims();
}

// The numbers passed along are statement ordinals, with the four globals taking 1 to 4. ZEQ is
// fixed as an input of the Gibbs-energy routine, while STOIC_COEF is free because the electrolyte
// route has an equation for each element.
long QV_CALCKEQ::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_GENERICMODEL>(*this, level, second, [&](const qv::Assigner& a) {
    qv::props::AssignGlobals(a, 1, C_TO_K, GJ_TO_KJ, HR_TO_S, R);
    a(P_REF, 1.01325, 5);  // 1 atm in bar
    a(EPS, 1e-8, 6);
    const JTValue& components = ComponentList().fv();
    qv::rxn::FixEach(a, 7, ZEQ, components);
    qv::rxn::EachElement(STOIC_COEF, components, [&](QV_VarParam& e) { a.Spec(e, QV_SPEC_FREE, 8); });
    qv::rxn::ValueEach(a, 9, 0, STOIC_COEF, components);
    QV_KORRXNPARAMUNION* prx = qv::rxn::AssignedReaction(*this);
    if (prx == nullptr || "Correlation" == prx->KEQMETHOD || "Rigorous" != prx->KEQMETHOD) return;
    // Equal fractions that sum to 1: four components get 0.25 each. The test on n avoids dividing
    // by zero for an empty list.
    if (const int n = components.SetSize(); n > 0) qv::rxn::ValueEach(a, 10, 1.0 / n, ZEQ, components);
  });
}

void QV_CALCKEQ::Describe(qv::Walker& w) {
  using namespace equilibrium_constant;
  using qv::props::Each;
  const Asker asker{*this};
  Reaction r;
  if (!Resolve(*this, r)) return;
  QV_KORRXNPARAMUNION& prx = *r.prx;
  // A reaction without an equilibrium constant of its own (one with
  // user-specified reverse data) has no temperature approach: the fault
  // says so, and nothing missing is read.
  QV_TEMP_DIFF* dteq = qv::rxn::TemperatureApproach(prx, asker);
  if (dteq == nullptr) return;
  QV_REALPARAMETER& cToK = *C_TO_K;
  // Equations are written as left side minus right side, which is zero at the solution: T = 200
  // and an approach of 10 give TEQ = 210.
  w.Group(4, [&] { w.Eq(kSites[At::Temperature], V(TEQ) - (V(*T) + V(*dteq))); });
  w.Group(5, [&] {
    QV_VarParam& keq = *r.keq;
    QV_VarParam& lnkeq = *r.lnkeq;
    if ("Correlation" == prx.KEQMETHOD) {
      QV_VarParam* c[4];
      // All four coefficients, numbered from 1, are fetched before either equation is written, so
      // a missing one leaves out both.
      for (int k = 0; k < 4; ++k)
        if ((c[k] = qv::rxn::EquilibriumCoefficient(prx, k + 1, asker)) == nullptr) return;
      w.Eq(kSites[At::CorrelatedLog], V(lnkeq) - qv::rxn::Correlated(*c[0], *c[1], *c[2], *c[3], TEQ, cToK));
      w.Eq(kSites[At::CorrelatedConstant], V(keq) - qv::formula::Exp(V(lnkeq)));
      return;
    }
    // Participating must pass before the branches below, which dereference each participant's
    // coefficient without a test. Any other KEQMETHOD adds no equation to this group.
    if ("Rigorous" != prx.KEQMETHOD || !Participating(*this, r)) return;
    QV_COMPONENTLISTNAME* list = &ComponentList();
    const JTValue& components = list->fv();
    // Only "No" selects the Gibbs-energy route; every other value goes to the electrolyte routine.
    if ("No" == prx.HASIONS) {
      w.At(qv::Walker::When::Counting, [&] { WarnOfUnits(r); });
      qv::props::Call<QVProc_PGIBBS_MOL_IDLGAS>(w, kSites[At::GibbsEnergies], list, TEQ, Each(ZEQ, components),
                                                Each(G_0, components));
      // With coefficients -1, -1, 1 and G_0 of -0.05, 0, -0.08, DG_0 is 0.05 + 0 - 0.08 = -0.03.
      w.Eq(kSites[At::ReactionGibbs],
           V(DG_0) - qv::formula::Sum(r.participants, [&](const char* i) { return V(G_0(i)) * V(Coefficient(r, i)); }));
      // The plus sign makes LNKEQ the negative of DG_0/(R T), with T absolute. For DG_0 = -0.03,
      // TEQ = 25, and factors of 1e6, 8.314 and 273.15, LNKEQ is 30000/2478.8, about 12.1.
      w.Eq(kSites[At::RigorousLog], V(lnkeq) + (V(DG_0) * V(*GJ_TO_KJ)) / (V(*R) * (V(TEQ) + V(cToK))));
    } else {
      // Each component gets exactly one equation, so the routine receives a full vector: for A + B
      // -> C in the list A, B, C, D it is -1, -1, 1, 0.
      EachText(components, [&](const char* i) {
        if (qv::rxn::IsInSet(i, r.participants))
          w.Eq(kSites[At::Participant], V(STOIC_COEF(i)) - V(Coefficient(r, i)));
        else
          w.Eq(kSites[At::Spectator], V(STOIC_COEF(i)));
      });
      qv::props::Call<QVProc_PKEQ_ELEC>(w, kSites[At::Electrolyte], list, TEQ, Each(STOIC_COEF, components), keq);
      // STOIC_COEF starts at 0, so the electrolyte constant's first step
      // can take KEQ below 0 and LNKEQ out of range: say which start helps.
      bool finite = true;
      w.At(qv::Walker::When::Evaluating, [&] {
        // Testing the residual catches a KEQ that is not finite as well as an exponential that
        // overflows, which in double precision happens just above LNKEQ = 709. Other walks skip
        // the test and leave the flag true, so the equation below is still counted.
        finite = std::isfinite(keq.Real() - std::exp(lnkeq.Real()));
        if (!finite)
          w.Fail(qv::kFaultResult,
                 "%s: reaction %s has HASIONS \"Yes\" and KEQ %g, LNKEQ %g, for which KEQ = exp(LNKEQ) is not a "
                 "finite number: start each STOIC_COEF(i) of a participant at its coefficient "
                 "CSTOICH(%s, i).COEF(%s), not at 0, and LNKEQ at ln KEQ",
                 Label(*this).text, r.name, keq.Real(), lnkeq.Real(), prx.PHASE.fv(), r.name);
      });
      if (!finite) return;
    }
    // Shared by both rigorous routes: it yields KEQ from LNKEQ after the Gibbs energies, and LNKEQ
    // from KEQ after the electrolyte routine.
    w.Eq(kSites[At::RigorousConstant], V(keq) - qv::formula::Exp(V(lnkeq)));
  });
}

// Computes the sum directly from current values, without touching DG_0. A failed lookup gives NaN,
// which cannot be mistaken for a true sum of zero.
double QV_CALCKEQ::Sigma121903160() {
  using namespace equilibrium_constant;
  Reaction r;
  if (!Resolve(*this, r) || !Participating(*this, r)) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0.0;
  EachText(r.participants, [&](const char* i) { sum += Coefficient(r, i).Real() * G_0(i).Real(); });
  return sum;
}

QV_EXPORT_MODEL(CALCKEQ)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_CALCKEQ)

namespace qv {
namespace rxn {

const char* StructureName(QV_GlobalStructureRefBase& reference) {
  QV_ModelType* structure = reference.Dereference();
  return structure != nullptr ? structure->Name() : nullptr;
}

void PointAtConfiguration(const Assigner& a, QV_ARRAY_I<QV_CALCKEQ, QV_CALCKEQ>& holder, const JTValue& set,
                          QV_GlobalStructureRefBase& reference, int ordinal) {
  // Without a name the function returns early, and the models' references stay as they were.
  const char* name = StructureName(reference);
  if (name == nullptr) return;
  EachInteger(set, [&](int i) {
    // Indices with no element in the holder are skipped; all the others share one ordinal, as
    // parts of a single statement.
    if (QV_CALCKEQ* model = Target(holder, i)) a(model->IRXNCFG, name, ordinal);
  });
}

}  // namespace rxn
}  // namespace qv
