/*
 * Sets up a flash of one feed into a vapour and two liquids and hands its equations to the shared
 * three-phase kit. Construct registers the members, SetDims sizes the arrays and
 * ExecuteAssignments gives options, bounds and starting values. Describe then binds the members to
 * the kit and walks a constant table that pairs each equation's role with its name and, for
 * procedure calls, a call number. The formulas themselves live in the kit, so this code decides
 * names, numbers, row order and defaults.
 */
#include "models/flash/PropsFlash3Ext.h"

#include "identity/ModelExports.h"

namespace {
namespace flash3_ext {

using namespace qv::flash;
using R = ThreePhaseRole;

// The list of equations: the three-phase flash's, without the polymer path
// and in an order of its own (the equilibrium first on the rigorous path,
// each liquid's relation after its density).
constexpr RoleRow<ThreePhaseRole> kRows[] = {
    EquationRow(R::PhaseFractions, "Phase_fractions"),
    EquationRow(R::RequiredVF, "Required_VF"),
    EquationRow(R::Enthalpy, "Enth_constraint"),
    EquationRow(R::Components, "Comp_constraint"),
    EquationRow(R::FactorSum1, "Equilibrium3"),
    EquationRow(R::FactorSum2, "Equilibrium4"),
    CallRow(R::Factor1, "Equilibrium5", 122594040).Mode(20),
    CallRow(R::Factor2, "Equilibrium6", 122594648).Mode(20),
    CallRow(R::FactorV, "Equilibrium7", 122595200).Mode(20),
    EquationRow(R::UnitFactor, "Equilibrium8"),
    EquationRow(R::Smooth1, "Equilibrium5"),
    EquationRow(R::Smooth2, "Equilibrium6"),
    EquationRow(R::SmoothV, "Equilibrium7"),
    CallRow(R::StabilityFit, "Loc_flash3_par", 122601136).Mode(25).Fit(),
    CallRow(R::StabilityFitDamped, "Loc_flash3_par", 122603704).Mode(25).Fit(),
    EquationRow(R::NoLock1, Unnamed{16}),
    EquationRow(R::NoLock2, Unnamed{17}),
    CallRow(R::RigEquilibrium1, "Rig_Equilibrium1a", 122590048),
    CallRow(R::RigEquilibrium2, "Rig_Equilibrium2a", 122590056),
    CallRow(R::RigMurphree1, "Rig_Equilibrium1b", 122590064),
    CallRow(R::RigMurphree2, "Rig_Equilibrium2b", 122590072),
    CallRow(R::RigEnthalpyVap, "Rig_enth_mol_vap", 122590080),
    CallRow(R::RigDensityVap, "Rig_dens_mol_vap", 122590088),
    CallRow(R::RigEnthalpy1, "Rig_enth_mol_liq1", 122590096),
    CallRow(R::RigDensity1, "Rig_dens_mol_liq1", 122590104),
    EquationRow(R::RigRelation1, "Rig_mole_dens_liq1"),
    CallRow(R::RigEnthalpy2, "Rig_enth_mol_liq2", 122590112),
    CallRow(R::RigDensity2, "Rig_dens_mol_liq2", 122590120),
    EquationRow(R::RigRelation2, "Rig_mole_dens_liq2"),
    CallRow(R::RigK1, "Rig_kvalues1", 122590128),
    CallRow(R::RigK2, "Rig_kvalues2", 122590136),
    CallRow(R::RigWeight1, "Rig_MW_liq1", 122590144),
    CallRow(R::RigWeight2, "Rig_MW_liq2", 122590152),
    CallRow(R::RigWeightVap, "Rig_MW_vap", 122590160),
    CallRow(R::LocFit, "Loc_flash3_par", 122618904).Mode(25).Fit(),
    CallRow(R::LocFitDamped, "Loc_flash3_par", 122621472).Mode(25).Fit(),
    CallRow(R::LocEquilibrium1, "Loc_Equilibrium1a", 122590184),
    CallRow(R::LocEquilibrium2, "Loc_Equilibrium2a", 122590192),
    CallRow(R::LocMurphree1, "Loc_Equilibrium1b", 122590200),
    CallRow(R::LocMurphree2, "Loc_Equilibrium2b", 122590208),
    CallRow(R::LocEnthalpyVap, "Loc_enth_mol_vap", 122590216),
    CallRow(R::LocDensityVap, "Loc_dens_mol_vap", 122590224),
    CallRow(R::LocEnthalpy1, "Loc_enth_mol_liq1", 122590232),
    CallRow(R::LocMassDensity1, "Loc_dens_mass_liq1", 122590240),
    CallRow(R::LocWeight1, "Loc_MW_liq1", 122590248),
    EquationRow(R::LocRelation1, "Loc_mole_dens_liq1"),
    CallRow(R::LocEnthalpy2, "Loc_enth_mol_liq2", 122590256),
    CallRow(R::LocMassDensity2, "Loc_dens_mass_liq2", 122590264),
    CallRow(R::LocWeight2, "Loc_MW_liq2", 122590272),
    EquationRow(R::LocRelation2, "Loc_mole_dens_liq2"),
    CallRow(R::LocWeightVap, "Loc_MW_vap", 122590280),
    CallRow(R::LocK1, "Loc_kvalues1", 122590288),
    CallRow(R::LocK2, "Loc_kvalues2", 122590296),
    CallRow(R::ProcFactor1, "Equilibrium5", 122634808).Mode(20),
    CallRow(R::ProcFactor2, "Equilibrium6", 122635416).Mode(20),
    CallRow(R::ProcFactorV, "Equilibrium7", 122635968).Mode(20),
    EquationRow(R::ProcUnit, "Equilibrium8"),
    CallRow(R::FlashPH, Unnamed{58}, 122637744).Mode(100),
    EquationRow(R::EnthalpyPV, "Enth_constraint"),
    CallRow(R::FlashPV, "Proc_flashPV", 122640264).Mode(100),
    EquationRow(R::EnthalpyTV, "Enth_constraint"),
    CallRow(R::FlashTV, "Proc_flashTV", 122642760).Mode(100),
    EquationRow(R::EnthalpyPT, "Enth_constraint"),
    CallRow(R::FlashPT, Unnamed{64}, 122645256).Mode(100),
    CallRow(R::ProcDensityVap, "Proc_dens_mol_vap", 122590360),
    CallRow(R::ProcDensity1, "Proc_dens_mol_liq1", 122590368),
    EquationRow(R::ProcRelation1, "Proc_mole_dens_liq1"),
    CallRow(R::ProcDensity2, "Proc_dens_mol_liq2", 122590376),
    EquationRow(R::ProcRelation2, "Proc_mole_dens_liq2"),
    CallRow(R::ProcWeight1, "Proc_MW_liq1", 122590384),
    CallRow(R::ProcWeight2, "Proc_MW_liq2", 122590392),
    CallRow(R::ProcWeightVap, "Proc_MW_vap", 122590400),
    CallRow(R::ProcK1, "Proc_kvalues1", 122590408),
    CallRow(R::ProcK2, "Proc_kvalues2", 122590416),
};
// Rows are told apart by role, not name: "Equilibrium5" serves Factor1, Smooth1 and ProcFactor1,
// and "Enth_constraint" serves four roles. The number in Unnamed is the row's position counted
// from 1: NoLock1 is the 16th row, FlashPH the 58th and FlashPT the 64th. Inserting or moving a
// row above one of these puts its number out of step with its position.
constexpr RoleTable kTable{kRows};

}  // namespace flash3_ext
}  // namespace

