/*
 * Holds a reaction at equilibrium by tying ln K to two logarithmic driving forces, one over the
 * reactants and one over the products. Each operation starts with Resolve, which gathers the
 * reaction's configuration and its external variables into a Reaction. Describe then picks one of
 * three forms: a zero rate when the reaction is off, driving forces on concentrations, or driving
 * forces on activities computed from the phase composition. LogForce is the one expression behind
 * the equations and the numeric Sigma members, so the two cannot drift apart.
 */
#include "models/reactions/rates/Equilibrium.h"

#include <limits>

#include "identity/ModelExports.h"
#include "models/common/Arguments.h"

using qv::formula::V;
using qv::rxn::Asker;
using qv::rxn::Asking;
using qv::rxn::Element;

namespace {
namespace equilibrium {

enum class At {
  Forward = 1,
  Reverse,
  Composition,
  VapourCoefficients,
  VapourActivity,
  LiquidCoefficients,
  LiquidActivity,
  ActivityCoefficients,
  IonActivity,
  ForwardRigorous,
  ReverseRigorous,
  Equilibrium,
  Off
};
// There is one row per At value, and kSites is indexed by At, so a new equation or procedure call
// needs both an enumerator and a row here.
constexpr qv::SiteRow kRows[] = {
    qv::EquationRow(At::Forward, "DrvForceFwdTerm"),
    qv::EquationRow(At::Reverse, "DrvForceRevTerm"),
    qv::EquationRow(At::Composition, qv::kUnnamed),
    qv::CallRow(At::VapourCoefficients, "VapFugCoef", 122022024),
    qv::EquationRow(At::VapourActivity, "VapAct"),
    qv::CallRow(At::LiquidCoefficients, "LiqFugCoef", 122023528),
    qv::EquationRow(At::LiquidActivity, "LiqAct"),
    qv::CallRow(At::ActivityCoefficients, "ActCoeff", 122025056),
    qv::EquationRow(At::IonActivity, "ElecAct"),
    qv::EquationRow(At::ForwardRigorous, "DrvForceFwdTermRig"),
    qv::EquationRow(At::ReverseRigorous, "DrvForceRevTermRig"),
    qv::EquationRow(At::Equilibrium, "EquilEqn"),
    qv::EquationRow(At::Off, "ReactionRate"),
};
constexpr qv::Sites<At> kSites{kRows};

// What the model reads of its reaction in one operation.
struct Reaction {
  // These pointers refer to objects held elsewhere. They are resolved afresh for each operation
  // and not kept in the model, so a changed configuration is picked up the next time.
  QV_KORRXNCFG* cf = nullptr;
  QV_KORRXNPARAMUNION* prx = nullptr;
  const char* name = nullptr;    // IRXN
  const char* phase = nullptr;   // PRX.PHASE
  QV_VarParam* rate = nullptr;   // RATE(IRXN)
  QV_VarParam* lnkeq = nullptr;  // LNKEQ(IRXN)
};

// The steps depend on each other: the parameters need the configuration and the name, and the
// phase needs the parameters. On false the Reaction may be only partly filled and must not be
// used.
bool Resolve(QV_EQUILRXNRATE& m, Reaction& r) {
  r.cf = qv::rxn::ConfigurationOf(m.IRXNCFG, Asker{m});
  if (r.cf == nullptr) return false;
  r.name = (*m.IRXN).fv();
  r.prx = qv::rxn::ReactionParameters(*r.cf, r.name, Asker{m, "IRXN"});
  if (r.prx == nullptr) return false;
  r.phase = r.prx->PHASE.fv();
  // Both elements are looked up before either is tested, so a reaction absent from RATE is still
  // looked for in LNKEQ.
  r.rate = Element(*m.RATE, Asking::Evaluating, r.name);
  r.lnkeq = Element(*m.LNKEQ, Asking::Evaluating, r.name);
  return r.rate != nullptr && r.lnkeq != nullptr;
}

// On only when both switches read "On"; the configuration model is asked
// only when the reaction's own switch does.
enum class Status { On, Off, Unknown };
Status StatusOf(QV_EQUILRXNRATE& m, const Reaction& r) {
  if ("On" != r.prx->STATUS) return Status::Off;
  // Failing to reach the configuration model or its switch gives Unknown, not Off, because Off
  // would make the caller write an equation that forces the rate to zero.
  auto* cfg = qv::rxn::ConfigurationModel<QV_KORRXNCFGMODEL>(m.IRXNCFGMODEL, (*m.ICFG).fv(), Asker{m});
  if (cfg == nullptr) return Status::Unknown;
  QV_KORRXNSTATUS* status = Element(cfg->RXNSTATUS, Asking::Evaluating, r.name);
  if (status == nullptr) return Status::Unknown;
  return "On" == *status ? Status::On : Status::Off;
}

// COEF_j of the reaction for each component of `components`, in the
// reaction's phase; a fault names the first that has none.
bool HasCoefficients(QV_EQUILRXNRATE& m, const Reaction& r, const JTValue& components) {
  for (int k = 0; k < components.SetSize(); ++k)
    if (qv::rxn::Coefficient(*r.cf, r.phase, components.String(k), r.name, Asker{m}) == nullptr) return false;
  return true;
}

// Whether `values` holds an element for each component of `components`; a
// fault names the first it lacks.
template <class Array>
bool HasEach(Array& values, const JTValue& components) {
  for (int k = 0; k < components.SetSize(); ++k)
    if (Element(values, Asking::Evaluating, components.String(k)) == nullptr) return false;
  return true;
}

// Σ_j (ln Max(x_j, 1e-35) · COEF_j) · sign over `components`: the
// logarithmic driving force of the reactants (sign -1, their coefficients
// being negative) or of the products (sign 1). `activity(j)` gives x_j;
// the coefficients were checked by HasCoefficients.
template <class Activity>
auto LogForce(const Reaction& r, const JTValue& components, const Activity& activity, double sign) {
  using qv::formula::Log;
  using qv::formula::Max;
  return qv::formula::Sum(components, [&r, &activity, sign](const char* j) {
    // The floor keeps the logarithm finite: a zero or negative x_j counts as ln 1e-35, about
    // -80.6. For A = 2 B with x_A = 0.5 and COEF_A = -1, the reactant force is (ln 0.5 · -1) · -1
    // = -0.693; with x_B = 0.25 and COEF_B = 2, the product force is 2 · ln 0.25 = -2.773.
    return (Log(Max(V(activity(j)), qv::rxn::kFloor)) * V(r.cf->CSTOICH(r.phase, j).COEF(r.name))) * sign;
  });
}

// The reaction's two driving forces on x_j, into `forward` and `reverse`.
template <class Activity>
void DrivingForces(qv::Walker& w, const qv::Site& forwardSite, const qv::Site& reverseSite, QV_EQUILRXNRATE& m,
                   const Reaction& r, const Activity& activity) {
  // Both forces are variables of their own, so the equilibrium equation reads the same whichever
  // kind of x_j was used. The coefficients of both sets must have been checked before this call.
  w.Eq(forwardSite, V(m.LNDRVFORCEFWD) - LogForce(r, r.prx->REACTANTS.fv(), activity, -1.0));
  w.Eq(reverseSite, V(m.LNDRVFORCEREV) - LogForce(r, r.prx->PRODUCTS.fv(), activity, 1.0));
}

// The concentrations of the reaction's concentration type, each of its
// reactants and products among them; null after a fault.
QV_BASE_S* ReactionConcentrations(QV_EQUILRXNRATE& m, const Reaction& r) {
  QV_BASE_S* conc = qv::rxn::Concentrations(m.DRVFORCE, (*m.IRXNCONCTYPE).fv(), Asker{m});
  if (conc == nullptr) return nullptr;
  // Both sides are checked even when the caller wants only one. An element that is not a
  // QV_VarParam counts as missing, since the equations need a variable to refer to.
  for (const JTValue* set : {&r.prx->REACTANTS.fv(), &r.prx->PRODUCTS.fv()})
    for (int k = 0; k < set->SetSize(); ++k)
      if (dynamic_cast<QV_VarParam*>(conc->Find(set->String(k))) == nullptr) {
        qv::ReportFault("%s: participant %s of reaction %s has no concentration CONC", qv::rxn::Label(m).text,
                        set->String(k), r.name);
        return nullptr;
      }
  return conc;
}

// "Correlation": the driving forces on the floored concentrations.
void OnConcentrations(qv::Walker& w, QV_EQUILRXNRATE& m, const Reaction& r) {
  QV_BASE_S* conc = ReactionConcentrations(m, r);
  if (conc == nullptr) return;
  const auto concentration = [conc](const char* j) -> QV_VarParam& { return qv::rxn::ConcentrationOf(*conc, j); };
  DrivingForces(w, kSites[At::Forward], kSites[At::Reverse], m, r, concentration);
}

// "Rigorous": the phase's composition, its coefficients from the routine,
// the participants' activities, and the driving forces on them.
void OnActivities(qv::Walker& w, QV_EQUILRXNRATE& m, const Reaction& r) {
  using qv::props::Each;
  // The composition runs over the full component list because the property routines take the whole
  // mixture, while activities are written only for the components that react.
  const JTValue& components = m.ComponentList().fv();
  JTValue participants = r.prx->REACTANTS.fv();
  participants += r.prx->PRODUCTS.fv();
  // These lookups and the one for the activities come before the first equation, so a missing
  // element cannot leave the rigorous set half written.
  for (int k = 0; k < components.SetSize(); ++k)
    if (Element(*m.Z, Asking::Evaluating, r.phase, components.String(k)) == nullptr) return;
  if (!HasEach(m.A, participants)) return;

  // ZEQ repeats the reacting phase's row of Z as an array with a single index, which is the form
  // handed to the property routines below.
  qv::rxn::EachText(components,
                    [&](const char* j) { w.Eq(kSites[At::Composition], V(m.ZEQ(j)) - V((*m.Z)(r.phase, j))); });
  QV_COMPONENTLISTNAME* list = &m.ComponentList();
  // Without ions the activities come from fugacity coefficients, and a PHASE other than "Vapor" is
  // handled as liquid. Any HASIONS value other than "No" takes the activity coefficient branch.
  if ("No" == r.prx->HASIONS) {
    if ("Vapor" == r.prx->PHASE) {
      qv::props::Call<QVProc_PFUGA_VAP>(w, kSites[At::VapourCoefficients], list, *m.T, *m.P, Each(m.ZEQ, components),
                                        Each(m.FUGA_COEFF_VAP, components));
      qv::rxn::EachText(participants, [&](const char* j) {
        // The activity is the fugacity over the reference pressure, so P and P_REF must be in the
        // same unit. With a coefficient of 0.9, a mole fraction of 0.5 and P at ten times P_REF,
        // it is 4.5.
        w.Eq(kSites[At::VapourActivity], V(m.A(j)) - ((V(m.FUGA_COEFF_VAP(j)) * V(*m.P)) * V(m.ZEQ(j))) / V(m.P_REF));
      });
    } else {
      qv::props::Call<QVProc_PFUGA_LIQ>(w, kSites[At::LiquidCoefficients], list, *m.T, *m.P, Each(m.ZEQ, components),
                                        Each(m.FUGA_COEFF_LIQ, components));
      qv::rxn::EachText(participants, [&](const char* j) {
        w.Eq(kSites[At::LiquidActivity], V(m.A(j)) - ((V(m.FUGA_COEFF_LIQ(j)) * V(m.ZEQ(j))) * V(*m.P)) / V(m.P_REF));
      });
    }
  } else {
    // This branch asks for liquid activity coefficients whatever PHASE says, and its activity is
    // GAMMA times the mole fraction, with neither P nor P_REF in it.
    qv::props::Call<QVProc_PACT_COEFF_LIQ>(w, kSites[At::ActivityCoefficients], list, *m.T, *m.P,
                                           Each(m.ZEQ, components), Each(m.GAMMA, components));
    qv::rxn::EachText(participants,
                      [&](const char* j) { w.Eq(kSites[At::IonActivity], V(m.A(j)) - V(m.GAMMA(j)) * V(m.ZEQ(j))); });
  }
  const auto activity = [&m](const char* j) -> QV_VarParam& { return m.A(j); };
  // The forces go into the same two variables as in the concentration form but under their own
  // sites, so the two methods can be told apart by equation name.
  DrivingForces(w, kSites[At::ForwardRigorous], kSites[At::ReverseRigorous], m, r, activity);
}

// The value of one of the four driving forces, NaN after a fault.
template <class Activity>
double ForceValue(QV_EQUILRXNRATE& m, bool reactants, const Activity& activity) {
  // The reaction is resolved again here although the callers have done so, because they need it
  // only for their own checks and pass on just the activity lookup.
  Reaction r;
  if (!Resolve(m, r)) return std::numeric_limits<double>::quiet_NaN();
  const JTValue& set = reactants ? r.prx->REACTANTS.fv() : r.prx->PRODUCTS.fv();
  // Only the side being evaluated is checked, so a missing product coefficient does not spoil the
  // reactant value. The check must precede LogForce, which indexes the coefficients directly.
  if (!HasCoefficients(m, r, set)) return std::numeric_limits<double>::quiet_NaN();
  return LogForce(r, set, activity, reactants ? -1.0 : 1.0).Value();
}

double ConcentrationForce(QV_EQUILRXNRATE& m, bool reactants) {
  Reaction r;
  if (!Resolve(m, r)) return std::numeric_limits<double>::quiet_NaN();
  // The concentrations are fetched once and captured by the lookup, which then reads each
  // component from that same array.
  QV_BASE_S* conc = ReactionConcentrations(m, r);
  if (conc == nullptr) return std::numeric_limits<double>::quiet_NaN();
  return ForceValue(m, reactants, [conc](const char* j) -> QV_VarParam& { return qv::rxn::ConcentrationOf(*conc, j); });
}

double ActivityForce(QV_EQUILRXNRATE& m, bool reactants) {
  Reaction r;
  if (!Resolve(m, r)) return std::numeric_limits<double>::quiet_NaN();
  // Reads the current values of A as they stand; the property routines are not called from here.
  if (!HasEach(m.A, reactants ? r.prx->REACTANTS.fv() : r.prx->PRODUCTS.fv()))
    return std::numeric_limits<double>::quiet_NaN();
  return ForceValue(m, reactants, [&m](const char* j) -> QV_VarParam& { return m.A(j); });
}

}  // namespace equilibrium
}  // namespace

