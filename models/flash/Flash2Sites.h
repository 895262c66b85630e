// The list of equations of the two-phase flash, which the flash that owns
// its stream and the one whose stream is an enclosing model's share: names,
// call numbers, modes and flags in list order, each row with its role in
// the flash kit.
#pragma once

#include "models/flash/kit/TwoPhase.h"

namespace qv {
namespace flash {
namespace flash2 {

using R = TwoPhaseRole;

constexpr RoleRow<TwoPhaseRole> kRows[] = {
    EquationRow(R::PhaseFractions, "Phase_fractions"),
    EquationRow(R::RequiredVF, "Required_VF"),
    EquationRow(R::Enthalpy, "Enth_constraint"),
    EquationRow(R::Components, "Comp_constraint"),
    EquationRow(R::FactorSum, "Equilibrium2"),
    CallRow(R::FactorLiq, "Equilibrium3", 122208488).Mode(20),
    CallRow(R::FactorVap, "Equilibrium4", 122209088).Mode(20),
    EquationRow(R::UnitFactor, "Equilibrium5"),
    EquationRow(R::SmoothLiq, "Equilibrium3"),
    EquationRow(R::SmoothVap, "Equilibrium4"),
    CallRow(R::RigEnthalpyVap, "Rig_enth_mol_vap", 122212008),
    CallRow(R::RigDensityVap, "Rig_dens_mol_vap", 122212704),
    EquationRow(R::RigRelation, "Rig_mole_dens_liq"),
    CallRow(R::RigWeightLiq, "Rig_MW_liq", 122213616),
    CallRow(R::RigWeightVap, "Rig_MW_vap", 122214112),
    CallRow(R::RigEnthalpyLiq, "Rig_enth_mol_liq", 122214952),
    CallRow(R::RigDensityLiq, "Rig_dens_mol_liq", 122215648),
    CallRow(R::RigEquilibrium, "Rig_Equilibrium1a", 122216624),
    CallRow(R::RigMurphree, "Rig_Equilibrium1b", 122217672),
    CallRow(R::PolEnthalpyLiq, Unnamed{20}, 122218728),
    CallRow(R::PolDensityLiq, Unnamed{21}, 122219664),
    CallRow(R::PolKValues, Unnamed{22}, 122220648),
    EquationRow(R::PolEquilibrium, "Rig_Equilibrium1a"),
    EquationRow(R::PolNonCondensible, Unnamed{24}),
    EquationRow(R::PolNonVolatile, Unnamed{25}),
    EquationRow(R::PolMurphree, "Rig_Equilibrium1b"),
    CallRow(R::LocFit, "Loc_flash2_par", 122224064).Mode(10).Fit(),
    CallRow(R::LocFitDamped, "Loc_flash2_par", 122225624).Mode(10).Fit(),
    CallRow(R::LocEquilibrium, "Loc_Equilibrium1a", 122226808),
    CallRow(R::LocMurphree, "Loc_Equilibrium1b", 122228064),
    CallRow(R::LocEnthalpyVap, "Loc_enth_mol_vap", 122228880),
    CallRow(R::LocDensityVap, "Loc_dens_mol_vap", 122229552),
    CallRow(R::LocEnthalpyLiq, "Loc_enth_mol_liq", 122230224),
    CallRow(R::LocMassDensityLiq, "Loc_dens_mass_liq", 122230832),
    CallRow(R::LocWeightLiq, "Loc_MW_liq1", 122231408),
    EquationRow(R::LocRelation, "Loc_mole_dens_liq"),
    CallRow(R::LocWeightVap, "Loc_MW_vap", 122232400),
    CallRow(R::LocKValues, "Loc_kvalues1", 122233048),
    CallRow(R::ProcFactorLiq, "Equilibrium3", 122233720).Mode(20),
    CallRow(R::ProcFactorVap, "Equilibrium4", 122234320).Mode(20),
    EquationRow(R::ProcUnit, "Equilibrium5"),
    CallRow(R::FlashPH, "Proc_flashPH", 122235912).Mode(100),
    CallRow(R::FlashPHPol, "Proc_flashPHPol", 122237368).Mode(100),
    EquationRow(R::EnthalpyPV, "Enth_constraint"),
    CallRow(R::FlashPV, "Proc_flashPV", 122239496).Mode(100),
    CallRow(R::FlashPVPol, "Proc_flashPVOL", 122240872).Mode(100),
    EquationRow(R::EnthalpyTV, "Enth_constraint"),
    CallRow(R::FlashTV, "Proc_flashTV", 122242984).Mode(100),
    CallRow(R::FlashTVPol, "Proc_flashTVOL", 122244360).Mode(100),
    EquationRow(R::EnthalpyPT, "Enth_constraint"),
    CallRow(R::FlashPT, "Proc_flash", 122246472).Mode(100),
    CallRow(R::FlashPTPol, "Proc_flashPol", 122247840).Mode(100),
    CallRow(R::ProcDensityLiq, "Proc_dens_mol_liq", 122248784),
    CallRow(R::ProcKValues, "Proc_kvalues", 122249544),
    CallRow(R::ProcDensityLiqPol, "Proc_dens_mol_liqPol", 122250584),
    CallRow(R::ProcKValuesPol, "Proc_kvaluesPol", 122251592),
    CallRow(R::ProcDensityVap, "Proc_dens_mol_vap", 122252296),
    EquationRow(R::ProcRelation, "Proc_mole_dens_liq"),
    CallRow(R::ProcWeightLiq, "Proc_MW_liq", 122253208),
    CallRow(R::ProcWeightVap, "Proc_MW_vap", 122253704),
};
constexpr RoleTable kTable{kRows};

}  // namespace flash2
}  // namespace flash
}  // namespace qv
