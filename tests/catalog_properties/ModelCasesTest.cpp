// Catalogue procedures in a model's hands: solving for an input with
// Newton against independent results, the property name given as a string
// parameter, constant and fixed inputs, empty and one-element vector
// outputs, and routine failures that stop the evaluation cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Site.h"
#include "procedures/catalog-properties/CatalogPropertyProcedures.h"

namespace {

using catt::Vec;
using Reals = std::vector<double>;

// Call site `site`, named `name`, of P with `args`.
template <class P, class... A>
void Site(catt::SiteModel& m, qv::Walker& w, int site, const char* name, A&&... args) {
  m.Call<P>(w, qv::CallRow(site, name, site), std::forward<A>(args)...);
}

class ModelCases : public ::testing::Test {
 protected:
  void SetUp() override { catt::UseComponents({"METHANOL", "WATER"}); }
  catt::Gpp gpp;
};

TEST_F(ModelCases, NewtonFindsTheBoilingPointAndADensityTemperature) {
  // Water's vapour pressure held at 1 atm: the temperature is its normal
  // boiling point, which the bubble-point routine gives too. A
  // forward-difference procedure.
  {
    catt::UseComponents({"WATER"});
    catt::SiteModel m;
    auto& T = m.Var<QV_TEMPERATURE>(70.0);
    auto& P = m.Var<QV_PRESSURE>(1.01325);
    Vec x = m.Vector<QV_MOLEFRACTION>({1.0});
    catt::SiteModel::Fix(P);
    catt::SiteModel::Fix(*x[0]);
    m.sites = [&](qv::Walker& w) { Site<QVProc_PVAP_PRESSURE>(m, w, 1, "PV", T, x, P); };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    ASSERT_TRUE(qvtest::Newton(d));
    Reals tb = catt::CallRoutine(gpp, "JT55IF_gpibtx", {1.01325, Reals{1.0}}, {1}, {"WATER"});
    ASSERT_EQ(tb.size(), 1u);
    EXPECT_NEAR(T.Real(), tb[0], 1e-8);
    EXPECT_NEAR(T.Real(), 100.0, 0.05);
  }
  // A methanol-water liquid of 940 kg/m3, with derivatives from the
  // routine; the composition and the pressure fixed.
  {
    catt::UseComponents({"METHANOL", "WATER"});
    catt::SiteModel m;
    auto& T = m.Var<QV_TEMPERATURE>(20.0);
    auto& P = m.Var<QV_PRESSURE>(1.0);
    Vec x = m.Vector<QV_MOLEFRACTION>({0.1, 0.9});
    auto& rho = m.Var<QV_DENS_MASS>(940.0);
    for (QV_VarParam* v : {static_cast<QV_VarParam*>(&P), x[0], x[1], static_cast<QV_VarParam*>(&rho)})
      catt::SiteModel::Fix(*v);
    m.sites = [&](qv::Walker& w) { Site<QVProc_PDENS_MASS_LIQ>(m, w, 1, "RHO", T, P, x, rho); };
    qvtest::ModelSystem d(m, qvtest::SiteCase());
    ASSERT_TRUE(qvtest::Newton(d));
    Reals check =
        catt::CallRoutine(gpp, "JT55IF_gpidldx", {T.Real(), 1.0, Reals{0.1, 0.9}}, {1}, {"METHANOL", "WATER"});
    ASSERT_EQ(check.size(), 1u);
    EXPECT_NEAR(check[0], 940.0, 1e-8);
    EXPECT_GT(T.Real(), 20.0);
  }
}

TEST_F(ModelCases, NameAsAStringParameter) {
  catt::SiteModel m;
  auto& T = m.Var<QV_TEMPERATURE>(50.0);
  auto& P = m.Var<QV_PRESSURE>(2.0);
  Vec x = m.Vector<QV_MOLEFRACTION>({0.4, 0.6});
  auto& out = m.Var<QV_NOTYPE>(0.0);
  auto& name = m.Text<QV_STRINGPARAMETER>("CP_MOL_LIQ");
  m.sites = [&](qv::Walker& w) { Site<QVProc_PPROPZPPCT>(m, w, 1, "BYNAME", name, x, T, P, out); };
  qvtest::ModelSystem d(m, qvtest::SiteCase());
  EXPECT_EQ(d.Names(), std::vector<std::string>{"BYNAME[1]"});
  EXPECT_EQ(d.NonZeros(), 1 + 4);  // the name adds none
  Reals r;
  ASSERT_GE(d.Residuals(r), 0);
  Reals cpl = catt::CallRoutine(gpp, "JT55IF_gpidlcp", {50.0, 2.0, Reals{0.4, 0.6}}, {1}, {"METHANOL", "WATER"});
  ASSERT_EQ(cpl.size(), 1u);
  EXPECT_EQ(-r[0], cpl[0]);
  // A new text reaches the routine at the next evaluation.
  QV_Value vapour("cp-mol-vap", 0u, 1, 99);
  name.Assign(&vapour);
  ASSERT_GE(d.Residuals(r), 0);
  Reals cpv = catt::CallRoutine(gpp, "JT55IF_gpidvcp", {50.0, 2.0, Reals{0.4, 0.6}}, {1}, {"METHANOL", "WATER"});
  ASSERT_EQ(cpv.size(), 1u);
  EXPECT_EQ(-r[0], cpv[0]);
  // An unknown one fails the evaluation, with the host's message, and
  // leaves no value behind.
  QV_Value unknown("NOT_A_PROPERTY", 0u, 1, 100);
  name.Assign(&unknown);
  QV_Host::Instance().ClearMessages();
  r.assign(1, 12345.0);
  EXPECT_EQ(m.Residuals(r.data(), 0, 0), QV_PROC_ROUTINE_FAILED);
  EXPECT_EQ(r[0], 12345.0);
  ASSERT_GE(QV_Host::Instance().MessageCount(), 1);
  EXPECT_NE(std::string(QV_Host::Instance().MessageAt(0)).find("JT55IF_gpipzpu"), std::string::npos);
}

TEST_F(ModelCases, ConstantAndFixedInputsOfADerivativeProcedure) {
  // Surface tension with the pressure a constant and the temperature fixed:
  // non-zeros for the output and the two mole fractions only, whose
  // entries still match the differences.
  catt::SiteModel m;
  auto& T = m.Var<QV_TEMPERATURE>(30.0);
  Vec x = m.Vector<QV_MOLEFRACTION>({0.5, 0.5});
  auto& s = m.Var<QV_SURF_TENS>(0.03);
  catt::SiteModel::Fix(T);
  m.sites = [&](qv::Walker& w) { Site<QVProc_PSURF_TENS>(m, w, 1, "SIGMA", T, 1.0, x, s); };
  qvtest::ModelSystem d(m, qvtest::SiteCase());
  EXPECT_EQ(d.NonZeros(), 3);
  EXPECT_TRUE(qvtest::DerivativesMatch(d, catt::Differencing(1e-6, 1e-9)));
}

TEST_F(ModelCases, EmptyAndOneElementVectorOutputs) {
  catt::SiteModel m;
  auto& T = m.Var<QV_TEMPERATURE>(30.0);
  auto& P = m.Var<QV_PRESSURE>(1.0);
  Vec x = m.Vector<QV_MOLEFRACTION>({0.5, 0.5});
  Vec none;
  Vec weights = m.Vector<QV_NOTYPE>({0.0, 0.0});
  m.sites = [&](qv::Walker& w) {
    Site<QVProc_PFUGA_SOL>(m, w, 1, "F", T, P, x, none);
    Site<QVProc_PMOLWEIGHTS>(m, w, 2, "MW", weights);
  };
  qvtest::ModelSystem d(m, qvtest::SiteCase());
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"MW[1_1]", "MW[1_2]"}));
  EXPECT_EQ(d.NonZeros(), 2);
  Reals r, j;
  ASSERT_GE(d.Residuals(r), 0);
  EXPECT_EQ(-r[0], 32.042);
  EXPECT_EQ(-r[1], 18.015);
  ASSERT_GE(d.Jacobian(j), 0);
  EXPECT_EQ(j, (Reals{1.0, 1.0}));

  // One-component list: a diffusivity vector of one element is [1_1].
  catt::UseComponents({"WATER"});
  catt::SiteModel one;
  auto& T1 = one.Var<QV_TEMPERATURE>(30.0);
  auto& P1 = one.Var<QV_PRESSURE>(1.0);
  Vec x1 = one.Vector<QV_MOLEFRACTION>({1.0});
  Vec dv = one.Vector<QV_DIFFUS_VAP>({0.1});
  one.sites = [&](qv::Walker& w) { Site<QVProc_PDIFFUS_VAP>(one, w, 1, "DV", T1, P1, x1, dv); };
  qvtest::ModelSystem d1(one, qvtest::SiteCase());
  EXPECT_EQ(d1.Names(), std::vector<std::string>{"DV[1_1]"});
  EXPECT_TRUE(qvtest::DerivativesMatch(d1, catt::Differencing(1e-6, 1e-9)));
}

