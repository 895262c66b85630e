/*
 * Extends the flash into a vapour and two liquids with molar entropies for the mixture and for
 * each phase. Everything the plain three-phase flash has comes from the same kit calls:
 * registration, sizes, default statements and binding. The entropy part is added at three points:
 * four entropies and three data-set members are registered in Construct(), the table gains entropy
 * rows, and Describe() puts the new members into the binding before the kit walks it. A further
 * entropy member has to be carried through all three.
 */
#include "models/flash/PropsFlash3Entr.h"

#include "identity/ModelExports.h"

namespace {
namespace flash3_entr {

using namespace qv::flash;
using R = ThreePhaseRole;

// The list of equations: the three-phase flash's rows with the entropy rows
// in their places. The last row is the liquid-liquid distribution of a
// non-volatile component, walked right after the NONVOLATILES rows.
constexpr RoleRow<ThreePhaseRole> kRows[] = {
    EquationRow(R::PhaseFractions, "Phase_fractions"),
    EquationRow(R::RequiredVF, "Required_VF"),
    EquationRow(R::EntropyBalance, "Entr_constraint"),
    EquationRow(R::Enthalpy, "Enth_constraint"),
    EquationRow(R::Components, "Comp_constraint"),
    EquationRow(R::FactorSum1, "Equilibrium3"),
    EquationRow(R::FactorSum2, "Equilibrium4"),
    CallRow(R::Factor1, "Equilibrium5", 122704752).Mode(20),
    CallRow(R::Factor2, "Equilibrium6", 122705360).Mode(20),
    CallRow(R::FactorV, "Equilibrium7", 122705912).Mode(20),
    EquationRow(R::UnitFactor, "Equilibrium8"),
    EquationRow(R::Smooth1, "Equilibrium5"),
    EquationRow(R::Smooth2, "Equilibrium6"),
    EquationRow(R::SmoothV, "Equilibrium7"),
    CallRow(R::StabilityFit, "Loc_flash3_par", 122711848).Mode(25).Fit(),
    CallRow(R::StabilityFitDamped, "Loc_flash3_par", 122714416).Mode(25).Fit(),
    EquationRow(R::NoLock1, Unnamed{17}),
    EquationRow(R::NoLock2, Unnamed{18}),
    CallRow(R::RigEnthalpyVap, "Rig_enth_mol_vap", 122715624),
    CallRow(R::RigEntropyVap, "Rig_entr_mol_vap", 122716296),
    CallRow(R::RigDensityVap, "Rig_dens_mol_vap", 122716968),
    EquationRow(R::RigRelation1, "Rig_mole_dens_liq1"),
    EquationRow(R::RigRelation2, "Rig_mole_dens_liq2"),
    CallRow(R::RigWeight1, "Rig_MW_liq1", 122718312),
    CallRow(R::RigWeight2, "Rig_MW_liq2", 122718808),
    CallRow(R::RigWeightVap, "Rig_MW_vap", 122719304),
    CallRow(R::RigEnthalpy1, "Rig_enth_mol_liq1", 122720128),
    CallRow(R::RigEntropy1, "Rig_entr_mol_liq1", 122720832),
    CallRow(R::RigDensity1, "Rig_dens_mol_liq1", 122721504),
    CallRow(R::RigEnthalpy2, "Rig_enth_mol_liq2", 122722176),
    CallRow(R::RigEntropy2, "Rig_entr_mol_liq2", 122722848),
    CallRow(R::RigDensity2, "Rig_dens_mol_liq2", 122723496),
    CallRow(R::RigK1, "Rig_kvalues1", 122724224),
    CallRow(R::RigK2, "Rig_kvalues2", 122724976),
    CallRow(R::RigEquilibrium1, "Rig_Equilibrium1a", 122726048),
    CallRow(R::RigEquilibrium2, "Rig_Equilibrium2a", 122726984),
    CallRow(R::RigMurphree1, "Rig_Equilibrium1b", 122728088),
    CallRow(R::RigMurphree2, "Rig_Equilibrium2b", 122729120),
    CallRow(R::PolEnthalpy1, Unnamed{39}, 122730224),
    CallRow(R::PolEntropy1, Unnamed{40}, 122731160),
    CallRow(R::PolDensity1, Unnamed{41}, 122732072),
    CallRow(R::PolEnthalpy2, Unnamed{42}, 122732984),
    CallRow(R::PolEntropy2, Unnamed{43}, 122733896),
    CallRow(R::PolDensity2, Unnamed{44}, 122734784),
    CallRow(R::PolK1, Unnamed{45}, 122735768),
    CallRow(R::PolK2, Unnamed{46}, 122736776),
    EquationRow(R::PolVaporization1, Unnamed{47}),
    EquationRow(R::PolVaporization2, Unnamed{48}),
    EquationRow(R::PolNonCondensible1, Unnamed{49}),
    EquationRow(R::PolNonCondensible2, Unnamed{50}),
    EquationRow(R::PolNonVolatile, Unnamed{51}),
    EquationRow(R::PolMurphree1, Unnamed{52}),
    EquationRow(R::PolMurphree2, Unnamed{53}),
    CallRow(R::LocFit, "Loc_flash3_par", 122743360).Mode(25).Fit(),
    CallRow(R::LocFitDamped, "Loc_flash3_par", 122745928).Mode(25).Fit(),
    CallRow(R::LocEquilibrium1, "Loc_Equilibrium1a", 122747192),
    CallRow(R::LocEquilibrium2, "Loc_Equilibrium2a", 122748192),
    CallRow(R::LocMurphree1, "Loc_Equilibrium1b", 122749512),
    CallRow(R::LocMurphree2, "Loc_Equilibrium2b", 122750632),
    CallRow(R::LocEntropyFit1, "Loc_entr_liq1_par", 122751360).Mode(5).Fit(),
    CallRow(R::LocEntropyFit2, "Loc_entr_liq2_par", 122752040).Mode(5).Fit(),
    CallRow(R::LocEntropyFitVap, "Loc_entr_vap_par", 122752720).Mode(5).Fit(),
    CallRow(R::LocEnthalpyVap, "Loc_enth_mol_vap", 122753464),
    CallRow(R::LocEntropyVap, "Loc_entr_mol_vap", 122754224),
    CallRow(R::LocDensityVap, "Loc_dens_mol_vap", 122754872),
    CallRow(R::LocEnthalpy1, "Loc_enth_mol_liq1", 122755544),
    CallRow(R::LocEntropy1, "Loc_entr_mol_liq1", 122756320),
    CallRow(R::LocMassDensity1, "Loc_dens_mass_liq1", 122756888),
    CallRow(R::LocWeight1, "Loc_MW_liq1", 122757464),
    EquationRow(R::LocRelation1, "Loc_mole_dens_liq1"),
    CallRow(R::LocEnthalpy2, "Loc_enth_mol_liq2", 122758512),
    CallRow(R::LocEntropy2, "Loc_entr_mol_liq2", 122759216),
    CallRow(R::LocMassDensity2, "Loc_dens_mass_liq2", 122759784),
    CallRow(R::LocWeight2, "Loc_MW_liq2", 122760360),
    EquationRow(R::LocRelation2, "Loc_mole_dens_liq2"),
    CallRow(R::LocWeightVap, "Loc_MW_vap", 122761496),
    CallRow(R::LocK1, "Loc_kvalues1", 122762144),
    CallRow(R::LocK2, "Loc_kvalues2", 122762808),
    CallRow(R::ProcFactor1, "Equilibrium5", 122763536).Mode(20),
    CallRow(R::ProcFactor2, "Equilibrium6", 122764144).Mode(20),
    CallRow(R::ProcFactorV, "Equilibrium7", 122764696).Mode(20),
    EquationRow(R::ProcUnit, "Equilibrium8"),
    CallRow(R::FlashPH, "Proc_flashPH", 122766624).Mode(100),
    CallRow(R::FlashPHPol, "Proc_flashPHPol", 122768336).Mode(100),
    EquationRow(R::EnthalpyPV, "Enth_constraint"),
    CallRow(R::FlashPV, "Proc_flashPV", 122771032).Mode(100),
    CallRow(R::FlashPVPol, "Proc_flashPVPol", 122772656).Mode(100),
    EquationRow(R::EnthalpyTV, "Enth_constraint"),
    CallRow(R::FlashTV, "Proc_flashTV", 122775336).Mode(100),
    CallRow(R::FlashTVPol, "Proc_flashTVPol", 122776960).Mode(100),
    EquationRow(R::EnthalpyPT, "Enth_constraint"),
    CallRow(R::FlashPT, "Proc_flash", 122779632).Mode(100),
    CallRow(R::FlashPTPol, "Proc_flashPol", 122781248).Mode(100),
    CallRow(R::ProcDensity1, "Proc_dens_mol_liq1", 122782216),
    CallRow(R::ProcK1, "Proc_kvalues1", 122782968),
    CallRow(R::ProcEntropy1, "Proc_entr_mol_liq1", 122783656),
    CallRow(R::ProcDensity2, "Proc_dens_mol_liq2", 122784328),
    CallRow(R::ProcK2, "Proc_kvalues2", 122785056),
    CallRow(R::ProcEntropy2, "Proc_entr_mol_liq2", 122785760),
    CallRow(R::ProcDensity1Pol, Unnamed{100}, 122786776),
    CallRow(R::ProcK1Pol, Unnamed{101}, 122787784),
    CallRow(R::ProcEntropy1Pol, Unnamed{102}, 122788712),
    CallRow(R::ProcDensity2Pol, Unnamed{103}, 122789624),
    CallRow(R::ProcK2Pol, Unnamed{104}, 122790608),
    CallRow(R::ProcEntropy2Pol, Unnamed{105}, 122791552),
    CallRow(R::ProcDensityVap, "Proc_dens_mol_vap", 122792224),
    EquationRow(R::ProcRelation1, "Proc_mole_dens_liq1"),
    EquationRow(R::ProcRelation2, "Proc_mole_dens_liq2"),
    CallRow(R::ProcEntropyVap, "Proc_entr_mol_vap", 122793728),
    CallRow(R::ProcWeight1, "Proc_MW_liq1", 122794224),
    CallRow(R::ProcWeight2, "Proc_MW_liq2", 122794720),
    CallRow(R::ProcWeightVap, "Proc_MW_vap", 122795216),
    EquationRow(R::PolDistribution, "Rig_Equilibrium3"),
};
// The entropy rows push later rows down, and the numbers in Unnamed{n}, which are positions
// counted from one, move with them. NoLock1 is 17 here against 16 in the plain flash, because
// EntropyBalance stands before it. PolEnthalpy1 goes from 35 to 39, since the three rigorous
// entropy rows come in between as well, and ProcDensity1Pol goes from 86 to 100. An entropy row
// added or dropped calls for the same recount.
constexpr RoleTable kTable{kRows};

}  // namespace flash3_entr
}  // namespace

