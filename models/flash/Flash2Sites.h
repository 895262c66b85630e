// The list of equations of the two-phase flash, which the flash that owns
// its stream and the one whose stream is an enclosing model's share: names,
// modes and flags in list order, each row with its role in the flash kit.
// The two number their calls apart: each call gives the pair (own stream,
// enclosing model's stream).
#pragma once

#include "models/flash/kit/TwoPhase.h"

namespace qv {
namespace flash {
namespace flash2 {

using R = TwoPhaseRole;

// The call number of the flash that owns its stream (Lent false) or of the
// one whose stream is lent to it.
template <bool Lent>
constexpr int Call(int own, int lent) {
  // Both numbers are plain ints, so nothing in the types catches a pair written the wrong way
  // round: each flash would then quietly carry the other's number. The own-stream number comes
  // first. For the FactorLiq row, Call<false>(122208488, 122285328) gives 122208488 and Call<true>
  // gives 122285328. The choice is made at compile time, as the tables below are constexpr.
  return Lent ? lent : own;
}

// Each value of Lent makes its own array from this one text, so names, modes, flags and order
// agree in both and only the CallRow numbers differ. Find a row by its role, not its name:
// "Equilibrium3" stands on three rows and "Enth_constraint" on four. The number in Unnamed is the
// row's place counted from 1: PolEnthalpyLiq is the 20th row and PolNonCondensible the 24th, so a
// row inserted above them shifts those numbers too. The two numbers of a pair lie 76840 apart for
// FactorLiq but 76848 for LocFit, so one can't be computed from the other.
template <bool Lent>
constexpr RoleRow<TwoPhaseRole> kRowsOf[] = {
    EquationRow(R::PhaseFractions, "Phase_fractions"),
    EquationRow(R::RequiredVF, "Required_VF"),
    EquationRow(R::Enthalpy, "Enth_constraint"),
    EquationRow(R::Components, "Comp_constraint"),
    EquationRow(R::FactorSum, "Equilibrium2"),
    CallRow(R::FactorLiq, "Equilibrium3", Call<Lent>(122208488, 122285328)).Mode(20),
    CallRow(R::FactorVap, "Equilibrium4", Call<Lent>(122209088, 122285928)).Mode(20),
    EquationRow(R::UnitFactor, "Equilibrium5"),
    EquationRow(R::SmoothLiq, "Equilibrium3"),
    EquationRow(R::SmoothVap, "Equilibrium4"),
    CallRow(R::RigEnthalpyVap, "Rig_enth_mol_vap", Call<Lent>(122212008, 122288848)),
    CallRow(R::RigDensityVap, "Rig_dens_mol_vap", Call<Lent>(122212704, 122289544)),
    EquationRow(R::RigRelation, "Rig_mole_dens_liq"),
    CallRow(R::RigWeightLiq, "Rig_MW_liq", Call<Lent>(122213616, 122290456)),
    CallRow(R::RigWeightVap, "Rig_MW_vap", Call<Lent>(122214112, 122290952)),
    CallRow(R::RigEnthalpyLiq, "Rig_enth_mol_liq", Call<Lent>(122214952, 122291792)),
    CallRow(R::RigDensityLiq, "Rig_dens_mol_liq", Call<Lent>(122215648, 122292488)),
    CallRow(R::RigEquilibrium, "Rig_Equilibrium1a", Call<Lent>(122216624, 122293464)),
    CallRow(R::RigMurphree, "Rig_Equilibrium1b", Call<Lent>(122217672, 122294512)),
    CallRow(R::PolEnthalpyLiq, Unnamed{20}, Call<Lent>(122218728, 122295568)),
    CallRow(R::PolDensityLiq, Unnamed{21}, Call<Lent>(122219664, 122296504)),
    CallRow(R::PolKValues, Unnamed{22}, Call<Lent>(122220648, 122297488)),
    EquationRow(R::PolEquilibrium, "Rig_Equilibrium1a"),
    EquationRow(R::PolNonCondensible, Unnamed{24}),
    EquationRow(R::PolNonVolatile, Unnamed{25}),
    EquationRow(R::PolMurphree, "Rig_Equilibrium1b"),
    CallRow(R::LocFit, "Loc_flash2_par", Call<Lent>(122224064, 122300912)).Mode(10).Fit(),
    CallRow(R::LocFitDamped, "Loc_flash2_par", Call<Lent>(122225624, 122302472)).Mode(10).Fit(),
    CallRow(R::LocEquilibrium, "Loc_Equilibrium1a", Call<Lent>(122226808, 122303648)),
    CallRow(R::LocMurphree, "Loc_Equilibrium1b", Call<Lent>(122228064, 122304904)),
    CallRow(R::LocEnthalpyVap, "Loc_enth_mol_vap", Call<Lent>(122228880, 122305720)),
    CallRow(R::LocDensityVap, "Loc_dens_mol_vap", Call<Lent>(122229552, 122306392)),
    CallRow(R::LocEnthalpyLiq, "Loc_enth_mol_liq", Call<Lent>(122230224, 122307064)),
    CallRow(R::LocMassDensityLiq, "Loc_dens_mass_liq", Call<Lent>(122230832, 122307672)),
    CallRow(R::LocWeightLiq, "Loc_MW_liq1", Call<Lent>(122231408, 122308248)),
    EquationRow(R::LocRelation, "Loc_mole_dens_liq"),
    CallRow(R::LocWeightVap, "Loc_MW_vap", Call<Lent>(122232400, 122309240)),
    CallRow(R::LocKValues, "Loc_kvalues1", Call<Lent>(122233048, 122309888)),
    CallRow(R::ProcFactorLiq, "Equilibrium3", Call<Lent>(122233720, 122310520)).Mode(20),
    CallRow(R::ProcFactorVap, "Equilibrium4", Call<Lent>(122234320, 122311120)).Mode(20),
    EquationRow(R::ProcUnit, "Equilibrium5"),
    CallRow(R::FlashPH, "Proc_flashPH", Call<Lent>(122235912, 122312712)).Mode(100),
    CallRow(R::FlashPHPol, "Proc_flashPHPol", Call<Lent>(122237368, 122314168)).Mode(100),
    EquationRow(R::EnthalpyPV, "Enth_constraint"),
    CallRow(R::FlashPV, "Proc_flashPV", Call<Lent>(122239496, 122316296)).Mode(100),
    CallRow(R::FlashPVPol, "Proc_flashPVOL", Call<Lent>(122240872, 122317672)).Mode(100),
    EquationRow(R::EnthalpyTV, "Enth_constraint"),
    CallRow(R::FlashTV, "Proc_flashTV", Call<Lent>(122242984, 122319776)).Mode(100),
    CallRow(R::FlashTVPol, "Proc_flashTVOL", Call<Lent>(122244360, 122321152)).Mode(100),
    EquationRow(R::EnthalpyPT, "Enth_constraint"),
    CallRow(R::FlashPT, "Proc_flash", Call<Lent>(122246472, 122323256)).Mode(100),
    CallRow(R::FlashPTPol, "Proc_flashPol", Call<Lent>(122247840, 122324624)).Mode(100),
    CallRow(R::ProcDensityLiq, "Proc_dens_mol_liq", Call<Lent>(122248784, 122325624)),
    CallRow(R::ProcKValues, "Proc_kvalues", Call<Lent>(122249544, 122326384)),
    CallRow(R::ProcDensityLiqPol, "Proc_dens_mol_liqPol", Call<Lent>(122250584, 122327424)),
    CallRow(R::ProcKValuesPol, "Proc_kvaluesPol", Call<Lent>(122251592, 122328432)),
    CallRow(R::ProcDensityVap, "Proc_dens_mol_vap", Call<Lent>(122252296, 122329136)),
    EquationRow(R::ProcRelation, "Proc_mole_dens_liq"),
    CallRow(R::ProcWeightLiq, "Proc_MW_liq", Call<Lent>(122253208, 122330048)),
    CallRow(R::ProcWeightVap, "Proc_MW_vap", Call<Lent>(122253704, 122330544)),
};
// The table for the flash that owns its stream. Lent is false, so each call row takes the first
// number of its pair; LocFit, for example, is numbered 122224064. A row added to kRowsOf reaches
// this table and the next one together, so there is no second list to keep in step.
constexpr RoleTable kTable{kRowsOf<false>};
// The table for the flash whose stream belongs to an enclosing model. Roles and order are those of
// kTable, and LocFit here is numbered 122300912. Both tables have the same type, so handing the
// wrong one to a flash still compiles and shows only in the call numbers.
constexpr RoleTable kExtTable{kRowsOf<true>};

}  // namespace flash2
}  // namespace flash
}  // namespace qv
