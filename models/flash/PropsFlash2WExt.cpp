#include "models/flash/PropsFlash2WExt.h"

#include "identity/ModelExports.h"

namespace {

using qv::CallRow;
using qv::EquationRow;
using qv::kUnnamed;

// The list of equations, each row tagged by its role in the free-water kit.
// The rigorous path states the equilibrium before the properties.
enum class At {
  PhaseFractions = 1, RequiredVF, WaterWeight, Enthalpy, Components, FactorSum1, FactorSumWater, Factor1,
  FactorWater, FactorVap, UnitFactor, Smooth1, SmoothWater, SmoothVap, FreeWater,
  RigEquilibrium, RigWaterEquilibrium, RigMurphree, RigWaterMurphree, RigDensityVap, RigDensity1, RigDensityWater,
  RigRelation1, RigRelationWater, RigWeight1, RigWeightVap, RigEnthalpyVap, RigEnthalpy1, RigEnthalpyWater,
  RigKValues1, RigKValuesWater,
  LocEquilibrium, LocWaterEquilibrium, LocMurphree, LocWaterMurphree, LocFit, LocEnthalpyVap, LocDensityVap,
  LocEnthalpy1, LocMassDensity1, LocWeight1, LocRelation1, LocEnthalpyWater, LocMassDensityWater, LocRelationWater,
  LocWeightVap, LocKValues1, LocK1W, LocKValuesWater,
  ProcFactor1, ProcFactorWater, ProcFactorVap, ProcUnit, FlashPH, EnthalpyPV, FlashPV, EnthalpyTV, FlashTV,
  EnthalpyPT, FlashPT, ProcDensityVap, ProcDensity1, ProcDensityWater, ProcRelation1, ProcRelationWater,
  ProcWeight1, ProcWeightVap, ProcKValues1, ProcKValuesWater
};
constexpr qv::SiteRow kRows[] = {
    EquationRow(At::PhaseFractions, "Phase_fractions"),
    EquationRow(At::RequiredVF, "Required_VF"),
    EquationRow(At::WaterWeight, kUnnamed),
    EquationRow(At::Enthalpy, "Enth_constraint"),
    EquationRow(At::Components, "Mole_fractions"),
    EquationRow(At::FactorSum1, "Equilibrium3"),
    EquationRow(At::FactorSumWater, "Equilibrium4"),
    CallRow(At::Factor1, "Equilibrium5", 122944168).Mode(20),
    CallRow(At::FactorWater, "Equilibrium6", 122944776).Mode(20),
    CallRow(At::FactorVap, "Equilibrium7", 122945328).Mode(20),
    EquationRow(At::UnitFactor, "Equilibrium8"),
    EquationRow(At::Smooth1, "Equilibrium5"),
    EquationRow(At::SmoothWater, "Equilibrium6"),
    EquationRow(At::SmoothVap, "Equilibrium7"),
    EquationRow(At::FreeWater, "FW_Constraint"),
    CallRow(At::RigEquilibrium, "Rig_Equilibrium1a", 122949688),
    EquationRow(At::RigWaterEquilibrium, "Rig_Equilibrium2a"),
    CallRow(At::RigMurphree, "Rig_Equilibrium1b", 122951232),
    EquationRow(At::RigWaterMurphree, "Rig_Equilibrium2b"),
    CallRow(At::RigDensityVap, "Rig_dens_mol_vap", 122952704),
    CallRow(At::RigDensity1, "Rig_dens_mol_liq1", 122953376),
    CallRow(At::RigDensityWater, "Rig_dens_mol_liq2", 122953960),
    EquationRow(At::RigRelation1, "Rig_mole_dens_liq1"),
    EquationRow(At::RigRelationWater, "Rig_mole_dens_liq2"),
    CallRow(At::RigWeight1, "Rig_MW_liq1", 122955304),
    CallRow(At::RigWeightVap, "Rig_MW_vap", 122955800),
    CallRow(At::RigEnthalpyVap, "Rig_enth_mol_vap", 122956472),
    CallRow(At::RigEnthalpy1, "Rig_enth_mol_liq1", 122957144),
    CallRow(At::RigEnthalpyWater, "Rig_enth_mol_liq2", 122957728),
    CallRow(At::RigKValues1, "Rig_kvalues1", 122958464),
    CallRow(At::RigKValuesWater, "Rig_kvalues2", 122959304),
    CallRow(At::LocEquilibrium, "Loc_Equilibrium1a", 122960544),
    EquationRow(At::LocWaterEquilibrium, "Loc_Equilibrium2a"),
    CallRow(At::LocMurphree, "Loc_Equilibrium1b", 122962280),
    EquationRow(At::LocWaterMurphree, "Loc_Equilibrium2b"),
    CallRow(At::LocFit, "Loc_flash2w_par", 122964936).Mode(10).Fit(),
    CallRow(At::LocEnthalpyVap, "Loc_enth_mol_vap", 122965688),
    CallRow(At::LocDensityVap, "Loc_dens_mol_vap", 122966360),
    CallRow(At::LocEnthalpy1, "Loc_enth_mol_liq1", 122967032),
    CallRow(At::LocMassDensity1, "Loc_dens_mass_liq1", 122967640),
    CallRow(At::LocWeight1, "Loc_molewt_liq1", 122968216),
    EquationRow(At::LocRelation1, "Loc_mole_dens_liq1"),
    CallRow(At::LocEnthalpyWater, "Loc_enth_mol_liq2", 122969216),
    CallRow(At::LocMassDensityWater, "Loc_dens_mass_liq2", 122969872),
    EquationRow(At::LocRelationWater, "Loc_mole_dens_liq2"),
    CallRow(At::LocWeightVap, "Loc_molewt_vap", 122970824),
    CallRow(At::LocKValues1, "Loc_kvalues1", 122971472),
    EquationRow(At::LocK1W, "Loc_K1W"),
    CallRow(At::LocKValuesWater, "Loc_kvalues2", 122972432),
    CallRow(At::ProcFactor1, "Equilibrium5", 122973144).Mode(20),
    CallRow(At::ProcFactorWater, "Equilibrium6", 122973752).Mode(20),
    CallRow(At::ProcFactorVap, "Equilibrium7", 122974312).Mode(20),
    EquationRow(At::ProcUnit, "Equilibrium8"),
    CallRow(At::FlashPH, kUnnamed, 122976088).Mode(100),
    EquationRow(At::EnthalpyPV, "Enth_constraint"),
    CallRow(At::FlashPV, "Proc_flashPV", 122978616).Mode(100),
    EquationRow(At::EnthalpyTV, "Enth_constraint"),
    CallRow(At::FlashTV, "Proc_flashTV", 122981112).Mode(100),
    EquationRow(At::EnthalpyPT, "Enth_constraint"),
    CallRow(At::FlashPT, kUnnamed, 122983608).Mode(100),
    CallRow(At::ProcDensityVap, "Proc_dens_mol_vap", 122984384),
    CallRow(At::ProcDensity1, "Proc_dens_mol_liq1", 122985056),
    CallRow(At::ProcDensityWater, "Proc_dens_mol_liq2", 122985640),
    EquationRow(At::ProcRelation1, "Proc_mole_dens_liq1"),
    EquationRow(At::ProcRelationWater, "Proc_mole_dens_liq2"),
    CallRow(At::ProcWeight1, "Proc_MW_liq1", 122987000),
    CallRow(At::ProcWeightVap, "Proc_MW_vap", 122987496),
    CallRow(At::ProcKValues1, "Proc_kvalues1", 122988224),
    CallRow(At::ProcKValuesWater, "Proc_kvalues2", 122989064),
};
constexpr qv::Sites<At> kSites{kRows};

}  // namespace

