// The local path: the flash and split fits (identifier, locks, write-back,
// pre- and post-call, when they run) and the local-model K-value and
// efficiency declarations that read the fitted set, checked against the
// rigorous declarations at the fit point and against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "orvexp/Host.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"
#include "support/Sites.h"

namespace {

using qvtest::SiteModel;
using qvtest::Vec;

// Every argument of the five fits, for a methanol-water system at 75 C.
struct State {
  explicit State(SiteModel& m)
      : T(m.Var<QV_TEMPERATURE>(75)),
        P(m.Var<QV_PRESSURE>(1.01325)),
        X1(m.Vector<QV_MOLEFRACTION>({0.3, 0.7})),
        X2(m.Vector<QV_MOLEFRACTION>({0.1, 0.9})),
        Y(m.Vector<QV_MOLEFRACTION>({0.6, 0.4})),
        LF1(m.Var<QV_LIQFRACTION>(0.4)),
        LF2(m.Var<QV_LIQFRACTION>(0.2)),
        K1(m.Vector<QV_K_VALUE>({1, 1})),
        K2(m.Vector<QV_K_VALUE>({1, 1})),
        K2W(m.Var<QV_K_VALUE>(1)),
        KLW(m.Var<QV_K_VALUE>(1)),
        HL1(m.Var<QV_ENTH_MOL_LIQ>(0.025)),
        HL2(m.Var<QV_ENTH_MOL_LIQ>(0.025)),
        HV(m.Var<QV_ENTH_MOL_VAP>(0.06)),
        RHOML1(m.Var<QV_DENS_MASS_LIQ>(800)),
        RHOML2(m.Var<QV_DENS_MASS_LIQ>(900)),
        RHOL1(m.Var<QV_DENS_MOL_LIQ>(20)),
        RHOL2(m.Var<QV_DENS_MOL_LIQ>(40)),
        RHOV(m.Var<QV_DENS_MOL_VAP>(0.04)),
        MWL1(m.Var<QV_MOLWEIGHT>(30)),
        MWL2(m.Var<QV_MOLWEIGHT>(20)),
        MWV(m.Var<QV_MOLWEIGHT>(25)),
        METHOD(m.Text<QV_LIQIDMETHODPARAM>("Density")),
        KEY0(m.Text<QV_STRINGPARAMETER>("")),
        KEYS{&KEY0},
        // Not yet an identifier: the fit starts the property inputs off.
        DSID(m.Var<QV_NOTYPE>(0)),
        LOCK1(m.Var<QV_NOTYPE>(0.5)),
        LOCK2(m.Var<QV_NOTYPE>(0.5)) {}
  QV_TEMPERATURE& T;
  QV_PRESSURE& P;
  Vec X1, X2, Y;
  QV_LIQFRACTION &LF1, &LF2;
  Vec K1, K2;
  QV_K_VALUE &K2W, &KLW;
  QV_ENTH_MOL_LIQ &HL1, &HL2;
  QV_ENTH_MOL_VAP& HV;
  QV_DENS_MASS_LIQ &RHOML1, &RHOML2;
  QV_DENS_MOL_LIQ &RHOL1, &RHOL2;
  QV_DENS_MOL_VAP& RHOV;
  QV_MOLWEIGHT &MWL1, &MWL2, &MWV;
  QV_LIQIDMETHODPARAM& METHOD;
  QV_STRINGPARAMETER& KEY0;
  Vec KEYS;
  QV_NOTYPE &DSID, &LOCK1, &LOCK2;
};

enum Fit { kFlash2, kFlash2W, kLwe, kLle, kFlash3 };
const char* const kFitRoutine[] = {"JT55IF_gpl2pf", "JT55IF_gpl2pw", "JT55IF_gpllwe", "JT55IF_gplllekc",
                                   "JT55IF_gpl3pfkc"};

// The fit's call site, with the arguments the models pass. The rows carry
// no equation flag: these tests watch the procedure alone, not the host
// giving its output the fitted identifier before the first evaluation.
void FitSite(Fit fit, SiteModel& m, qv::Walker& w, State& s, QV_VarParam* mwl = nullptr) {
  QV_VarParam& MWL1 = mwl ? *mwl : s.MWL1;
  switch (fit) {
    case kFlash2:
      m.Call<QVProc_PFLASH2_PAR>(w, qv::CallRow(1, "Loc_flash2_par", 122224064).Mode(10), s.T, s.P, s.X1, s.Y, s.LF1,
                                 s.K1, s.HL1, s.HV, s.RHOML1, s.RHOV, MWL1, s.MWV, 0, s.DSID);
      break;
    case kFlash2W:
      m.Call<QVProc_PFLASH2W_PAR>(w, qv::CallRow(1, "Loc_flash2w_par", 122873136).Mode(10), s.T, s.P, s.X1, s.Y, s.LF1,
                                  s.LF2, s.K1, s.K2W, s.HL1, s.HL2, s.HV, s.RHOML1, s.RHOML2, s.RHOL1, s.RHOL2, s.RHOV,
                                  MWL1, s.MWV, s.DSID);
      break;
    case kLwe:
      m.Call<QVProc_PLWE_PAR>(w, qv::CallRow(1, "Loc_lwe_par", 123150520).Mode(10), s.T, s.P, s.X1, s.LF1, s.LF2, s.KLW,
                              s.HL1, s.HL2, s.RHOML1, s.RHOML2, s.RHOL1, s.RHOL2, MWL1, s.DSID);
      break;
    case kLle:
      m.Call<QVProc_PLLEKC_PAR>(w, qv::CallRow(1, "Loc_lle_par", 123230368).Mode(20), s.T, s.P, s.X1, s.X2, s.LF1,
                                s.LF2, s.K1, s.HL1, s.HL2, s.RHOML1, s.RHOML2, s.RHOL1, s.RHOL2, MWL1, s.MWL2, s.METHOD,
                                s.KEYS, s.DSID, s.LOCK1, s.LOCK2);
      break;
    case kFlash3:
      m.Call<QVProc_PFLASH3KC_PAR>(w, qv::CallRow(1, "Loc_flash3_par", 122506856).Mode(25), s.T, s.P, s.X1, s.X2, s.Y,
                                   s.LF1, s.LF2, s.K1, s.K2, s.HL1, s.HL2, s.HV, s.RHOML1, s.RHOML2, s.RHOL1, s.RHOL2,
                                   s.RHOV, MWL1, s.MWL2, s.MWV, 1, s.METHOD, s.KEYS, s.DSID, s.LOCK1, s.LOCK2);
      break;
  }
}

class LocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::UseComponents({"METHANOL", "WATER"});
    routines.Reset();
  }
  qvtest::Routines routines;
};

