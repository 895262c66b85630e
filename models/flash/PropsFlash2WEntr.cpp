/*
 * Builds the free-water flash extended with a mixture entropy and one entropy for each of the
 * three phases. The model keeps its own table of equations, in which the entropy rows are placed
 * so that the rest can still be found by role. Registration, sizing and starting statements go
 * through the same kit helpers as the flash without entropies, with the extra members added in
 * between. Describe layers the polymer and then the entropy members onto the binding before the
 * kit walks the table.
 */
#include "models/flash/PropsFlash2WEntr.h"

#include "identity/ModelExports.h"

namespace {
namespace flash2wentr {

using namespace qv::flash;
using R = FreeWaterRole;

// The list of equations, each row tagged by its role in the free-water kit.
// The local path's entropies (the last six rows) are walked after its
// K-values; they stand last so that no unnamed row changes its name.
constexpr RoleRow<FreeWaterRole> kRows[] = {
    EquationRow(R::PhaseFractions, "Phase_fractions"),
    EquationRow(R::RequiredVF, "Required_VF"),
    EquationRow(R::EntropyBalance, "Entr_constraint"),
    EquationRow(R::WaterWeight, Unnamed{4}),
    EquationRow(R::Enthalpy, "Enth_constraint"),
    EquationRow(R::Components, "Mole_fractions"),
    EquationRow(R::FactorSum1, "Equilibrium3"),
    EquationRow(R::FactorSumWater, "Equilibrium4"),
    CallRow(R::Factor1, "Equilibrium5", 123036312).Mode(20),
    CallRow(R::FactorWater, "Equilibrium6", 123036920).Mode(20),
    CallRow(R::FactorVap, "Equilibrium7", 123037472).Mode(20),
    EquationRow(R::UnitFactor, "Equilibrium8"),
    EquationRow(R::Smooth1, "Equilibrium5"),
    EquationRow(R::SmoothWater, "Equilibrium6"),
    EquationRow(R::SmoothVap, "Equilibrium7"),
    EquationRow(R::FreeWater, "FW_Constraint"),
    CallRow(R::RigDensityVap, "Rig_dens_mol_vap", 123041504),
    EquationRow(R::RigRelation1, "Rig_mole_dens_liq1"),
    EquationRow(R::RigRelationWater, "Rig_mole_dens_liq2"),
    CallRow(R::RigWeight1, "Rig_MW_liq1", 123042856),
    CallRow(R::RigWeightVap, "Rig_MW_vap", 123043352),
    CallRow(R::RigEnthalpyVap, "Rig_enth_mol_vap", 123044040),
    CallRow(R::RigDensityWater, "Rig_dens_mol_liq2", 123044624),
    CallRow(R::RigEnthalpyWater, "Rig_enth_mol_liq2", 123045208),
    CallRow(R::RigEntropyVap, "Rig_entr_mol_vap", 123045880),
    CallRow(R::RigEntropyWater, "Rig_entr_mol_liq2", 123046464),
    CallRow(R::RigDensity1, "Rig_dens_mol_liq1", 123047288),
    CallRow(R::RigEnthalpy1, "Rig_enth_mol_liq1", 123047992),
    CallRow(R::RigKValues1, "Rig_kvalues1", 123048712),
    CallRow(R::RigKValuesWater, "Rig_kvalues2", 123049552),
    CallRow(R::RigEntropy1, "Rig_entr_mol_liq1", 123050224),
    CallRow(R::RigEquilibrium, "Rig_Equilibrium1a", 123051200),
    EquationRow(R::RigWaterEquilibrium, "Rig_Equilibrium2a"),
    CallRow(R::RigMurphree, "Rig_Equilibrium1b", 123052744),
    EquationRow(R::RigWaterMurphree, "Rig_Equilibrium2b"),
    CallRow(R::PolDensity1, Unnamed{36}, 123054536),
    CallRow(R::PolEnthalpy1, Unnamed{37}, 123055472),
    CallRow(R::PolKValues1, Unnamed{38}, 123056456),
    CallRow(R::PolKValuesWater, Unnamed{39}, 123057552),
    CallRow(R::PolEntropy1, Unnamed{40}, 123058464),
    EquationRow(R::PolEquilibrium, Unnamed{41}),
    EquationRow(R::PolWaterEquilibrium, Unnamed{42}),
    EquationRow(R::PolNonCondensible, Unnamed{43}),
    EquationRow(R::PolNonVolatile, Unnamed{44}),
    EquationRow(R::PolMurphree, Unnamed{45}),
    EquationRow(R::PolWaterMurphree, Unnamed{46}),
    CallRow(R::LocEquilibrium, "Loc_Equilibrium1a", 123062816),
    EquationRow(R::LocWaterEquilibrium, "Loc_Equilibrium2a"),
    CallRow(R::LocMurphree, "Loc_Equilibrium1b", 123064592),
    EquationRow(R::LocWaterMurphree, "Loc_Equilibrium2b"),
    CallRow(R::LocFit, "Loc_flash2w_par", 123067328).Mode(10).Fit(),
    CallRow(R::LocEnthalpyVap, "Loc_enth_mol_vap", 123068080),
    CallRow(R::LocDensityVap, "Loc_dens_mol_vap", 123068760),
    CallRow(R::LocEnthalpy1, "Loc_enth_mol_liq1", 123069432),
    CallRow(R::LocMassDensity1, "Loc_dens_mass_liq1", 123070040),
    CallRow(R::LocWeight1, "Loc_molewt_liq1", 123070616),
    EquationRow(R::LocRelation1, "Loc_mole_dens_liq1"),
    CallRow(R::LocEnthalpyWater, "Loc_enth_mol_liq2", 123071616),
    CallRow(R::LocMassDensityWater, "Loc_dens_mass_liq2", 123072272),
    EquationRow(R::LocRelationWater, "Loc_mole_dens_liq2"),
    CallRow(R::LocWeightVap, "Loc_molewt_vap", 123073224),
    CallRow(R::LocKValues1, "Loc_kvalues1", 123073872),
    EquationRow(R::LocK1W, "Loc_K1W"),
    CallRow(R::LocKValuesWater, "Loc_kvalues2", 123074832),
    CallRow(R::ProcFactor1, "Equilibrium5", 123075544).Mode(20),
    CallRow(R::ProcFactorWater, "Equilibrium6", 123076152).Mode(20),
    CallRow(R::ProcFactorVap, "Equilibrium7", 123076712).Mode(20),
    EquationRow(R::ProcUnit, "Equilibrium8"),
    CallRow(R::FlashPH, "Proc_flashPH", 123078640).Mode(100),
    CallRow(R::FlashPHPol, "Proc_flashPHPol", 123080352).Mode(100),
    EquationRow(R::EnthalpyPV, "Enth_constraint"),
    CallRow(R::FlashPV, "Proc_flashPV", 123083048).Mode(100),
    CallRow(R::FlashPVPol, "Proc_flashPVPol", 123084672).Mode(100),
    EquationRow(R::EnthalpyTV, "Enth_constraint"),
    CallRow(R::FlashTV, "Proc_flashTV", 123087352).Mode(100),
    CallRow(R::FlashTVPol, "Proc_flashTVPol", 123088984).Mode(100),
    EquationRow(R::EnthalpyPT, "Enth_constraint"),
    CallRow(R::FlashPT, "Proc_flash", 123091656).Mode(100),
    CallRow(R::FlashPTPol, "Proc_flashPol", 123093272).Mode(100),
    CallRow(R::ProcDensityVap, "Proc_dens_mol_vap", 123094080),
    CallRow(R::ProcDensityWater, "Proc_dens_mol_liq2", 123094664),
    EquationRow(R::ProcRelation1, "Proc_mole_dens_liq1"),
    EquationRow(R::ProcRelationWater, "Proc_mole_dens_liq2"),
    CallRow(R::ProcWeight1, "Proc_MW_liq1", 123096064),
    CallRow(R::ProcWeightVap, "Proc_MW_vap", 123096560),
    CallRow(R::ProcEntropyVap, "Proc_entr_mol_vap", 123097240),
    CallRow(R::ProcEntropyWater, "Proc_entr_mol_liq2", 123097824),
    CallRow(R::ProcDensity1, "Proc_dens_mol_liq1", 123098648),
    CallRow(R::ProcKValues1, "Proc_kvalues1", 123099400),
    CallRow(R::ProcKValuesWater, "Proc_kvalues2", 123100240),
    CallRow(R::ProcEntropy1, "Proc_entr_mol_liq1", 123100912),
    CallRow(R::ProcDensity1Pol, Unnamed{92}, 123101928),
    CallRow(R::ProcKValues1Pol, Unnamed{93}, 123102896),
    CallRow(R::ProcKValuesWaterPol, Unnamed{94}, 123103992),
    CallRow(R::ProcEntropy1Pol, Unnamed{95}, 123104904),
    CallRow(R::LocEntropyFit1, "Loc_entr_liq1_par", 123105880).Mode(5).Fit(),
    CallRow(R::LocEntropyFitWater, "Loc_entr_liq2_par", 123106464).Mode(5).Fit(),
    CallRow(R::LocEntropyFitVap, "Loc_entr_vap_par", 123107048).Mode(5).Fit(),
    CallRow(R::LocEntropyVap, "Loc_entr_mol_vap", 123107632),
    CallRow(R::LocEntropy1, "Loc_entr_mol_liq1", 123108216),
    CallRow(R::LocEntropyWater, "Loc_entr_mol_liq2", 123108800),
};
// Rows 96 to 101 are the local entropies. Placed after LocKValuesWater, row 64, they would push
// ProcDensity1Pol from row 92 to 98 and change its Unnamed number. Position in the table is
// therefore not the order of walking. The other nine entropy rows stand within their paths, which
// is why PolDensity1 is row 36 here but 32 in the free-water flash without entropies:
// EntropyBalance, RigEntropyVap, RigEntropyWater and RigEntropy1 come before it. Among the polymer
// rows only the organic liquid has an entropy; the vapour and the water have none of their own
// there.
constexpr RoleTable kTable{kRows};

}  // namespace flash2wentr
}  // namespace

