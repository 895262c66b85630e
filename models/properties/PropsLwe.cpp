/*
 * Writes the equations of a split into a liquid and a second liquid that is water alone. Water is
 * the one component with an equilibrium equation; the others have their X2 set to zero. Construct,
 * SetDims and ExecuteAssignments prepare the members, and Describe then checks WATERID and the
 * feed before it emits groups 5 to 13. Properties supplies group 13, including the KLW that group
 * 9 uses, by the rigorous or the local path that PROPMODE selects. Liquid 2's molar weight comes
 * from the global MWW throughout.
 */
#include "models/properties/PropsLwe.h"

#include "identity/ModelExports.h"
#include "models/common/Assignments.h"
#include "models/common/Messages.h"
#include "models/common/PropertyBlocks.h"

namespace {
namespace lwe {

using qv::CallRow;
using qv::EquationRow;
using qv::kUnnamed;

// The model's list of equations.
enum class At {
  // The values start at 1 and match the rows of kRows one for one, so both must change together.
  WaterWeight = 1,
  Components,
  Enthalpy,
  Fractions,
  Equilibrium1,
  Equilibrium2,
  Smooth1,
  Smooth2,
  Factor1,
  Factor2,
  UnitFactor,
  // One site serves a whole family of equations: one for each component other than water.
  FwConstraint,
  // The project's own call numbers are 400 plus the value here: this is the 13th name, hence 413,
  // and LocEnthalpy1, the 25th, has 425.
  RigEnthalpy2,
  RigDensity2,
  RigMolarWeight1,
  RigRelation1,
  RigRelation2,
  RigEnthalpy1,
  RigDensity1,
  RigKlw,
  PolyEnthalpy1,
  PolyDensity1,
  PolyKlw,
  LocFit,
  LocEnthalpy1,
  LocMassDensity1,
  LocMolarWeight1,
  LocRelation1,
  // Liquid 2 has no molar-weight site on either path, because MWW takes that place.
  LocEnthalpy2,
  LocMassDensity2,
  LocRelation2,
  LocKlw
};
// The phase-factor, local-parameter and K-value calls carry the call numbers
// the host's declarations give them; the others the project's own, from 413 on,
// which no declaration uses. The host needs them unique within the model.
constexpr qv::SiteRow kRows[] = {
    EquationRow(At::WaterWeight, kUnnamed),
    EquationRow(At::Components, "Comp_constraint"),
    EquationRow(At::Enthalpy, "Enth_constraint"),
    EquationRow(At::Fractions, "Phase_fractions"),
    EquationRow(At::Equilibrium1, "Equilibrium1"),
    EquationRow(At::Equilibrium2, "Equilibrium2"),
    EquationRow(At::Smooth1, "Equilibrium3"),
    EquationRow(At::Smooth2, "Equilibrium4"),
    CallRow(At::Factor1, "Equilibrium3", 123140208).Mode(20),
    CallRow(At::Factor2, "Equilibrium4", 123140816).Mode(20),
    EquationRow(At::UnitFactor, "Equilibrium5"),
    EquationRow(At::FwConstraint, "FW_constraint"),
    CallRow(At::RigEnthalpy2, "Rig_enth_mol_liq2", 413),
    CallRow(At::RigDensity2, "Rig_dens_mol_liq2", 414),
    CallRow(At::RigMolarWeight1, "Rig_molweight1", 415),
    EquationRow(At::RigRelation1, "Rig_mole_dens_liq1"),
    EquationRow(At::RigRelation2, "Rig_mole_dens_liq2"),
    CallRow(At::RigEnthalpy1, "Rig_enth_mol_liq1", 418),
    CallRow(At::RigDensity1, "Rig_dens_mol_liq1", 419),
    CallRow(At::RigKlw, "Rig_klwvalues", 123146048),
    CallRow(At::PolyEnthalpy1, kUnnamed, 421),
    CallRow(At::PolyDensity1, kUnnamed, 422),
    CallRow(At::PolyKlw, kUnnamed, 123148912),
    CallRow(At::LocFit, "Loc_lwe_par", 123150520).Mode(10).Fit(),
    CallRow(At::LocEnthalpy1, "Loc_enth_mol_liq1", 425),
    CallRow(At::LocMassDensity1, "Loc_dens_mass_liq1", 426),
    CallRow(At::LocMolarWeight1, "Loc_molewt_liq1", 427),
    EquationRow(At::LocRelation1, "Loc_mole_dens_liq1"),
    CallRow(At::LocEnthalpy2, "Loc_enth_mol_liq2", 429),
    CallRow(At::LocMassDensity2, "Loc_dens_mass_liq2", 430),
    EquationRow(At::LocRelation2, "Loc_mole_dens_liq2"),
    CallRow(At::LocKlw, "Loc_klwvalues", 123154984),
};
constexpr qv::Sites<At> kSites{kRows};

}  // namespace lwe
}  // namespace

