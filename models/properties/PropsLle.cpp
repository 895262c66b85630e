/*
 * Writes the equations of a liquid split into two liquids: balances, one equilibrium equation per
 * component, phase existence, and both liquids' properties and K-values. Construct registers the
 * members, SetDims sizes the arrays over their index sets, ExecuteAssignments gives defaults and
 * specs, and Describe emits groups 21 to 27. Describe and its helpers pick their branches from the
 * option values held at the time of the walk, so a changed option changes which equations exist.
 * Each equation or call goes out under a site that kSites finds by its At value. The groups meet
 * in shared variables: group 27 settles K, LOCK1 and LOCK2, and group 24 uses them to tie X2 to
 * X1.
 */
#include "models/properties/PropsLle.h"

#include <cmath>

#include "identity/ModelExports.h"
#include "models/common/Assignments.h"
#include "models/common/Messages.h"
#include "models/common/PropertyBlocks.h"

namespace {
namespace lle {

using qv::CallRow;
using qv::EquationRow;
using qv::kUnnamed;
using qv::formula::V;

// The model's list of equations.
enum class At {
  // The values start at 1 and follow the rows of kRows one for one, so a name added or moved here
  // needs the same change in the table.
  Components = 1,
  Enthalpy,
  Fractions,
  // The three bases share the row name Equilibrium1, because Equilibrium emits just one of them in
  // a walk. Only the At value tells them apart.
  MoleEquilibrium,
  MassEquilibrium,
  VolumeEquilibrium,
  Equilibrium2,
  // Smooth1 and Factor1 share the row name Equilibrium3, and Smooth2 and Factor2 share
  // Equilibrium4: an equation and a call under each name.
  Smooth1,
  Smooth2,
  Factor1,
  Factor2,
  UnitFactor,
  // From here on the sites belong to group 27. The Loc ones serve the local path, the others the
  // rigorous path.
  RigStability,
  NoLock1,
  NoLock2,
  RigRelation1,
  RigRelation2,
  // The project's own call numbers are 500 plus the value here: this is the 18th name, hence 518,
  // and RigEnthalpy1, the 20th, has 520. The table holds them as literals, so a name inserted
  // above does not move them.
  RigMolarWeight1,
  RigMolarWeight2,
  RigEnthalpy1,
  RigDensity1,
  RigEnthalpy2,
  RigDensity2,
  RigKll,
  RigCorrelation,
  PolyKll,
  PolyEnthalpy1,
  PolyDensity1,
  PolyEnthalpy2,
  PolyDensity2,
  LocStability,
  LocEnthalpy1,
  LocMassDensity1,
  LocMolarWeight1,
  LocRelation1,
  LocEnthalpy2,
  LocMassDensity2,
  LocMolarWeight2,
  LocRelation2,
  LocKll,
  // The same K-value routine as RigKll, called from the local path. It has its own site because
  // call numbers must be unique within the model.
  LocRigKll,
  LocCorrelation
};
// The phase-factor, local-parameter and K-value calls carry the call numbers
// the host's declarations give them; the others the project's own, from 518 on,
// which no declaration uses. The host needs them unique within the model.
constexpr qv::SiteRow kRows[] = {
    EquationRow(At::Components, "Comp_constraint"),
    EquationRow(At::Enthalpy, "Enth_constraint"),
    EquationRow(At::Fractions, "Phase_fractions"),
    EquationRow(At::MoleEquilibrium, "Equilibrium1"),
    EquationRow(At::MassEquilibrium, "Equilibrium1"),
    EquationRow(At::VolumeEquilibrium, "Equilibrium1"),
    EquationRow(At::Equilibrium2, "Equilibrium2"),
    EquationRow(At::Smooth1, "Equilibrium3"),
    EquationRow(At::Smooth2, "Equilibrium4"),
    CallRow(At::Factor1, "Equilibrium3", 123212680).Mode(20),
    CallRow(At::Factor2, "Equilibrium4", 123213288).Mode(20),
    EquationRow(At::UnitFactor, "Equilibrium5"),
    CallRow(At::RigStability, "Loc_lle_par", 123215792).Mode(20).Fit(),
    EquationRow(At::NoLock1, kUnnamed),
    EquationRow(At::NoLock2, kUnnamed),
    EquationRow(At::RigRelation1, "Rig_mole_dens_liq1"),
    EquationRow(At::RigRelation2, "Rig_mole_dens_liq2"),
    CallRow(At::RigMolarWeight1, "Rig_molweight1", 518),
    CallRow(At::RigMolarWeight2, "Rig_molweight2", 519),
    CallRow(At::RigEnthalpy1, "Rig_enth_mol_liq1", 520),
    CallRow(At::RigDensity1, "Rig_dens_mol_liq1", 521),
    CallRow(At::RigEnthalpy2, "Rig_enth_mol_liq2", 522),
    CallRow(At::RigDensity2, "Rig_dens_mol_liq2", 523),
    CallRow(At::RigKll, "Rig_kllvalues", 123221896),
    EquationRow(At::RigCorrelation, "Poly_kllvalues"),
    CallRow(At::PolyKll, kUnnamed, 123224536),
    CallRow(At::PolyEnthalpy1, kUnnamed, 527),
    CallRow(At::PolyDensity1, kUnnamed, 528),
    CallRow(At::PolyEnthalpy2, kUnnamed, 529),
    CallRow(At::PolyDensity2, kUnnamed, 530),
    CallRow(At::LocStability, "Loc_lle_par", 123230368).Mode(20).Fit(),
    CallRow(At::LocEnthalpy1, "Loc_enth_mol_liq1", 532),
    CallRow(At::LocMassDensity1, "Loc_dens_mass_liq1", 533),
    CallRow(At::LocMolarWeight1, "Loc_molewt_liq1", 534),
    EquationRow(At::LocRelation1, "Loc_mole_dens_liq1"),
    CallRow(At::LocEnthalpy2, "Loc_enth_mol_liq2", 536),
    CallRow(At::LocMassDensity2, "Loc_dens_mass_liq2", 537),
    CallRow(At::LocMolarWeight2, "Loc_molewt_liq2", 538),
    EquationRow(At::LocRelation2, "Loc_mole_dens_liq2"),
    CallRow(At::LocKll, "Loc_kllvalues", 123235704),
    CallRow(At::LocRigKll, "Rig_kllvalues", 123236728),
    EquationRow(At::LocCorrelation, "Poly_kllvalues"),
};
constexpr qv::Sites<At> kSites{kRows};

// Liquid 2's mass (or volume) fraction equals EFF(i)·K(i) times liquid 1's,
// multiplied out: (LOCK2 + 1)·S1·W(i)·X2(i) = S2·W(i)·X1(i)·K(i)·EFF(i)·
// (LOCK1 + 1), with W the component weights (MWC or VLSTDC), S1 = Σ
// X1(j)·W(j) and S2 = Σ X2(j)·W(j). Both products are written from their last
// factor, the order of their non-zeros.
template <class Weights>
void WeightedEquilibrium(qv::Walker& w, const qv::Site& site, const JTValue& components, const char* i, QV_PROPS_LLE& m,
                         Weights& weight) {
  using qv::props::SumOfProducts;
  // Multiplying out leaves no division, so a zero sum cannot stop the evaluation. With weights 20
  // and 100, X1 = (0.5, 0.5) and X2 = (0.8, 0.2), S1 is 60 and S2 is 36. The first component's
  // mass fractions are 10/60 and 16/36, so K is 2.667. At zero locks and EFF 1, both products are
  // then 960.
  w.Eq(site,
       V(m.X2(i)) * (V(weight(i)) * (SumOfProducts(components, m.X1, weight) * (V(m.LOCK2) + 1.0))) -
           (V(m.LOCK1) + 1.0) *
               (V(m.EFF(i)) * (V(m.K(i)) * (V(m.X1(i)) * (V(weight(i)) * SumOfProducts(components, m.X2, weight))))));
}

}  // namespace lle
}  // namespace

