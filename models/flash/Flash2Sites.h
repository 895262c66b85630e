// The list of equations of the two-phase flash, which the flash that owns
// its stream and the one whose stream is an enclosing model's share: names,
// call numbers, modes and flags in list order. The tags name each row's role
// in the flash kit.
#pragma once

#include "frame/Sites.h"

namespace qv {
namespace flash {
namespace flash2 {

enum class At {
  PhaseFractions = 1, RequiredVF, Enthalpy, Components, FactorSum, FactorLiq, FactorVap, UnitFactor, SmoothLiq,
  SmoothVap,
  RigEnthalpyVap, RigDensityVap, RigRelation, RigWeightLiq, RigWeightVap, RigEnthalpyLiq, RigDensityLiq,
  RigEquilibrium, RigMurphree, PolEnthalpyLiq, PolDensityLiq, PolKValues, PolEquilibrium, PolNonCondensible,
  PolNonVolatile, PolMurphree,
  LocFit, LocFitDamped, LocEquilibrium, LocMurphree, LocEnthalpyVap, LocDensityVap, LocEnthalpyLiq,
  LocMassDensityLiq, LocWeightLiq, LocRelation, LocWeightVap, LocKValues,
  ProcFactorLiq, ProcFactorVap, ProcUnit, FlashPH, FlashPHPol, EnthalpyPV, FlashPV, FlashPVPol, EnthalpyTV,
  FlashTV, FlashTVPol, EnthalpyPT, FlashPT, FlashPTPol, ProcDensityLiq, ProcKValues, ProcDensityLiqPol,
  ProcKValuesPol, ProcDensityVap, ProcRelation, ProcWeightLiq, ProcWeightVap
};

constexpr SiteRow kRows[] = {
    EquationRow(At::PhaseFractions, "Phase_fractions"),
    EquationRow(At::RequiredVF, "Required_VF"),
    EquationRow(At::Enthalpy, "Enth_constraint"),
    EquationRow(At::Components, "Comp_constraint"),
    EquationRow(At::FactorSum, "Equilibrium2"),
    CallRow(At::FactorLiq, "Equilibrium3", 122208488).Mode(20),
    CallRow(At::FactorVap, "Equilibrium4", 122209088).Mode(20),
    EquationRow(At::UnitFactor, "Equilibrium5"),
    EquationRow(At::SmoothLiq, "Equilibrium3"),
    EquationRow(At::SmoothVap, "Equilibrium4"),
    CallRow(At::RigEnthalpyVap, "Rig_enth_mol_vap", 122212008),
    CallRow(At::RigDensityVap, "Rig_dens_mol_vap", 122212704),
    EquationRow(At::RigRelation, "Rig_mole_dens_liq"),
    CallRow(At::RigWeightLiq, "Rig_MW_liq", 122213616),
    CallRow(At::RigWeightVap, "Rig_MW_vap", 122214112),
    CallRow(At::RigEnthalpyLiq, "Rig_enth_mol_liq", 122214952),
    CallRow(At::RigDensityLiq, "Rig_dens_mol_liq", 122215648),
    CallRow(At::RigEquilibrium, "Rig_Equilibrium1a", 122216624),
    CallRow(At::RigMurphree, "Rig_Equilibrium1b", 122217672),
    CallRow(At::PolEnthalpyLiq, kUnnamed, 122218728),
    CallRow(At::PolDensityLiq, kUnnamed, 122219664),
    CallRow(At::PolKValues, kUnnamed, 122220648),
    EquationRow(At::PolEquilibrium, "Rig_Equilibrium1a"),
    EquationRow(At::PolNonCondensible, kUnnamed),
    EquationRow(At::PolNonVolatile, kUnnamed),
    EquationRow(At::PolMurphree, "Rig_Equilibrium1b"),
    CallRow(At::LocFit, "Loc_flash2_par", 122224064).Mode(10).Fit(),
    CallRow(At::LocFitDamped, "Loc_flash2_par", 122225624).Mode(10).Fit(),
    CallRow(At::LocEquilibrium, "Loc_Equilibrium1a", 122226808),
    CallRow(At::LocMurphree, "Loc_Equilibrium1b", 122228064),
    CallRow(At::LocEnthalpyVap, "Loc_enth_mol_vap", 122228880),
    CallRow(At::LocDensityVap, "Loc_dens_mol_vap", 122229552),
    CallRow(At::LocEnthalpyLiq, "Loc_enth_mol_liq", 122230224),
    CallRow(At::LocMassDensityLiq, "Loc_dens_mass_liq", 122230832),
    CallRow(At::LocWeightLiq, "Loc_MW_liq1", 122231408),
    EquationRow(At::LocRelation, "Loc_mole_dens_liq"),
    CallRow(At::LocWeightVap, "Loc_MW_vap", 122232400),
    CallRow(At::LocKValues, "Loc_kvalues1", 122233048),
    CallRow(At::ProcFactorLiq, "Equilibrium3", 122233720).Mode(20),
    CallRow(At::ProcFactorVap, "Equilibrium4", 122234320).Mode(20),
    EquationRow(At::ProcUnit, "Equilibrium5"),
    CallRow(At::FlashPH, "Proc_flashPH", 122235912).Mode(100),
    CallRow(At::FlashPHPol, "Proc_flashPHPol", 122237368).Mode(100),
    EquationRow(At::EnthalpyPV, "Enth_constraint"),
    CallRow(At::FlashPV, "Proc_flashPV", 122239496).Mode(100),
    CallRow(At::FlashPVPol, "Proc_flashPVOL", 122240872).Mode(100),
    EquationRow(At::EnthalpyTV, "Enth_constraint"),
    CallRow(At::FlashTV, "Proc_flashTV", 122242984).Mode(100),
    CallRow(At::FlashTVPol, "Proc_flashTVOL", 122244360).Mode(100),
    EquationRow(At::EnthalpyPT, "Enth_constraint"),
    CallRow(At::FlashPT, "Proc_flash", 122246472).Mode(100),
    CallRow(At::FlashPTPol, "Proc_flashPol", 122247840).Mode(100),
    CallRow(At::ProcDensityLiq, "Proc_dens_mol_liq", 122248784),
    CallRow(At::ProcKValues, "Proc_kvalues", 122249544),
    CallRow(At::ProcDensityLiqPol, "Proc_dens_mol_liqPol", 122250584),
    CallRow(At::ProcKValuesPol, "Proc_kvaluesPol", 122251592),
    CallRow(At::ProcDensityVap, "Proc_dens_mol_vap", 122252296),
    EquationRow(At::ProcRelation, "Proc_mole_dens_liq"),
    CallRow(At::ProcWeightLiq, "Proc_MW_liq", 122253208),
    CallRow(At::ProcWeightVap, "Proc_MW_vap", 122253704),
};
constexpr Sites<At> kSites{kRows};

}  // namespace flash2
}  // namespace flash
}  // namespace qv