// Each fit returns an identifier (and the locks) and writes the local
// model's values at the fit point back into its property inputs; a fixed
// input keeps its specified value, and so does every input after a failed
// call. Its Jacobian, by forward differences, agrees with central
// differences: the identifier does not move with the inputs.
TEST_F(LocalTest, FitsReturnTheirSetAndWriteBack) {
  for (Fit fit : {kFlash2, kFlash2W, kLwe, kLle, kFlash3}) {
    SCOPED_TRACE(kFitRoutine[fit]);
    SiteModel m;
    State s(m);
    SiteModel::Fix(s.HL2);  // specified at 0.025 by the model
    m.sites = [&](qv::Walker& w) { FitSite(fit, m, w, s, nullptr); };
    qvtest::ModelSystem d(m, qvtest::SiteCase());

    // A failed call writes nothing back and no residual.
    routines.FailNext(kFitRoutine[fit], 1);
    std::vector<double> r(static_cast<std::size_t>(d.Equations()), 7.0);
    EXPECT_LT(m.Residuals(r.data(), 0, 0), 0);
    EXPECT_EQ(r[0], 7.0);
    EXPECT_EQ(s.HL1.Real(), 0.025);
    EXPECT_EQ(s.MWL1.Real(), 30.0);

    ASSERT_EQ(d.Residuals(r), d.Equations());
    const double id = s.DSID.Real() - r[0];
    EXPECT_EQ(id, std::floor(id));
    EXPECT_GT(id, 0.0);
    if (fit == kLle || fit == kFlash3) {
      // Methanol and water mix: the three-phase fit's stability test finds
      // one liquid, which keeps its label (LF1 > LF2), and locks liquid 2
      // out. The split fit keeps both liquids as labelled.
      EXPECT_EQ(s.LOCK1.Real() - r[1], 0.0);
      EXPECT_EQ(s.LOCK2.Real() - r[2], fit == kFlash3 ? 1.0 : 0.0);
    }
    // Written back: the liquid's enthalpy and molar weight at X1.
    EXPECT_NE(s.HL1.Real(), 0.025);
    EXPECT_NEAR(s.MWL1.Real(), 0.3 * 32.042 + 0.7 * 18.015, 1e-9);
    EXPECT_EQ(s.HL2.Real(), 0.025) << "a fixed input is not written back";
    // T, P, the compositions and fractions are the routine's to keep.
    EXPECT_EQ(s.T.Real(), 75.0);
    EXPECT_EQ(s.X1[0]->Real(), 0.3);
    EXPECT_EQ(s.LF1.Real(), 0.4);

    // The identifier converged: the same set is refitted in place.
    s.DSID.SetCurrentValue(id);
    ASSERT_EQ(d.Residuals(r), d.Equations());
    EXPECT_EQ(r[0], 0.0);
    EXPECT_TRUE(qvtest::DerivativesMatch(d, qvtest::Tolerance(1e-9, 1e-3)));
  }
}