// The entropies and their three fit members sit between the macros that initialise the shared
// groups. When reg is false the object is built but none of its members is registered until
// Construct is called.
QV_PROPS_FLASH2W_ENTR::QV_PROPS_FLASH2W_ENTR(bool reg)
    : Described(false),
      QV_FLASH2W_STREAM_INIT,
      S(true),
      SL1(true),
      SL2(true),
      SV(true),
      QV_TWO_LIQUID_PHASES_INIT,
      QV_FLASH2W_EQUILIBRIUM_INIT,
      DSID_ENTR_VAP(true),
      DSID_ENTR_LIQ1(true),
      DSID_ENTR_WAT(true),
      QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH2W_ENTR, QV_GENERICMODEL, "Model PROPS_FLASH2W_ENTR")

void QV_PROPS_FLASH2W_ENTR::Construct() {
  // The base's Construct comes first, so its members are registered before the ones added here.
  QV_GENERICMODEL::Construct();
  qv::flash::OwnFreeWaterGlobals(*this);
  qv::flash::OwnFreeWaterStream(*this);
  // SL1 belongs to the organic liquid and SL2 to the free water, in step with X1 and X2. The
  // string given with each member is the name it is registered under, so renaming a member means
  // changing both.
  qv::Own(this, {{S, "S"}, {SL1, "SL1"}, {SL2, "SL2"}, {SV, "SV"}});
  qv::flash::OwnTwoLiquidPhases(*this);
  qv::flash::OwnFreeWaterEquilibrium(*this);
  // One member for each separate entropy fit of the local path: LocEntropyFitVap, LocEntropyFit1
  // and LocEntropyFitWater. The water's is named WAT here, although its entropy is SL2.
  qv::Own(this,
          {{DSID_ENTR_VAP, "DSID_ENTR_VAP"}, {DSID_ENTR_LIQ1, "DSID_ENTR_LIQ1"}, {DSID_ENTR_WAT, "DSID_ENTR_WAT"}});
  qv::props::OwnPolymer(*this);
}