// The base gets false so that it does not construct itself: Construct, run once from here when reg
// is true, calls the base's Construct first. A caller passing false must see to Construct itself.
QV_EQUILRXNRATE::QV_EQUILRXNRATE(bool reg)
    : Described(false), P_REF(true), EPS(true), LNDRVFORCEFWD(true), LNDRVFORCEREV(true), EQUILCALC(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_EQUILRXNRATE, QV_GENERICMODEL, "Model EQUILRXNRATE")

void QV_EQUILRXNRATE::Construct() {
  QV_GENERICMODEL::Construct();
  qv::Own(this, {{CLSDIST, "CLSDIST"},
                 {DRVFORCE, "DRVFORCE"},
                 {ICFG, "ICFG"},
                 {ICLS, "ICLS"},
                 {IRXN, "IRXN"},
                 {IRXNCFGMODEL, "IRXNCFGMODEL"},
                 {IRXNCONCTYPE, "IRXNCONCTYPE"},
                 {ISUBCLS, "ISUBCLS"},
                 {KEQ, "KEQ"},
                 {LNKEQ, "LNKEQ"},
                 {MW, "MW"},
                 {P, "P"},
                 {RATE, "RATE"},
                 {T, "T"},
                 {Z, "Z"},
                 {IRXNCFG, "IRXNCFG"},
                 {P_REF, "P_REF"},
                 {EPS, "EPS"},
                 {LNDRVFORCEFWD, "LNDRVFORCEFWD"},
                 {LNDRVFORCEREV, "LNDRVFORCEREV"},
                 {ZEQ, "ZEQ"},
                 {FUGA_COEFF_VAP, "FUGA_COEFF_VAP"},
                 {FUGA_COEFF_LIQ, "FUGA_COEFF_LIQ"},
                 {A, "A"},
                 {GAMMA, "GAMMA"},
                 {EQUILCALC, "EQUILCALC"}});
}

