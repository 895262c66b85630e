#include "models/flash/PropsFlash2WEntr.h"

#include "identity/ModelExports.h"

namespace {

using qv::CallRow;
using qv::EquationRow;
using qv::kUnnamed;

// The list of equations, each row tagged by its role in the free-water kit.
// The local path's entropies (the last six rows) are walked after its
// K-values; they stand last so that no unnamed row changes its name.
enum class At {
  PhaseFractions = 1, RequiredVF, EntropyBalance, WaterWeight, Enthalpy, Components, FactorSum1, FactorSumWater,
  Factor1, FactorWater, FactorVap, UnitFactor, Smooth1, SmoothWater, SmoothVap, FreeWater,
  RigDensityVap, RigRelation1, RigRelationWater, RigWeight1, RigWeightVap, RigEnthalpyVap, RigDensityWater,
  RigEnthalpyWater, RigEntropyVap, RigEntropyWater, RigDensity1, RigEnthalpy1, RigKValues1, RigKValuesWater,
  RigEntropy1, RigEquilibrium, RigWaterEquilibrium, RigMurphree, RigWaterMurphree, PolDensity1, PolEnthalpy1,
  PolKValues1, PolKValuesWater, PolEntropy1, PolEquilibrium, PolWaterEquilibrium, PolNonCondensible,
  PolNonVolatile, PolMurphree, PolWaterMurphree,
  LocEquilibrium, LocWaterEquilibrium, LocMurphree, LocWaterMurphree, LocFit, LocEnthalpyVap, LocDensityVap,
  LocEnthalpy1, LocMassDensity1, LocWeight1, LocRelation1, LocEnthalpyWater, LocMassDensityWater, LocRelationWater,
  LocWeightVap, LocKValues1, LocK1W, LocKValuesWater,
  ProcFactor1, ProcFactorWater, ProcFactorVap, ProcUnit, FlashPH, FlashPHPol, EnthalpyPV, FlashPV, FlashPVPol,
  EnthalpyTV, FlashTV, FlashTVPol, EnthalpyPT, FlashPT, FlashPTPol, ProcDensityVap, ProcDensityWater,
  ProcRelation1, ProcRelationWater, ProcWeight1, ProcWeightVap, ProcEntropyVap, ProcEntropyWater, ProcDensity1,
  ProcKValues1, ProcKValuesWater, ProcEntropy1, ProcDensity1Pol, ProcKValues1Pol, ProcKValuesWaterPol,
  ProcEntropy1Pol,
  LocEntropyFit1, LocEntropyFitWater, LocEntropyFitVap, LocEntropyVap, LocEntropy1, LocEntropyWater
};
constexpr qv::SiteRow kRows[] = {
    EquationRow(At::PhaseFractions, "Phase_fractions"),
    EquationRow(At::RequiredVF, "Required_VF"),
    EquationRow(At::EntropyBalance, "Entr_constraint"),
    EquationRow(At::WaterWeight, kUnnamed),
    EquationRow(At::Enthalpy, "Enth_constraint"),
    EquationRow(At::Components, "Mole_fractions"),
    EquationRow(At::FactorSum1, "Equilibrium3"),
    EquationRow(At::FactorSumWater, "Equilibrium4"),
    CallRow(At::Factor1, "Equilibrium5", 123036312).Mode(20),
    CallRow(At::FactorWater, "Equilibrium6", 123036920).Mode(20),
    CallRow(At::FactorVap, "Equilibrium7", 123037472).Mode(20),
    EquationRow(At::UnitFactor, "Equilibrium8"),
    EquationRow(At::Smooth1, "Equilibrium5"),
    EquationRow(At::SmoothWater, "Equilibrium6"),
    EquationRow(At::SmoothVap, "Equilibrium7"),
    EquationRow(At::FreeWater, "FW_Constraint"),
    CallRow(At::RigDensityVap, "Rig_dens_mol_vap", 123041504),
    EquationRow(At::RigRelation1, "Rig_mole_dens_liq1"),
    EquationRow(At::RigRelationWater, "Rig_mole_dens_liq2"),
    CallRow(At::RigWeight1, "Rig_MW_liq1", 123042856),
    CallRow(At::RigWeightVap, "Rig_MW_vap", 123043352),
    CallRow(At::RigEnthalpyVap, "Rig_enth_mol_vap", 123044040),
    CallRow(At::RigDensityWater, "Rig_dens_mol_liq2", 123044624),
    CallRow(At::RigEnthalpyWater, "Rig_enth_mol_liq2", 123045208),
    CallRow(At::RigEntropyVap, "Rig_entr_mol_vap", 123045880),
    CallRow(At::RigEntropyWater, "Rig_entr_mol_liq2", 123046464),
    CallRow(At::RigDensity1, "Rig_dens_mol_liq1", 123047288),
    CallRow(At::RigEnthalpy1, "Rig_enth_mol_liq1", 123047992),
    CallRow(At::RigKValues1, "Rig_kvalues1", 123048712),
    CallRow(At::RigKValuesWater, "Rig_kvalues2", 123049552),
    CallRow(At::RigEntropy1, "Rig_entr_mol_liq1", 123050224),
    CallRow(At::RigEquilibrium, "Rig_Equilibrium1a", 123051200),
    EquationRow(At::RigWaterEquilibrium, "Rig_Equilibrium2a"),
    CallRow(At::RigMurphree, "Rig_Equilibrium1b", 123052744),
    EquationRow(At::RigWaterMurphree, "Rig_Equilibrium2b"),
    CallRow(At::PolDensity1, kUnnamed, 123054536),
    CallRow(At::PolEnthalpy1, kUnnamed, 123055472),
    CallRow(At::PolKValues1, kUnnamed, 123056456),
    CallRow(At::PolKValuesWater, kUnnamed, 123057552),
    CallRow(At::PolEntropy1, kUnnamed, 123058464),
    EquationRow(At::PolEquilibrium, kUnnamed),
    EquationRow(At::PolWaterEquilibrium, kUnnamed),
    EquationRow(At::PolNonCondensible, kUnnamed),
    EquationRow(At::PolNonVolatile, kUnnamed),
    EquationRow(At::PolMurphree, kUnnamed),
    EquationRow(At::PolWaterMurphree, kUnnamed),
    CallRow(At::LocEquilibrium, "Loc_Equilibrium1a", 123062816),
    EquationRow(At::LocWaterEquilibrium, "Loc_Equilibrium2a"),
    CallRow(At::LocMurphree, "Loc_Equilibrium1b", 123064592),
    EquationRow(At::LocWaterMurphree, "Loc_Equilibrium2b"),
    CallRow(At::LocFit, "Loc_flash2w_par", 123067328).Mode(10).Fit(),
    CallRow(At::LocEnthalpyVap, "Loc_enth_mol_vap", 123068080),
    CallRow(At::LocDensityVap, "Loc_dens_mol_vap", 123068760),
    CallRow(At::LocEnthalpy1, "Loc_enth_mol_liq1", 123069432),
    CallRow(At::LocMassDensity1, "Loc_dens_mass_liq1", 123070040),
    CallRow(At::LocWeight1, "Loc_molewt_liq1", 123070616),
    EquationRow(At::LocRelation1, "Loc_mole_dens_liq1"),
    CallRow(At::LocEnthalpyWater, "Loc_enth_mol_liq2", 123071616),
    CallRow(At::LocMassDensityWater, "Loc_dens_mass_liq2", 123072272),
    EquationRow(At::LocRelationWater, "Loc_mole_dens_liq2"),
    CallRow(At::LocWeightVap, "Loc_molewt_vap", 123073224),
    CallRow(At::LocKValues1, "Loc_kvalues1", 123073872),
    EquationRow(At::LocK1W, "Loc_K1W"),
    CallRow(At::LocKValuesWater, "Loc_kvalues2", 123074832),
    CallRow(At::ProcFactor1, "Equilibrium5", 123075544).Mode(20),
    CallRow(At::ProcFactorWater, "Equilibrium6", 123076152).Mode(20),
    CallRow(At::ProcFactorVap, "Equilibrium7", 123076712).Mode(20),
    EquationRow(At::ProcUnit, "Equilibrium8"),
    CallRow(At::FlashPH, "Proc_flashPH", 123078640).Mode(100),
    CallRow(At::FlashPHPol, "Proc_flashPHPol", 123080352).Mode(100),
    EquationRow(At::EnthalpyPV, "Enth_constraint"),
    CallRow(At::FlashPV, "Proc_flashPV", 123083048).Mode(100),
    CallRow(At::FlashPVPol, "Proc_flashPVPol", 123084672).Mode(100),
    EquationRow(At::EnthalpyTV, "Enth_constraint"),
    CallRow(At::FlashTV, "Proc_flashTV", 123087352).Mode(100),
    CallRow(At::FlashTVPol, "Proc_flashTVPol", 123088984).Mode(100),
    EquationRow(At::EnthalpyPT, "Enth_constraint"),
    CallRow(At::FlashPT, "Proc_flash", 123091656).Mode(100),
    CallRow(At::FlashPTPol, "Proc_flashPol", 123093272).Mode(100),
    CallRow(At::ProcDensityVap, "Proc_dens_mol_vap", 123094080),
    CallRow(At::ProcDensityWater, "Proc_dens_mol_liq2", 123094664),
    EquationRow(At::ProcRelation1, "Proc_mole_dens_liq1"),
    EquationRow(At::ProcRelationWater, "Proc_mole_dens_liq2"),
    CallRow(At::ProcWeight1, "Proc_MW_liq1", 123096064),
    CallRow(At::ProcWeightVap, "Proc_MW_vap", 123096560),
    CallRow(At::ProcEntropyVap, "Proc_entr_mol_vap", 123097240),
    CallRow(At::ProcEntropyWater, "Proc_entr_mol_liq2", 123097824),
    CallRow(At::ProcDensity1, "Proc_dens_mol_liq1", 123098648),
    CallRow(At::ProcKValues1, "Proc_kvalues1", 123099400),
    CallRow(At::ProcKValuesWater, "Proc_kvalues2", 123100240),
    CallRow(At::ProcEntropy1, "Proc_entr_mol_liq1", 123100912),
    CallRow(At::ProcDensity1Pol, kUnnamed, 123101928),
    CallRow(At::ProcKValues1Pol, kUnnamed, 123102896),
    CallRow(At::ProcKValuesWaterPol, kUnnamed, 123103992),
    CallRow(At::ProcEntropy1Pol, kUnnamed, 123104904),
    CallRow(At::LocEntropyFit1, "Loc_entr_liq1_par", 123105880).Mode(5).Fit(),
    CallRow(At::LocEntropyFitWater, "Loc_entr_liq2_par", 123106464).Mode(5).Fit(),
    CallRow(At::LocEntropyFitVap, "Loc_entr_vap_par", 123107048).Mode(5).Fit(),
    CallRow(At::LocEntropyVap, "Loc_entr_mol_vap", 123107632),
    CallRow(At::LocEntropy1, "Loc_entr_mol_liq1", 123108216),
    CallRow(At::LocEntropyWater, "Loc_entr_mol_liq2", 123108800),
};
constexpr qv::Sites<At> kSites{kRows};

}  // namespace