TEST_F(ModelCases, FailuresStopTheEvaluationCleanly) {
  // A composition of another size than the list, and a failure the test
  // hooks ask for: negative results, the position moved past the output,
  // nothing written.
  catt::SiteModel m;
  auto& T = m.Var<QV_TEMPERATURE>(30.0);
  auto& P = m.Var<QV_PRESSURE>(1.0);
  Vec x3 = m.Vector<QV_MOLEFRACTION>({0.2, 0.3, 0.5});
  auto& mu = m.Var<QV_VISC_LIQ>(1.0);
  m.sites = [&](qv::Walker& w) { Site<QVProc_PVISC_LIQ>(m, w, 1, "MU", T, P, x3, mu); };
  qvtest::ModelSystem d(m, qvtest::SiteCase());
  Reals r{7.0};
  EXPECT_EQ(m.Residuals(r.data(), 0, 0), QV_PROC_ROUTINE_FAILED);
  EXPECT_EQ(r[0], 7.0);

  catt::SiteModel ok;
  auto& P2 = ok.Var<QV_PRESSURE>(1.0);
  Vec x2 = ok.Vector<QV_MOLEFRACTION>({0.2, 0.8});
  auto& bt = ok.Var<QV_TEMPERATURE>(50.0);
  ok.sites = [&](qv::Walker& w) { Site<QVProc_PBUBT>(ok, w, 1, "TB", P2, x2, bt); };
  qvtest::ModelSystem d2(ok, qvtest::SiteCase());
  gpp.FailNext("JT55IF_gpibtx", 1);
  Reals r2{7.0};
  EXPECT_EQ(ok.Residuals(r2.data(), 0, 0), QV_PROC_ROUTINE_FAILED);
  EXPECT_EQ(r2[0], 7.0);
  ASSERT_GE(d2.Residuals(r2), 0);
  EXPECT_TRUE(std::isfinite(r2[0]));
}

}  // namespace
