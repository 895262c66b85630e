// The rigorous, polymer, efficiency and phase-factor declarations evaluated
// through the routine libraries on a model site: the Jacobian against
// central differences of the residuals, when the routine runs, and the
// results against independent ones (other routines, closed forms, Newton).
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

using qvtest::UseComponents;

// Fixes every variable of the model but the given ones.
void FreeOnly(SiteModel& m, const std::vector<Vec>& unknowns) {
  m.FixAll();
  for (const Vec& v : unknowns) SiteModel::Free(v);
}

// The computed values of a call's outputs: output variable minus residual.
std::vector<double> Computed(const std::vector<double>& r, const std::vector<QV_VarParam*>& outputs) {
  std::vector<double> v;
  for (std::size_t i = 0; i < outputs.size(); ++i) v.push_back(outputs[i]->Real() - r[i]);
  return v;
}

// The variables of a methanol-water mixture at 80 C and 1 atm, inside the
// two-phase region, with every output of the two-phase procedures.
struct Mixture {
  explicit Mixture(SiteModel& m)
      : T(m.Var<QV_TEMPERATURE>(80)),
        P(m.Var<QV_PRESSURE>(1.01325)),
        H(m.Var<QV_ENTH_MOL>(-0.25)),
        VF(m.Var<QV_VAPFRACTION>(0.4)),
        Z(m.Vector<QV_MOLEFRACTION>({0.5, 0.5})),
        X(m.Vector<QV_MOLEFRACTION>({0.35, 0.65})),
        Y(m.Vector<QV_MOLEFRACTION>({0.7, 0.3})),
        YIN(m.Vector<QV_MOLEFRACTION>({0.6, 0.4})),
        EFF(m.Vector<QV_POS_SMALL>({0.9, 0.8})),
        K(m.Vector<QV_K_VALUE>({2, 0.5})),
        RESID(m.Vector<QV_NOTYPE>({0, 0})),
        K1W(m.Var<QV_K_VALUE>(1)),
        K2W(m.Var<QV_K_VALUE>(1)),
        KLW(m.Var<QV_K_VALUE>(1)),
        HV(m.Var<QV_ENTH_MOL_VAP>(-0.2)),
        HL(m.Var<QV_ENTH_MOL_LIQ>(-0.25)),
        ZMOM(m.Var<QV_ZMOM_MASS>(0.01)),
        SEG(m.Vector<QV_SEG_MASS>({10, 20})),
        SMOM(m.Var<QV_SMOM_MASS>(10)) {}
  QV_TEMPERATURE& T;
  QV_PRESSURE& P;
  QV_ENTH_MOL& H;
  QV_VAPFRACTION& VF;
  Vec Z, X, Y, YIN, EFF, K, RESID;
  QV_K_VALUE &K1W, &K2W, &KLW;
  QV_ENTH_MOL_VAP& HV;
  QV_ENTH_MOL_LIQ& HL;
  QV_ZMOM_MASS& ZMOM;
  Vec SEG;
  QV_SMOM_MASS& SMOM;
};

class EvaluationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseComponents({"METHANOL", "WATER"});
    routines.Reset();
  }
  qvtest::Routines routines;
};

