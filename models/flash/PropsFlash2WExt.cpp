/*
 * Solves a free-water flash on a stream that belongs to an enclosing model. Construct() registers
 * three kinds of member: globals, references to the enclosing model's properties, and variables
 * the flash owns. SetDims() sizes the arrays and ExecuteAssignments() gives the options their
 * defaults from the globals. Describe() binds the members to the row table and passes both to the
 * shared free-water kit, which states the equations, so this model supplies only their names,
 * numbers and order. The sums and the default statements read through references, which therefore
 * have to be resolved before they run.
 */
#include "models/flash/PropsFlash2WExt.h"

#include "identity/ModelExports.h"

namespace {
namespace flash2wext {

using namespace qv::flash;
using R = FreeWaterRole;

// The list of equations, each row tagged by its role in the free-water kit.
// The rigorous path states the equilibrium before the properties.
constexpr RoleRow<FreeWaterRole> kRows[] = {
    EquationRow(R::PhaseFractions, "Phase_fractions"),
    EquationRow(R::RequiredVF, "Required_VF"),
    EquationRow(R::WaterWeight, Unnamed{3}),
    EquationRow(R::Enthalpy, "Enth_constraint"),
    EquationRow(R::Components, "Mole_fractions"),
    EquationRow(R::FactorSum1, "Equilibrium3"),
    EquationRow(R::FactorSumWater, "Equilibrium4"),
    CallRow(R::Factor1, "Equilibrium5", 122944168).Mode(20),
    CallRow(R::FactorWater, "Equilibrium6", 122944776).Mode(20),
    CallRow(R::FactorVap, "Equilibrium7", 122945328).Mode(20),
    EquationRow(R::UnitFactor, "Equilibrium8"),
    EquationRow(R::Smooth1, "Equilibrium5"),
    EquationRow(R::SmoothWater, "Equilibrium6"),
    EquationRow(R::SmoothVap, "Equilibrium7"),
    EquationRow(R::FreeWater, "FW_Constraint"),
    CallRow(R::RigEquilibrium, "Rig_Equilibrium1a", 122949688),
    EquationRow(R::RigWaterEquilibrium, "Rig_Equilibrium2a"),
    CallRow(R::RigMurphree, "Rig_Equilibrium1b", 122951232),
    EquationRow(R::RigWaterMurphree, "Rig_Equilibrium2b"),
    CallRow(R::RigDensityVap, "Rig_dens_mol_vap", 122952704),
    CallRow(R::RigDensity1, "Rig_dens_mol_liq1", 122953376),
    CallRow(R::RigDensityWater, "Rig_dens_mol_liq2", 122953960),
    EquationRow(R::RigRelation1, "Rig_mole_dens_liq1"),
    EquationRow(R::RigRelationWater, "Rig_mole_dens_liq2"),
    CallRow(R::RigWeight1, "Rig_MW_liq1", 122955304),
    CallRow(R::RigWeightVap, "Rig_MW_vap", 122955800),
    CallRow(R::RigEnthalpyVap, "Rig_enth_mol_vap", 122956472),
    CallRow(R::RigEnthalpy1, "Rig_enth_mol_liq1", 122957144),
    CallRow(R::RigEnthalpyWater, "Rig_enth_mol_liq2", 122957728),
    CallRow(R::RigKValues1, "Rig_kvalues1", 122958464),
    CallRow(R::RigKValuesWater, "Rig_kvalues2", 122959304),
    CallRow(R::LocEquilibrium, "Loc_Equilibrium1a", 122960544),
    EquationRow(R::LocWaterEquilibrium, "Loc_Equilibrium2a"),
    CallRow(R::LocMurphree, "Loc_Equilibrium1b", 122962280),
    EquationRow(R::LocWaterMurphree, "Loc_Equilibrium2b"),
    CallRow(R::LocFit, "Loc_flash2w_par", 122964936).Mode(10).Fit(),
    CallRow(R::LocEnthalpyVap, "Loc_enth_mol_vap", 122965688),
    CallRow(R::LocDensityVap, "Loc_dens_mol_vap", 122966360),
    CallRow(R::LocEnthalpy1, "Loc_enth_mol_liq1", 122967032),
    CallRow(R::LocMassDensity1, "Loc_dens_mass_liq1", 122967640),
    CallRow(R::LocWeight1, "Loc_molewt_liq1", 122968216),
    EquationRow(R::LocRelation1, "Loc_mole_dens_liq1"),
    CallRow(R::LocEnthalpyWater, "Loc_enth_mol_liq2", 122969216),
    CallRow(R::LocMassDensityWater, "Loc_dens_mass_liq2", 122969872),
    EquationRow(R::LocRelationWater, "Loc_mole_dens_liq2"),
    CallRow(R::LocWeightVap, "Loc_molewt_vap", 122970824),
    CallRow(R::LocKValues1, "Loc_kvalues1", 122971472),
    EquationRow(R::LocK1W, "Loc_K1W"),
    CallRow(R::LocKValuesWater, "Loc_kvalues2", 122972432),
    CallRow(R::ProcFactor1, "Equilibrium5", 122973144).Mode(20),
    CallRow(R::ProcFactorWater, "Equilibrium6", 122973752).Mode(20),
    CallRow(R::ProcFactorVap, "Equilibrium7", 122974312).Mode(20),
    EquationRow(R::ProcUnit, "Equilibrium8"),
    CallRow(R::FlashPH, Unnamed{54}, 122976088).Mode(100),
    EquationRow(R::EnthalpyPV, "Enth_constraint"),
    CallRow(R::FlashPV, "Proc_flashPV", 122978616).Mode(100),
    EquationRow(R::EnthalpyTV, "Enth_constraint"),
    CallRow(R::FlashTV, "Proc_flashTV", 122981112).Mode(100),
    EquationRow(R::EnthalpyPT, "Enth_constraint"),
    CallRow(R::FlashPT, Unnamed{60}, 122983608).Mode(100),
    CallRow(R::ProcDensityVap, "Proc_dens_mol_vap", 122984384),
    CallRow(R::ProcDensity1, "Proc_dens_mol_liq1", 122985056),
    CallRow(R::ProcDensityWater, "Proc_dens_mol_liq2", 122985640),
    EquationRow(R::ProcRelation1, "Proc_mole_dens_liq1"),
    EquationRow(R::ProcRelationWater, "Proc_mole_dens_liq2"),
    CallRow(R::ProcWeight1, "Proc_MW_liq1", 122987000),
    CallRow(R::ProcWeightVap, "Proc_MW_vap", 122987496),
    CallRow(R::ProcKValues1, "Proc_kvalues1", 122988224),
    CallRow(R::ProcKValuesWater, "Proc_kvalues2", 122989064),
};
// Names repeat in the rows but roles do not: Equilibrium5 stands for Factor1, Smooth1 and
// ProcFactor1, so a row is identified by its role. The number in Unnamed{n} is the row's position
// counted from one: WaterWeight is row 3, FlashPH row 54 and FlashPT row 60. A row inserted or
// removed ahead of them shifts these positions, and the numbers have to follow.
constexpr RoleTable kTable{kRows};

}  // namespace flash2wext
}  // namespace

