/*
 * Sets up a flash into a vapour and two liquids as a model that owns its whole stream. The class
 * holds the members and their registration, while the shared three-phase kit holds the sizes, the
 * default statements and the equations. Describe() joins the two: it binds the members into one
 * structure and hands it over with the row table, which gives each equation its name, its number
 * and its place. Construct() has to run before the members are known to the model, and it
 * registers them in the order in which the class declares them.
 */
#include "models/flash/PropsFlash3.h"

#include "identity/ModelExports.h"

namespace {
namespace flash3 {

using namespace qv::flash;
using R = ThreePhaseRole;

// The list of equations. The last row is the liquid-liquid distribution of
// a non-volatile component, walked right after the NONVOLATILES rows.
constexpr RoleRow<ThreePhaseRole> kRows[] = {
    EquationRow(R::PhaseFractions, "Phase_fractions"),
    EquationRow(R::RequiredVF, "Required_VF"),
    EquationRow(R::Enthalpy, "Enth_constraint"),
    EquationRow(R::Components, "Comp_constraint"),
    EquationRow(R::FactorSum1, "Equilibrium3"),
    EquationRow(R::FactorSum2, "Equilibrium4"),
    CallRow(R::Factor1, "Equilibrium5", 122472152).Mode(20),
    CallRow(R::Factor2, "Equilibrium6", 122472760).Mode(20),
    CallRow(R::FactorV, "Equilibrium7", 122473312).Mode(20),
    EquationRow(R::UnitFactor, "Equilibrium8"),
    EquationRow(R::Smooth1, "Equilibrium5"),
    EquationRow(R::Smooth2, "Equilibrium6"),
    EquationRow(R::SmoothV, "Equilibrium7"),
    CallRow(R::StabilityFit, "Loc_flash3_par", 122479248).Mode(25).Fit(),
    CallRow(R::StabilityFitDamped, "Loc_flash3_par", 122481816).Mode(25).Fit(),
    EquationRow(R::NoLock1, Unnamed{16}),
    EquationRow(R::NoLock2, Unnamed{17}),
    CallRow(R::RigEnthalpyVap, "Rig_enth_mol_vap", 122480048),
    CallRow(R::RigDensityVap, "Rig_dens_mol_vap", 122480056),
    EquationRow(R::RigRelation1, "Rig_mole_dens_liq1"),
    EquationRow(R::RigRelation2, "Rig_mole_dens_liq2"),
    CallRow(R::RigWeight1, "Rig_MW_liq1", 122480064),
    CallRow(R::RigWeight2, "Rig_MW_liq2", 122480072),
    CallRow(R::RigWeightVap, "Rig_MW_vap", 122480080),
    CallRow(R::RigEnthalpy1, "Rig_enth_mol_liq1", 122480088),
    CallRow(R::RigDensity1, "Rig_dens_mol_liq1", 122480096),
    CallRow(R::RigEnthalpy2, "Rig_enth_mol_liq2", 122480104),
    CallRow(R::RigDensity2, "Rig_dens_mol_liq2", 122480112),
    CallRow(R::RigK1, "Rig_kvalues1", 122480120),
    CallRow(R::RigK2, "Rig_kvalues2", 122480128),
    CallRow(R::RigEquilibrium1, "Rig_Equilibrium1a", 122480136),
    CallRow(R::RigEquilibrium2, "Rig_Equilibrium2a", 122480144),
    CallRow(R::RigMurphree1, "Rig_Equilibrium1b", 122480152),
    CallRow(R::RigMurphree2, "Rig_Equilibrium2b", 122480160),
    CallRow(R::PolEnthalpy1, Unnamed{35}, 122480168),
    CallRow(R::PolDensity1, Unnamed{36}, 122480176),
    CallRow(R::PolEnthalpy2, Unnamed{37}, 122480184),
    CallRow(R::PolDensity2, Unnamed{38}, 122480192),
    CallRow(R::PolK1, Unnamed{39}, 122480200),
    CallRow(R::PolK2, Unnamed{40}, 122480208),
    EquationRow(R::PolVaporization1, Unnamed{41}),
    EquationRow(R::PolVaporization2, Unnamed{42}),
    EquationRow(R::PolNonCondensible1, Unnamed{43}),
    EquationRow(R::PolNonCondensible2, Unnamed{44}),
    EquationRow(R::PolNonVolatile, Unnamed{45}),
    EquationRow(R::PolMurphree1, Unnamed{46}),
    EquationRow(R::PolMurphree2, Unnamed{47}),
    CallRow(R::LocFit, "Loc_flash3_par", 122506856).Mode(25).Fit(),
    CallRow(R::LocFitDamped, "Loc_flash3_par", 122509424).Mode(25).Fit(),
    CallRow(R::LocEquilibrium1, "Loc_Equilibrium1a", 122480232),
    CallRow(R::LocEquilibrium2, "Loc_Equilibrium2a", 122480240),
    CallRow(R::LocMurphree1, "Loc_Equilibrium1b", 122480248),
    CallRow(R::LocMurphree2, "Loc_Equilibrium2b", 122480256),
    CallRow(R::LocEnthalpyVap, "Loc_enth_mol_vap", 122480264),
    CallRow(R::LocDensityVap, "Loc_dens_mol_vap", 122480272),
    CallRow(R::LocEnthalpy1, "Loc_enth_mol_liq1", 122480280),
    CallRow(R::LocMassDensity1, "Loc_dens_mass_liq1", 122480288),
    CallRow(R::LocWeight1, "Loc_MW_liq1", 122480296),
    EquationRow(R::LocRelation1, "Loc_mole_dens_liq1"),
    CallRow(R::LocEnthalpy2, "Loc_enth_mol_liq2", 122480304),
    CallRow(R::LocMassDensity2, "Loc_dens_mass_liq2", 122480312),
    CallRow(R::LocWeight2, "Loc_MW_liq2", 122480320),
    EquationRow(R::LocRelation2, "Loc_mole_dens_liq2"),
    CallRow(R::LocWeightVap, "Loc_MW_vap", 122480328),
    CallRow(R::LocK1, "Loc_kvalues1", 122480336),
    CallRow(R::LocK2, "Loc_kvalues2", 122480344),
    CallRow(R::ProcFactor1, "Equilibrium5", 122522776).Mode(20),
    CallRow(R::ProcFactor2, "Equilibrium6", 122523384).Mode(20),
    CallRow(R::ProcFactorV, "Equilibrium7", 122523936).Mode(20),
    EquationRow(R::ProcUnit, "Equilibrium8"),
    CallRow(R::FlashPH, "Proc_flashPH", 122525864).Mode(100),
    CallRow(R::FlashPHPol, "Proc_flashPHPol", 122527576).Mode(100),
    EquationRow(R::EnthalpyPV, "Enth_constraint"),
    CallRow(R::FlashPV, "Proc_flashPV", 122530272).Mode(100),
    CallRow(R::FlashPVPol, "Proc_flashPVPol", 122531896).Mode(100),
    EquationRow(R::EnthalpyTV, "Enth_constraint"),
    CallRow(R::FlashTV, "Proc_flashTV", 122534568).Mode(100),
    CallRow(R::FlashTVPol, "Proc_flashTVPol", 122536192).Mode(100),
    EquationRow(R::EnthalpyPT, "Enth_constraint"),
    CallRow(R::FlashPT, "Proc_flash", 122538864).Mode(100),
    CallRow(R::FlashPTPol, "Proc_flashPol", 122540488).Mode(100),
    CallRow(R::ProcDensity1, "Proc_dens_mol_liq1", 122480440),
    CallRow(R::ProcK1, "Proc_kvalues1", 122480448),
    CallRow(R::ProcDensity2, "Proc_dens_mol_liq2", 122480456),
    CallRow(R::ProcK2, "Proc_kvalues2", 122480464),
    CallRow(R::ProcDensity1Pol, Unnamed{86}, 122480472),
    CallRow(R::ProcK1Pol, Unnamed{87}, 122480480),
    CallRow(R::ProcDensity2Pol, Unnamed{88}, 122480488),
    CallRow(R::ProcK2Pol, Unnamed{89}, 122480496),
    CallRow(R::ProcDensityVap, "Proc_dens_mol_vap", 122480504),
    EquationRow(R::ProcRelation1, "Proc_mole_dens_liq1"),
    EquationRow(R::ProcRelation2, "Proc_mole_dens_liq2"),
    CallRow(R::ProcWeight1, "Proc_MW_liq1", 122480512),
    CallRow(R::ProcWeight2, "Proc_MW_liq2", 122480520),
    CallRow(R::ProcWeightVap, "Proc_MW_vap", 122480528),
    EquationRow(R::PolDistribution, "Rig_Equilibrium3"),
};
// Each role appears once, while names may recur: Loc_flash3_par names four rows, the plain and
// damped fits of the stability test and of the local path. Unnamed{n} holds the row's position
// counted from one, so NoLock1 is 16, PolEnthalpy1 is 35 and ProcDensity1Pol is 86. Keep that
// match when a row is added. FlashPH has no enthalpy row ahead of it, whereas the PV, TV and PT
// flashes have one each.
constexpr RoleTable kTable{kRows};

}  // namespace flash3
}  // namespace