// With reg false the members are initialised but nothing is registered until Construct is called.
// The base is given false because Construct runs the base's own Construct. Called from here,
// Construct is this class's version even while a derived object is being built.
QV_PROPS_LLE::QV_PROPS_LLE(bool reg)
    : Described(false),
      PROPMODE(true),
      FLASHBASIS(true),
      FLASHSMOOTHTOL(true),
      LLSTABILITYCHECK(true),
      KLLSPEC(true),
      KLLBASIS(true),
      KEYCOMPS(true),
      QV_KEYCOMPSA_SET1(true),
      LIQIDMETHOD(true),
      QV_LIQUID_SPLIT_MEMBERS_INIT,
      RHOML1(true),
      RHOML2(true),
      LOCK1(true),
      LOCK2(true),
      L1FACTOR(true),
      L2FACTOR(true),
      ZFACTOR(true),
      DSID(true),
      QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_LLE, QV_GENERICMODEL, "Model PROPS_LLE")

void QV_PROPS_LLE::Construct() {
  using namespace qv::props;
  QV_GENERICMODEL::Construct();
  // The globals are handles to objects held elsewhere, registered apart from the model's own
  // members. Code that needs the object dereferences the handle, as in *UCF12.
  RegisterGlobals(this, {{GLOBALFLASHBASIS, "GLOBALFLASHBASIS"},
                         {GLOBALFLASHSMOOTHTOL, "GLOBALFLASHSMOOTHTOL"},
                         {GLOBALLLSTABILITYCHECK, "GLOBALLLSTABILITYCHECK"},
                         {GLOBALPROPMODE, "GLOBALPROPMODE"},
                         {UCF12, "UCF12"}});
  OwnFlashOptions(*this);
  // QV_KEYCOMPSA_SET1 is registered ahead of KEYCOMPSA, the array that SetDims sizes over it.
  qv::Own(this, {{LLSTABILITYCHECK, "LLSTABILITYCHECK", "Check for liquid-liquid stability"},
                 {KLLSPEC, "KLLSPEC", "KLL calculation option"},
                 {KLLBASIS, "KLLBASIS", "KLL basis"},
                 {KEYCOMPS, "KEYCOMPS", "Key components"},
                 {QV_KEYCOMPSA_SET1, "QV_KEYCOMPSA_SET1"},
                 {KEYCOMPSA, "KEYCOMPSA"},
                 {LIQIDMETHOD, "LIQIDMETHOD", "Liquid phase identification method"}});
  OwnLiquidSplit(*this);
  qv::Own(this, {{EFF, "EFF", "Component equilibrium efficiency"},
                 {KLL_A, "KLL_A", "First polynominal coefficient"},
                 {KLL_B, "KLL_B", "Second polynominal coefficient"},
                 {KLL_C, "KLL_C", "Third polynominal coefficient"},
                 {KLL_D, "KLL_D", "Fourth polynominal coefficient"},
                 {K, "K"},
                 {RHOML1, "RHOML1"},
                 {RHOML2, "RHOML2"},
                 {LOCK1, "LOCK1"},
                 {LOCK2, "LOCK2"},
                 {L1FACTOR, "L1FACTOR"},
                 {L2FACTOR, "L2FACTOR"},
                 {ZFACTOR, "ZFACTOR"},
                 {DSID, "DSID"},
                 {MWC, "MWC", "Component molar weight"},
                 {VLSTDC, "VLSTDC", "Component std. liq. volume"}});
  OwnPolymer(*this);
}