// The base is given false and Construct() runs in the body, because registration takes the members
// themselves and they do not exist until the initialiser list is done. With reg false nothing is
// registered here, and Construct() is left for someone else to call.
QV_PROPS_FLASH2W_EXT::QV_PROPS_FLASH2W_EXT(bool reg)
    : Described(false),
      PROPMODE(true),
      FLASHBASIS(true),
      RIGOR(true),
      PROPDAMPING(true),
      FLASHSMOOTHTOL(true),
      VFR(true),
      H(true),
      RHOL1(true),
      RHOL2(true),
      MWL1(true),
      MWL2(true),
      QV_FLASH2W_EQUILIBRIUM_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH2W_EXT, QV_GENERICMODEL, "Model PROPS_FLASH2W_EXT")

void QV_PROPS_FLASH2W_EXT::Construct() {
  // The base registers first, so this class's members come after the inherited ones.
  QV_GENERICMODEL::Construct();
  // The same six globals, in the same order, are passed to AssignGlobals in ExecuteAssignments();
  // a global added here needs its place there too.
  qv::props::RegisterGlobals(this, {{GLOBALFLASHBASIS, "GLOBALFLASHBASIS"},
                                    {GLOBALFLASHSMOOTHTOL, "GLOBALFLASHSMOOTHTOL"},
                                    {GLOBALPROPDAMPING, "GLOBALPROPDAMPING"},
                                    {GLOBALPROPMODE, "GLOBALPROPMODE"},
                                    {MWW, "MWW"},
                                    {WATERID, "WATERID"}});
  // These fourteen members hold no values of their own. ExecuteAssignments() names none of them,
  // as their defaults belong to the enclosing model, and code here reaches them with a
  // dereference, as in *Y.
  qv::flash::RegisterReferences(this, {{EFFTYPE, "EFFTYPE"},
                                       {HL1, "HL1"},
                                       {HL2, "HL2"},
                                       {HV, "HV"},
                                       {LF1, "LF1"},
                                       {LF2, "LF2"},
                                       {MWV, "MWV"},
                                       {P, "P"},
                                       {RHOV, "RHOV"},
                                       {T, "T"},
                                       {VF, "VF"},
                                       {X1, "X1"},
                                       {X2, "X2"},
                                       {Y, "Y"}});
  // The entries follow the order of declaration in the class. The third string, where there is
  // one, is a description; the other entries carry only their name.
  qv::Own(this, {{PROPMODE, "PROPMODE", "Property calculation method"},
                 {FLASHBASIS, "FLASHBASIS", "Basis for solving flash"},
                 {RIGOR, "RIGOR"},
                 {PROPDAMPING, "PROPDAMPING", "Local property damping flag"},
                 {FLASHSMOOTHTOL, "FLASHSMOOTHTOL", "Tolerance for SmoothEquation Flash"},
                 {Z, "Z"},
                 {VFR, "VFR"},
                 {H, "H"},
                 {RHOL1, "RHOL1"},
                 {RHOL2, "RHOL2"},
                 {MWL1, "MWL1"},
                 {MWL2, "MWL2"}});
  // The equilibrium members come from a shared macro, so a shared function registers them, last,
  // as they are declared last.
  qv::flash::OwnFreeWaterEquilibrium(*this);
}

