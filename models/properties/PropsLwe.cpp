#include "models/properties/PropsLwe.h"

#include "frame/ModelExports.h"
#include "models/common/Assignments.h"
#include "models/common/Messages.h"
#include "models/common/PropertyBlocks.h"

namespace {

using qv::CallSite;
using qv::props::Site;

// The model's list of equations: ordinal, name (null: "QV_Eqn<ordinal>") and,
// for calls, call number, mode and equation flag.
constexpr Site kWaterWeight{1, nullptr};
constexpr qv::props::BalanceSites kBalances = qv::props::BalancesAt(2);
constexpr Site kEquilibrium1{5, "Equilibrium1"};
constexpr Site kEquilibrium2{6, "Equilibrium2"};
constexpr qv::props::ExistenceSites kExistence = qv::props::ExistenceAt(7, 400);
constexpr Site kFwConstraint{12, "FW_constraint"};
constexpr CallSite kRigEnthalpy2{13, "Rig_enth_mol_liq2", 413, 0, 0};
constexpr CallSite kRigDensity2{14, "Rig_dens_mol_liq2", 414, 0, 0};
constexpr CallSite kRigMolarWeight1{15, "Rig_molweight1", 415, 0, 0};
constexpr Site kRigRelation1{16, "Rig_mole_dens_liq1"};
constexpr Site kRigRelation2{17, "Rig_mole_dens_liq2"};
constexpr CallSite kRigEnthalpy1{18, "Rig_enth_mol_liq1", 418, 0, 0};
constexpr CallSite kRigDensity1{19, "Rig_dens_mol_liq1", 419, 0, 0};
constexpr CallSite kRigKlw{20, "Rig_klwvalues", 420, 0, 0};
constexpr CallSite kPolyEnthalpy1{21, nullptr, 421, 0, 0};
constexpr CallSite kPolyDensity1{22, nullptr, 422, 0, 0};
constexpr CallSite kPolyKlw{23, nullptr, 423, 0, 0};
constexpr CallSite kLocFit{24, "Loc_lwe_par", 424, 10, 1};
constexpr qv::props::LocalLiquidSites kLocLiquid1{{25, "Loc_enth_mol_liq1", 425, 0, 0},
                                                  {26, "Loc_dens_mass_liq1", 426, 0, 0},
                                                  {27, "Loc_molewt_liq1", 427, 0, 0},
                                                  {28, "Loc_mole_dens_liq1"}};
constexpr qv::props::LocalLiquidSites kLocWater{{29, "Loc_enth_mol_liq2", 429, 0, 0},
                                                {30, "Loc_dens_mass_liq2", 430, 0, 0},
                                                {0, nullptr, 0, 0, 0},
                                                {31, "Loc_mole_dens_liq2"}};
constexpr CallSite kLocKlw{32, "Loc_klwvalues", 432, 0, 0};

}  // namespace

QV_PROPS_LWE::QV_PROPS_LWE(bool reg)
    : Described(false), PROPMODE(true), FLASHBASIS(true), FLASHSMOOTHTOL(true), QV_LIQUID_SPLIT_MEMBERS_INIT, EFF(true),
      KLW(true), RHOML1(true), RHOML2(true), L1FACTOR(true), L2FACTOR(true), ZFACTOR(true), DSID(true),
      QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_LWE, QV_GENERICMODEL, "Model PROPS_LWE")

void QV_PROPS_LWE::Construct() {
  using namespace qv::props;
  QV_GENERICMODEL::Construct();
  RegisterGlobals(this, {{GLOBALFLASHBASIS, "GLOBALFLASHBASIS"}, {GLOBALFLASHSMOOTHTOL, "GLOBALFLASHSMOOTHTOL"},
                         {GLOBALPROPMODE, "GLOBALPROPMODE"}, {MWW, "MWW"}, {WATERID, "WATERID"}});
  OwnFlashOptions(*this);
  OwnLiquidSplit(*this);
  qv::Own(this, {{EFF, "EFF", "Water equilibrium efficiency"}, {KLW, "KLW"}, {RHOML1, "RHOML1"}, {RHOML2, "RHOML2"},
                 {L1FACTOR, "L1FACTOR"}, {L2FACTOR, "L2FACTOR"}, {ZFACTOR, "ZFACTOR"}, {DSID, "DSID"}});
  OwnPolymer(*this);
}