// With reg false nothing is registered until Construct is called, which also runs the base's
// Construct.
QV_PROPS_LWE::QV_PROPS_LWE(bool reg)
    : Described(false),
      PROPMODE(true),
      FLASHBASIS(true),
      FLASHSMOOTHTOL(true),
      QV_LIQUID_SPLIT_MEMBERS_INIT,
      EFF(true),
      KLW(true),
      RHOML1(true),
      RHOML2(true),
      L1FACTOR(true),
      L2FACTOR(true),
      ZFACTOR(true),
      DSID(true),
      QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_LWE, QV_GENERICMODEL, "Model PROPS_LWE")

void QV_PROPS_LWE::Construct() {
  using namespace qv::props;
  QV_GENERICMODEL::Construct();
  RegisterGlobals(this, {{GLOBALFLASHBASIS, "GLOBALFLASHBASIS"},
                         {GLOBALFLASHSMOOTHTOL, "GLOBALFLASHSMOOTHTOL"},
                         {GLOBALPROPMODE, "GLOBALPROPMODE"},
                         {MWW, "MWW"},
                         {WATERID, "WATERID"}});
  OwnFlashOptions(*this);
  OwnLiquidSplit(*this);
  // EFF and KLW are single values, not arrays over the components, since only water has an
  // equilibrium.
  qv::Own(this, {{EFF, "EFF", "Water equilibrium efficiency"},
                 {KLW, "KLW"},
                 {RHOML1, "RHOML1"},
                 {RHOML2, "RHOML2"},
                 {L1FACTOR, "L1FACTOR"},
                 {L2FACTOR, "L2FACTOR"},
                 {ZFACTOR, "ZFACTOR"},
                 {DSID, "DSID"}});
  OwnPolymer(*this);
}