// The five arrays share the component list as their index, so A has an element for each component
// even though only reactants and products get an activity equation.
void QV_EQUILRXNRATE::SetDims() {
  QV_STRINGSET& components = *ComponentList();
  ZEQ.SetDim(components);
  FUGA_COEFF_VAP.SetDim(components);
  FUGA_COEFF_LIQ.SetDim(components);
  A.SetDim(components);
  GAMMA.SetDim(components);
  QV_GENERICMODEL::SetDims();
}

long QV_EQUILRXNRATE::ExecuteAssignments(int level, int second) {
  return qv::rxn::Assignments<QV_GENERICMODEL>(*this, level, second, [&](const qv::Assigner& a) {
    const JTValue& components = ComponentList().fv();
    a(P_REF, 1.01325, 1);  // 1 atm in bar
    a(EPS, 1e-8, 2);
    qv::rxn::ValueEach(a, 3, 0.0, ZEQ, components);
    // A fugacity or activity coefficient of 1 is ideal behaviour, which gives the property calls a
    // neutral starting point.
    qv::rxn::ValueEach(a, 4, 1.0, FUGA_COEFF_VAP, components);
    qv::rxn::ValueEach(a, 5, 1.0, FUGA_COEFF_LIQ, components);
    qv::rxn::ValueEach(a, 6, 0.0, A, components);
    qv::rxn::EachElement(A, components, [&](QV_VarParam& e) { a.Spec(e, QV_SPEC_FREE, 7); });
    qv::rxn::ValueEach(a, 8, 1.0, GAMMA, components);
    // The nested EQUILCALC needs the same configuration as this model, so the name is passed down;
    // while StructureName gives null, nothing is assigned.
    if (const char* name = qv::rxn::StructureName(IRXNCFG)) a(EQUILCALC.IRXNCFG, name, 9);
  });
}

