#include "models/flash/PropsFlash3Entr.h"

#include "identity/ModelExports.h"

namespace {

using namespace qv::flash;
using R = Role;

// The list of equations: the three-phase flash's rows with the entropy rows
// in their places. The last row is the liquid-liquid distribution of a
// non-volatile component, walked right after the NONVOLATILES rows.
constexpr Row kList[] = {
    EqRow(R::PhaseFractions, "Phase_fractions"),
    EqRow(R::RequiredVF, "Required_VF"),
    EqRow(R::EntropyBalance, "Entr_constraint"),
    EqRow(R::Enthalpy, "Enth_constraint"),
    EqRow(R::Components, "Comp_constraint"),
    EqRow(R::FactorSum1, "Equilibrium3"),
    EqRow(R::FactorSum2, "Equilibrium4"),
    CallAt(R::Factor1, "Equilibrium5", 122704752, 20),
    CallAt(R::Factor2, "Equilibrium6", 122705360, 20),
    CallAt(R::FactorV, "Equilibrium7", 122705912, 20),
    EqRow(R::UnitFactor, "Equilibrium8"),
    EqRow(R::Smooth1, "Equilibrium5"),
    EqRow(R::Smooth2, "Equilibrium6"),
    EqRow(R::SmoothV, "Equilibrium7"),
    CallAt(R::StabilityFit, "Loc_flash3_par", 122711848, 25, 1),
    CallAt(R::StabilityFitDamped, "Loc_flash3_par", 122714416, 25, 1),
    EqRow(R::NoLock1, Unnamed{17}),
    EqRow(R::NoLock2, Unnamed{18}),
    CallAt(R::RigEnthalpyVap, "Rig_enth_mol_vap", 122715624),
    CallAt(R::RigEntropyVap, "Rig_entr_mol_vap", 122716296),
    CallAt(R::RigDensityVap, "Rig_dens_mol_vap", 122716968),
    EqRow(R::RigRelation1, "Rig_mole_dens_liq1"),
    EqRow(R::RigRelation2, "Rig_mole_dens_liq2"),
    CallAt(R::RigWeight1, "Rig_MW_liq1", 122718312),
    CallAt(R::RigWeight2, "Rig_MW_liq2", 122718808),
    CallAt(R::RigWeightVap, "Rig_MW_vap", 122719304),
    CallAt(R::RigEnthalpy1, "Rig_enth_mol_liq1", 122720128),
    CallAt(R::RigEntropy1, "Rig_entr_mol_liq1", 122720832),
    CallAt(R::RigDensity1, "Rig_dens_mol_liq1", 122721504),
    CallAt(R::RigEnthalpy2, "Rig_enth_mol_liq2", 122722176),
    CallAt(R::RigEntropy2, "Rig_entr_mol_liq2", 122722848),
    CallAt(R::RigDensity2, "Rig_dens_mol_liq2", 122723496),
    CallAt(R::RigK1, "Rig_kvalues1", 122724224),
    CallAt(R::RigK2, "Rig_kvalues2", 122724976),
    CallAt(R::RigEquilibrium1, "Rig_Equilibrium1a", 122726048),
    CallAt(R::RigEquilibrium2, "Rig_Equilibrium2a", 122726984),
    CallAt(R::RigMurphree1, "Rig_Equilibrium1b", 122728088),
    CallAt(R::RigMurphree2, "Rig_Equilibrium2b", 122729120),
    CallAt(R::PolEnthalpy1, Unnamed{39}, 122730224),
    CallAt(R::PolEntropy1, Unnamed{40}, 122731160),
    CallAt(R::PolDensity1, Unnamed{41}, 122732072),
    CallAt(R::PolEnthalpy2, Unnamed{42}, 122732984),
    CallAt(R::PolEntropy2, Unnamed{43}, 122733896),
    CallAt(R::PolDensity2, Unnamed{44}, 122734784),
    CallAt(R::PolK1, Unnamed{45}, 122735768),
    CallAt(R::PolK2, Unnamed{46}, 122736776),
    EqRow(R::PolVaporization1, Unnamed{47}),
    EqRow(R::PolVaporization2, Unnamed{48}),
    EqRow(R::PolNonCondensible1, Unnamed{49}),
    EqRow(R::PolNonCondensible2, Unnamed{50}),
    EqRow(R::PolNonVolatile, Unnamed{51}),
    EqRow(R::PolMurphree1, Unnamed{52}),
    EqRow(R::PolMurphree2, Unnamed{53}),
    CallAt(R::LocFit, "Loc_flash3_par", 122743360, 25, 1),
    CallAt(R::LocFitDamped, "Loc_flash3_par", 122745928, 25, 1),
    CallAt(R::LocEquilibrium1, "Loc_Equilibrium1a", 122747192),
    CallAt(R::LocEquilibrium2, "Loc_Equilibrium2a", 122748192),
    CallAt(R::LocMurphree1, "Loc_Equilibrium1b", 122749512),
    CallAt(R::LocMurphree2, "Loc_Equilibrium2b", 122750632),
    CallAt(R::LocEntropyFit1, "Loc_entr_liq1_par", 122751360, 5, 1),
    CallAt(R::LocEntropyFit2, "Loc_entr_liq2_par", 122752040, 5, 1),
    CallAt(R::LocEntropyFitVap, "Loc_entr_vap_par", 122752720, 5, 1),
    CallAt(R::LocEnthalpyVap, "Loc_enth_mol_vap", 122753464),
    CallAt(R::LocEntropyVap, "Loc_entr_mol_vap", 122754224),
    CallAt(R::LocDensityVap, "Loc_dens_mol_vap", 122754872),
    CallAt(R::LocEnthalpy1, "Loc_enth_mol_liq1", 122755544),
    CallAt(R::LocEntropy1, "Loc_entr_mol_liq1", 122756320),
    CallAt(R::LocMassDensity1, "Loc_dens_mass_liq1", 122756888),
    CallAt(R::LocWeight1, "Loc_MW_liq1", 122757464),
    EqRow(R::LocRelation1, "Loc_mole_dens_liq1"),
    CallAt(R::LocEnthalpy2, "Loc_enth_mol_liq2", 122758512),
    CallAt(R::LocEntropy2, "Loc_entr_mol_liq2", 122759216),
    CallAt(R::LocMassDensity2, "Loc_dens_mass_liq2", 122759784),
    CallAt(R::LocWeight2, "Loc_MW_liq2", 122760360),
    EqRow(R::LocRelation2, "Loc_mole_dens_liq2"),
    CallAt(R::LocWeightVap, "Loc_MW_vap", 122761496),
    CallAt(R::LocK1, "Loc_kvalues1", 122762144),
    CallAt(R::LocK2, "Loc_kvalues2", 122762808),
    CallAt(R::ProcFactor1, "Equilibrium5", 122763536, 20),
    CallAt(R::ProcFactor2, "Equilibrium6", 122764144, 20),
    CallAt(R::ProcFactorV, "Equilibrium7", 122764696, 20),
    EqRow(R::ProcUnit, "Equilibrium8"),
    CallAt(R::FlashPH, "Proc_flashPH", 122766624, 100),
    CallAt(R::FlashPHPol, "Proc_flashPHPol", 122768336, 100),
    EqRow(R::EnthalpyPV, "Enth_constraint"),
    CallAt(R::FlashPV, "Proc_flashPV", 122771032, 100),
    CallAt(R::FlashPVPol, "Proc_flashPVPol", 122772656, 100),
    EqRow(R::EnthalpyTV, "Enth_constraint"),
    CallAt(R::FlashTV, "Proc_flashTV", 122775336, 100),
    CallAt(R::FlashTVPol, "Proc_flashTVPol", 122776960, 100),
    EqRow(R::EnthalpyPT, "Enth_constraint"),
    CallAt(R::FlashPT, "Proc_flash", 122779632, 100),
    CallAt(R::FlashPTPol, "Proc_flashPol", 122781248, 100),
    CallAt(R::ProcDensity1, "Proc_dens_mol_liq1", 122782216),
    CallAt(R::ProcK1, "Proc_kvalues1", 122782968),
    CallAt(R::ProcEntropy1, "Proc_entr_mol_liq1", 122783656),
    CallAt(R::ProcDensity2, "Proc_dens_mol_liq2", 122784328),
    CallAt(R::ProcK2, "Proc_kvalues2", 122785056),
    CallAt(R::ProcEntropy2, "Proc_entr_mol_liq2", 122785760),
    CallAt(R::ProcDensity1Pol, Unnamed{100}, 122786776),
    CallAt(R::ProcK1Pol, Unnamed{101}, 122787784),
    CallAt(R::ProcEntropy1Pol, Unnamed{102}, 122788712),
    CallAt(R::ProcDensity2Pol, Unnamed{103}, 122789624),
    CallAt(R::ProcK2Pol, Unnamed{104}, 122790608),
    CallAt(R::ProcEntropy2Pol, Unnamed{105}, 122791552),
    CallAt(R::ProcDensityVap, "Proc_dens_mol_vap", 122792224),
    EqRow(R::ProcRelation1, "Proc_mole_dens_liq1"),
    EqRow(R::ProcRelation2, "Proc_mole_dens_liq2"),
    CallAt(R::ProcEntropyVap, "Proc_entr_mol_vap", 122793728),
    CallAt(R::ProcWeight1, "Proc_MW_liq1", 122794224),
    CallAt(R::ProcWeight2, "Proc_MW_liq2", 122794720),
    CallAt(R::ProcWeightVap, "Proc_MW_vap", 122795216),
    EqRow(R::PolDistribution, "Rig_Equilibrium3"),
};
constexpr RowTable kTable{kList};
constexpr qv::SiteList kSites{kTable.rows};

}  // namespace

