#include "models/flash/PropsFlash2W.h"

#include "identity/ModelExports.h"

namespace {

using qv::CallRow;
using qv::EquationRow;
using qv::kUnnamed;

// The list of equations, each row tagged by its role in the free-water kit.
enum class At {
  PhaseFractions = 1, RequiredVF, WaterWeight, Enthalpy, Components, FactorSum1, FactorSumWater, Factor1,
  FactorWater, FactorVap, UnitFactor, Smooth1, SmoothWater, SmoothVap, FreeWater,
  RigDensityVap, RigRelation1, RigRelationWater, RigWeight1, RigWeightVap, RigEnthalpyVap, RigDensityWater,
  RigEnthalpyWater, RigDensity1, RigEnthalpy1, RigKValues1, RigKValuesWater, RigEquilibrium, RigWaterEquilibrium,
  RigMurphree, RigWaterMurphree, PolDensity1, PolEnthalpy1, PolKValues1, PolKValuesWater, PolEquilibrium,
  PolWaterEquilibrium, PolNonCondensible, PolNonVolatile, PolMurphree, PolWaterMurphree,
  LocEquilibrium, LocWaterEquilibrium, LocMurphree, LocWaterMurphree, LocFit, LocEnthalpyVap, LocDensityVap,
  LocEnthalpy1, LocMassDensity1, LocWeight1, LocRelation1, LocEnthalpyWater, LocMassDensityWater, LocRelationWater,
  LocWeightVap, LocKValues1, LocK1W, LocKValuesWater,
  ProcFactor1, ProcFactorWater, ProcFactorVap, ProcUnit, FlashPH, FlashPHPol, EnthalpyPV, FlashPV, FlashPVPol,
  EnthalpyTV, FlashTV, FlashTVPol, EnthalpyPT, FlashPT, FlashPTPol, ProcDensityVap, ProcDensityWater,
  ProcRelation1, ProcRelationWater, ProcWeight1, ProcWeightVap, ProcDensity1, ProcKValues1, ProcKValuesWater,
  ProcDensity1Pol, ProcKValues1Pol, ProcKValuesWaterPol
};
constexpr qv::SiteRow kRows[] = {
    EquationRow(At::PhaseFractions, "Phase_fractions"),
    EquationRow(At::RequiredVF, "Required_VF"),
    EquationRow(At::WaterWeight, kUnnamed),
    EquationRow(At::Enthalpy, "Enth_constraint"),
    EquationRow(At::Components, "Mole_fractions"),
    EquationRow(At::FactorSum1, "Equilibrium3"),
    EquationRow(At::FactorSumWater, "Equilibrium4"),
    CallRow(At::Factor1, "Equilibrium5", 122845008).Mode(20),
    CallRow(At::FactorWater, "Equilibrium6", 122845016).Mode(20),
    CallRow(At::FactorVap, "Equilibrium7", 122845024).Mode(20),
    EquationRow(At::UnitFactor, "Equilibrium8"),
    EquationRow(At::Smooth1, "Equilibrium5"),
    EquationRow(At::SmoothWater, "Equilibrium6"),
    EquationRow(At::SmoothVap, "Equilibrium7"),
    EquationRow(At::FreeWater, "FW_Constraint"),
    CallRow(At::RigDensityVap, "Rig_dens_mol_vap", 122845032),
    EquationRow(At::RigRelation1, "Rig_mole_dens_liq1"),
    EquationRow(At::RigRelationWater, "Rig_mole_dens_liq2"),
    CallRow(At::RigWeight1, "Rig_MW_liq1", 122845040),
    CallRow(At::RigWeightVap, "Rig_MW_vap", 122845048),
    CallRow(At::RigEnthalpyVap, "Rig_enth_mol_vap", 122845056),
    CallRow(At::RigDensityWater, "Rig_dens_mol_liq2", 122845064),
    CallRow(At::RigEnthalpyWater, "Rig_enth_mol_liq2", 122845072),
    CallRow(At::RigDensity1, "Rig_dens_mol_liq1", 122845080),
    CallRow(At::RigEnthalpy1, "Rig_enth_mol_liq1", 122845088),
    CallRow(At::RigKValues1, "Rig_kvalues1", 122845096),
    CallRow(At::RigKValuesWater, "Rig_kvalues2", 122845104),
    CallRow(At::RigEquilibrium, "Rig_Equilibrium1a", 122845112),
    EquationRow(At::RigWaterEquilibrium, "Rig_Equilibrium2a"),
    CallRow(At::RigMurphree, "Rig_Equilibrium1b", 122845120),
    EquationRow(At::RigWaterMurphree, "Rig_Equilibrium2b"),
    CallRow(At::PolDensity1, kUnnamed, 122845128),
    CallRow(At::PolEnthalpy1, kUnnamed, 122845136),
    CallRow(At::PolKValues1, kUnnamed, 122845144),
    CallRow(At::PolKValuesWater, kUnnamed, 122845152),
    EquationRow(At::PolEquilibrium, kUnnamed),
    EquationRow(At::PolWaterEquilibrium, kUnnamed),
    EquationRow(At::PolNonCondensible, kUnnamed),
    EquationRow(At::PolNonVolatile, kUnnamed),
    EquationRow(At::PolMurphree, kUnnamed),
    EquationRow(At::PolWaterMurphree, kUnnamed),
    CallRow(At::LocEquilibrium, "Loc_Equilibrium1a", 122845160),
    EquationRow(At::LocWaterEquilibrium, "Loc_Equilibrium2a"),
    CallRow(At::LocMurphree, "Loc_Equilibrium1b", 122845168),
    EquationRow(At::LocWaterMurphree, "Loc_Equilibrium2b"),
    CallRow(At::LocFit, "Loc_flash2w_par", 122845176).Mode(10).Fit(),
    CallRow(At::LocEnthalpyVap, "Loc_enth_mol_vap", 122845184),
    CallRow(At::LocDensityVap, "Loc_dens_mol_vap", 122845192),
    CallRow(At::LocEnthalpy1, "Loc_enth_mol_liq1", 122845200),
    CallRow(At::LocMassDensity1, "Loc_dens_mass_liq1", 122845208),
    CallRow(At::LocWeight1, "Loc_molewt_liq1", 122845216),
    EquationRow(At::LocRelation1, "Loc_mole_dens_liq1"),
    CallRow(At::LocEnthalpyWater, "Loc_enth_mol_liq2", 122845224),
    CallRow(At::LocMassDensityWater, "Loc_dens_mass_liq2", 122845232),
    EquationRow(At::LocRelationWater, "Loc_mole_dens_liq2"),
    CallRow(At::LocWeightVap, "Loc_molewt_vap", 122845240),
    CallRow(At::LocKValues1, "Loc_kvalues1", 122845248),
    EquationRow(At::LocK1W, "Loc_K1W"),
    CallRow(At::LocKValuesWater, "Loc_kvalues2", 122845256),
    CallRow(At::ProcFactor1, "Equilibrium5", 122845264).Mode(20),
    CallRow(At::ProcFactorWater, "Equilibrium6", 122845272).Mode(20),
    CallRow(At::ProcFactorVap, "Equilibrium7", 122845280).Mode(20),
    EquationRow(At::ProcUnit, "Equilibrium8"),
    CallRow(At::FlashPH, "Proc_flashPH", 122845288).Mode(100),
    CallRow(At::FlashPHPol, "Proc_flashPHPol", 122845296).Mode(100),
    EquationRow(At::EnthalpyPV, "Enth_constraint"),
    CallRow(At::FlashPV, "Proc_flashPV", 122845304).Mode(100),
    CallRow(At::FlashPVPol, "Proc_flashPVPol", 122845312).Mode(100),
    EquationRow(At::EnthalpyTV, "Enth_constraint"),
    CallRow(At::FlashTV, "Proc_flashTV", 122845320).Mode(100),
    CallRow(At::FlashTVPol, "Proc_flashTVPol", 122845328).Mode(100),
    EquationRow(At::EnthalpyPT, "Enth_constraint"),
    CallRow(At::FlashPT, "Proc_flash", 122845336).Mode(100),
    CallRow(At::FlashPTPol, "Proc_flashPol", 122845344).Mode(100),
    CallRow(At::ProcDensityVap, "Proc_dens_mol_vap", 122845352),
    CallRow(At::ProcDensityWater, "Proc_dens_mol_liq2", 122845360),
    EquationRow(At::ProcRelation1, "Proc_mole_dens_liq1"),
    EquationRow(At::ProcRelationWater, "Proc_mole_dens_liq2"),
    CallRow(At::ProcWeight1, "Proc_MW_liq1", 122845368),
    CallRow(At::ProcWeightVap, "Proc_MW_vap", 122845376),
    CallRow(At::ProcDensity1, "Proc_dens_mol_liq1", 122845384),
    CallRow(At::ProcKValues1, "Proc_kvalues1", 122845392),
    CallRow(At::ProcKValuesWater, "Proc_kvalues2", 122845400),
    CallRow(At::ProcDensity1Pol, kUnnamed, 122845408),
    CallRow(At::ProcKValues1Pol, kUnnamed, 122845416),
    CallRow(At::ProcKValuesWaterPol, kUnnamed, 122845424),
};
constexpr qv::Sites<At> kSites{kRows};

}  // namespace