// Every vapour-liquid declaration of gpp and the efficiency and phase-factor
// declarations of QVPropMod at one point: residuals succeed, and the
// Jacobian (copied from the routine or differenced by the template) agrees
// with central differences of the residuals.
TEST_F(EvaluationTest, JacobiansMatchCentralDifferences) {
  struct Case {
    const char* name;
    double tolerance;  // the template's forward differences are first order
  };
  const Case cases[] = {
      {"PKVALUES", 1e-6},   {"PKVALUESP_MOL", 2e-4}, {"PKVALUES_WAT", 2e-4}, {"PKVALUESP_WAT", 2e-4},
      {"PKLWVALUES", 2e-4}, {"PKLWVALUESP", 2e-4},   {"PKLLVALUES", 1e-6},   {"PKLLVALUESP_MOL", 2e-4},
      {"PYKX", 1e-6},       {"PYKX_MURPHREE", 1e-6}, {"PYKX_WAT", 2e-4},     {"PYKX_MURPHREE_WAT", 2e-4},
      {"PFLASH", 2e-4},     {"PFLASHP_MOL", 2e-4},   {"PFLASHPH", 2e-4},     {"PFLASHPHP", 2e-4},
      {"PFLASHPV", 2e-4},   {"PFLASHPVP", 2e-4},     {"PFLASHTV", 2e-4},     {"PFLASHTVP", 2e-4},
      {"PPHASEFAC", 1e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string n = c.name;
    SiteModel m;
    Mixture s(m);
    auto& LF = m.Var<QV_LIQFRACTION>(0.6);
    auto& LFACTOR = m.Var<QV_PHASEFACTOR>(0.2);
    auto& ZFACTOR = m.Var<QV_NOTYPE>(1);
    // The flashes to vapour fraction take it as an input.
    if (n == "PFLASHPV" || n == "PFLASHPVP" || n == "PFLASHTV" || n == "PFLASHTVP") s.VF.SetCurrentValue(0.4);
    m.sites = [&](qv::Walker& w) {
      if (n == "PKVALUES") m.Call<QVProc_PKVALUES>(w, qv::CallRow(1, "Rig_kvalues", 1), s.T, s.P, s.X, s.Y, s.K);
      if (n == "PKVALUESP_MOL")
        m.Call<QVProc_PKVALUESP_MOL>(w, qv::CallRow(1, qv::kUnnamed, 1), s.T, s.P, s.X, s.ZMOM, s.SEG, s.SMOM, s.Y,
                                     s.K);
      if (n == "PKVALUES_WAT")
        m.Call<QVProc_PKVALUES_WAT>(w, qv::CallRow(1, "Rig_kvalues2", 1), s.T, s.P, s.X, s.Y, s.K1W, s.K2W);
      if (n == "PKVALUESP_WAT")
        m.Call<QVProc_PKVALUESP_WAT>(w, qv::CallRow(1, qv::kUnnamed, 1), s.T, s.P, s.X, s.ZMOM, s.SEG, s.SMOM, s.Y,
                                     s.K1W, s.K2W);
      if (n == "PKLWVALUES") m.Call<QVProc_PKLWVALUES>(w, qv::CallRow(1, "Rig_klwvalues", 1), s.T, s.P, s.X, s.KLW);
      if (n == "PKLWVALUESP")
        m.Call<QVProc_PKLWVALUESP>(w, qv::CallRow(1, qv::kUnnamed, 1), s.T, s.P, s.X, s.ZMOM, s.SEG, s.SMOM, s.KLW);
      if (n == "PKLLVALUES")
        m.Call<QVProc_PKLLVALUES>(w, qv::CallRow(1, "Rig_kllvalues", 1), s.T, s.P, s.X, s.YIN, s.K);
      if (n == "PKLLVALUESP_MOL")
        m.Call<QVProc_PKLLVALUESP_MOL>(w, qv::CallRow(1, qv::kUnnamed, 1), s.T, s.P, s.X, s.ZMOM, s.SEG, s.SMOM, s.YIN,
                                       s.K);
      if (n == "PYKX")
        m.Call<QVProc_PYKX>(w, qv::CallRow(1, "Rig_Equilibrium1a", 1), s.Y, s.X, s.EFF, 0.0, s.T, s.P, s.RESID);
      if (n == "PYKX_MURPHREE")
        m.Call<QVProc_PYKX_MURPHREE>(w, qv::CallRow(1, "Rig_Equilibrium1b", 1), s.Y, s.X, s.EFF, 0.0, s.YIN, s.T, s.P,
                                     s.RESID);
      if (n == "PYKX_WAT")
        m.Call<QVProc_PYKX_WAT>(w, qv::CallRow(1, "Rig_Equilibrium1a", 1), s.Y, s.X, s.EFF, s.T, s.P, s.RESID);
      if (n == "PYKX_MURPHREE_WAT")
        m.Call<QVProc_PYKX_MURPHREE_WAT>(w, qv::CallRow(1, "Rig_Equilibrium1b", 1), s.Y, s.X, s.EFF, s.YIN, s.T, s.P,
                                         s.RESID);
      if (n == "PFLASH")
        m.Call<QVProc_PFLASH>(w, qv::CallRow(1, "Proc_flash", 1).Mode(100), s.T, s.P, s.Z, s.Y, s.X, s.VF, s.HV, s.HL);
      if (n == "PFLASHP_MOL")
        m.Call<QVProc_PFLASHP_MOL>(w, qv::CallRow(1, "Proc_flashPol", 1).Mode(100), s.T, s.P, s.Z, s.ZMOM, s.SEG,
                                   s.SMOM, s.Y, s.X, s.VF, s.HV, s.HL);
      if (n == "PFLASHPH")
        m.Call<QVProc_PFLASHPH>(w, qv::CallRow(1, "Proc_flashPH", 1).Mode(100), s.P, s.H, s.Z, s.T, s.VF, s.Y, s.X,
                                s.HV, s.HL);
      if (n == "PFLASHPHP")
        m.Call<QVProc_PFLASHPHP>(w, qv::CallRow(1, "Proc_flashPHPol", 1).Mode(100), s.P, s.H, s.Z, s.ZMOM, s.SEG,
                                 s.SMOM, s.T, s.VF, s.Y, s.X, s.HV, s.HL);
      if (n == "PFLASHPV")
        m.Call<QVProc_PFLASHPV>(w, qv::CallRow(1, "Proc_flashPV", 1).Mode(100), s.P, s.VF, s.Z, s.T, s.Y, s.X, s.HV,
                                s.HL);
      if (n == "PFLASHPVP")
        m.Call<QVProc_PFLASHPVP>(w, qv::CallRow(1, "Proc_flashPVOL", 1).Mode(100), s.P, s.VF, s.Z, s.ZMOM, s.SEG,
                                 s.SMOM, s.T, s.Y, s.X, s.HV, s.HL);
      if (n == "PFLASHTV")
        m.Call<QVProc_PFLASHTV>(w, qv::CallRow(1, "Proc_flashTV", 1).Mode(100), s.T, s.VF, s.Z, s.P, s.Y, s.X, s.HV,
                                s.HL);
      if (n == "PFLASHTVP")
        m.Call<QVProc_PFLASHTVP>(w, qv::CallRow(1, "Proc_flashTVOL", 1).Mode(100), s.T, s.VF, s.Z, s.ZMOM, s.SEG,
                                 s.SMOM, s.P, s.Y, s.X, s.HV, s.HL);
      if (n == "PPHASEFAC")
        m.Call<QVProc_PPHASEFAC>(w, qv::CallRow(1, "Equilibrium3", 1).Mode(20), LF, LFACTOR, ZFACTOR);
    };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    ASSERT_GT(d.Equations(), 0);
    std::vector<double> r;
    ASSERT_GE(d.Residuals(r), 0);
    for (double x : r) EXPECT_TRUE(std::isfinite(x));
    EXPECT_TRUE(qvtest::DerivativesMatch(d, qvtest::Tolerance(c.tolerance)));
  }
}

// When the routine runs: a derivative routine serves the residuals and the
// Jacobian that follows with one call; an always-called one runs for each;
// a differenced one runs once more per free input element. An unchanged
// second residual evaluation calls nothing, and a changed output variable
// alone moves the residual without a call.
TEST_F(EvaluationTest, CallPolicy) {
  SiteModel m;
  Mixture s(m);
  auto& LF = m.Var<QV_LIQFRACTION>(0.6);
  auto& LFACTOR = m.Var<QV_PHASEFACTOR>(0.0);
  auto& ZFACTOR = m.Var<QV_NOTYPE>(1);
  SiteModel::Fix(s.EFF);
  SiteModel::Fix(s.RESID);
  SiteModel::Fix(s.YIN);
  m.sites = [&](qv::Walker& w) {
    m.Call<QVProc_PKVALUES>(w, qv::CallRow(1, "Rig_kvalues", 1), s.T, s.P, s.X, s.Y, s.K);
    m.Call<QVProc_PYKX>(w, qv::CallRow(2, "Rig_Equilibrium1a", 2), s.Y, s.X, s.EFF, 0.0, s.T, s.P, s.RESID);
    m.Call<QVProc_PYKX_WAT>(w, qv::CallRow(3, "Rig_Equilibrium1a", 3), s.Y, s.X, s.EFF, s.T, s.P, s.RESID);
    m.Call<QVProc_PFLASH>(w, qv::CallRow(4, "Proc_flash", 4).Mode(100), s.T, s.P, s.Z, s.Y, s.X, s.VF, s.HV, s.HL);
    m.Call<QVProc_PPHASEFAC>(w, qv::CallRow(5, "Equilibrium3", 5).Mode(20), LF, LFACTOR, ZFACTOR);
  };
  qvtest::ModelSystem d(m, qvtest::SiteCase());
  std::vector<double> r, again, j;
  ASSERT_GE(d.Residuals(r), 0);
  ASSERT_GE(d.Residuals(again), 0);
  EXPECT_EQ(again, r);
  EXPECT_EQ(routines.Calls("JT55IF_gpid0kx"), 1);
  EXPECT_EQ(routines.Calls("JT55IF_spykxD"), 1);
  EXPECT_EQ(routines.Calls("JT55IF_spykxw"), 1);
  EXPECT_EQ(routines.Calls("JT55IF_gpi2fe"), 1);
  EXPECT_EQ(routines.Calls("JT55IF_spphasef"), 1);

  ASSERT_GE(d.Jacobian(j), 0);
  const int n = 2;
  EXPECT_EQ(routines.Calls("JT55IF_gpid0kx"), 1);
  EXPECT_EQ(routines.Calls("JT55IF_spykxD"), 1);
  EXPECT_EQ(routines.Calls("JT55IF_spphasef"), 1);
  EXPECT_EQ(routines.Calls("JT55IF_spykxw"), 1 + 2 * n + 2);  // Y, X, T, P free; EFF fixed
  EXPECT_EQ(routines.Calls("JT55IF_gpi2fe"), 1 + n + 2);

  // An output variable moved alone: its residual moves by as much, no call.
  ASSERT_GE(d.Residuals(r), 0);
  const int flashCalls = routines.Calls("JT55IF_gpi2fe");
  const int kCalls = routines.Calls("JT55IF_gpid0kx");
  s.HV.SetCurrentValue(s.HV.Real() + 0.5);
  ASSERT_GE(d.Residuals(again), 0);
  EXPECT_EQ(routines.Calls("JT55IF_gpi2fe"), flashCalls);
  EXPECT_EQ(routines.Calls("JT55IF_gpid0kx"), kCalls);
  const int hvRow = 2 + 2 + 2 * n + 3;  // K(2), RESID(2), RESID(2), then Y, X, VF, HV
  EXPECT_NEAR(again[hvRow] - r[hvRow], 0.5, 1e-12);

  // An input moved: every call that reads it runs again.
  s.T.SetCurrentValue(81);
  ASSERT_GE(d.Residuals(again), 0);
  EXPECT_EQ(routines.Calls("JT55IF_gpi2fe"), flashCalls + 1);
  EXPECT_EQ(routines.Calls("JT55IF_gpid0kx"), kCalls + 1);
}

// The results against independent ones: the efficiency residual from the
// K-values of gpp, the phase factor's closed form, the flash's equilibrium
// and balances, and the flashes to enthalpy and vapour fraction inverting
// the flash at T and P.
TEST_F(EvaluationTest, ResultsAgreeWithIndependentOnes) {
  SiteModel m;
  Mixture s(m);
  auto& LF = m.Var<QV_LIQFRACTION>(0.3);
  auto& LFACTOR = m.Var<QV_PHASEFACTOR>(0.2);
  auto& ZFACTOR = m.Var<QV_NOTYPE>(1);
  Vec RESIDM = m.Vector<QV_NOTYPE>({0, 0});
  m.sites = [&](qv::Walker& w) {
    m.Call<QVProc_PKVALUES>(w, qv::CallRow(1, "Rig_kvalues", 1), s.T, s.P, s.X, s.Y, s.K);
    m.Call<QVProc_PYKX>(w, qv::CallRow(2, "Rig_Equilibrium1a", 2), s.Y, s.X, s.EFF, 0.0, s.T, s.P, s.RESID);
    m.Call<QVProc_PYKX_MURPHREE>(w, qv::CallRow(3, "Rig_Equilibrium1b", 3), s.Y, s.X, s.EFF, 0.0, s.YIN, s.T, s.P,
                                 RESIDM);
    m.Call<QVProc_PPHASEFAC>(w, qv::CallRow(4, "Equilibrium3", 4).Mode(20), LF, LFACTOR, ZFACTOR);
  };
  qvtest::ModelSystem d(m, qvtest::SiteCase());
  std::vector<double> r;
  ASSERT_GE(d.Residuals(r), 0);
  const std::vector<double> K = Computed({r[0], r[1]}, s.K);
  for (int i = 0; i < 2; ++i) {
    const double x = s.X[i]->Real(), y = s.Y[i]->Real(), eff = s.EFF[i]->Real(), yin = s.YIN[i]->Real();
    EXPECT_NEAR(s.RESID[i]->Real() - r[2 + i], y - eff * K[i] * x, 1e-12) << i;
    EXPECT_NEAR(RESIDM[i]->Real() - r[4 + i], y - yin - eff * (K[i] * x - yin), 1e-12) << i;
  }
  const double a = 0.3, b = 0.2;
  EXPECT_NEAR(1.0 - r[6], 1 + a + b - std::sqrt(a * a + b * b), 1e-14);

  // The flash at T and P: Y = K X with gpp's K-values at its phases, and the
  // component balance; then P-H, P-VF and T-VF flashes from its results.
  SiteModel f;
  Mixture t(f);
  f.sites = [&](qv::Walker& w) {
    f.Call<QVProc_PFLASH>(w, qv::CallRow(1, "Proc_flash", 1).Mode(100), t.T, t.P, t.Z, t.Y, t.X, t.VF, t.HV, t.HL);
  };
  FreeOnly(f, {t.Y, t.X, {&t.VF, &t.HV, &t.HL}});
  qvtest::ModelSystem df(f, qvtest::SiteCase());
  ASSERT_TRUE(qvtest::Newton(df)) << "the outputs of a flash at fixed inputs";
  const double vf = t.VF.Real();
  ASSERT_GT(vf, 0.05);
  ASSERT_LT(vf, 0.95);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(vf * t.Y[i]->Real() + (1 - vf) * t.X[i]->Real(), t.Z[i]->Real(), 1e-10) << i;
  const double h = vf * t.HV.Real() + (1 - vf) * t.HL.Real();

  SiteModel k;
  Mixture u(k);
  for (int i = 0; i < 2; ++i) {
    u.X[i]->SetCurrentValue(t.X[i]->Real());
    u.Y[i]->SetCurrentValue(t.Y[i]->Real());
  }
  k.sites = [&](qv::Walker& w) {
    k.Call<QVProc_PKVALUES>(w, qv::CallRow(1, "Rig_kvalues", 1), u.T, u.P, u.X, u.Y, u.K);
  };
  qvtest::ModelSystem dk(k, qvtest::SiteCase());
  std::vector<double> rk;
  ASSERT_GE(dk.Residuals(rk), 0);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(t.Y[i]->Real(), (u.K[i]->Real() - rk[i]) * t.X[i]->Real(), 1e-8) << i;

  struct Inverse {
    int which;  // 0: P-H -> T, 1: P-VF -> T, 2: T-VF -> P
    double expected;
  };
  for (const Inverse& inv : {Inverse{0, 80.0}, Inverse{1, 80.0}, Inverse{2, 1.01325}}) {
    SCOPED_TRACE(inv.which);
    SiteModel g;
    Mixture v(g);
    v.H.SetCurrentValue(h);
    v.VF.SetCurrentValue(vf);
    v.T.SetCurrentValue(inv.which == 2 ? 80.0 : 75.0);
    v.P.SetCurrentValue(inv.which == 2 ? 0.9 : 1.01325);
    g.sites = [&](qv::Walker& w) {
      if (inv.which == 0)
        g.Call<QVProc_PFLASHPH>(w, qv::CallRow(1, "Proc_flashPH", 1).Mode(100), v.P, v.H, v.Z, v.T, v.VF, v.Y, v.X,
                                v.HV, v.HL);
      if (inv.which == 1)
        g.Call<QVProc_PFLASHPV>(w, qv::CallRow(1, "Proc_flashPV", 1).Mode(100), v.P, v.VF, v.Z, v.T, v.Y, v.X, v.HV,
                                v.HL);
      if (inv.which == 2)
        g.Call<QVProc_PFLASHTV>(w, qv::CallRow(1, "Proc_flashTV", 1).Mode(100), v.T, v.VF, v.Z, v.P, v.Y, v.X, v.HV,
                                v.HL);
    };
    std::vector<double> rg;
    qvtest::ModelSystem dg(g, qvtest::SiteCase());
    ASSERT_GE(dg.Residuals(rg), 0);
    const double computed = (inv.which == 2 ? v.P.Real() : v.T.Real()) - rg[0];
    EXPECT_NEAR(computed, inv.expected, 1e-7 * std::max(1.0, inv.expected));
  }
}

// Newton through the procedures' Jacobians: a bubble point from the
// K-values of gpp and the model's own equations (Y = K X, sum Y = 1), checked
// against the flash to vapour fraction 0; and a flash at given enthalpy built
// from the flash at T and P and an enthalpy balance, checked against the
// flash at P and H.
TEST_F(EvaluationTest, NewtonSolvesAgreeWithTheFlashRoutines) {
  {
    SiteModel m;
    Mixture s(m);
    for (int i = 0; i < 2; ++i) s.X[i]->SetCurrentValue(s.Z[i]->Real());
    FreeOnly(m, {{&s.T}, s.Y, s.K});
    m.sites = [&](qv::Walker& w) {
      m.Call<QVProc_PKVALUES>(w, qv::CallRow(1, "Rig_kvalues", 1), s.T, s.P, s.X, s.Y, s.K);
      using qv::formula::V;
      for (int i = 0; i < 2; ++i) w.Eq(qv::EquationRow(2 + i, "Equilibrium"), V(*s.Y[i]) - V(*s.K[i]) * s.X[i]->Real());
      w.Eq(qv::EquationRow(4, "Sum"), V(*s.Y[0]) + V(*s.Y[1]) - 1.0);
    };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    ASSERT_TRUE(qvtest::Newton(d));
    const double bubble = s.T.Real();

    SiteModel g;
    Mixture v(g);
    v.VF.SetCurrentValue(0.0);
    g.sites = [&](qv::Walker& w) {
      g.Call<QVProc_PFLASHPV>(w, qv::CallRow(1, "Proc_flashPV", 1).Mode(100), v.P, v.VF, v.Z, v.T, v.Y, v.X, v.HV,
                              v.HL);
    };
    qvtest::ModelSystem dg(g, qvtest::SiteCase());
    std::vector<double> rg;
    ASSERT_GE(dg.Residuals(rg), 0);
    EXPECT_NEAR(bubble, v.T.Real() - rg[0], 1e-6);
    EXPECT_GT(bubble, 64.0);
    EXPECT_LT(bubble, 100.0);
  }
  {
    // The enthalpy of the flash at 78 C, then T from it by Newton, starting
    // from 85 C.
    SiteModel f;
    Mixture t(f);
    t.T.SetCurrentValue(78);
    f.sites = [&](qv::Walker& w) {
      f.Call<QVProc_PFLASH>(w, qv::CallRow(1, "Proc_flash", 1).Mode(100), t.T, t.P, t.Z, t.Y, t.X, t.VF, t.HV, t.HL);
    };
    FreeOnly(f, {t.Y, t.X, {&t.VF, &t.HV, &t.HL}});
    qvtest::ModelSystem df(f, qvtest::SiteCase());
    ASSERT_TRUE(qvtest::Newton(df));
    const double h = t.VF.Real() * t.HV.Real() + (1 - t.VF.Real()) * t.HL.Real();

    SiteModel m;
    Mixture s(m);
    s.T.SetCurrentValue(81);
    s.H.SetCurrentValue(h);
    m.sites = [&](qv::Walker& w) {
      m.Call<QVProc_PFLASH>(w, qv::CallRow(1, "Proc_flash", 1).Mode(100), s.T, s.P, s.Z, s.Y, s.X, s.VF, s.HV, s.HL);
      w.Eq(qv::EquationRow(2, "Enth_constraint"), qvtest::FlashEnthalpy(s.H, s.VF, s.HV, s.HL));
    };
    // The flash's outputs at 81 C first (H free), then T from H.
    FreeOnly(m, {{&s.H}, s.Y, s.X, {&s.VF, &s.HV, &s.HL}});
    {
      qvtest::ModelSystem start(m, qvtest::SiteCase());
      ASSERT_TRUE(qvtest::Newton(start));
    }
    s.H.SetCurrentValue(h);
    FreeOnly(m, {{&s.T}, s.Y, s.X, {&s.VF, &s.HV, &s.HL}});
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    ASSERT_TRUE(qvtest::Newton(d, 1e-9));
    EXPECT_NEAR(s.T.Real(), 78.0, 1e-6);

    SiteModel g;
    Mixture v(g);
    v.H.SetCurrentValue(h);
    g.sites = [&](qv::Walker& w) {
      g.Call<QVProc_PFLASHPH>(w, qv::CallRow(1, "Proc_flashPH", 1).Mode(100), v.P, v.H, v.Z, v.T, v.VF, v.Y, v.X, v.HV,
                              v.HL);
    };
    qvtest::ModelSystem dg(g, qvtest::SiteCase());
    std::vector<double> rg;
    ASSERT_GE(dg.Residuals(rg), 0);
    EXPECT_NEAR(s.T.Real(), v.T.Real() - rg[0], 1e-6);
    EXPECT_NEAR(s.VF.Real(), v.VF.Real() - rg[1], 1e-7);
  }
}

// The three-phase flashes of a decanting system (toluene, water): the
// Jacobians agree with central differences, and the text of RIGOR alone
// decides whether the routine runs again.
TEST_F(EvaluationTest, ThreePhaseFlashes) {
  UseComponents({"TOLUENE", "WATER"});
  // A mixture enthalpy inside the three-phase range: that of the flash to
  // vapour fraction 0.3 at 1 atm.
  double h3 = 0;
  {
    SiteModel m;
    auto& T = m.Var<QV_TEMPERATURE>(80);
    auto& P = m.Var<QV_PRESSURE>(1.01325);
    auto& VF = m.Var<QV_VAPFRACTION>(0.3);
    Vec Z = m.Vector<QV_MOLEFRACTION>({0.4, 0.6});
    auto& rigor = m.Text<QV_STRINGPARAMETER>("DECANT");
    Vec Y = m.Vector<QV_MOLEFRACTION>({0.5, 0.5}), X1 = m.Vector<QV_MOLEFRACTION>({0.9, 0.1}),
        X2 = m.Vector<QV_MOLEFRACTION>({0.01, 0.99});
    auto& LF2 = m.Var<QV_LIQFRACTION>(0.3);
    auto& HV = m.Var<QV_ENTH_MOL_VAP>(0.06);
    auto& HL1 = m.Var<QV_ENTH_MOL_LIQ>(0.025);
    auto& HL2 = m.Var<QV_ENTH_MOL_LIQ>(0.025);
    m.sites = [&](qv::Walker& w) {
      m.Call<QVProc_PFLASH3PV>(w, qv::CallRow(1, "Proc_flashPV", 1).Mode(100), P, VF, Z, rigor, T, Y, X1, X2, LF2, HV,
                               HL1, HL2);
    };
    FreeOnly(m, {{&T}, Y, X1, X2, {&LF2, &HV, &HL1, &HL2}});
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    ASSERT_TRUE(qvtest::Newton(d));
    const double vf = VF.Real(), lf2 = LF2.Real();
    h3 = vf * HV.Real() + (1 - vf - lf2) * HL1.Real() + lf2 * HL2.Real();
    EXPECT_GT(T.Real(), 70.0);
    EXPECT_LT(T.Real(), 100.0);
  }
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    SiteModel m;
    auto& T = m.Var<QV_TEMPERATURE>(70);
    auto& P = m.Var<QV_PRESSURE>(1.01325);
    auto& H = m.Var<QV_ENTH_MOL>(h3);
    auto& VF = m.Var<QV_VAPFRACTION>(0.3);
    Vec Z = m.Vector<QV_MOLEFRACTION>({0.4, 0.6});
    auto& rigor = m.Text<QV_STRINGPARAMETER>("DECANT");
    auto& zmom = m.Var<QV_ZMOM_MASS>(0.01);
    Vec seg = m.Vector<QV_SEG_MASS>({10});
    auto& smom = m.Var<QV_SMOM_MASS>(10);
    Vec Y = m.Vector<QV_MOLEFRACTION>({0.5, 0.5}), X1 = m.Vector<QV_MOLEFRACTION>({0.9, 0.1}),
        X2 = m.Vector<QV_MOLEFRACTION>({0.01, 0.99});
    auto& LF2 = m.Var<QV_LIQFRACTION>(0.3);
    auto& HV = m.Var<QV_ENTH_MOL_VAP>(0.06);
    auto& HL1 = m.Var<QV_ENTH_MOL_LIQ>(0.025);
    auto& HL2 = m.Var<QV_ENTH_MOL_LIQ>(0.025);
    m.sites = [&](qv::Walker& w) {
      switch (k) {
        case 0:
          m.Call<QVProc_PFLASH3>(w, qv::CallRow(1, "Proc_flash", 1).Mode(100), T, P, Z, rigor, Y, X1, X2, VF, LF2, HV,
                                 HL1, HL2);
          break;
        case 1:
          m.Call<QVProc_PFLASH3P_MOL>(w, qv::CallRow(1, "Proc_flashPol", 1).Mode(100), T, P, Z, zmom, seg, smom, Y, X1,
                                      X2, VF, LF2, HV, HL1, HL2);
          break;
        case 2:
          m.Call<QVProc_PFLASH3PH>(w, qv::CallRow(1, "Proc_flashPH", 1).Mode(100), P, H, Z, rigor, T, VF, Y, X1, X2,
                                   LF2, HV, HL1, HL2);
          break;
        case 3:
          m.Call<QVProc_PFLASH3PHP>(w, qv::CallRow(1, "Proc_flashPHPol", 1).Mode(100), P, H, Z, zmom, seg, smom, T, VF,
                                    Y, X1, X2, LF2, HV, HL1, HL2);
          break;
        case 4:
          m.Call<QVProc_PFLASH3PV>(w, qv::CallRow(1, "Proc_flashPV", 1).Mode(100), P, VF, Z, rigor, T, Y, X1, X2, LF2,
                                   HV, HL1, HL2);
          break;
        case 5:
          m.Call<QVProc_PFLASH3PVP>(w, qv::CallRow(1, "Proc_flashPVPol", 1).Mode(100), P, VF, Z, zmom, seg, smom, T, Y,
                                    X1, X2, LF2, HV, HL1, HL2);
          break;
        case 6:
          m.Call<QVProc_PFLASH3TV>(w, qv::CallRow(1, "Proc_flashTV", 1).Mode(100), T, VF, Z, rigor, P, Y, X1, X2, LF2,
                                   HV, HL1, HL2);
          break;
        default:
          m.Call<QVProc_PFLASH3TVP>(w, qv::CallRow(1, "Proc_flashTVPol", 1).Mode(100), T, VF, Z, zmom, seg, smom, P, Y,
                                    X1, X2, LF2, HV, HL1, HL2);
          break;
      }
    };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    // T and P on the three-phase plateau barely move with Z: judged against
    // a larger floor.
    EXPECT_TRUE(qvtest::DerivativesMatch(d, qvtest::Tolerance(2e-4, 1e-2)));
  }

  SiteModel m;
  auto& T = m.Var<QV_TEMPERATURE>(70);
  auto& P = m.Var<QV_PRESSURE>(1.01325);
  Vec Z = m.Vector<QV_MOLEFRACTION>({0.4, 0.6});
  auto& rigor = m.Text<QV_STRINGPARAMETER>("DECANT");
  Vec Y = m.Vector<QV_MOLEFRACTION>({0.5, 0.5}), X1 = m.Vector<QV_MOLEFRACTION>({0.9, 0.1}),
      X2 = m.Vector<QV_MOLEFRACTION>({0.01, 0.99});
  auto& VF = m.Var<QV_VAPFRACTION>(0.3);
  auto& LF2 = m.Var<QV_LIQFRACTION>(0.3);
  auto& HV = m.Var<QV_ENTH_MOL_VAP>(0.06);
  auto& HL1 = m.Var<QV_ENTH_MOL_LIQ>(0.025);
  auto& HL2 = m.Var<QV_ENTH_MOL_LIQ>(0.025);
  m.sites = [&](qv::Walker& w) {
    m.Call<QVProc_PFLASH3>(w, qv::CallRow(1, "Proc_flash", 1).Mode(100), T, P, Z, rigor, Y, X1, X2, VF, LF2, HV, HL1,
                           HL2);
  };
  qvtest::ModelSystem d(m, qvtest::SiteCase());
  routines.Reset();
  std::vector<double> r;
  ASSERT_GE(d.Residuals(r), 0);
  ASSERT_GE(d.Residuals(r), 0);
  EXPECT_EQ(routines.Calls("JT55IF_gpi3fh"), 1);
  QV_Value full("FULL", 0u, 1, 99);
  ASSERT_EQ(rigor.Assign(&full), 0);
  ASSERT_GE(d.Residuals(r), 0);
  EXPECT_EQ(routines.Calls("JT55IF_gpi3fh"), 2);
}