void QV_PROPS_LLE::SetDims() {
  // The index set is "0" plus the key components: with KEYCOMPS = {A, B} it is {0, A, B}. Sizing
  // over KEYCOMPS alone would lose the "0" element that Stability passes on.
  KEYCOMPSA.SetDim(QV_KEYCOMPSA_SET1);
  qv::props::SizeOver(*ComponentList(), X1, X2, Z, EFF, KLL_A, KLL_B, KLL_C, KLL_D, K, MWC, VLSTDC);
  SFLOWC.SetDim(SEGMENTS);
  // The base comes last here, after the model's own arrays are sized, whereas Construct and
  // ExecuteAssignments run it first.
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_LLE::ExecuteAssignments(int level, int second) {
  using namespace qv::props;
  // The base gets level - 1 while this class's Assigner keeps level, which keeps the statements of
  // the two classes apart.
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::Assigner a(level, second);
  // The number in each statement is its place in the list, and a helper that makes several
  // statements takes consecutive numbers from the one given. The five globals take 1 to 5, and the
  // six arrays at 18 take 18 to 23, so the next is 24. Adding a statement means renumbering those
  // after it.
  AssignGlobals(a, 1, GLOBALFLASHBASIS, GLOBALFLASHSMOOTHTOL, GLOBALLLSTABILITYCHECK, GLOBALPROPMODE, UCF12);
  // The key-component set sees KEYCOMPS before (pass 0) and after (pass 1)
  // the statements.
  for (int pass = 0; pass < 2; ++pass) {
    // Built afresh in each pass, because statement 11 may have changed KEYCOMPS since pass 0.
    QV_StrSetValue keys("0");
    keys += KEYCOMPS.fv();
    a.InitialiseSet(*this, QV_KEYCOMPSA_SET1, keys, 6, pass);
    // Pass 1 only renews the set. Leaving here keeps the statements below from running twice.
    if (pass != 0) break;
    const JTValue& components = ComponentList().fv();
    FlashOptionStatements(a, *this, 7);
    // The model's own switch takes its default from the global one; Describe reads only the
    // model's.
    Copy(a, LLSTABILITYCHECK, *GLOBALLLSTABILITYCHECK, 10);
    a(KEYCOMPS, QV_SetValue(8), 11);
    {
      // Each key component's element holds its own name, so KEYCOMPSA(A) is "A". Find gives null
      // for a name the array has no element for, and that name is passed over.
      QV_StringSetIter i(KEYCOMPS.fv());
      while (i.Next())
        if (QV_Type* element = KEYCOMPSA.Find(i.fv())) a(*element, i.fv(), 12);
    }
    SplitStatements(a, *this, 13);
    // EFF is fixed and set to 1, which leaves the equilibrium to K alone. The correlation
    // coefficients and component weights are fixed below without a value.
    FixEach(a, EFF, components, 16);
    EachValue(a, EFF, components, 1.0, 17);
    FixEachOf(a, components, 18, KLL_A, KLL_B, KLL_C, KLL_D, MWC, VLSTDC);
    // The default goes in before PolymerRule, which is handed POLYMERPROP together with PROPMODE.
    a(POLYMERPROP, "No", 24);
    PolymerRule(a, POLYMERPROP, PROPMODE, 25);
  }
  return result;
}

// These sums use the same SumOfProducts as WeightedEquilibrium, so they agree with the S1 and S2
// in its equations. X1 = (0.5, 0.5) with MWC = (20, 100) gives 60.
double QV_PROPS_LLE::Sigma123202712(QV_StringSetIter&) {
  return qv::props::SumOfProducts(ComponentList().fv(), X1, MWC).Value();
}
double QV_PROPS_LLE::Sigma123204832(QV_StringSetIter&) {
  return qv::props::SumOfProducts(ComponentList().fv(), X2, MWC).Value();
}
double QV_PROPS_LLE::Sigma123206528(QV_StringSetIter&) {
  return qv::props::SumOfProducts(ComponentList().fv(), X1, VLSTDC).Value();
}
double QV_PROPS_LLE::Sigma123208648(QV_StringSetIter&) {
  return qv::props::SumOfProducts(ComponentList().fv(), X2, VLSTDC).Value();
}
// The plain sums are not normalised: fractions 0.3 and 0.5 give 0.8.
double QV_PROPS_LLE::Sigma123209600() { return qv::props::SumOf(ComponentList().fv(), X1).Value(); }
double QV_PROPS_LLE::Sigma123209920() { return qv::props::SumOf(ComponentList().fv(), X2).Value(); }

namespace {
namespace lle {

using namespace qv::props;

// The stability check and local fit: the key components come from {"0"}
// and KEYCOMPS as they stand now.
void Stability(qv::Walker& w, QV_PROPS_LLE& m, At site) {
  // Both property paths come through here, each with its own site. The call carries the locks that
  // group 24 reads and the DSID that the local property calls take.
  QV_COMPONENTLISTNAME* list = &m.ComponentList();
  const Phase liquid1{list, m.T, m.P, m.X1}, liquid2{list, m.T, m.P, m.X2};
  QV_StrSetValue keys("0");
  keys += m.KEYCOMPS.fv();
  // The arguments must keep the routine's order. Pairs such as RHOML1 and RHOML2, or LOCK1 and
  // LOCK2, have the same type, so the compiler would not notice a swap.
  Call<QVProc_PLLEKC_PAR>(w, kSites[site], list, m.T, m.P, liquid1.X(), liquid2.X(), m.LF1, m.LF2,
                          Each(m.K, list->fv()), m.HL1, m.HL2, m.RHOML1, m.RHOML2, m.RHOL1, m.RHOL2, m.MWL1, m.MWL2,
                          m.LIQIDMETHOD.fv(), Each(m.KEYCOMPSA, keys), m.DSID, m.LOCK1, m.LOCK2);
}

// K(i) = exp(A + B/τ + C·ln τ + D·τ), τ = T + UCF12, per component.
void Correlation(qv::Walker& w, QV_PROPS_LLE& m, At at) {
  using namespace qv::formula;
  const JTValue& components = m.ComponentList().fv();
  const qv::Site site = kSites[at];
  QV_REALPARAMETER& ucf12 = *m.UCF12;
  // The test waits for evaluation because it depends on the value of T, while the number and form
  // of the equations do not.
  w.At(qv::Walker::When::Evaluating, [&] {
    const double tau = m.T.Real() + ucf12.Real();
    // An empty component list has no correlation equation, so there is nothing to fail. Written as
    // tau > 0, the test also rejects a NaN. T = -60 with UCF12 = 50 gives -10 and fails, since the
    // logarithm has no value there.
    if (components.SetSize() == 0 || tau > 0.0) return;
    char name[32];
    w.Fail(qv::kFaultResult, "%s: T + UCF12 is %g, where the K-value correlation %s has no value",
           Label(m, m.QV_ContainerId()).text, tau, qv::Walker::SiteName(*site.Row(), name, sizeof name));
  });
  const auto tau = V(m.T) + V(ucf12);
  QV_StringSetIter i(components);
  while (i.Next()) {
    const char* c = i.fv();
    // Solved for K itself, not its logarithm. With A = 0.5, B = -300, C = D = 0 and τ = 300, K is
    // exp(0.5 - 1), about 0.607; all coefficients at zero give K = 1.
    w.Eq(site, V(m.K(c)) - Exp(V(m.KLL_A(c)) + V(m.KLL_B(c)) / tau + V(m.KLL_C(c)) * Log(tau) + V(m.KLL_D(c)) * tau));
  }
}

// Group 24: each component's equilibrium on the basis KLLBASIS names.
void Equilibrium(qv::Walker& w, QV_PROPS_LLE& m) {
  const JTValue& components = m.ComponentList().fv();
  QV_StringSetIter i(components);
  if ("Mole" == m.KLLBASIS) {
    while (i.Next()) {
      const char* c = i.fv();
      // Zero locks leave X2 = EFF·K·X1: K = 2, EFF = 1 and X1 = 0.1 give X2 = 0.2. A lock of 1 on
      // liquid 2 halves that to 0.1.
      w.Eq(kSites[At::MoleEquilibrium],
           V(m.X2(c)) * (V(m.LOCK2) + 1.0) - (V(m.LOCK1) + 1.0) * V(m.EFF(c)) * V(m.K(c)) * V(m.X1(c)));
    }
  } else if ("Mass" == m.KLLBASIS) {
    while (i.Next()) WeightedEquilibrium(w, kSites[At::MassEquilibrium], components, i.fv(), m, m.MWC);
  } else if ("StdVol" == m.KLLBASIS) {
    while (i.Next()) WeightedEquilibrium(w, kSites[At::VolumeEquilibrium], components, i.fv(), m, m.VLSTDC);
  } else {
    // Nothing then ties X2 to X1: say so once per structure.
    w.At(qv::Walker::When::Counting, [&] {
      ReportUnmatchedOption(m, m.QV_ContainerId(), "KLLBASIS", m.KLLBASIS.fv(), "\"Mole\", \"Mass\" and \"StdVol\"",
                            "the model has no liquid-liquid equilibrium equations");
    });
  }
}

// Group 27 on the rigorous path: the locks or the stability check, both
// liquids' properties and the K-values, plain or polymer.
void RigorousProperties(qv::Walker& w, QV_PROPS_LLE& m) {
  QV_COMPONENTLISTNAME* list = &m.ComponentList();
  const JTValue& components = list->fv();
  const Phase liquid1{list, m.T, m.P, m.X1}, liquid2{list, m.T, m.P, m.X2};
  const PolymerInputs polymer{m.ZMOMC, m.SFLOWC, m.SEGMENTS, m.SMOMC};
  // The polymer routines go without the stability check even when the switch is "On". Either
  // branch must settle both locks, because the equilibrium equations contain them in every basis.
  if (IsPlain(m.POLYMERPROP) && "On" == m.LLSTABILITYCHECK) {
    Stability(w, m, At::RigStability);
  } else {
    // A lock of zero turns its factor LOCK + 1 into 1, so it drops out of the equilibrium.
    Zero(w, kSites[At::NoLock1], m.LOCK1);
    Zero(w, kSites[At::NoLock2], m.LOCK2);
  }
  // These relations and the molar weights below hold for plain and polymer liquids alike; only the
  // enthalpy, molar density and K-value calls differ.
  MassDensityRelation(w, kSites[At::RigRelation1], m.RHOML1, m.MWL1, m.RHOL1);
  MassDensityRelation(w, kSites[At::RigRelation2], m.RHOML2, m.MWL2, m.RHOL2);
  RigorousMolarWeight(w, kSites[At::RigMolarWeight1], liquid1, m.MWL1);
  RigorousMolarWeight(w, kSites[At::RigMolarWeight2], liquid2, m.MWL2);
  if (IsPlain(m.POLYMERPROP)) {
    RigorousLiquid(w, {kSites[At::RigEnthalpy1], kSites[At::RigDensity1]}, liquid1, m.HL1, m.RHOL1);
    RigorousLiquid(w, {kSites[At::RigEnthalpy2], kSites[At::RigDensity2]}, liquid2, m.HL2, m.RHOL2);
    // On this path both "Property method" options lead to the same routine; the local path tells
    // them apart. Any other KLLSPEC falls to the correlation.
    if ("Property method" == m.KLLSPEC || "Property method, rigorous" == m.KLLSPEC)
      Call<QVProc_PKLLVALUES>(w, kSites[At::RigKll], list, m.T, m.P, liquid1.X(), liquid2.X(), Each(m.K, components));
    else
      Correlation(w, m, At::RigCorrelation);
  } else {
    // KLLSPEC is not consulted for polymers: K comes from the polymer routine even if the
    // correlation was chosen.
    Call<QVProc_PKLLVALUESP_MOL>(w, kSites[At::PolyKll], list, m.T, m.P, liquid1.X(), polymer, liquid2.X(),
                                 Each(m.K, components));
    PolymerLiquid(w, {kSites[At::PolyEnthalpy1], kSites[At::PolyDensity1]}, liquid1, polymer, m.HL1, m.RHOL1);
    PolymerLiquid(w, {kSites[At::PolyEnthalpy2], kSites[At::PolyDensity2]}, liquid2, polymer, m.HL2, m.RHOL2);
  }
}

// Group 27 on the local path: the stability check and local fit, both
// liquids' local properties and the K-values.
void LocalProperties(qv::Walker& w, QV_PROPS_LLE& m) {
  QV_COMPONENTLISTNAME* list = &m.ComponentList();
  const JTValue& components = list->fv();
  const Phase liquid1{list, m.T, m.P, m.X1}, liquid2{list, m.T, m.P, m.X2};
  // Made whatever LLSTABILITYCHECK says, because this call is also the fit whose DSID the calls
  // below need.
  Stability(w, m, At::LocStability);
  LocalLiquid(
      w, {kSites[At::LocEnthalpy1], kSites[At::LocMassDensity1], kSites[At::LocMolarWeight1], kSites[At::LocRelation1]},
      liquid1, m.DSID, 1, m.HL1, m.RHOML1, m.MWL1, m.RHOL1);
  // Both liquids use the same DSID; the number after it, 1 above and 2 here, must match the liquid
  // whose variables follow.
  LocalLiquid(
      w, {kSites[At::LocEnthalpy2], kSites[At::LocMassDensity2], kSites[At::LocMolarWeight2], kSites[At::LocRelation2]},
      liquid2, m.DSID, 2, m.HL2, m.RHOML2, m.MWL2, m.RHOL2);
  // The local routine works from T and DSID alone, without pressure or compositions. The rigorous
  // option still passes both compositions to the full routine.
  if ("Property method" == m.KLLSPEC)
    Call<QVProc_PKLLVALUESL>(w, kSites[At::LocKll], nullptr, m.T, m.DSID, Each(m.K, components));
  else if ("Property method, rigorous" == m.KLLSPEC)
    Call<QVProc_PKLLVALUES>(w, kSites[At::LocRigKll], list, m.T, m.P, liquid1.X(), liquid2.X(), Each(m.K, components));
  else
    Correlation(w, m, At::LocCorrelation);
}

}  // namespace lle
}  // namespace

void QV_PROPS_LLE::Describe(qv::Walker& w) {
  using namespace lle;
  using namespace qv::props;
  const JTValue& components = ComponentList().fv();
  // If the feed check fails, no group is described at all.
  if (!SplitFeedSumsToOne(w, *this)) return;
  // The three balances take groups 21, 22 and 23, so the next free number is 24.
  SplitBalances(w, 21, {kSites[At::Components], kSites[At::Enthalpy], kSites[At::Fractions]}, *this);
  w.Group(24, [&] { Equilibrium(w, *this); });
  w.Group(25, [&] { FactorSums(w, kSites[At::Equilibrium2], components, L1FACTOR, X1, L2FACTOR, X2); });
  w.Group(26, [&] {
    SplitExistence(
        w, {kSites[At::Smooth1], kSites[At::Smooth2], kSites[At::Factor1], kSites[At::Factor2], kSites[At::UnitFactor]},
        *this);
  });
  w.Group(27, [&] {
    if (IsRigorous(PROPMODE))
      RigorousProperties(w, *this);
    else
      LocalProperties(w, *this);
  });
}

QV_EXPORT_MODEL(PROPS_LLE)