// The entropies stand between the stream and the phase members, and the entropy data sets between
// the equilibrium and the polymer members; Construct() registers in this same order. The base
// receives false so that registration waits for the body, after the last member is built.
QV_PROPS_FLASH3_ENTR::QV_PROPS_FLASH3_ENTR(bool reg)
    : Described(false),
      QV_FLASH3_OPTIONS_INIT,
      QV_TWO_LIQUID_STREAM_INIT,
      S(true),
      SL1(true),
      SL2(true),
      SV(true),
      QV_TWO_LIQUID_PHASES_INIT,
      QV_FLASH3_EQUILIBRIUM_INIT,
      DSID_ENTR_VAP(true),
      DSID_ENTR_LIQ1(true),
      DSID_ENTR_LIQ2(true),
      QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

// The base named here is the one whose Construct(), SetDims() and ExecuteAssignments() the
// overrides below call; the three have to change together with it.
QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH3_ENTR, QV_GENERICMODEL, "Model PROPS_FLASH3_ENTR")

void QV_PROPS_FLASH3_ENTR::Construct() {
  using namespace qv::flash;
  // The base comes first, so the inherited members are already registered when the kit's helpers
  // add theirs.
  QV_GENERICMODEL::Construct();
  // This call and the next three are those of the plain three-phase flash, in the same order, so a
  // member added to a shared helper must exist in both classes.
  OwnThreePhaseGlobals(*this);
  OwnGlobalSets(*this);
  OwnThreePhaseOptions(*this);
  OwnTwoLiquidStream(*this);
  // S is the mixture's entropy and the other three belong to the two liquids and the vapour. They
  // are registered by hand because the shared helpers serve models without entropies too.
  qv::Own(this, {{S, "S"}, {SL1, "SL1"}, {SL2, "SL2"}, {SV, "SV"}});
  OwnTwoLiquidPhases(*this);
  OwnThreePhaseEquilibrium(*this);
  // One data-set member for each phase. Describe() ties each to the entropy of the same phase, and
  // the local path has a matching fit row for each of the three.
  qv::Own(this,
          {{DSID_ENTR_VAP, "DSID_ENTR_VAP"}, {DSID_ENTR_LIQ1, "DSID_ENTR_LIQ1"}, {DSID_ENTR_LIQ2, "DSID_ENTR_LIQ2"}});
  // Polymer members are registered last, after the data sets, as in the initialiser list.
  qv::props::OwnPolymer(*this);
}