// A polymer call over an empty SEGMENTS set: the segment array has no
// elements, and the call goes on with the other inputs.
TEST_F(EvaluationTest, PolymerCallsWithoutSegments) {
  SiteModel m;
  Mixture s(m);
  Vec none;
  m.sites = [&](qv::Walker& w) {
    m.Call<QVProc_PKVALUESP_MOL>(w, qv::CallRow(1, qv::kUnnamed, 1), s.T, s.P, s.X, s.ZMOM, none, s.SMOM, s.Y, s.K);
    m.Call<QVProc_PFLASHP_MOL>(w, qv::CallRow(2, "Proc_flashPol", 2).Mode(100), s.T, s.P, s.Z, s.ZMOM, none, s.SMOM,
                               s.Y, s.X, s.VF, s.HV, s.HL);
  };
  qvtest::ModelSystem d(m, qvtest::SiteCase());
  EXPECT_EQ(d.Equations(), 2 + 7);
  EXPECT_EQ(d.NonZeros(), 2 * (2 + 2 * 2 + 2 + 1) + 7 * (2 + 2 + 2 + 1));
  EXPECT_TRUE(qvtest::DerivativesMatch(d, qvtest::Tolerance(2e-4)));
}

// A failed routine call: the model's evaluation returns the failure, and
// the calls after it in the group are not evaluated.
TEST_F(EvaluationTest, FailedCallStopsTheEvaluation) {
  SiteModel m;
  Mixture s(m);
  m.sites = [&](qv::Walker& w) {
    m.Call<QVProc_PFLASH>(w, qv::CallRow(1, "Proc_flash", 1).Mode(100), s.T, s.P, s.Z, s.Y, s.X, s.VF, s.HV, s.HL);
    m.Call<QVProc_PKVALUES>(w, qv::CallRow(2, "Rig_kvalues", 2), s.T, s.P, s.X, s.Y, s.K);
  };
  qvtest::ModelSystem d(m, qvtest::SiteCase());
  routines.FailNext("JT55IF_gpi2fe", 1);
  std::vector<double> r;
  EXPECT_LT(d.Residuals(r), 0);
  EXPECT_EQ(routines.Calls("JT55IF_gpid0kx"), 0);
  // The next evaluation calls the flash again and goes on.
  EXPECT_EQ(d.Residuals(r), d.Equations());
  EXPECT_EQ(routines.Calls("JT55IF_gpi2fe"), 2);
  EXPECT_EQ(routines.Calls("JT55IF_gpid0kx"), 1);
}

}  // namespace