void QV_PROPS_FLASH2W_EXT::SetDims() {
  // Here the class's own work comes before the base's, the reverse of Construct() and
  // ExecuteAssignments().
  qv::flash::SizeFreeWater(*this);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_FLASH2W_EXT::ExecuteAssignments(int level, int second) {
  using namespace qv::props;
  // The base's statements sit one level below this class's: a call with level 3 passes 2 to the
  // base and uses 3 for the statements below. The value returned is the base's result alone; the
  // statements here do not add to it.
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  const qv::Assigner a(level, second);
  // The six globals take statement numbers 1 to 6, which is why the next statement is 7. One more
  // global would move every number after it.
  AssignGlobals(a, 1, GLOBALFLASHBASIS, GLOBALFLASHSMOOTHTOL, GLOBALPROPDAMPING, GLOBALPROPMODE, MWW, WATERID);
  // PROPMODE, FLASHBASIS, PROPDAMPING and FLASHSMOOTHTOL each start as a copy of their global, so
  // the globals have to be assigned first. MWW and WATERID have no local copy.
  Copy(a, PROPMODE, *GLOBALPROPMODE, 7);
  Copy(a, FLASHBASIS, *GLOBALFLASHBASIS, 8);
  // RIGOR has no global behind it, so its default is a literal.
  a(RIGOR, "DECANT", 9);
  Copy(a, PROPDAMPING, *GLOBALPROPDAMPING, 10);
  Copy(a, FLASHSMOOTHTOL, *GLOBALFLASHSMOOTHTOL, 11);
  // The shared statements start at 12 and the next number used here is 21, which leaves them 12 to
  // 20. If the kit's list outgrows that range, the number given to Z has to move.
  qv::flash::FreeWaterEquilibriumStatements(a, *this, 12);
  // The overall composition sums to 1 from the start whatever the number of
  // components; an enclosing model's value still wins.
  Uniform(a, Z, ComponentList().fv(), 21);
  return result;
}

// Y, X1 and X2 are references here, so each sum reads the enclosing model's current fractions at
// the moment of the call and keeps nothing between calls.
double QV_PROPS_FLASH2W_EXT::Sigma122942240() { return qv::props::SumOf(ComponentList().fv(), *Y).Value(); }
double QV_PROPS_FLASH2W_EXT::Sigma122942584() { return qv::props::SumOf(ComponentList().fv(), *X1).Value(); }
// The same sum as Sigma122942240(): the vapour total is taken once to pair with X1 and once to
// pair with X2, each under its own number.
double QV_PROPS_FLASH2W_EXT::Sigma122943000() { return qv::props::SumOf(ComponentList().fv(), *Y).Value(); }
double QV_PROPS_FLASH2W_EXT::Sigma122943344() { return qv::props::SumOf(ComponentList().fv(), *X2).Value(); }

void QV_PROPS_FLASH2W_EXT::Describe(qv::Walker& w) {
  using namespace flash2wext;
  using namespace qv::flash;
  // The 6 is the number of the first group, so the groups run from 6; a change to it renumbers
  // them all. The using directives above pick this model's kTable from its own namespace.
  DescribeFreeWater(w, BindFreeWater(*this), kTable, 6, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH2W_EXT)