QV_PROPS_FLASH2W_ENTR::QV_PROPS_FLASH2W_ENTR(bool reg)
    : Described(false), QV_FLASH2W_STREAM_INIT, S(true), SL1(true), SL2(true), SV(true), QV_FLASH2W_PHASES_INIT,
      QV_FLASH2W_EQUILIBRIUM_INIT, DSID_ENTR_VAP(true), DSID_ENTR_LIQ1(true), DSID_ENTR_WAT(true),
      QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH2W_ENTR, QV_GENERICMODEL, "Model PROPS_FLASH2W_ENTR")

void QV_PROPS_FLASH2W_ENTR::Construct() {
  QV_GENERICMODEL::Construct();
  qv::flash::OwnFreeWaterGlobals(*this);
  qv::flash::OwnFreeWaterStream(*this);
  qv::Own(this, {{S, "S"}, {SL1, "SL1"}, {SL2, "SL2"}, {SV, "SV"}});
  qv::flash::OwnFreeWaterPhases(*this);
  qv::flash::OwnFreeWaterEquilibrium(*this);
  qv::Own(this, {{DSID_ENTR_VAP, "DSID_ENTR_VAP"}, {DSID_ENTR_LIQ1, "DSID_ENTR_LIQ1"},
                 {DSID_ENTR_WAT, "DSID_ENTR_WAT"}});
  qv::props::OwnPolymer(*this);
}

void QV_PROPS_FLASH2W_ENTR::SetDims() {
  qv::flash::SizeFreeWater(*this);
  SFLOWC.SetDim(SEGMENTS);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_FLASH2W_ENTR::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::flash::OwnedFreeWaterStatements(qv::Assigner(level, second), *this);
  return result;
}

double QV_PROPS_FLASH2W_ENTR::Sigma123034384() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH2W_ENTR::Sigma123034728() { return qv::props::SumOf(ComponentList().fv(), X1).Value(); }
double QV_PROPS_FLASH2W_ENTR::Sigma123035144() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH2W_ENTR::Sigma123035488() { return qv::props::SumOf(ComponentList().fv(), X2).Value(); }

void QV_PROPS_FLASH2W_ENTR::Describe(qv::Walker& w) {
  using namespace qv::flash;
  static const FreeWaterSites sites(kSites);
  FreeWater f = BindFreeWater(*this);
  WithPolymer(f, *this);
  WithEntropy(f, *this);
  DescribeFreeWater(w, f, sites, 11, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH2W_ENTR)