QV_PROPS_FLASH2W_EXT::QV_PROPS_FLASH2W_EXT(bool reg)
    : Described(false), PROPMODE(true), FLASHBASIS(true), RIGOR(true), PROPDAMPING(true), FLASHSMOOTHTOL(true),
      VFR(true), H(true), RHOL1(true), RHOL2(true), MWL1(true), MWL2(true), QV_FLASH2W_EQUILIBRIUM_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH2W_EXT, QV_GENERICMODEL, "Model PROPS_FLASH2W_EXT")

void QV_PROPS_FLASH2W_EXT::Construct() {
  QV_GENERICMODEL::Construct();
  qv::props::RegisterGlobals(this, {{GLOBALFLASHBASIS, "GLOBALFLASHBASIS"},
                                    {GLOBALFLASHSMOOTHTOL, "GLOBALFLASHSMOOTHTOL"},
                                    {GLOBALPROPDAMPING, "GLOBALPROPDAMPING"},
                                    {GLOBALPROPMODE, "GLOBALPROPMODE"},
                                    {MWW, "MWW"},
                                    {WATERID, "WATERID"}});
  qv::flash::RegisterReferences(this, {{EFFTYPE, "EFFTYPE"}, {HL1, "HL1"}, {HL2, "HL2"}, {HV, "HV"}, {LF1, "LF1"},
                                       {LF2, "LF2"}, {MWV, "MWV"}, {P, "P"}, {RHOV, "RHOV"}, {T, "T"}, {VF, "VF"},
                                       {X1, "X1"}, {X2, "X2"}, {Y, "Y"}});
  qv::Own(this, {{PROPMODE, "PROPMODE", "Property calculation method"},
                 {FLASHBASIS, "FLASHBASIS", "Basis for solving flash"}, {RIGOR, "RIGOR"},
                 {PROPDAMPING, "PROPDAMPING", "Local property damping flag"},
                 {FLASHSMOOTHTOL, "FLASHSMOOTHTOL", "Tolerance for SmoothEquation Flash"}, {Z, "Z"}, {VFR, "VFR"},
                 {H, "H"}, {RHOL1, "RHOL1"}, {RHOL2, "RHOL2"}, {MWL1, "MWL1"}, {MWL2, "MWL2"}});
  qv::flash::OwnFreeWaterEquilibrium(*this);
}

