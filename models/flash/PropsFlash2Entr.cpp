#include "models/flash/PropsFlash2Entr.h"

#include "identity/ModelExports.h"

namespace {

using qv::CallRow;
using qv::EquationRow;
using qv::kUnnamed;

// The list of equations: the two-phase flash's rows with the entropy rows
// inserted. The tags name each row's role in the flash kit.
enum class At {
  PhaseFractions = 1, RequiredVF, EntropyBalance, Enthalpy, Components, FactorSum, FactorLiq, FactorVap,
  UnitFactor, SmoothLiq, SmoothVap, RigEnthalpyVap, RigDensityVap, RigRelation, RigWeightLiq, RigWeightVap,
  RigEntropyVap, RigEnthalpyLiq, RigDensityLiq, RigEntropyLiq, RigEquilibrium, RigMurphree, PolEnthalpyLiq,
  PolDensityLiq, PolEntropyLiq, PolKValues, PolEquilibrium, PolNonCondensible, PolNonVolatile, PolMurphree,
  LocFit, LocFitDamped, LocEquilibrium, LocMurphree, LocEnthalpyVap, LocDensityVap, LocEnthalpyLiq,
  LocMassDensityLiq, LocWeightLiq, LocRelation, LocWeightVap, LocKValues, LocEntropyFitLiq, LocEntropyFitVap,
  LocEntropyVap, LocEntropyLiq, ProcFactorLiq, ProcFactorVap, ProcUnit, FlashPH, FlashPHPol, EnthalpyPV,
  FlashPV, FlashPVPol, EnthalpyTV, FlashTV, FlashTVPol, EnthalpyPT, FlashPT, FlashPTPol, ProcDensityLiq,
  ProcKValues, ProcEntropyLiq, ProcDensityLiqPol, ProcKValuesPol, ProcEntropyLiqPol, ProcDensityVap,
  ProcRelation, ProcWeightLiq, ProcWeightVap, ProcEntropyVap
};
constexpr qv::SiteRow kRows[] = {
    EquationRow(At::PhaseFractions, "Phase_fractions"),
    EquationRow(At::RequiredVF, "Required_VF"),
    EquationRow(At::EntropyBalance, "Entr_constraint"),
    EquationRow(At::Enthalpy, "Enth_constraint"),
    EquationRow(At::Components, "Comp_constraint"),
    EquationRow(At::FactorSum, "Equilibrium2"),
    CallRow(At::FactorLiq, "Equilibrium3", 122370008).Mode(20),
    CallRow(At::FactorVap, "Equilibrium4", 122370016).Mode(20),
    EquationRow(At::UnitFactor, "Equilibrium5"),
    EquationRow(At::SmoothLiq, "Equilibrium3"),
    EquationRow(At::SmoothVap, "Equilibrium4"),
    CallRow(At::RigEnthalpyVap, "Rig_enth_mol_vap", 122370024),
    CallRow(At::RigDensityVap, "Rig_dens_mol_vap", 122370032),
    EquationRow(At::RigRelation, "Rig_mole_dens_liq"),
    CallRow(At::RigWeightLiq, "Rig_MW_liq", 122370040),
    CallRow(At::RigWeightVap, "Rig_MW_vap", 122370048),
    CallRow(At::RigEntropyVap, "Rig_entr_mol_vap", 122370056),
    CallRow(At::RigEnthalpyLiq, "Rig_enth_mol_liq", 122370064),
    CallRow(At::RigDensityLiq, "Rig_dens_mol_liq", 122370072),
    CallRow(At::RigEntropyLiq, "Rig_entr_mol_liq", 122370080),
    CallRow(At::RigEquilibrium, "Rig_Equilibrium1a", 122370088),
    CallRow(At::RigMurphree, "Rig_Equilibrium1b", 122370096),
    CallRow(At::PolEnthalpyLiq, kUnnamed, 122370104),
    CallRow(At::PolDensityLiq, kUnnamed, 122370112),
    CallRow(At::PolEntropyLiq, kUnnamed, 122370120),
    CallRow(At::PolKValues, kUnnamed, 122370128),
    EquationRow(At::PolEquilibrium, "Rig_Equilibrium1a"),
    EquationRow(At::PolNonCondensible, kUnnamed),
    EquationRow(At::PolNonVolatile, kUnnamed),
    EquationRow(At::PolMurphree, "Rig_Equilibrium1b"),
    CallRow(At::LocFit, "Loc_flash2_par", 122370136).Mode(10).Fit(),
    CallRow(At::LocFitDamped, "Loc_flash2_par", 122370144).Mode(10).Fit(),
    CallRow(At::LocEquilibrium, "Loc_Equilibrium1a", 122370152),
    CallRow(At::LocMurphree, "Loc_Equilibrium1b", 122370160),
    CallRow(At::LocEnthalpyVap, "Loc_enth_mol_vap", 122370168),
    CallRow(At::LocDensityVap, "Loc_dens_mol_vap", 122370176),
    CallRow(At::LocEnthalpyLiq, "Loc_enth_mol_liq", 122370184),
    CallRow(At::LocMassDensityLiq, "Loc_dens_mass_liq", 122370192),
    CallRow(At::LocWeightLiq, "Loc_MW_liq", 122370200),
    EquationRow(At::LocRelation, "Loc_mole_dens_liq"),
    CallRow(At::LocWeightVap, "Loc_MW_vap", 122370208),
    CallRow(At::LocKValues, "Loc_kvalues", 122370216),
    CallRow(At::LocEntropyFitLiq, "Loc_entr_liq_par", 122370224).Mode(5).Fit(),
    CallRow(At::LocEntropyFitVap, "Loc_entr_vap_par", 122370232).Mode(5).Fit(),
    CallRow(At::LocEntropyVap, "Loc_entr_mol_vap", 122370240),
    CallRow(At::LocEntropyLiq, "Loc_entr_mol_liq", 122370248),
    CallRow(At::ProcFactorLiq, "Equilibrium3", 122370256).Mode(20),
    CallRow(At::ProcFactorVap, "Equilibrium4", 122370264).Mode(20),
    EquationRow(At::ProcUnit, "Equilibrium5"),
    CallRow(At::FlashPH, "Proc_flashPH", 122370272).Mode(100),
    CallRow(At::FlashPHPol, "Proc_flashPHPol", 122370280).Mode(100),
    EquationRow(At::EnthalpyPV, "Enth_constraint"),
    CallRow(At::FlashPV, "Proc_flashPV", 122370288).Mode(100),
    CallRow(At::FlashPVPol, "Proc_flashPVOL", 122370296).Mode(100),
    EquationRow(At::EnthalpyTV, "Enth_constraint"),
    CallRow(At::FlashTV, "Proc_flashTV", 122370304).Mode(100),
    CallRow(At::FlashTVPol, "Proc_flashTVOL", 122370312).Mode(100),
    EquationRow(At::EnthalpyPT, "Enth_constraint"),
    CallRow(At::FlashPT, "Proc_flash", 122370320).Mode(100),
    CallRow(At::FlashPTPol, "Proc_flashPol", 122370328).Mode(100),
    CallRow(At::ProcDensityLiq, "Proc_dens_mol_liq", 122370336),
    CallRow(At::ProcKValues, "Proc_kvalues", 122370344),
    CallRow(At::ProcEntropyLiq, "Proc_entr_mol_liq", 122370352),
    CallRow(At::ProcDensityLiqPol, "Proc_dens_mol_liqPol", 122370360),
    CallRow(At::ProcKValuesPol, "Proc_kvaluesPol", 122370368),
    CallRow(At::ProcEntropyLiqPol, "Proc_entr_mol_pol", 122370376),
    CallRow(At::ProcDensityVap, "Proc_dens_mol_vap", 122370384),
    EquationRow(At::ProcRelation, "Proc_mole_dens_liq"),
    CallRow(At::ProcWeightLiq, "Proc_MW_liq", 122370392),
    CallRow(At::ProcWeightVap, "Proc_MW_vap", 122370400),
    CallRow(At::ProcEntropyVap, "Proc_entr_mol_vap", 122370408),
};
constexpr qv::Sites<At> kSites{kRows};

}  // namespace

