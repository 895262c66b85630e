// The procedures of the reaction-equilibrium models through the host:
// equation names and non-zeros, the protocol with the Jacobian against
// central differences, and the values against independent ones (the
// Gibbs energies' consistency, pure water's fugacity at its boiling point,
// the ideal vapour).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Site.h"
#include "procedures/reaction/ReactionProcedures.h"

namespace {

using cot::Built;
using cot::Layout;
using cot::SiteModel;
using nlohmann::json;

const std::vector<std::string> kGas = {"METHANE", "WATER", "CARBON DIOXIDE"};

// The computed outputs: variable minus residual, row by row.
std::vector<double> ReactionComputed(Built& b, const std::vector<std::string>& outputs) {
  std::vector<double> r = b.Residuals();
  std::vector<double> v;
  for (std::size_t i = 0; i < outputs.size(); ++i) v.push_back(b[outputs[i]].Real() - r[i]);
  return v;
}

json Free(const std::vector<std::string>& components, const json& guess) {
  return json{{"components", components}, {"guess", guess}};
}

// T, composition -> G of every component; T, nu -> K.
Layout GibbsAndK(int n) {
  Layout l;
  l.Var("T", 400).Vars("Z", std::vector<double>(static_cast<std::size_t>(n), 1.0 / n));
  l.Vars("G", std::vector<double>(static_cast<std::size_t>(n), -0.2));
  l.Vars("NU", std::vector<double>(static_cast<std::size_t>(n), 0.0)).Var("K", 1.0);
  l.sites = [n](qv::Walker& w, SiteModel& m) {
    m.Call<QVProc_PGIBBS_MOL_IDLGAS>(w, qv::CallRow(1, "Gibbs", 1), m["T"], m.V("Z", n), m.V("G", n));
    m.Call<QVProc_PKEQ_ELEC>(w, qv::CallRow(2, qv::kUnnamed, 2), m["T"], m.V("NU", n), m["K"]);
  };
  return l;
}

// T, P, X -> one coefficient per component, for each of the three.
template <class P>
Layout Coefficients(int n, const char* name) {
  Layout l;
  l.Var("T", 80).Var("P", 1.0).Vars("X", std::vector<double>(static_cast<std::size_t>(n), 1.0 / n));
  l.Vars("C", std::vector<double>(static_cast<std::size_t>(n), 1.0));
  std::string base = name;
  l.sites = [n, base](qv::Walker& w, SiteModel& m) {
    m.Call<P>(w, qv::CallRow(1, base.c_str(), 1), m["T"], m["P"], m.V("X", n), m.V("C", n));
  };
  return l;
}

class ReactionEquilibrium : public ::testing::Test {
 protected:
  void SetUp() override { routines.Reset(); }
  cot::Routines routines;
};

TEST_F(ReactionEquilibrium, NamesAndNonZeros) {
  // Three components, T free, Z fixed: 3 Gibbs rows of (1 + 1) non-zeros;
  // the constant's row with T and three free coefficients: 1 + 4.
  json setup = {{"components", kGas}, {"fix", {{"Z1", 0.2}, {"Z2", 0.3}, {"Z3", 0.5}}}};
  Built b(GibbsAndK(3), setup);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  EXPECT_EQ(b.system.EquationNames(),
            (std::vector<std::string>{"Gibbs[1_1]", "Gibbs[1_2]", "Gibbs[1_3]", "QV_Eqn2[1]"}));
  EXPECT_EQ(b.system.Host().NonZeroCount(), 3 * 2 + 5);
}

TEST_F(ReactionEquilibrium, ProtocolHoldsForEveryDeclaration) {
  // The constant is differenced forward by the template: on an exponential
  // of size d lnK / d nu ~ 50 a step of 1e-6 is good to about 1e-4.
  qvtest::ProtocolOptions forward;
  forward.jacobian.tolerance = 1e-3;
  EXPECT_TRUE(cot::ProtocolHolds(
      GibbsAndK(3),
      Free(kGas, {{"T", 400}, {"Z1", 0.2}, {"Z2", 0.3}, {"Z3", 0.5}, {"NU1", -0.5}, {"NU2", 0.2}, {"NU3", 0.5}}),
      forward));
  qvtest::ProtocolOptions options;
  options.jacobian.tolerance = 1e-5;
  const std::vector<std::string> liquid = {"WATER", "ETHANOL", "BENZENE"};
  const json free = Free(liquid, {{"T", 60}, {"P", 1.2}, {"X1", 0.5}, {"X2", 0.3}, {"X3", 0.2}});
  EXPECT_TRUE(cot::ProtocolHolds(Coefficients<QVProc_PACT_COEFF_LIQ>(3, "Gamma"), free, options));
  EXPECT_TRUE(cot::ProtocolHolds(Coefficients<QVProc_PFUGA_LIQ>(3, "PhiL"), free, options));
  EXPECT_TRUE(cot::ProtocolHolds(Coefficients<QVProc_PFUGA_VAP>(3, "PhiV"), free, options));
}

TEST_F(ReactionEquilibrium, ConstantFollowsTheGibbsEnergies) {
  // Methane to carbon dioxide over the three components (a large constant,
  // read back exactly): ln K = -sum nu_i G_i / (R T), from the same routine
  // library's G.
  const double t = 500.0;
  json setup = {{"components", kGas},
                {"fix", {{"T", t}, {"Z1", 0.2}, {"Z2", 0.3}, {"Z3", 0.5}, {"NU1", -1.0}, {"NU2", 0.0}, {"NU3", 1.0}}}};
  Built b(GibbsAndK(3), setup);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  const std::vector<double> v = ReactionComputed(b, {"G1", "G2", "G3", "K"});
  const double dG = (-1.0 * v[0] + 1.0 * v[2]) * 1e6;  // GJ/kmol -> J/mol
  EXPECT_NEAR(std::log(v[3]), -dG / (8.314462618 * (t + 273.15)), 1e-9);
  // G is relative to the elements at 25 °C: there, water's is its standard
  // Gibbs energy of formation, -228.6 kJ/mol.
  Built w(GibbsAndK(1), {{"components", {"WATER"}}, {"fix", {{"T", 25.0}, {"Z1", 1.0}, {"NU1", 0.0}}}});
  ASSERT_TRUE(w.Ok()) << w.system.Error();
  EXPECT_NEAR(ReactionComputed(w, {"G1"})[0], -228600.0 * 1e-6, 1e-12);
}

TEST_F(ReactionEquilibrium, FugacityOfBoilingWaterIsOne) {
  // Pure water at its normal boiling point: gamma 1, Psat = P.
  Built b(Coefficients<QVProc_PFUGA_LIQ>(1, "PhiL"),
          {{"components", {"WATER"}}, {"fix", {{"T", 100.0}, {"P", 1.01325}, {"X1", 1.0}}}});
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  EXPECT_NEAR(ReactionComputed(b, {"C1"})[0], 1.0, 2e-3);
  // The ideal vapour's coefficients are 1; ideal pairs have gamma 1.
  Built v(Coefficients<QVProc_PFUGA_VAP>(2, "PhiV"),
          {{"components", {"NITROGEN", "OXYGEN"}}, {"fix", {{"T", 25.0}, {"P", 5.0}, {"X1", 0.79}, {"X2", 0.21}}}});
  ASSERT_TRUE(v.Ok()) << v.system.Error();
  EXPECT_EQ(ReactionComputed(v, {"C1", "C2"}), (std::vector<double>{1.0, 1.0}));
  Built g(Coefficients<QVProc_PACT_COEFF_LIQ>(2, "Gamma"),
          {{"components", {"NITROGEN", "OXYGEN"}}, {"fix", {{"T", -190.0}, {"P", 1.0}, {"X1", 0.5}, {"X2", 0.5}}}});
  ASSERT_TRUE(g.Ok()) << g.system.Error();
  EXPECT_EQ(ReactionComputed(g, {"C1", "C2"}), (std::vector<double>{1.0, 1.0}));
}

TEST_F(ReactionEquilibrium, FugacityCoefficientsComeWithTheirDerivatives) {
  // The liquid's coefficients bring their derivatives: the Jacobian costs no
  // further routine call; the activity coefficients are differenced, one
  // call per free input.
  const std::vector<std::string> liquid = {"WATER", "ETHANOL"};
  const json free = Free(liquid, {{"T", 60}, {"P", 1.2}, {"X1", 0.6}, {"X2", 0.4}});
  Built phi(Coefficients<QVProc_PFUGA_LIQ>(2, "PhiL"), free);
  ASSERT_TRUE(phi.Ok()) << phi.system.Error();
  phi.Residuals();
  const int before = routines.Calls("JT55IF_gpidlfu");
  phi.Jacobian();
  EXPECT_EQ(routines.Calls("JT55IF_gpidlfu"), before);
  Built gamma(Coefficients<QVProc_PACT_COEFF_LIQ>(2, "Gamma"), free);
  ASSERT_TRUE(gamma.Ok()) << gamma.system.Error();
  gamma.Residuals();
  const int calls = routines.Calls("JT55IF_gpilax");
  gamma.Jacobian();
  EXPECT_EQ(routines.Calls("JT55IF_gpilax"), calls + 4);  // T, P, X1, X2
}

}  // namespace