QV_PROPS_FLASH3_ENTR::QV_PROPS_FLASH3_ENTR(bool reg)
    : Described(false), QV_FLASH3_OPTIONS_INIT, QV_FLASH3_STREAM_INIT, S(true), SL1(true), SL2(true), SV(true),
      QV_FLASH3_PHASES_INIT, QV_FLASH3_EQUILIBRIUM_INIT, DSID_ENTR_VAP(true), DSID_ENTR_LIQ1(true),
      DSID_ENTR_LIQ2(true), QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH3_ENTR, QV_GENERICMODEL, "Model PROPS_FLASH3_ENTR")

void QV_PROPS_FLASH3_ENTR::Construct() {
  using namespace qv::flash;
  QV_GENERICMODEL::Construct();
  OwnThreePhaseGlobals(*this);
  OwnGlobalSets(*this);
  OwnThreePhaseOptions(*this);
  OwnThreePhaseStream(*this);
  qv::Own(this, {{S, "S"}, {SL1, "SL1"}, {SL2, "SL2"}, {SV, "SV"}});
  OwnThreePhasePhases(*this);
  OwnThreePhaseEquilibrium(*this);
  qv::Own(this, {{DSID_ENTR_VAP, "DSID_ENTR_VAP"}, {DSID_ENTR_LIQ1, "DSID_ENTR_LIQ1"},
                 {DSID_ENTR_LIQ2, "DSID_ENTR_LIQ2"}});
  qv::props::OwnPolymer(*this);
}