// The write-back belongs to the call at the model's point: a perturbed call
// of the forward differences writes nothing. The molar weight is given as a
// parameter, which a calculation may always write but the differences never
// perturb; it depends on X1, which is perturbed last.
TEST_F(LocalTest, PerturbedCallsWriteNothingBack) {
  for (Fit fit : {kFlash2, kFlash2W, kLwe, kLle, kFlash3}) {
    SCOPED_TRACE(kFitRoutine[fit]);
    SiteModel m;
    State s(m);
    auto& mwl = m.Var<QV_REALPARAMETER>(30);
    m.FixAll();
    SiteModel::Free(s.T);
    SiteModel::Free(s.P);
    SiteModel::Free(s.X1);
    m.sites = [&](qv::Walker& w) { FitSite(fit, m, w, s, &mwl); };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    ASSERT_EQ(static_cast<std::size_t>(d.Unknowns()), 4u);
    std::vector<double> r, j;
    ASSERT_EQ(d.Residuals(r), d.Equations());
    const double written = mwl.Real();
    EXPECT_NEAR(written, 0.3 * 32.042 + 0.7 * 18.015, 1e-9);
    const int calls = routines.Calls(kFitRoutine[fit]);
    ASSERT_GE(d.Jacobian(j), 0);
    EXPECT_GE(routines.Calls(kFitRoutine[fit]), calls + 4);  // one per free input element
    EXPECT_EQ(mwl.Real(), written);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(d.Dense(j)[0][static_cast<std::size_t>(c)], 0.0) << c;
  }
}

// When the fits run: the always-called ones at each evaluation, the other
// two only when an input changed or the last call was of another kind.
// Pre-call and post-call notifications call the routine once in their mode
// and not again until another kind of call came between.
TEST_F(LocalTest, FitsCallPolicyAndNotifications) {
  struct Case {
    Fit fit;
    bool always;
  };
  for (const Case& c :
       {Case{kFlash2, true}, Case{kFlash2W, false}, Case{kLwe, false}, Case{kLle, true}, Case{kFlash3, true}}) {
    const char* routine = kFitRoutine[c.fit];
    SCOPED_TRACE(routine);
    routines.Reset();
    SiteModel m;
    State s(m);
    m.sites = [&](qv::Walker& w) { FitSite(c.fit, m, w, s); };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    QV_ProcedureType* p = m.Record().procedures.at(0).procedure;
    ASSERT_NE(p, nullptr);

    // A post-call before any call has nothing to finish.
    EXPECT_EQ(p->Postcall(true), 0);
    EXPECT_EQ(routines.Calls(routine), 0);

    EXPECT_GE(p->Precall(true), 0);
    EXPECT_EQ(routines.Calls(routine), 1);
    EXPECT_EQ(p->Precall(true), 0);
    EXPECT_EQ(routines.Calls(routine), 1);

    std::vector<double> r;
    ASSERT_GE(d.Residuals(r), 0);
    EXPECT_EQ(routines.Calls(routine), 2) << "after a pre-call the evaluation calls again";
    s.DSID.SetCurrentValue(s.DSID.Real() - r[0]);
    ASSERT_GE(d.Residuals(r), 0);
    ASSERT_GE(d.Residuals(r), 0);
    EXPECT_EQ(routines.Calls(routine), c.always ? 4 : 2);

    EXPECT_GE(p->Postcall(true), 0);
    EXPECT_EQ(p->Postcall(true), 0);
    EXPECT_EQ(routines.Calls(routine), c.always ? 5 : 3);
    ASSERT_GE(d.Residuals(r), 0);
    EXPECT_EQ(routines.Calls(routine), c.always ? 6 : 4);
  }
}

