#include "models/properties/PropsLle.h"

#include <cmath>

#include "frame/ModelExports.h"
#include "models/common/Assignments.h"
#include "models/common/Messages.h"
#include "models/common/PropertyBlocks.h"

namespace {

using qv::CallSite;
using qv::props::LocalLiquidSites;
using qv::props::Site;

// The model's list of equations: ordinal, name (null: "QV_Eqn<ordinal>") and,
// for calls, call number, mode and equation flag.
constexpr qv::props::BalanceSites kBalances = qv::props::BalancesAt(1);
constexpr Site kMoleEquilibrium{4, "Equilibrium1"};
constexpr Site kMassEquilibrium{5, "Equilibrium1"};
constexpr Site kVolumeEquilibrium{6, "Equilibrium1"};
constexpr Site kEquilibrium2{7, "Equilibrium2"};
constexpr qv::props::ExistenceSites kExistence = qv::props::ExistenceAt(8, 500);
constexpr CallSite kRigStability{13, "Loc_lle_par", 513, 20, 1};
constexpr Site kNoLock1{14, nullptr};
constexpr Site kNoLock2{15, nullptr};
constexpr Site kRigRelation1{16, "Rig_mole_dens_liq1"};
constexpr Site kRigRelation2{17, "Rig_mole_dens_liq2"};
constexpr CallSite kRigMolarWeight1{18, "Rig_molweight1", 518, 0, 0};
constexpr CallSite kRigMolarWeight2{19, "Rig_molweight2", 519, 0, 0};
constexpr qv::props::PairSites kRigLiquid1{{20, "Rig_enth_mol_liq1", 520, 0, 0}, {21, "Rig_dens_mol_liq1", 521, 0, 0}};
constexpr qv::props::PairSites kRigLiquid2{{22, "Rig_enth_mol_liq2", 522, 0, 0}, {23, "Rig_dens_mol_liq2", 523, 0, 0}};
constexpr CallSite kRigKll{24, "Rig_kllvalues", 524, 0, 0};
constexpr Site kRigCorrelation{25, "Poly_kllvalues"};
constexpr CallSite kPolyKll{26, nullptr, 526, 0, 0};
constexpr qv::props::PairSites kPolyLiquid1{{27, nullptr, 527, 0, 0}, {28, nullptr, 528, 0, 0}};
constexpr qv::props::PairSites kPolyLiquid2{{29, nullptr, 529, 0, 0}, {30, nullptr, 530, 0, 0}};
constexpr CallSite kLocStability{31, "Loc_lle_par", 531, 20, 1};
constexpr LocalLiquidSites kLocLiquid1{{32, "Loc_enth_mol_liq1", 532, 0, 0},
                                       {33, "Loc_dens_mass_liq1", 533, 0, 0},
                                       {34, "Loc_molewt_liq1", 534, 0, 0},
                                       {35, "Loc_mole_dens_liq1"}};
constexpr LocalLiquidSites kLocLiquid2{{36, "Loc_enth_mol_liq2", 536, 0, 0},
                                       {37, "Loc_dens_mass_liq2", 537, 0, 0},
                                       {38, "Loc_molewt_liq2", 538, 0, 0},
                                       {39, "Loc_mole_dens_liq2"}};
constexpr CallSite kLocKll{40, "Loc_kllvalues", 540, 0, 0};
constexpr CallSite kLocRigKll{41, "Rig_kllvalues", 541, 0, 0};
constexpr Site kLocCorrelation{42, "Poly_kllvalues"};

// Liquid 2's mass (or volume) fraction equals EFF(i)·K(i) times liquid 1's,
// multiplied out: X2(i)·W(i)·S1·P2 = P1·EFF(i)·K(i)·X1(i)·W(i)·S2, with W the
// component weights (MWC or VLSTDC), S1 = Σ X1(j)·W(j), S2 = Σ X2(j)·W(j),
// P1 = LOCK1 + 1 and P2 = LOCK2 + 1.
template <class Weights>
void WeightedEquilibrium(qv::Walker& w, const Site& site, const JTValue& components, const char* i, QV_PROPS_LLE& m,
                         Weights& weight, double s1, double s2) {
  QV_VarParam& x1 = m.X1(i);
  QV_VarParam& x2 = m.X2(i);
  QV_VarParam& wi = weight(i);
  QV_VarParam& eff = m.EFF(i);
  QV_VarParam& k = m.K(i);
  const double p1 = m.LOCK1.fv() + 1.0, p2 = m.LOCK2.fv() + 1.0;
  const double X1i = x1.Real(), X2i = x2.Real(), Wi = wi.Real(), E = eff.Real(), Ki = k.Real();
  qv::Walker::Equation e =
      w.Begin(site.ordinal, site.name, p2 * s1 * Wi * X2i - s2 * Wi * X1i * Ki * E * p1);
  e.Occurs(x2, Wi * s1 * p2).Occurs(wi, X2i * s1 * p2);
  {
    QV_StringSetIter j(components);
    while (j.Next()) {
      QV_VarParam& x1j = m.X1(j.fv());
      QV_VarParam& wj = weight(j.fv());
      e.Occurs(x1j, wj.Real() * X2i * Wi * p2).Occurs(wj, x1j.Real() * X2i * Wi * p2);
    }
  }
  e.Occurs(m.LOCK2, X2i * Wi * s1)
      .Occurs(m.LOCK1, -E * Ki * X1i * Wi * s2)
      .Occurs(eff, -p1 * Ki * X1i * Wi * s2)
      .Occurs(k, -p1 * E * X1i * Wi * s2)
      .Occurs(x1, -p1 * E * Ki * Wi * s2)
      .Occurs(wi, -p1 * E * Ki * X1i * s2);
  QV_StringSetIter j(components);
  while (j.Next()) {
    QV_VarParam& x2j = m.X2(j.fv());
    QV_VarParam& wj = weight(j.fv());
    e.Occurs(x2j, -wj.Real() * p1 * E * Ki * X1i * Wi).Occurs(wj, -x2j.Real() * p1 * E * Ki * X1i * Wi);
  }
}

}  // namespace

