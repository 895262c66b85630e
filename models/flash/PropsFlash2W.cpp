/*
 * Builds the three-phase flash in which the second liquid is free water. Its equations are a
 * constant table of rows tagged with roles of the free-water kit, which writes them on whatever
 * variables a binding points to. Construct registers the members group by group, SetDims gives the
 * arrays their index sets, and ExecuteAssignments adds the kit's statements after the base's.
 * Describe makes the binding, extends it with the polymer members and passes both binding and
 * table to the kit.
 */
#include "models/flash/PropsFlash2W.h"

#include "identity/ModelExports.h"

namespace {
namespace flash2w {

using namespace qv::flash;
using R = FreeWaterRole;

// The list of equations, each row tagged by its role in the free-water kit.
constexpr RoleRow<FreeWaterRole> kRows[] = {
    EquationRow(R::PhaseFractions, "Phase_fractions"),
    EquationRow(R::RequiredVF, "Required_VF"),
    EquationRow(R::WaterWeight, Unnamed{3}),
    EquationRow(R::Enthalpy, "Enth_constraint"),
    EquationRow(R::Components, "Mole_fractions"),
    EquationRow(R::FactorSum1, "Equilibrium3"),
    EquationRow(R::FactorSumWater, "Equilibrium4"),
    CallRow(R::Factor1, "Equilibrium5", 122844960).Mode(20),
    CallRow(R::FactorWater, "Equilibrium6", 122845568).Mode(20),
    CallRow(R::FactorVap, "Equilibrium7", 122846120).Mode(20),
    EquationRow(R::UnitFactor, "Equilibrium8"),
    EquationRow(R::Smooth1, "Equilibrium5"),
    EquationRow(R::SmoothWater, "Equilibrium6"),
    EquationRow(R::SmoothVap, "Equilibrium7"),
    EquationRow(R::FreeWater, "FW_Constraint"),
    CallRow(R::RigDensityVap, "Rig_dens_mol_vap", 122845032),
    EquationRow(R::RigRelation1, "Rig_mole_dens_liq1"),
    EquationRow(R::RigRelationWater, "Rig_mole_dens_liq2"),
    CallRow(R::RigWeight1, "Rig_MW_liq1", 122845040),
    CallRow(R::RigWeightVap, "Rig_MW_vap", 122845048),
    CallRow(R::RigEnthalpyVap, "Rig_enth_mol_vap", 122845056),
    CallRow(R::RigDensityWater, "Rig_dens_mol_liq2", 122845064),
    CallRow(R::RigEnthalpyWater, "Rig_enth_mol_liq2", 122845072),
    CallRow(R::RigDensity1, "Rig_dens_mol_liq1", 122845080),
    CallRow(R::RigEnthalpy1, "Rig_enth_mol_liq1", 122845088),
    CallRow(R::RigKValues1, "Rig_kvalues1", 122845096),
    CallRow(R::RigKValuesWater, "Rig_kvalues2", 122845104),
    CallRow(R::RigEquilibrium, "Rig_Equilibrium1a", 122845112),
    EquationRow(R::RigWaterEquilibrium, "Rig_Equilibrium2a"),
    CallRow(R::RigMurphree, "Rig_Equilibrium1b", 122845120),
    EquationRow(R::RigWaterMurphree, "Rig_Equilibrium2b"),
    CallRow(R::PolDensity1, Unnamed{32}, 122845128),
    CallRow(R::PolEnthalpy1, Unnamed{33}, 122845136),
    CallRow(R::PolKValues1, Unnamed{34}, 122845144),
    CallRow(R::PolKValuesWater, Unnamed{35}, 122845152),
    EquationRow(R::PolEquilibrium, Unnamed{36}),
    EquationRow(R::PolWaterEquilibrium, Unnamed{37}),
    EquationRow(R::PolNonCondensible, Unnamed{38}),
    EquationRow(R::PolNonVolatile, Unnamed{39}),
    EquationRow(R::PolMurphree, Unnamed{40}),
    EquationRow(R::PolWaterMurphree, Unnamed{41}),
    CallRow(R::LocEquilibrium, "Loc_Equilibrium1a", 122845160),
    EquationRow(R::LocWaterEquilibrium, "Loc_Equilibrium2a"),
    CallRow(R::LocMurphree, "Loc_Equilibrium1b", 122845168),
    EquationRow(R::LocWaterMurphree, "Loc_Equilibrium2b"),
    CallRow(R::LocFit, "Loc_flash2w_par", 122873136).Mode(10).Fit(),
    CallRow(R::LocEnthalpyVap, "Loc_enth_mol_vap", 122845184),
    CallRow(R::LocDensityVap, "Loc_dens_mol_vap", 122845192),
    CallRow(R::LocEnthalpy1, "Loc_enth_mol_liq1", 122845200),
    CallRow(R::LocMassDensity1, "Loc_dens_mass_liq1", 122845208),
    CallRow(R::LocWeight1, "Loc_molewt_liq1", 122845216),
    EquationRow(R::LocRelation1, "Loc_mole_dens_liq1"),
    CallRow(R::LocEnthalpyWater, "Loc_enth_mol_liq2", 122845224),
    CallRow(R::LocMassDensityWater, "Loc_dens_mass_liq2", 122845232),
    EquationRow(R::LocRelationWater, "Loc_mole_dens_liq2"),
    CallRow(R::LocWeightVap, "Loc_molewt_vap", 122845240),
    CallRow(R::LocKValues1, "Loc_kvalues1", 122845248),
    EquationRow(R::LocK1W, "Loc_K1W"),
    CallRow(R::LocKValuesWater, "Loc_kvalues2", 122845256),
    CallRow(R::ProcFactor1, "Equilibrium5", 122881352).Mode(20),
    CallRow(R::ProcFactorWater, "Equilibrium6", 122881960).Mode(20),
    CallRow(R::ProcFactorVap, "Equilibrium7", 122882512).Mode(20),
    EquationRow(R::ProcUnit, "Equilibrium8"),
    CallRow(R::FlashPH, "Proc_flashPH", 122884440).Mode(100),
    CallRow(R::FlashPHPol, "Proc_flashPHPol", 122886152).Mode(100),
    EquationRow(R::EnthalpyPV, "Enth_constraint"),
    CallRow(R::FlashPV, "Proc_flashPV", 122888848).Mode(100),
    CallRow(R::FlashPVPol, "Proc_flashPVPol", 122890472).Mode(100),
    EquationRow(R::EnthalpyTV, "Enth_constraint"),
    CallRow(R::FlashTV, "Proc_flashTV", 122893144).Mode(100),
    CallRow(R::FlashTVPol, "Proc_flashTVPol", 122894768).Mode(100),
    EquationRow(R::EnthalpyPT, "Enth_constraint"),
    CallRow(R::FlashPT, "Proc_flash", 122897440).Mode(100),
    CallRow(R::FlashPTPol, "Proc_flashPol", 122899056).Mode(100),
    CallRow(R::ProcDensityVap, "Proc_dens_mol_vap", 122845352),
    CallRow(R::ProcDensityWater, "Proc_dens_mol_liq2", 122845360),
    EquationRow(R::ProcRelation1, "Proc_mole_dens_liq1"),
    EquationRow(R::ProcRelationWater, "Proc_mole_dens_liq2"),
    CallRow(R::ProcWeight1, "Proc_MW_liq1", 122845368),
    CallRow(R::ProcWeightVap, "Proc_MW_vap", 122845376),
    CallRow(R::ProcDensity1, "Proc_dens_mol_liq1", 122845384),
    CallRow(R::ProcKValues1, "Proc_kvalues1", 122845392),
    CallRow(R::ProcKValuesWater, "Proc_kvalues2", 122845400),
    CallRow(R::ProcDensity1Pol, Unnamed{84}, 122845408),
    CallRow(R::ProcKValues1Pol, Unnamed{85}, 122845416),
    CallRow(R::ProcKValuesWaterPol, Unnamed{86}, 122845424),
};
// Roles ending in 1 are for the organic liquid and those with Water for the free-water liquid. No
// path has a molar weight call for the water phase: row 3, WaterWeight, is an equation that stands
// ahead of the paths. Its equilibrium rows are equations as well, while the organic liquid's
// rigorous and local ones are calls. Unnamed numbers are one-based row positions, so a row added
// before PolDensity1, row 32, would shift it, the nine polymer rows after it and rows 84 to 86,
// and they would all need new numbers.
constexpr RoleTable kTable{kRows};

}  // namespace flash2w
}  // namespace