QV_PROPS_FLASH2W::QV_PROPS_FLASH2W(bool reg)
    : Described(false), QV_FLASH2W_STREAM_INIT, QV_FLASH2W_PHASES_INIT, QV_FLASH2W_EQUILIBRIUM_INIT,
      QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH2W, QV_GENERICMODEL, "Model PROPS_FLASH2W")

void QV_PROPS_FLASH2W::Construct() {
  QV_GENERICMODEL::Construct();
  qv::flash::OwnFreeWaterGlobals(*this);
  qv::flash::OwnFreeWaterStream(*this);
  qv::flash::OwnFreeWaterPhases(*this);
  qv::flash::OwnFreeWaterEquilibrium(*this);
  qv::props::OwnPolymer(*this);
}

void QV_PROPS_FLASH2W::SetDims() {
  qv::flash::SizeFreeWater(*this);
  SFLOWC.SetDim(SEGMENTS);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_FLASH2W::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::flash::OwnedFreeWaterStatements(qv::Assigner(level, second), *this);
  return result;
}

double QV_PROPS_FLASH2W::Sigma122843032() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH2W::Sigma122843376() { return qv::props::SumOf(ComponentList().fv(), X1).Value(); }
double QV_PROPS_FLASH2W::Sigma122843792() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH2W::Sigma122844136() { return qv::props::SumOf(ComponentList().fv(), X2).Value(); }

void QV_PROPS_FLASH2W::Describe(qv::Walker& w) {
  using namespace qv::flash;
  static const FreeWaterSites sites(kSites);
  FreeWater f = BindFreeWater(*this);
  WithPolymer(f, *this);
  DescribeFreeWater(w, f, sites, 11, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH2W)
