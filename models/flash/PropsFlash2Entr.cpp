/*
 * Builds the vapour-liquid flash with a mixture, a liquid and a vapour entropy added to the usual
 * stream. The equations are a constant table of rows, each tagged with a role, and the flash kit
 * works out from the roles how to write them on this model's members. Construct, SetDims and
 * ExecuteAssignments prepare those members through the same kit helpers as the plain flash.
 * Describe then binds the members, adds pointers to the entropies and passes the binding to the
 * kit with the table.
 */
#include "models/flash/PropsFlash2Entr.h"

#include "identity/ModelExports.h"

namespace {
namespace flash2_entr {

using namespace qv::flash;
using R = TwoPhaseRole;

// The list of equations: the two-phase flash's rows with the entropy rows
// inserted, each with its role in the flash kit.
constexpr RoleRow<TwoPhaseRole> kRows[] = {
    EquationRow(R::PhaseFractions, "Phase_fractions"),
    EquationRow(R::RequiredVF, "Required_VF"),
    EquationRow(R::EntropyBalance, "Entr_constraint"),
    EquationRow(R::Enthalpy, "Enth_constraint"),
    EquationRow(R::Components, "Comp_constraint"),
    EquationRow(R::FactorSum, "Equilibrium2"),
    CallRow(R::FactorLiq, "Equilibrium3", 122370056).Mode(20),
    CallRow(R::FactorVap, "Equilibrium4", 122370656).Mode(20),
    EquationRow(R::UnitFactor, "Equilibrium5"),
    EquationRow(R::SmoothLiq, "Equilibrium3"),
    EquationRow(R::SmoothVap, "Equilibrium4"),
    CallRow(R::RigEnthalpyVap, "Rig_enth_mol_vap", 122370024),
    CallRow(R::RigDensityVap, "Rig_dens_mol_vap", 122370032),
    EquationRow(R::RigRelation, "Rig_mole_dens_liq"),
    CallRow(R::RigWeightLiq, "Rig_MW_liq", 122370040),
    CallRow(R::RigWeightVap, "Rig_MW_vap", 122370048),
    CallRow(R::RigEntropyVap, "Rig_entr_mol_vap", 122370016),
    CallRow(R::RigEnthalpyLiq, "Rig_enth_mol_liq", 122370064),
    CallRow(R::RigDensityLiq, "Rig_dens_mol_liq", 122370072),
    CallRow(R::RigEntropyLiq, "Rig_entr_mol_liq", 122370080),
    CallRow(R::RigEquilibrium, "Rig_Equilibrium1a", 122370088),
    CallRow(R::RigMurphree, "Rig_Equilibrium1b", 122370096),
    CallRow(R::PolEnthalpyLiq, Unnamed{23}, 122370104),
    CallRow(R::PolDensityLiq, Unnamed{24}, 122370112),
    CallRow(R::PolEntropyLiq, Unnamed{25}, 122370120),
    CallRow(R::PolKValues, Unnamed{26}, 122370128),
    EquationRow(R::PolEquilibrium, "Rig_Equilibrium1a"),
    EquationRow(R::PolNonCondensible, Unnamed{28}),
    EquationRow(R::PolNonVolatile, Unnamed{29}),
    EquationRow(R::PolMurphree, "Rig_Equilibrium1b"),
    CallRow(R::LocFit, "Loc_flash2_par", 122387496).Mode(10).Fit(),
    CallRow(R::LocFitDamped, "Loc_flash2_par", 122389048).Mode(10).Fit(),
    CallRow(R::LocEquilibrium, "Loc_Equilibrium1a", 122370152),
    CallRow(R::LocMurphree, "Loc_Equilibrium1b", 122370160),
    CallRow(R::LocEnthalpyVap, "Loc_enth_mol_vap", 122370168),
    CallRow(R::LocDensityVap, "Loc_dens_mol_vap", 122370176),
    CallRow(R::LocEnthalpyLiq, "Loc_enth_mol_liq", 122370184),
    CallRow(R::LocMassDensityLiq, "Loc_dens_mass_liq", 122370192),
    CallRow(R::LocWeightLiq, "Loc_MW_liq", 122370200),
    EquationRow(R::LocRelation, "Loc_mole_dens_liq"),
    CallRow(R::LocWeightVap, "Loc_MW_vap", 122370208),
    CallRow(R::LocKValues, "Loc_kvalues", 122370216),
    CallRow(R::LocEntropyFitLiq, "Loc_entr_liq_par", 122397136).Mode(5).Fit(),
    CallRow(R::LocEntropyFitVap, "Loc_entr_vap_par", 122370232).Mode(5).Fit(),
    CallRow(R::LocEntropyVap, "Loc_entr_mol_vap", 122370240),
    CallRow(R::LocEntropyLiq, "Loc_entr_mol_liq", 122399272),
    CallRow(R::ProcFactorLiq, "Equilibrium3", 122399904).Mode(20),
    CallRow(R::ProcFactorVap, "Equilibrium4", 122400504).Mode(20),
    EquationRow(R::ProcUnit, "Equilibrium5"),
    CallRow(R::FlashPH, "Proc_flashPH", 122402096).Mode(100),
    CallRow(R::FlashPHPol, "Proc_flashPHPol", 122403552).Mode(100),
    EquationRow(R::EnthalpyPV, "Enth_constraint"),
    CallRow(R::FlashPV, "Proc_flashPV", 122405680).Mode(100),
    CallRow(R::FlashPVPol, "Proc_flashPVOL", 122407056).Mode(100),
    EquationRow(R::EnthalpyTV, "Enth_constraint"),
    CallRow(R::FlashTV, "Proc_flashTV", 122409160).Mode(100),
    CallRow(R::FlashTVPol, "Proc_flashTVOL", 122410536).Mode(100),
    EquationRow(R::EnthalpyPT, "Enth_constraint"),
    CallRow(R::FlashPT, "Proc_flash", 122412640).Mode(100),
    CallRow(R::FlashPTPol, "Proc_flashPol", 122414008).Mode(100),
    CallRow(R::ProcDensityLiq, "Proc_dens_mol_liq", 122370336),
    CallRow(R::ProcKValues, "Proc_kvalues", 122370344),
    CallRow(R::ProcEntropyLiq, "Proc_entr_mol_liq", 122370352),
    CallRow(R::ProcDensityLiqPol, "Proc_dens_mol_liqPol", 122370360),
    CallRow(R::ProcKValuesPol, "Proc_kvaluesPol", 122370368),
    CallRow(R::ProcEntropyLiqPol, "Proc_entr_mol_pol", 122370376),
    CallRow(R::ProcDensityVap, "Proc_dens_mol_vap", 122370384),
    EquationRow(R::ProcRelation, "Proc_mole_dens_liq"),
    CallRow(R::ProcWeightLiq, "Proc_MW_liq", 122370392),
    CallRow(R::ProcWeightVap, "Proc_MW_vap", 122370400),
    CallRow(R::ProcEntropyVap, "Proc_entr_mol_vap", 122370408),
};
// Names repeat in this table, so the role is what tells rows apart: Equilibrium3 stands with
// FactorLiq, SmoothLiq and ProcFactorLiq, and Enth_constraint with four roles. An Unnamed row
// carries its own one-based position, so a row inserted above it means renumbering it:
// PolEnthalpyLiq is row 23, and without the three entropy rows above it would be row 20. Of the
// external flashes, the P-H one has no enthalpy row before its calls, because enthalpy is what it
// is given; P-V, T-V and P-T each have one.
constexpr RoleTable kTable{kRows};

}  // namespace flash2_entr
}  // namespace