QV_PROPS_LLE::QV_PROPS_LLE(bool reg)
    : Described(false), PROPMODE(true), FLASHBASIS(true), FLASHSMOOTHTOL(true), LLSTABILITYCHECK(true),
      KLLSPEC(true), KLLBASIS(true), KEYCOMPS(true), QV_KEYCOMPSA_SET1(true), LIQIDMETHOD(true),
      QV_LIQUID_SPLIT_MEMBERS_INIT, RHOML1(true), RHOML2(true), LOCK1(true), LOCK2(true), L1FACTOR(true),
      L2FACTOR(true), ZFACTOR(true), DSID(true), QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_LLE, QV_GENERICMODEL, "Model PROPS_LLE")

void QV_PROPS_LLE::Construct() {
  using namespace qv::props;
  QV_GENERICMODEL::Construct();
  RegisterGlobals(this, {{GLOBALFLASHBASIS, "GLOBALFLASHBASIS"}, {GLOBALFLASHSMOOTHTOL, "GLOBALFLASHSMOOTHTOL"},
                         {GLOBALLLSTABILITYCHECK, "GLOBALLLSTABILITYCHECK"}, {GLOBALPROPMODE, "GLOBALPROPMODE"},
                         {UCF12, "UCF12"}});
  OwnFlashOptions(*this);
  qv::Own(this, {{LLSTABILITYCHECK, "LLSTABILITYCHECK", "Check for liquid-liquid stability"},
                 {KLLSPEC, "KLLSPEC", "KLL calculation option"}, {KLLBASIS, "KLLBASIS", "KLL basis"},
                 {KEYCOMPS, "KEYCOMPS", "Key components"}, {QV_KEYCOMPSA_SET1, "QV_KEYCOMPSA_SET1"},
                 {KEYCOMPSA, "KEYCOMPSA"}, {LIQIDMETHOD, "LIQIDMETHOD", "Liquid phase identification method"}});
  OwnLiquidSplit(*this);
  qv::Own(this, {{EFF, "EFF", "Component equilibrium efficiency"}, {KLL_A, "KLL_A", "First polynominal coefficient"},
                 {KLL_B, "KLL_B", "Second polynominal coefficient"}, {KLL_C, "KLL_C", "Third polynominal coefficient"},
                 {KLL_D, "KLL_D", "Fourth polynominal coefficient"}, {K, "K"}, {RHOML1, "RHOML1"}, {RHOML2, "RHOML2"},
                 {LOCK1, "LOCK1"}, {LOCK2, "LOCK2"}, {L1FACTOR, "L1FACTOR"}, {L2FACTOR, "L2FACTOR"},
                 {ZFACTOR, "ZFACTOR"}, {DSID, "DSID"}, {MWC, "MWC", "Component molar weight"},
                 {VLSTDC, "VLSTDC", "Component std. liq. volume"}});
  OwnPolymer(*this);
}

