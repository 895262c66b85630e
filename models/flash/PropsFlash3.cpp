#include "models/flash/PropsFlash3.h"

#include "identity/ModelExports.h"

namespace {

using namespace qv::flash;
using R = Role;

// The list of equations. The last row is the liquid-liquid distribution of
// a non-volatile component, walked right after the NONVOLATILES rows.
constexpr Row kList[] = {
    EqRow(R::PhaseFractions, "Phase_fractions"),
    EqRow(R::RequiredVF, "Required_VF"),
    EqRow(R::Enthalpy, "Enth_constraint"),
    EqRow(R::Components, "Comp_constraint"),
    EqRow(R::FactorSum1, "Equilibrium3"),
    EqRow(R::FactorSum2, "Equilibrium4"),
    CallAt(R::Factor1, "Equilibrium5", 122480008, 20),
    CallAt(R::Factor2, "Equilibrium6", 122480016, 20),
    CallAt(R::FactorV, "Equilibrium7", 122480024, 20),
    EqRow(R::UnitFactor, "Equilibrium8"),
    EqRow(R::Smooth1, "Equilibrium5"),
    EqRow(R::Smooth2, "Equilibrium6"),
    EqRow(R::SmoothV, "Equilibrium7"),
    CallAt(R::StabilityFit, "Loc_flash3_par", 122480032, 25, 1),
    CallAt(R::StabilityFitDamped, "Loc_flash3_par", 122480040, 25, 1),
    EqRow(R::NoLock1, Unnamed{16}),
    EqRow(R::NoLock2, Unnamed{17}),
    CallAt(R::RigEnthalpyVap, "Rig_enth_mol_vap", 122480048),
    CallAt(R::RigDensityVap, "Rig_dens_mol_vap", 122480056),
    EqRow(R::RigRelation1, "Rig_mole_dens_liq1"),
    EqRow(R::RigRelation2, "Rig_mole_dens_liq2"),
    CallAt(R::RigWeight1, "Rig_MW_liq1", 122480064),
    CallAt(R::RigWeight2, "Rig_MW_liq2", 122480072),
    CallAt(R::RigWeightVap, "Rig_MW_vap", 122480080),
    CallAt(R::RigEnthalpy1, "Rig_enth_mol_liq1", 122480088),
    CallAt(R::RigDensity1, "Rig_dens_mol_liq1", 122480096),
    CallAt(R::RigEnthalpy2, "Rig_enth_mol_liq2", 122480104),
    CallAt(R::RigDensity2, "Rig_dens_mol_liq2", 122480112),
    CallAt(R::RigK1, "Rig_kvalues1", 122480120),
    CallAt(R::RigK2, "Rig_kvalues2", 122480128),
    CallAt(R::RigEquilibrium1, "Rig_Equilibrium1a", 122480136),
    CallAt(R::RigEquilibrium2, "Rig_Equilibrium2a", 122480144),
    CallAt(R::RigMurphree1, "Rig_Equilibrium1b", 122480152),
    CallAt(R::RigMurphree2, "Rig_Equilibrium2b", 122480160),
    CallAt(R::PolEnthalpy1, Unnamed{35}, 122480168),
    CallAt(R::PolDensity1, Unnamed{36}, 122480176),
    CallAt(R::PolEnthalpy2, Unnamed{37}, 122480184),
    CallAt(R::PolDensity2, Unnamed{38}, 122480192),
    CallAt(R::PolK1, Unnamed{39}, 122480200),
    CallAt(R::PolK2, Unnamed{40}, 122480208),
    EqRow(R::PolVaporization1, Unnamed{41}),
    EqRow(R::PolVaporization2, Unnamed{42}),
    EqRow(R::PolNonCondensible1, Unnamed{43}),
    EqRow(R::PolNonCondensible2, Unnamed{44}),
    EqRow(R::PolNonVolatile, Unnamed{45}),
    EqRow(R::PolMurphree1, Unnamed{46}),
    EqRow(R::PolMurphree2, Unnamed{47}),
    CallAt(R::LocFit, "Loc_flash3_par", 122480216, 25, 1),
    CallAt(R::LocFitDamped, "Loc_flash3_par", 122480224, 25, 1),
    CallAt(R::LocEquilibrium1, "Loc_Equilibrium1a", 122480232),
    CallAt(R::LocEquilibrium2, "Loc_Equilibrium2a", 122480240),
    CallAt(R::LocMurphree1, "Loc_Equilibrium1b", 122480248),
    CallAt(R::LocMurphree2, "Loc_Equilibrium2b", 122480256),
    CallAt(R::LocEnthalpyVap, "Loc_enth_mol_vap", 122480264),
    CallAt(R::LocDensityVap, "Loc_dens_mol_vap", 122480272),
    CallAt(R::LocEnthalpy1, "Loc_enth_mol_liq1", 122480280),
    CallAt(R::LocMassDensity1, "Loc_dens_mass_liq1", 122480288),
    CallAt(R::LocWeight1, "Loc_MW_liq1", 122480296),
    EqRow(R::LocRelation1, "Loc_mole_dens_liq1"),
    CallAt(R::LocEnthalpy2, "Loc_enth_mol_liq2", 122480304),
    CallAt(R::LocMassDensity2, "Loc_dens_mass_liq2", 122480312),
    CallAt(R::LocWeight2, "Loc_MW_liq2", 122480320),
    EqRow(R::LocRelation2, "Loc_mole_dens_liq2"),
    CallAt(R::LocWeightVap, "Loc_MW_vap", 122480328),
    CallAt(R::LocK1, "Loc_kvalues1", 122480336),
    CallAt(R::LocK2, "Loc_kvalues2", 122480344),
    CallAt(R::ProcFactor1, "Equilibrium5", 122480352, 20),
    CallAt(R::ProcFactor2, "Equilibrium6", 122480360, 20),
    CallAt(R::ProcFactorV, "Equilibrium7", 122480368, 20),
    EqRow(R::ProcUnit, "Equilibrium8"),
    CallAt(R::FlashPH, "Proc_flashPH", 122480376, 100),
    CallAt(R::FlashPHPol, "Proc_flashPHPol", 122480384, 100),
    EqRow(R::EnthalpyPV, "Enth_constraint"),
    CallAt(R::FlashPV, "Proc_flashPV", 122480392, 100),
    CallAt(R::FlashPVPol, "Proc_flashPVPol", 122480400, 100),
    EqRow(R::EnthalpyTV, "Enth_constraint"),
    CallAt(R::FlashTV, "Proc_flashTV", 122480408, 100),
    CallAt(R::FlashTVPol, "Proc_flashTVPol", 122480416, 100),
    EqRow(R::EnthalpyPT, "Enth_constraint"),
    CallAt(R::FlashPT, "Proc_flash", 122480424, 100),
    CallAt(R::FlashPTPol, "Proc_flashPol", 122480432, 100),
    CallAt(R::ProcDensity1, "Proc_dens_mol_liq1", 122480440),
    CallAt(R::ProcK1, "Proc_kvalues1", 122480448),
    CallAt(R::ProcDensity2, "Proc_dens_mol_liq2", 122480456),
    CallAt(R::ProcK2, "Proc_kvalues2", 122480464),
    CallAt(R::ProcDensity1Pol, Unnamed{86}, 122480472),
    CallAt(R::ProcK1Pol, Unnamed{87}, 122480480),
    CallAt(R::ProcDensity2Pol, Unnamed{88}, 122480488),
    CallAt(R::ProcK2Pol, Unnamed{89}, 122480496),
    CallAt(R::ProcDensityVap, "Proc_dens_mol_vap", 122480504),
    EqRow(R::ProcRelation1, "Proc_mole_dens_liq1"),
    EqRow(R::ProcRelation2, "Proc_mole_dens_liq2"),
    CallAt(R::ProcWeight1, "Proc_MW_liq1", 122480512),
    CallAt(R::ProcWeight2, "Proc_MW_liq2", 122480520),
    CallAt(R::ProcWeightVap, "Proc_MW_vap", 122480528),
    EqRow(R::PolDistribution, "Rig_Equilibrium3"),
};
constexpr RowTable kTable{kList};
constexpr qv::SiteList kSites{kTable.rows};

}  // namespace