void QV_EQUILRXNRATE::Describe(qv::Walker& w) {
  using namespace equilibrium;
  Reaction r;
  // The reaction is resolved outside the group, so a failed lookup ends the description before the
  // group is opened.
  if (!Resolve(*this, r)) return;
  w.Group(7, [&] {
    const Status status = StatusOf(*this, r);
    if (status == Status::Unknown) return;
    // With the reaction off, the rate's own value is the whole residual, so this single equation
    // sets RATE to zero and neither the driving forces nor ln K appear.
    if (status == Status::Off) return w.Eq(kSites[At::Off], V(*r.rate));
    // Both sides are checked here, ahead of the choice of method, because either method ends in
    // LogForce over reactants and products.
    if (!HasCoefficients(*this, r, r.prx->REACTANTS.fv()) || !HasCoefficients(*this, r, r.prx->PRODUCTS.fv())) return;
    if ("Correlation" == r.prx->KEQMETHOD)
      OnConcentrations(w, *this, r);
    else if ("Rigorous" == r.prx->KEQMETHOD)
      OnActivities(w, *this, r);
    // ln K + (FWD − REV): with reactant coefficients negative, ln K = Σ ν ln a.
    w.Eq(kSites[At::Equilibrium], V(*r.lnkeq) + (V(LNDRVFORCEFWD) - V(LNDRVFORCEREV)));
  });
}

// The reactant and product members share one body, since both pass the same arguments to the same
// helper.
double QV_EQUILRXNRATE::Max122015688(QV_StringSetIter& j, int n, double v) {
  return qv::rxn::ConcentrationMaxOf(*this, j, n, v);
}
double QV_EQUILRXNRATE::Max122018432(QV_StringSetIter& j, int n, double v) {
  return qv::rxn::ConcentrationMaxOf(*this, j, n, v);
}
// The flag picks the side: true takes the reactants with sign -1, false the products with sign 1.
double QV_EQUILRXNRATE::Sigma122015344() { return equilibrium::ConcentrationForce(*this, true); }
double QV_EQUILRXNRATE::Sigma122018168() { return equilibrium::ConcentrationForce(*this, false); }
double QV_EQUILRXNRATE::Sigma122026048() { return equilibrium::ActivityForce(*this, true); }
double QV_EQUILRXNRATE::Sigma122028296() { return equilibrium::ActivityForce(*this, false); }

QV_EXPORT_MODEL(EQUILRXNRATE)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_EQUILRXNRATE)