void QV_PROPS_LLE::SetDims() {
  KEYCOMPSA.SetDim(QV_KEYCOMPSA_SET1);
  qv::props::SizeOver(*ComponentList(), X1, X2, Z, EFF, KLL_A, KLL_B, KLL_C, KLL_D, K, MWC, VLSTDC);
  SFLOWC.SetDim(SEGMENTS);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_LLE::ExecuteAssignments(int level, int second) {
  using namespace qv::props;
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  qv::Assigner a(level, second);
  AssignGlobals(a, 1, GLOBALFLASHBASIS, GLOBALFLASHSMOOTHTOL, GLOBALLLSTABILITYCHECK, GLOBALPROPMODE, UCF12);
  // The key-component set sees KEYCOMPS before (pass 0) and after (pass 1)
  // the statements.
  for (int pass = 0; pass < 2; ++pass) {
    QV_StrSetValue keys("0");
    keys += KEYCOMPS.v();
    a.InitialiseSet(*this, QV_KEYCOMPSA_SET1, keys, 6, pass);
    if (pass != 0) break;
    const JTValue& components = ComponentList().v();
    FlashOptionStatements(a, *this, 7);
    Copy(a, LLSTABILITYCHECK, *GLOBALLLSTABILITYCHECK, 10);
    a(KEYCOMPS, QV_SetValue(8), 11);
    {
      QV_StringSetIter i(KEYCOMPS.v());
      while (i.Next())
        if (QV_Type* element = KEYCOMPSA.Find(i.v())) a(*element, i.v(), 12);
    }
    SplitStatements(a, *this, 13);
    FixEach(a, EFF, components, 16);
    EachValue(a, EFF, components, 1.0, 17);
    FixEachOf(a, components, 18, KLL_A, KLL_B, KLL_C, KLL_D, MWC, VLSTDC);
    a(POLYMERPROP, "No", 24);
    PolymerRule(a, POLYMERPROP, PROPMODE, 25);
  }
  return result;
}

double QV_PROPS_LLE::Sigma123202712(QV_StringSetIter&) {
  return qv::props::SumOfProducts(ComponentList().v(), X1, MWC);
}
double QV_PROPS_LLE::Sigma123204832(QV_StringSetIter&) {
  return qv::props::SumOfProducts(ComponentList().v(), X2, MWC);
}
double QV_PROPS_LLE::Sigma123206528(QV_StringSetIter&) {
  return qv::props::SumOfProducts(ComponentList().v(), X1, VLSTDC);
}
double QV_PROPS_LLE::Sigma123208648(QV_StringSetIter&) {
  return qv::props::SumOfProducts(ComponentList().v(), X2, VLSTDC);
}
double QV_PROPS_LLE::Sigma123209600() { return qv::props::SumOver(ComponentList().v(), X1); }
double QV_PROPS_LLE::Sigma123209920() { return qv::props::SumOver(ComponentList().v(), X2); }

void QV_PROPS_LLE::Describe(qv::Walker& w) {
  using namespace qv::props;
  QV_COMPONENTLISTNAME* list = &ComponentList();
  const JTValue& components = list->fv();
  const Phase liquid1{list, T, P, X1}, liquid2{list, T, P, X2};
  const PolymerInputs polymer{ZMOMC, SFLOWC, SEGMENTS, SMOMC};

  // The stability check and local fit (entries 13 and 31): the key components
  // come from {"0"} and KEYCOMPS as they stand now.
  auto stability = [&](const CallSite& site) {
    QV_StrSetValue keys("0");
    keys += KEYCOMPS.fv();
    Call<QVProc_PLLEKC_PAR>(w, site, list, T, P, liquid1.X(), liquid2.X(), LF1, LF2, Each(K, components), HL1, HL2,
                            RHOML1, RHOML2, RHOL1, RHOL2, MWL1, MWL2, LIQIDMETHOD.fv(), Each(KEYCOMPSA, keys), DSID,
                            LOCK1, LOCK2);
  };
  // K(i) = exp(A + B/τ + C·ln τ + D·τ), τ = T + UCF12, per component.
  auto correlation = [&](const Site& site) {
    QV_REALPARAMETER& ucf12 = *UCF12;
    QV_StringSetIter i(components);
    while (i.Next()) {
      QV_VarParam& k = K(i.fv());
      QV_VarParam& a = KLL_A(i.fv());
      QV_VarParam& b = KLL_B(i.fv());
      QV_VarParam& c = KLL_C(i.fv());
      QV_VarParam& d = KLL_D(i.fv());
      const double tau = T.fv() + ucf12.fv();
      if (w.Evaluating() && !w.Stopped() && !(tau > 0.0)) {
        w.Fail(qv::kFaultResult, "%s: T + UCF12 is %g, where the K-value correlation %s has no value",
               ModelLabel(*this, QV_ContainerId()), tau, site.name);
        return;
      }
      const double lnTau = std::log(tau);
      const double A = a.Real(), B = b.Real(), C = c.Real(), D = d.Real();
      const double E = std::exp(A + B / tau + C * lnTau + D * tau);
      const double bTerm = E * B / Square(tau), cTerm = -E * C / tau, dTerm = -E * D;
      w.Eq(site.ordinal, site.name, k.Real() - E,
           {{k, 1.0}, {a, -E}, {b, -E / tau}, {T, bTerm}, {ucf12, bTerm}, {c, -E * lnTau}, {T, cTerm},
            {ucf12, cTerm}, {d, -E * tau}, {T, dTerm}, {ucf12, dTerm}});
    }
  };

  SplitBalances(w, 21, kBalances, *this);
  w.Group(24, [&] {
    QV_StringSetIter i(components);
    if ("Mole" == KLLBASIS) {
      while (i.Next()) {
        QV_VarParam& x1 = X1(i.fv());
        QV_VarParam& x2 = X2(i.fv());
        QV_VarParam& eff = EFF(i.fv());
        QV_VarParam& k = K(i.fv());
        const double p1 = LOCK1.fv() + 1.0, p2 = LOCK2.fv() + 1.0;
        const double X1i = x1.Real(), X2i = x2.Real(), E = eff.Real(), Ki = k.Real();
        w.Eq(kMoleEquilibrium.ordinal, kMoleEquilibrium.name, p2 * X2i - p1 * E * Ki * X1i,
             {{x2, p2}, {LOCK2, X2i}, {LOCK1, -E * Ki * X1i}, {eff, -p1 * Ki * X1i}, {k, -p1 * E * X1i},
              {x1, -p1 * E * Ki}});
      }
    } else if ("Mass" == KLLBASIS) {
      while (i.Next())
        WeightedEquilibrium(w, kMassEquilibrium, components, i.fv(), *this, MWC, Sigma123202712(i),
                            Sigma123204832(i));
    } else if ("StdVol" == KLLBASIS) {
      while (i.Next())
        WeightedEquilibrium(w, kVolumeEquilibrium, components, i.fv(), *this, VLSTDC, Sigma123206528(i),
                            Sigma123208648(i));
    } else if (w.pass() == qv::Walker::Pass::Count) {
      // Nothing then ties X2 to X1: say so once per structure.
      ReportUnmatchedOption(*this, QV_ContainerId(), "KLLBASIS", KLLBASIS.v(), "\"Mole\", \"Mass\" and \"StdVol\"",
                            "the model has no liquid-liquid equilibrium equations");
    }
  });
  w.Group(25, [&] {
    FactorSums(w, kEquilibrium2, components, L1FACTOR, Sigma123209600(), X1, L2FACTOR, Sigma123209920(), X2);
  });
  w.Group(26, [&] { SplitExistence(w, kExistence, *this); });
  w.Group(27, [&] {
    if (IsRigorous(PROPMODE)) {
      if (IsPlain(POLYMERPROP) && "On" == LLSTABILITYCHECK) {
        stability(kRigStability);
      } else {
        Zero(w, kNoLock1, LOCK1);
        Zero(w, kNoLock2, LOCK2);
      }
      MassDensityRelation(w, kRigRelation1, RHOML1, MWL1, RHOL1);
      MassDensityRelation(w, kRigRelation2, RHOML2, MWL2, RHOL2);
      RigorousMolarWeight(w, kRigMolarWeight1, liquid1, MWL1);
      RigorousMolarWeight(w, kRigMolarWeight2, liquid2, MWL2);
      if (IsPlain(POLYMERPROP)) {
        RigorousLiquid(w, kRigLiquid1, liquid1, HL1, RHOL1);
        RigorousLiquid(w, kRigLiquid2, liquid2, HL2, RHOL2);
        if ("Property method" == KLLSPEC || "Property method, rigorous" == KLLSPEC)
          Call<QVProc_PKLLVALUES>(w, kRigKll, list, T, P, liquid1.X(), liquid2.X(), Each(K, components));
        else
          correlation(kRigCorrelation);
      } else {
        Call<QVProc_PKLLVALUESP_MOL>(w, kPolyKll, list, T, P, liquid1.X(), polymer, liquid2.X(), Each(K, components));
        PolymerLiquid(w, kPolyLiquid1, liquid1, polymer, HL1, RHOL1);
        PolymerLiquid(w, kPolyLiquid2, liquid2, polymer, HL2, RHOL2);
      }
    } else {
      stability(kLocStability);
      LocalLiquid(w, kLocLiquid1, liquid1, DSID, 1, HL1, RHOML1, MWL1, RHOL1);
      LocalLiquid(w, kLocLiquid2, liquid2, DSID, 2, HL2, RHOML2, MWL2, RHOL2);
      if ("Property method" == KLLSPEC)
        Call<QVProc_PKLLVALUESL>(w, kLocKll, nullptr, T, DSID, Each(K, components));
      else if ("Property method, rigorous" == KLLSPEC)
        Call<QVProc_PKLLVALUES>(w, kLocRigKll, list, T, P, liquid1.X(), liquid2.X(), Each(K, components));
      else
        correlation(kLocCorrelation);
    }
  });
}

QV_EXPORT_MODEL(PROPS_LLE)