void QV_PROPS_FLASH3_ENTR::SetDims() {
  qv::flash::SizeThreePhase(*this);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_FLASH3_ENTR::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::flash::OwnedThreePhaseStatements(qv::Assigner(level, second), *this);
  return result;
}

double QV_PROPS_FLASH3_ENTR::Sigma122702816() { return qv::props::SumOf(ComponentList().v(), Y).Value(); }
double QV_PROPS_FLASH3_ENTR::Sigma122703160() { return qv::props::SumOf(ComponentList().v(), X1).Value(); }
double QV_PROPS_FLASH3_ENTR::Sigma122703576() { return qv::props::SumOf(ComponentList().v(), Y).Value(); }
double QV_PROPS_FLASH3_ENTR::Sigma122703928() { return qv::props::SumOf(ComponentList().v(), X2).Value(); }

void QV_PROPS_FLASH3_ENTR::Describe(qv::Walker& w) {
  Flash f = BindThreePhase(*this);
  f.S = &S;
  f.vapour.s = &SV;
  f.vapour.entropySet = &DSID_ENTR_VAP;
  f.liquid.s = &SL1;
  f.liquid.entropySet = &DSID_ENTR_LIQ1;
  f.second->s = &SL2;
  f.second->entropySet = &DSID_ENTR_LIQ2;
  DescribeThreePhase(w, f, {kSites, kTable.roles}, 15, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH3_ENTR)