QV_PROPS_FLASH3::QV_PROPS_FLASH3(bool reg)
    : Described(false), QV_FLASH3_OPTIONS_INIT, QV_FLASH3_STREAM_INIT, QV_FLASH3_PHASES_INIT,
      QV_FLASH3_EQUILIBRIUM_INIT, QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH3, QV_GENERICMODEL, "Model PROPS_FLASH3")

void QV_PROPS_FLASH3::Construct() {
  using namespace qv::flash;
  QV_GENERICMODEL::Construct();
  OwnThreePhaseGlobals(*this);
  OwnGlobalSets(*this);
  OwnThreePhaseOptions(*this);
  OwnThreePhaseStream(*this);
  OwnThreePhasePhases(*this);
  OwnThreePhaseEquilibrium(*this);
  qv::props::OwnPolymer(*this);
}

void QV_PROPS_FLASH3::SetDims() {
  qv::flash::SizeThreePhase(*this);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_FLASH3::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::flash::OwnedThreePhaseStatements(qv::Assigner(level, second), *this);
  return result;
}

double QV_PROPS_FLASH3::Sigma122470216() { return qv::props::SumOf(ComponentList().v(), Y).Value(); }
double QV_PROPS_FLASH3::Sigma122470568() { return qv::props::SumOf(ComponentList().v(), X1).Value(); }
double QV_PROPS_FLASH3::Sigma122470984() { return qv::props::SumOf(ComponentList().v(), Y).Value(); }
double QV_PROPS_FLASH3::Sigma122471328() { return qv::props::SumOf(ComponentList().v(), X2).Value(); }

void QV_PROPS_FLASH3::Describe(qv::Walker& w) {
  DescribeThreePhase(w, BindThreePhase(*this), {kSites, kTable.roles}, 15, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH3)