QV_PROPS_FLASH2_ENTR::QV_PROPS_FLASH2_ENTR(bool reg)
    : Described(false), QV_FLASH2_STREAM_INIT, S(true), SL(true), SV(true), QV_FLASH2_FACTORS_INIT,
      DSID_ENTR_VAP(true), DSID_ENTR_LIQ(true), QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH2_ENTR, QV_GENERICMODEL, "Model PROPS_FLASH2_ENTR")

void QV_PROPS_FLASH2_ENTR::Construct() {
  QV_GENERICMODEL::Construct();
  qv::flash::OwnTwoPhaseGlobals(*this);
  qv::flash::OwnTwoPhaseStream(*this);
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
  const qv::Assigner a(level, second);
  // YIN is fixed at whatever it holds: the entering vapour of a Murphree
  // stage is the enclosing model's to give.
  qv::flash::OwnedFlashStatements(a, *this, [&](const JTValue& components, int ordinal) {
    qv::props::FixEach(a, YIN, components, ordinal);
  });
  return result;
}

double QV_PROPS_FLASH2_ENTR::Sigma122368928() { return qv::props::SumOf(ComponentList().v(), Y).Value(); }
double QV_PROPS_FLASH2_ENTR::Sigma122369240() { return qv::props::SumOf(ComponentList().v(), X).Value(); }

void QV_PROPS_FLASH2_ENTR::Describe(qv::Walker& w) {
  using namespace qv::flash;
  static const TwoPhaseSites sites = SitesOf(kSites);
  Flash f = BindTwoPhase(*this);
  f.S = &S;
  f.vapour.s = &SV;
  f.liquid.s = &SL;
  f.dsidVapEntropy = &DSID_ENTR_VAP;
  f.dsidLiqEntropy = &DSID_ENTR_LIQ;
  DescribeTwoPhase(w, f, sites, 11, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH2_ENTR)