// The local declarations against the rigorous ones at the fit point, where
// the local model is exact, and their Jacobians (from the routine) against
// central differences there and away from it. The identifier is held: it
// names a set, it is not a number to vary.
TEST_F(LocalTest, LocalDeclarationsReadTheFittedSet) {
  for (Fit fit : {kFlash2, kFlash2W, kLwe, kLle, kFlash3}) {
    SCOPED_TRACE(kFitRoutine[fit]);
    SiteModel a;
    State s(a);
    a.sites = [&](qv::Walker& w) { FitSite(fit, a, w, s); };
    qvtest::ModelSystem fitted(a, qvtest::SiteCase());
    std::vector<double> r;
    ASSERT_EQ(fitted.Residuals(r), fitted.Equations());
    const double id = s.DSID.Real() - r[0];

    // The local model reads the set by its identifier.
    SiteModel b;
    State t(b);
    t.DSID.SetCurrentValue(id);
    SiteModel::Fix(t.DSID);
    Vec EFF = b.Vector<QV_POS_SMALL>({0.9, 0.8});
    Vec RESID = b.Vector<QV_NOTYPE>({0, 0});
    Vec RESIDM = b.Vector<QV_NOTYPE>({0, 0});
    Vec KL = b.Vector<QV_K_VALUE>({1, 1});
    auto& KW = b.Var<QV_K_VALUE>(1);
    std::vector<std::string> names = b.Components();
    const int liquid = fit == kFlash3 ? 2 : 1;
    Vec& X = liquid == 2 ? t.X2 : t.X1;
    QV_VarParam& LOCK = t.LOCK2;
    b.sites = [&](qv::Walker& w) {
      switch (fit) {
        case kFlash2:
        case kFlash3:
          b.Call<QVProc_PKVALUESL>(w, qv::CallRow(1, "Loc_kvalues1", 1), t.T, t.P, t.DSID, liquid, KL);
          for (int c = 0; c < 2; ++c) {
            b.Call<QVProc_PYKXL>(w, qv::CallRow(2, "Loc_Equilibrium1a", 2), *t.Y[c], *X[c], *EFF[c], LOCK, t.T, t.P,
                                 names[static_cast<std::size_t>(c)].c_str(), t.DSID, liquid, *RESID[c]);
            b.Call<QVProc_PYKX_MURPHREEL>(w, qv::CallRow(3, "Loc_Equilibrium1b", 3), *t.Y[c], *X[c], *EFF[c], LOCK,
                                          *t.X2[c], t.T, t.P, names[static_cast<std::size_t>(c)].c_str(), t.DSID,
                                          liquid, *RESIDM[c]);
          }
          break;
        case kFlash2W:
          b.Call<QVProc_PKVALUES_WATL>(w, qv::CallRow(1, "Loc_kvalues2", 1), t.T, t.P, t.DSID, KW);
          break;
        case kLwe:
          b.Call<QVProc_PKLWVALUEL>(w, qv::CallRow(1, "Loc_klwvalues", 1), t.T, t.DSID, KW);
          break;
        case kLle:
          b.Call<QVProc_PKLLVALUESL>(w, qv::CallRow(1, "Loc_kllvalues", 1), t.T, t.DSID, KL);
          break;
      }
    };
    qvtest::ModelSystem local(b, qvtest::SiteCase());
    std::vector<double> rl;
    ASSERT_EQ(local.Residuals(rl), local.Equations());

    // The rigorous values at the fit point.
    SiteModel g;
    State u(g);
    Vec KR = g.Vector<QV_K_VALUE>({1, 1});
    auto& K1W = g.Var<QV_K_VALUE>(1);
    auto& K2W = g.Var<QV_K_VALUE>(1);
    g.sites = [&](qv::Walker& w) {
      switch (fit) {
        case kFlash2:
          g.Call<QVProc_PKVALUES>(w, qv::CallRow(1, "Rig", 1), u.T, u.P, u.X1, u.Y, KR);
          break;
        case kFlash3:
          g.Call<QVProc_PKVALUES>(w, qv::CallRow(1, "Rig", 1), u.T, u.P, u.X2, u.Y, KR);
          break;
        case kFlash2W:
          g.Call<QVProc_PKVALUES_WAT>(w, qv::CallRow(1, "Rig", 1), u.T, u.P, u.X1, u.Y, K1W, K2W);
          break;
        case kLwe:
          g.Call<QVProc_PKLWVALUES>(w, qv::CallRow(1, "Rig", 1), u.T, u.P, u.X1, K1W);
          break;
        case kLle:
          g.Call<QVProc_PKLLVALUES>(w, qv::CallRow(1, "Rig", 1), u.T, u.P, u.X1, u.X2, KR);
          break;
      }
    };
    qvtest::ModelSystem rigorous(g, qvtest::SiteCase());
    std::vector<double> rr;
    ASSERT_EQ(rigorous.Residuals(rr), rigorous.Equations());
    if (fit == kFlash2W) {
      EXPECT_NEAR(KW.Real() - rl[0], K2W.Real() - rr[1], 1e-9);
    } else if (fit == kLwe) {
      EXPECT_NEAR(KW.Real() - rl[0], K1W.Real() - rr[0], 1e-9);
    } else {
      for (int i = 0; i < 2; ++i) {
        const double k = KR[i]->Real() - rr[i];
        EXPECT_NEAR(KL[i]->Real() - rl[i], k, 1e-9 * k) << i;
        if (fit == kLle) continue;
        const double x = X[i]->Real(), y = t.Y[i]->Real(), eff = EFF[i]->Real(), yin = t.X2[i]->Real();
        const double lock = LOCK.Real();
        EXPECT_NEAR(RESID[i]->Real() - rl[2 + 2 * i], y - eff * (1 + lock) * k * x, 1e-9) << i;
        EXPECT_NEAR(RESIDM[i]->Real() - rl[3 + 2 * i], y - yin - eff * ((1 + lock) * k * x - yin), 1e-9) << i;
      }
    }

    EXPECT_TRUE(qvtest::DerivativesMatch(local, qvtest::Tolerance(1e-6)));
    t.T.SetCurrentValue(85);
    t.P.SetCurrentValue(1.3);
    EXPECT_TRUE(qvtest::DerivativesMatch(local, qvtest::Tolerance(1e-6)));
  }
}