// Passing false to the base puts registration off until the body, when all members exist and can
// be handed over. The macros expand to initialisers in the order of the member macros in the
// class; C++ initialises in declaration order whatever the list says, so the two should be kept
// alike.
QV_PROPS_FLASH3::QV_PROPS_FLASH3(bool reg)
    : Described(false),
      QV_FLASH3_OPTIONS_INIT,
      QV_TWO_LIQUID_STREAM_INIT,
      QV_TWO_LIQUID_PHASES_INIT,
      QV_FLASH3_EQUILIBRIUM_INIT,
      QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH3, QV_GENERICMODEL, "Model PROPS_FLASH3")

void QV_PROPS_FLASH3::Construct() {
  using namespace qv::flash;
  // Inherited members are registered before those of this class.
  QV_GENERICMODEL::Construct();
  // The helpers take the whole object and find the members by name, so a member renamed in the
  // class breaks the build here and not the run.
  OwnThreePhaseGlobals(*this);
  // The sets NONCONDENSIBLES and NONVOLATILES are declared apart from the macro of the other
  // globals and so have a call of their own. The polymer rows of the table treat such components
  // separately.
  OwnGlobalSets(*this);
  OwnThreePhaseOptions(*this);
  // Unlike QV_PROPS_FLASH2W_EXT, which refers to an enclosing model's stream, this flash registers
  // the stream as its own variables.
  OwnTwoLiquidStream(*this);
  OwnTwoLiquidPhases(*this);
  OwnThreePhaseEquilibrium(*this);
  // The polymer members close the list, as they do in the class and in the initialiser list.
  qv::props::OwnPolymer(*this);
}