void QV_PROPS_FLASH2W_EXT::SetDims() {
  qv::flash::SizeFreeWater(*this);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_FLASH2W_EXT::ExecuteAssignments(int level, int second) {
  using namespace qv::props;
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  const qv::Assigner a(level, second);
  AssignGlobals(a, 1, GLOBALFLASHBASIS, GLOBALFLASHSMOOTHTOL, GLOBALPROPDAMPING, GLOBALPROPMODE, MWW, WATERID);
  Copy(a, PROPMODE, *GLOBALPROPMODE, 7);
  Copy(a, FLASHBASIS, *GLOBALFLASHBASIS, 8);
  a(RIGOR, "DECANT", 9);
  Copy(a, PROPDAMPING, *GLOBALPROPDAMPING, 10);
  Copy(a, FLASHSMOOTHTOL, *GLOBALFLASHSMOOTHTOL, 11);
  qv::flash::FreeWaterEquilibriumStatements(a, *this, 12);
  // The overall composition sums to 1 from the start whatever the number of
  // components; an enclosing model's value still wins.
  Uniform(a, Z, ComponentList().fv(), 21);
  return result;
}

double QV_PROPS_FLASH2W_EXT::Sigma122942240() { return qv::props::SumOf(ComponentList().fv(), *Y).Value(); }
double QV_PROPS_FLASH2W_EXT::Sigma122942584() { return qv::props::SumOf(ComponentList().fv(), *X1).Value(); }
double QV_PROPS_FLASH2W_EXT::Sigma122943000() { return qv::props::SumOf(ComponentList().fv(), *Y).Value(); }
double QV_PROPS_FLASH2W_EXT::Sigma122943344() { return qv::props::SumOf(ComponentList().fv(), *X2).Value(); }

void QV_PROPS_FLASH2W_EXT::Describe(qv::Walker& w) {
  using namespace qv::flash;
  static const FreeWaterSites sites(kSites);
  DescribeFreeWater(w, BindFreeWater(*this), sites, 6, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH2W_EXT)