// C++ initialises members in the order of their declaration, whatever the order here, so this list
// keeps to the order of the macros in the header. With reg false nothing is registered and the
// caller has to see to Construct.
QV_PROPS_FLASH2W::QV_PROPS_FLASH2W(bool reg)
    : Described(false),
      QV_FLASH2W_STREAM_INIT,
      QV_TWO_LIQUID_PHASES_INIT,
      QV_FLASH2W_EQUILIBRIUM_INIT,
      QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH2W, QV_GENERICMODEL, "Model PROPS_FLASH2W")

void QV_PROPS_FLASH2W::Construct() {
  // The base registers first, then the members follow in the order in which the header declares
  // them.
  QV_GENERICMODEL::Construct();
  qv::flash::OwnFreeWaterGlobals(*this);
  qv::flash::OwnFreeWaterStream(*this);
  qv::flash::OwnTwoLiquidPhases(*this);
  qv::flash::OwnFreeWaterEquilibrium(*this);
  qv::props::OwnPolymer(*this);
}

void QV_PROPS_FLASH2W::SetDims() {
  qv::flash::SizeFreeWater(*this);
  // SFLOWC is indexed by SEGMENTS and not by the component list, so it gets its dimension in a
  // statement of its own. The two sets can differ in length, and using one for the other would
  // give the wrong number of elements.
  SFLOWC.SetDim(SEGMENTS);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_FLASH2W::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  // The Assigner is a temporary that lives until the end of this statement. Further statements of
  // this class would need a named one, as the two-phase flashes have, built with the same
  // unreduced level.
  qv::flash::OwnedFreeWaterStatements(qv::Assigner(level, second), *this);
  return result;
}

// The four sums form two pairs, Y with X1 and Y with X2, one pair for each liquid. They read the
// current values, so a sum is 1 only once its composition is normalised or solved.
double QV_PROPS_FLASH2W::Sigma122843032() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH2W::Sigma122843376() { return qv::props::SumOf(ComponentList().fv(), X1).Value(); }
// Gives the same result as Sigma122843032 under a second name, so a change in how Y is summed has
// to be made in both.
double QV_PROPS_FLASH2W::Sigma122843792() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH2W::Sigma122844136() { return qv::props::SumOf(ComponentList().fv(), X2).Value(); }

void QV_PROPS_FLASH2W::Describe(qv::Walker& w) {
  using namespace flash2w;
  using namespace qv::flash;
  // The binding is built in steps. WithPolymer has to come before DescribeFreeWater, because the
  // table holds polymer rows and the kit reaches the polymer members through the binding. The
  // number 11 starts the four groups, 11 to 14.
  FreeWater f = BindFreeWater(*this);
  WithPolymer(f, *this);
  DescribeFreeWater(w, f, kTable, 11, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH2W)