void QV_PROPS_LWE::SetDims() {
  qv::props::SizeOver(*ComponentList(), X1, X2, Z);
  SFLOWC.SetDim(SEGMENTS);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_LWE::ExecuteAssignments(int level, int second) {
  using namespace qv::props;
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::Assigner a(level, second);
  AssignGlobals(a, 1, GLOBALFLASHBASIS, GLOBALFLASHSMOOTHTOL, GLOBALPROPMODE, MWW, WATERID);
  FlashOptionStatements(a, *this, 6);
  SplitStatements(a, *this, 9);
  Copy(a, MWL2, *MWW, 12);
  a.Spec(EFF, QV_SPEC_FIXED, 13);
  a(EFF, 1.0, 14);
  a(POLYMERPROP, "No", 15);
  PolymerRule(a, POLYMERPROP, PROPMODE, 16);
  return result;
}

double QV_PROPS_LWE::Sigma123136992() { return qv::props::SumOver(ComponentList().v(), X1); }

double QV_PROPS_LWE::Sigma123137312() { return qv::props::SumOver(ComponentList().v(), X2); }

void QV_PROPS_LWE::Describe(qv::Walker& w) {
  using namespace qv::props;
  QV_COMPONENTLISTNAME* list = &ComponentList();
  const JTValue& components = list->fv();
  QV_REALPARAMETER& mww = *MWW;
  const char* water = (*WATERID).fv();
  // The water equilibrium and the free-water constraint name the water
  // component: without it in the list the model has no equations to offer.
  if (water == nullptr || !components.Contains(water)) {
    w.Fail(qv::kFaultResult, "%s: WATERID \"%s\" is not a component of its component list",
           ModelLabel(*this, QV_ContainerId()), water != nullptr ? water : "");
    return;
  }
  const Phase liquid1{list, T, P, X1};
  const PolymerInputs polymer{ZMOMC, SFLOWC, SEGMENTS, SMOMC};

  w.Group(5, [&] { w.Eq(kWaterWeight.ordinal, kWaterWeight.name, mww.fv() - MWL2.fv(), {{mww, 1.0}, {MWL2, -1.0}}); });
  SplitBalances(w, 6, kBalances, *this);
  w.Group(9, [&] {
    QV_MOLEFRACTION& x1 = X1(water);
    QV_MOLEFRACTION& x2 = X2(water);
    const double e = EFF.fv(), k = KLW.fv(), x = x1.fv();
    w.Eq(kEquilibrium1.ordinal, kEquilibrium1.name, x2.fv() - x * (e * k),
         {{x2, 1.0}, {KLW, -e * x}, {EFF, -k * x}, {x1, -e * k}});
  });
  w.Group(10, [&] {
    FactorSums(w, kEquilibrium2, components, L1FACTOR, Sigma123136992(), X1, L2FACTOR, Sigma123137312(), X2);
  });
  w.Group(11, [&] { SplitExistence(w, kExistence, *this); });
  w.Group(12, [&] {
    QV_SetValue others(components);
    QV_SetValue waterOnly;
    waterOnly += water;
    others -= waterOnly;
    QV_StringSetIter i(others);
    while (i.Next()) Zero(w, kFwConstraint, X2(i.fv()));
  });
  w.Group(13, [&] {
    if (IsRigorous(PROPMODE)) {
      RigorousWater(w, {kRigEnthalpy2, kRigDensity2}, list, T, P, HL2, RHOL2);
      RigorousMolarWeight(w, kRigMolarWeight1, liquid1, MWL1);
      MassDensityRelation(w, kRigRelation1, RHOML1, MWL1, RHOL1);
      // Liquid 2 is water: its molar weight is MWW.
      MassDensityRelation(w, kRigRelation2, RHOML2, mww, RHOL2);
      if (IsPlain(POLYMERPROP)) {
        RigorousLiquid(w, {kRigEnthalpy1, kRigDensity1}, liquid1, HL1, RHOL1);
        Call<QVProc_PKLWVALUES>(w, kRigKlw, list, T, P, liquid1.X(), KLW);
      } else {
        PolymerLiquid(w, {kPolyEnthalpy1, kPolyDensity1}, liquid1, polymer, HL1, RHOL1);
        Call<QVProc_PKLWVALUESP>(w, kPolyKlw, list, T, P, liquid1.X(), polymer, KLW);
      }
    } else {
      Call<QVProc_PLWE_PAR>(w, kLocFit, list, T, P, liquid1.X(), LF1, LF2, KLW, HL1, HL2, RHOML1, RHOML2, RHOL1, RHOL2,
                            MWL1, DSID);
      LocalLiquid(w, kLocLiquid1, liquid1, DSID, 1, HL1, RHOML1, MWL1, RHOL1);
      LocalWater(w, kLocWater, T, DSID, HL2, RHOML2, mww, RHOL2);
      Call<QVProc_PKLWVALUEL>(w, kLocKlw, nullptr, T, DSID, KLW);
    }
  });
}

QV_EXPORT_MODEL(PROPS_LWE)