void QV_PROPS_FLASH3_ENTR::SetDims() {
  // The kit's sizing is the plain flash's and nothing is added for entropy: the new members are
  // single variables, not arrays over the components.
  qv::flash::SizeThreePhase(*this);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_FLASH3_ENTR::ExecuteAssignments(int level, int second) {
  // The base is called with the level lowered by one, so a call at level 4 runs the inherited
  // statements at 3 and this class's at 4.
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  // The same statements as in the plain flash. This method adds none of its own for the entropies
  // or their data sets.
  qv::flash::OwnedThreePhaseStatements(qv::Assigner(level, second), *this);
  // The result comes from the base call alone.
  return result;
}

// Each sum walks the current component list and reads the fractions as they stand, so a change in
// either shows at the next call.
double QV_PROPS_FLASH3_ENTR::Sigma122702816() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH3_ENTR::Sigma122703160() { return qv::props::SumOf(ComponentList().fv(), X1).Value(); }
// The vapour sum a second time: the first goes with X1, this one with X2, and each keeps a
// separate number.
double QV_PROPS_FLASH3_ENTR::Sigma122703576() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH3_ENTR::Sigma122703928() { return qv::props::SumOf(ComponentList().fv(), X2).Value(); }

void QV_PROPS_FLASH3_ENTR::Describe(qv::Walker& w) {
  using namespace flash3_entr;
  // The binding is a local copy that holds pointers to this object's members. It can be filled in
  // freely without touching the model, but it must not outlive the object.
  Flash f = BindThreePhase(*this);
  // BindThreePhase() is shared with the plain flash, so the entropy fields are set here, and this
  // has to happen before the walk below reads the binding.
  f.S = &S;
  f.vapour.s = &SV;
  // Entropy and data set are set in pairs. Crossing them between phases would still compile, since
  // the three data-set members are used alike, but would fit one phase's entropy with another's
  // parameters.
  f.vapour.entropySet = &DSID_ENTR_VAP;
  // The field liquid is the first liquid and takes the members ending in 1.
  f.liquid.s = &SL1;
  f.liquid.entropySet = &DSID_ENTR_LIQ1;
  // The second liquid is reached through a pointer, unlike the vapour and the first liquid, so
  // BindThreePhase() has to have set it before these two lines.
  f.second->s = &SL2;
  f.second->entropySet = &DSID_ENTR_LIQ2;
  // The first group is 15, as in the plain flash. The table passed is the one in flash3_entr,
  // whose extra rows name the equations that use the fields just set.
  DescribeThreePhase(w, f, kTable, 15, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH3_ENTR)