void QV_PROPS_LWE::SetDims() {
  // Only the compositions run over the component list; SFLOWC runs over the polymer segments.
  qv::props::SizeOver(*ComponentList(), X1, X2, Z);
  SFLOWC.SetDim(SEGMENTS);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_LWE::ExecuteAssignments(int level, int second) {
  using namespace qv::props;
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::Assigner a(level, second);
  // Each helper takes consecutive statement numbers from the one given: five globals take 1 to 5,
  // so the flash options start at 6.
  AssignGlobals(a, 1, GLOBALFLASHBASIS, GLOBALFLASHSMOOTHTOL, GLOBALPROPMODE, MWW, WATERID);
  FlashOptionStatements(a, *this, 6);
  SplitStatements(a, *this, 9);
  // Gives MWL2 water's weight from the start; the equation of group 5 then holds it there.
  Copy(a, MWL2, *MWW, 12);
  // EFF is fixed and then set to 1, so by default KLW alone sets the water equilibrium.
  a.Spec(EFF, QV_SPEC_FIXED, 13);
  a(EFF, 1.0, 14);
  a(POLYMERPROP, "No", 15);
  PolymerRule(a, POLYMERPROP, PROPMODE, 16);
  return result;
}

double QV_PROPS_LWE::Sigma123136992() { return qv::props::SumOf(ComponentList().fv(), X1).Value(); }

double QV_PROPS_LWE::Sigma123137312() { return qv::props::SumOf(ComponentList().fv(), X2).Value(); }

namespace {
namespace lwe {

using namespace qv::props;

// Group 13: both liquids' properties (liquid 2 with water's) and KLW, on
// the rigorous path (plain or polymer) or the local one.
void Properties(qv::Walker& w, QV_PROPS_LWE& m) {
  QV_COMPONENTLISTNAME* list = &m.ComponentList();
  QV_REALPARAMETER& mww = *m.MWW;
  const Phase liquid1{list, m.T, m.P, m.X1};
  const PolymerInputs polymer{m.ZMOMC, m.SFLOWC, m.SEGMENTS, m.SMOMC};
  if (IsRigorous(m.PROPMODE)) {
    // The water routines take T and P but no composition, so X2 has no effect on liquid 2's
    // enthalpy and density.
    RigorousWater(w, {kSites[At::RigEnthalpy2], kSites[At::RigDensity2]}, list, m.T, m.P, m.HL2, m.RHOL2);
    RigorousMolarWeight(w, kSites[At::RigMolarWeight1], liquid1, m.MWL1);
    // Stands outside the polymer choice, like the molar weight above, because both kinds of liquid
    // 1 need it.
    MassDensityRelation(w, kSites[At::RigRelation1], m.RHOML1, m.MWL1, m.RHOL1);
    // Liquid 2 is water: its molar weight is MWW.
    MassDensityRelation(w, kSites[At::RigRelation2], m.RHOML2, mww, m.RHOL2);
    if (IsPlain(m.POLYMERPROP)) {
      RigorousLiquid(w, {kSites[At::RigEnthalpy1], kSites[At::RigDensity1]}, liquid1, m.HL1, m.RHOL1);
      // KLW depends on liquid 1's composition only. The polymer routine below also takes the
      // polymer inputs.
      Call<QVProc_PKLWVALUES>(w, kSites[At::RigKlw], list, m.T, m.P, liquid1.X(), m.KLW);
    } else {
      PolymerLiquid(w, {kSites[At::PolyEnthalpy1], kSites[At::PolyDensity1]}, liquid1, polymer, m.HL1, m.RHOL1);
      Call<QVProc_PKLWVALUESP>(w, kSites[At::PolyKlw], list, m.T, m.P, liquid1.X(), polymer, m.KLW);
    }
    // Everything after this point is the local path.
    return;
  }
  // The fit comes first because its DSID feeds every local call below. It takes MWL1 but no molar
  // weight for liquid 2.
  Call<QVProc_PLWE_PAR>(w, kSites[At::LocFit], list, m.T, m.P, liquid1.X(), m.LF1, m.LF2, m.KLW, m.HL1, m.HL2, m.RHOML1,
                        m.RHOML2, m.RHOL1, m.RHOL2, m.MWL1, m.DSID);
  LocalLiquid(
      w, {kSites[At::LocEnthalpy1], kSites[At::LocMassDensity1], kSites[At::LocMolarWeight1], kSites[At::LocRelation1]},
      liquid1, m.DSID, 1, m.HL1, m.RHOML1, m.MWL1, m.RHOL1);
  // Needs neither a composition nor a liquid number, unlike the call for liquid 1, and takes MWW
  // as the molar weight.
  LocalWater(w, {kSites[At::LocEnthalpy2], kSites[At::LocMassDensity2], kSites[At::LocRelation2]}, m.T, m.DSID, m.HL2,
             m.RHOML2, mww, m.RHOL2);
  Call<QVProc_PKLWVALUEL>(w, kSites[At::LocKlw], nullptr, m.T, m.DSID, m.KLW);
}

}  // namespace lwe
}  // namespace

void QV_PROPS_LWE::Describe(qv::Walker& w) {
  using namespace lwe;
  using namespace qv::props;
  QV_COMPONENTLISTNAME* list = &ComponentList();
  const JTValue& components = list->fv();
  QV_REALPARAMETER& mww = *MWW;
  const char* water = (*WATERID).fv();
  // The water equilibrium and the free-water constraint name the water
  // component: without it in the list the model has no equations to offer.
  if (water == nullptr || !components.Contains(water)) {
    // A null name is replaced by an empty text, since printing a null pointer with %s is
    // undefined.
    w.Fail(qv::kFaultResult, "%s: WATERID \"%s\" is not a component of its component list",
           Label(*this, QV_ContainerId()).text, water != nullptr ? water : "");
    // Leaving here keeps X2(water) and X1(water) below from being asked for a component that is
    // not in the list.
    return;
  }
  // Liquid 2 takes water's properties (MWW, the water routines) whatever
  // WATERID names.
  w.At(qv::Walker::When::Counting, [&] {
    ReportWaterIdNotWater(*this, QV_ContainerId(), water,
                          "liquid 2 holds it with water's properties (MWW and the water routines)");
  });
  if (!SplitFeedSumsToOne(w, *this)) return;

  using qv::formula::V;
  // Written as an equation, so that MWL2 follows MWW even if its assigned value is changed.
  w.Group(5, [&] { w.Eq(kSites[At::WaterWeight], V(mww) - V(MWL2)); });
  // The three balances take groups 6, 7 and 8, so the equilibrium is group 9.
  SplitBalances(w, 6, {kSites[At::Components], kSites[At::Enthalpy], kSites[At::Fractions]}, *this);
  // With KLW = 40, EFF = 1 and X1(water) = 0.02, X2(water) is 0.8. No lock terms appear here, as
  // this model has no stability check.
  w.Group(9, [&] { w.Eq(kSites[At::Equilibrium1], V(X2(water)) - V(KLW) * V(EFF) * V(X1(water))); });
  w.Group(10, [&] { FactorSums(w, kSites[At::Equilibrium2], components, L1FACTOR, X1, L2FACTOR, X2); });
  w.Group(11, [&] {
    SplitExistence(
        w, {kSites[At::Smooth1], kSites[At::Smooth2], kSites[At::Factor1], kSites[At::Factor2], kSites[At::UnitFactor]},
        *this);
  });
  w.Group(12, [&] {
    // The set difference leaves every component but water: from {A, WATER, B} with WATERID "WATER"
    // it keeps A and B, and both get X2 = 0. With group 9 that makes one equation per component
    // for X2. A list of water alone adds none here.
    QV_SetValue others(components);
    QV_SetValue waterOnly;
    waterOnly += water;
    others -= waterOnly;
    QV_StringSetIter i(others);
    while (i.Next()) Zero(w, kSites[At::FwConstraint], X2(i.fv()));
  });
  w.Group(13, [&] { Properties(w, *this); });
}

QV_EXPORT_MODEL(PROPS_LWE)