void QV_PROPS_FLASH3::SetDims() {
  // Own arrays are sized before the base's SetDims() runs; the other overrides here call the base
  // first.
  qv::flash::SizeThreePhase(*this);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_FLASH3::ExecuteAssignments(int level, int second) {
  // The base works one level down: for level 2 it receives 1, while the statements of this class
  // receive 2.
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  // All defaults of this class come from the kit, numbering included, so a change there reaches
  // each model that calls it. The temporary Assigner lives until the end of this statement, which
  // is long enough for the call.
  qv::flash::OwnedThreePhaseStatements(qv::Assigner(level, second), *this);
  // Only the base's result is returned; the kit's call gives none back here.
  return result;
}

// The fractions are this object's own arrays, so no dereference is needed. The total is worked out
// anew at each call.
double QV_PROPS_FLASH3::Sigma122470216() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH3::Sigma122470568() { return qv::props::SumOf(ComponentList().fv(), X1).Value(); }
// Repeats the vapour total of Sigma122470216() under a second number, as the partner of the X2 sum
// below.
double QV_PROPS_FLASH3::Sigma122470984() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH3::Sigma122471328() { return qv::props::SumOf(ComponentList().fv(), X2).Value(); }

void QV_PROPS_FLASH3::Describe(qv::Walker& w) {
  using namespace flash3;
  // BindThreePhase() gives a complete binding for this model, so it goes straight to the kit; a
  // model with more properties has to extend it first. Groups are numbered from 15.
  DescribeThreePhase(w, BindThreePhase(*this), kTable, 15, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH3)