// The local declarations are called at every evaluation, also at an
// unchanged point; a set identifier that names no set fails the call.
TEST_F(LocalTest, LocalDeclarationsAreAlwaysCalled) {
  SiteModel a;
  State s(a);
  a.sites = [&](qv::Walker& w) { FitSite(kFlash2, a, w, s); };
  qvtest::ModelSystem fitted(a, qvtest::SiteCase());
  std::vector<double> r;
  ASSERT_EQ(fitted.Residuals(r), fitted.Equations());
  const double id = s.DSID.Real() - r[0];

  SiteModel b;
  State t(b);
  t.DSID.SetCurrentValue(id);
  Vec KL = b.Vector<QV_K_VALUE>({1, 1});
  b.sites = [&](qv::Walker& w) {
    b.Call<QVProc_PKVALUESL>(w, qv::CallRow(1, "Loc_kvalues1", 1), t.T, t.P, t.DSID, 1, KL);
  };
  qvtest::ModelSystem d(b, qvtest::SiteCase());
  std::vector<double> j;
  ASSERT_GE(d.Residuals(r), 0);
  ASSERT_GE(d.Jacobian(j), 0);
  EXPECT_EQ(routines.Calls("JT55IF_gpp0kx"), 2);
  // The identifier's column: the set does not move with it.
  const std::vector<std::vector<double>> dense = d.Dense(j);
  EXPECT_EQ(dense[0][static_cast<std::size_t>(t.DSID.Column())], 0.0);

  t.DSID.SetCurrentValue(id + 1000);
  EXPECT_LT(d.Residuals(r), 0);
}

}  // namespace