void QV_PROPS_FLASH2W_ENTR::SetDims() {
  qv::flash::SizeFreeWater(*this);
  // Sized by SEGMENTS and not by component, so it stands apart from the arrays that SizeFreeWater
  // handles.
  SFLOWC.SetDim(SEGMENTS);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_FLASH2W_ENTR::ExecuteAssignments(int level, int second) {
  // The base is given level - 1 and runs before this class's statements, and its result is passed
  // on unchanged.
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  // This is the same helper call as in the flash without entropies. No statement is written here
  // for S, SL1, SL2 or SV, so bounds or starting values peculiar to this model would be added
  // after it.
  qv::flash::OwnedFreeWaterStatements(qv::Assigner(level, second), *this);
  return result;
}

double QV_PROPS_FLASH2W_ENTR::Sigma123034384() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH2W_ENTR::Sigma123034728() { return qv::props::SumOf(ComponentList().fv(), X1).Value(); }
// The second sum of Y, equal to Sigma123034384, goes with the sum of X2 below, as the first goes
// with that of X1. Keep both in step when changing either.
double QV_PROPS_FLASH2W_ENTR::Sigma123035144() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH2W_ENTR::Sigma123035488() { return qv::props::SumOf(ComponentList().fv(), X2).Value(); }

void QV_PROPS_FLASH2W_ENTR::Describe(qv::Walker& w) {
  using namespace flash2wentr;
  using namespace qv::flash;
  // The binding is a local that points the kit at this object's members. It is filled completely
  // before it is handed over, and each step adds to what the one before has set.
  FreeWater f = BindFreeWater(*this);
  WithPolymer(f, *this);
  // Adds the entropies, which BindFreeWater leaves to this step because it also serves the flash
  // without them. It has to come before DescribeFreeWater, since this table holds the entropy
  // balance and the entropy rows of each path.
  WithEntropy(f, *this);
  DescribeFreeWater(w, f, kTable, 11, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH2W_ENTR)