// The base is always built with false, so registration starts from this body. With reg false
// nothing is registered here, and Construct has to be called separately.
QV_PROPS_FLASH3_EXT::QV_PROPS_FLASH3_EXT(bool reg)
    : Described(false),
      PROPMODE(true),
      FLASHBASIS(true),
      RIGOR(true),
      PROPDAMPING(true),
      FLASHSMOOTHTOL(true),
      QV_FLASH3_KEYS_INIT,
      VFR(true),
      H(true),
      RHOL1(true),
      RHOL2(true),
      MWL1(true),
      MWL2(true),
      QV_FLASH3_EQUILIBRIUM_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH3_EXT, QV_GENERICMODEL, "Model PROPS_FLASH3_EXT")

void QV_PROPS_FLASH3_EXT::Construct() {
  using namespace qv::flash;
  QV_GENERICMODEL::Construct();
  OwnThreePhaseGlobals(*this);
  // These values are held as references to an enclosing model's properties and registered by name
  // without a description. The vapour's density and weight are among them, while those of the two
  // liquids are the model's own and are registered further down.
  RegisterReferences(this, {{EFFTYPE, "EFFTYPE"},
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
  qv::Own(this, {{PROPMODE, "PROPMODE", "Property calculation method"},
                 {FLASHBASIS, "FLASHBASIS", "Basis for solving flash"},
                 {RIGOR, "RIGOR"},
                 {PROPDAMPING, "PROPDAMPING", "Local property damping flag"},
                 {FLASHSMOOTHTOL, "FLASHSMOOTHTOL", "Tolerance for SmoothEquation Flash"}});
  OwnThreePhaseKeys(*this);
  qv::Own(this, {{Z, "Z"}, {VFR, "VFR"}, {H, "H"}, {RHOL1, "RHOL1"}, {RHOL2, "RHOL2"}, {MWL1, "MWL1"}, {MWL2, "MWL2"}});
  OwnThreePhaseEquilibrium(*this);
}

void QV_PROPS_FLASH3_EXT::SetDims() {
  qv::flash::SizeThreePhase(*this);
  QV_GENERICMODEL::SetDims();
}

// Runs the base class's assignments one level down, then this model's own, and returns the base's
// result unchanged. The last argument of each step numbers its statements, and a helper's start
// number leaves a run free up to the next step: 13 and 14 for the keys, 15 and 16 for the bounds,
// 17 to 22 for the fixed terms. A new statement needs a number outside these runs.
long QV_PROPS_FLASH3_EXT::ExecuteAssignments(int level, int second) {
  using namespace qv::flash;
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  const qv::Assigner a(level, second);
  // The five globals take 1 to 5 and come first, because the model's own options are copied from
  // them below.
  qv::props::AssignGlobals(a, 1, GLOBALFLASHBASIS, GLOBALFLASHSMOOTHTOL, GLOBALLLSTABILITYCHECK, GLOBALPROPDAMPING,
                           GLOBALPROPMODE);
  // Statements 7 to 23 are passed as a callback, so the helper decides when they run relative to
  // its own work at 6. The component list is read inside it, at that moment.
  AroundKeySet(a, *this, 6, [&] {
    const JTValue& components = ComponentList().fv();
    qv::props::Copy(a, PROPMODE, *GLOBALPROPMODE, 7);
    // FormOf knows six texts. The flash at given temperature and pressure is plain "Procedure";
    // "ProcedurePT" would match nothing and give Form::None, which has no flash call.
    qv::props::Copy(a, FLASHBASIS, *GLOBALFLASHBASIS, 8);
    // Unlike the options around it, RIGOR has no global to follow and starts from a fixed text.
    a(RIGOR, "FULL", 9);
    qv::props::Copy(a, PROPDAMPING, *GLOBALPROPDAMPING, 10);
    qv::props::Copy(a, FLASHSMOOTHTOL, *GLOBALFLASHSMOOTHTOL, 11);
    // The kit reads the two switches differently: the stability fit needs exactly "On", while
    // damping is on for any text but "Off".
    qv::props::Copy(a, LLSTABILITYCHECK, *GLOBALLLSTABILITYCHECK, 12);
    KeyStatements(a, *this, 13);
    // VFR can leave the range 0 to 1, since the kit sets it to VF - VFACTOR +
    // 1000·L1FACTOR·L2FACTOR. With only vapour, VF = 1 and liquid factors of 0.05 and 0.02 give 1
    // + 1 = 2; with no vapour, VFACTOR = 0.2 and one liquid factor at 0 give -0.2.
    TwoLiquidFractionBounds(a, VFR, 15);
    FixedThreePhaseTerms(a, *this, components, 17);
    // The overall composition sums to 1 from the start whatever the number
    // of components; an enclosing model's value still wins.
    qv::props::Uniform(a, Z, components, 23);
  });
  return result;
}

// Y is summed twice because the four sums form two pairs, Y with X1 and Y with X2, just as the
// kit's FactorSum compares the vapour with one liquid at a time.
double QV_PROPS_FLASH3_EXT::Sigma122592112() { return qv::props::SumOf(ComponentList().fv(), *Y).Value(); }
double QV_PROPS_FLASH3_EXT::Sigma122592456() { return qv::props::SumOf(ComponentList().fv(), *X1).Value(); }
double QV_PROPS_FLASH3_EXT::Sigma122592872() { return qv::props::SumOf(ComponentList().fv(), *Y).Value(); }
double QV_PROPS_FLASH3_EXT::Sigma122593216() { return qv::props::SumOf(ComponentList().fv(), *X2).Value(); }

void QV_PROPS_FLASH3_EXT::Describe(qv::Walker& w) {
  using namespace flash3_ext;
  // The binding is made afresh on every call and must not be kept: a Flash caches the component
  // list's members for one pass. The 10 is the number of the first equation group.
  DescribeThreePhase(w, BindThreePhase(*this), kTable, 10, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH3_EXT)