// Construct runs in the body, when the members exist. Inside a constructor the call reaches this
// class's Construct even if a derived object is being built, so a derived class should pass false,
// as this one does to its own base, and call its own Construct.
QV_PROPS_FLASH2_ENTR::QV_PROPS_FLASH2_ENTR(bool reg)
    : Described(false),
      QV_FLASH2_STREAM_INIT,
      S(true),
      SL(true),
      SV(true),
      QV_FLASH2_FACTORS_INIT,
      DSID_ENTR_VAP(true),
      DSID_ENTR_LIQ(true),
      QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH2_ENTR, QV_GENERICMODEL, "Model PROPS_FLASH2_ENTR")

void QV_PROPS_FLASH2_ENTR::Construct() {
  QV_GENERICMODEL::Construct();
  qv::flash::OwnTwoPhaseGlobals(*this);
  qv::flash::OwnTwoPhaseStream(*this);
  // The registration order follows the declarations in the header, which puts the entropies
  // between the stream and the phase factors. A new member should be added at the same place in
  // both.
  qv::Own(this, {{S, "S"}, {SL, "SL"}, {SV, "SV"}});
  qv::flash::OwnTwoPhaseFactors(*this);
  qv::Own(this, {{DSID_ENTR_VAP, "DSID_ENTR_VAP"}, {DSID_ENTR_LIQ, "DSID_ENTR_LIQ"}});
  qv::props::OwnPolymer(*this);
}

void QV_PROPS_FLASH2_ENTR::SetDims() {
  qv::flash::SizeTwoPhase(*this);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_FLASH2_ENTR::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  // The assigner takes the unreduced level. The lambda below captures it by reference, which is
  // sound because OwnedFlashStatements is called while it is still in scope.
  const qv::Assigner a(level, second);
  // YIN is fixed at whatever it holds: the entering vapour of a Murphree
  // stage is the enclosing model's to give.
  qv::flash::OwnedFlashStatements(
      a, *this, [&](const JTValue& components, int ordinal) { qv::props::FixEach(a, YIN, components, ordinal); });
  return result;
}

// Adds up Y at its current values and does not normalise, so the sum can differ from 1 until the
// equations are solved.
double QV_PROPS_FLASH2_ENTR::Sigma122368928() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH2_ENTR::Sigma122369240() { return qv::props::SumOf(ComponentList().fv(), X).Value(); }

void QV_PROPS_FLASH2_ENTR::Describe(qv::Walker& w) {
  using namespace flash2_entr;
  // Flash and BindTwoPhase belong to qv::flash and are found here through the using-directive
  // inside flash2_entr.
  Flash f = BindTwoPhase(*this);
  // The binding holds addresses of this object's members, not copies, so the equations refer to
  // the model's own variables. These pointers have to be set before DescribeTwoPhase gets the
  // binding, since the entropy rows of the table need them.
  f.S = &S;
  f.vapour.s = &SV;
  f.liquid.s = &SL;
  // The local path fits the entropies apart from the other properties, in the rows
  // LocEntropyFitVap and LocEntropyFitLiq, and each of the two fits has its own member here.
  f.dsidVapEntropy = &DSID_ENTR_VAP;
  f.dsidLiqEntropy = &DSID_ENTR_LIQ;
  DescribeTwoPhase(w, f, kTable, 11, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH2_ENTR)
