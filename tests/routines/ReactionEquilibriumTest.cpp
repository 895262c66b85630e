// The reaction-equilibrium routines of gpp against values computed here from
// the data files by other routes: ideal-gas Gibbs energies by the
// Gibbs-Helmholtz equation integrated from the formation data, equilibrium
// constants from them, NRTL activity coefficients written out for a binary,
// and fugacity coefficients gamma Psat / P; each routine's derivatives
// against differences of its values.
#include <cmath>
#include <fstream>
#include <sstream>

#include "Data.h"
#include "Derivatives.h"
#include "Harness.h"
#include "ReactionGibbs.h"

namespace {

using rt::A;
using rt::R;
using Vec = std::vector<double>;

using rt::kR;
using rt::kT0;

// NRTL parameters of a pair as the data give them: a12, a21 (cal/mol), alpha.
struct Pair {
  double a12, a21, alpha;
};
Pair NrtlPair(const std::string& first, const std::string& second) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/platform/routines/data/nrtl.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string c1, c2, a12, a21, alpha;
    std::getline(ss, c1, '\t');
    std::getline(ss, c2, '\t');
    std::getline(ss, a12, '\t');
    std::getline(ss, a21, '\t');
    std::getline(ss, alpha, '\t');
    if (c1 == first && c2 == second) return {std::stod(a12), std::stod(a21), std::stod(alpha)};
  }
  ADD_FAILURE() << "no pair " << first << ", " << second;
  return {0, 0, 0};
}

// The binary NRTL: ln gamma_1 = x2² (t21 (G21 / (x1 + x2 G21))² + t12 G12 / (x2 + x1 G12)²).
Vec BinaryGamma(const Pair& p, double t, double x1) {
  const double rt = 1.98721 * t, x2 = 1.0 - x1;
  const double t12 = p.a12 / rt, t21 = p.a21 / rt;
  const double g12 = std::exp(-p.alpha * t12), g21 = std::exp(-p.alpha * t21);
  const double l1 = x2 * x2 * (t21 * std::pow(g21 / (x1 + x2 * g21), 2) + t12 * g12 / std::pow(x2 + x1 * g12, 2));
  const double l2 = x1 * x1 * (t12 * std::pow(g12 / (x2 + x1 * g12), 2) + t21 * g21 / std::pow(x1 + x2 * g21, 2));
  return {std::exp(l1), std::exp(l2)};
}

class ReactionRoutines : public ::testing::Test {
 protected:
  rt::Module gpp{"gpp"};
};

// Water gas shift CO + H2O = CO2 + H2: every Gibbs energy against the
// Gibbs-Helmholtz integral over a range of temperatures (at 25 C the
// formation value itself), and the equilibrium constant of the reaction.
TEST_F(ReactionRoutines, GibbsEnergiesFollowFromTheFormationData) {
  const std::vector<std::string> names = {"CARBON-MONOXIDE", "WATER", "CARBON-DIOXIDE", "HYDROGEN"};
  const Vec nu = {-1.0, -1.0, 1.0, 1.0};
  rt::List list(names);
  for (double tC : {25.0, 100.0, 300.0, 600.0}) {
    SCOPED_TRACE(tC);
    const double t = tC + 273.15;
    rt::Call g(gpp, "JT55IF_gpizgx_idlgas", {R(tC), A({0.25, 0.25, 0.25, 0.25})}, {4});
    ASSERT_EQ(g.Run(), 0);
    double dG = 0.0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const double expected = rt::GibbsHelmholtz(rt::Component(names[i]), t);
      EXPECT_NEAR(g.Out(0, static_cast<int>(i)) * 1e6, expected, 1e-9 * std::fabs(expected) + 1e-6) << names[i];
      dG += nu[i] * expected;
    }
    rt::Call k(gpp, "JT55IF_gpikeq_elec", {R(tC), A(nu)}, {0});
    ASSERT_EQ(k.Run(), 0);
    EXPECT_NEAR(std::log(k.Out(0)), -dG / (kR * t), 1e-9);
    rt::CheckDerivatives(g, {}, 1e-6);
  }
  // The textbook figure: at 25 C, dG = -28.6 kJ/mol and K is about 1.0e5.
  rt::Call k(gpp, "JT55IF_gpikeq_elec", {R(25.0), A(nu)}, {0});
  ASSERT_EQ(k.Run(), 0);
  EXPECT_NEAR(k.Out(0), std::exp(28600.0 / (kR * kT0)), 1e-6 * k.Out(0));
}

// The components whose formation data came last (1-butanol, ethyl acetate,
// toluene, n-hexane, n-heptane): their Gibbs energies follow the same
// integral, at 25 C the handbook's value itself (1-butanol -150.7 kJ/mol),
// and the gas-phase esterification of acetic acid with ethanol gets its
// constant from them. A component whose coefficient is 0 takes no part.
TEST_F(ReactionRoutines, NewFormationDataGiveTheirConstants) {
  const std::vector<std::string> names = {"1-BUTANOL", "ETHYL-ACETATE", "TOLUENE", "N-HEXANE", "N-HEPTANE"};
  rt::List list(names);
  for (double tC : {25.0, 150.0}) {
    SCOPED_TRACE(tC);
    rt::Call g(gpp, "JT55IF_gpizgx_idlgas", {R(tC), A(Vec(names.size(), 0.2))}, {5});
    ASSERT_EQ(g.Run(), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const double expected = rt::GibbsHelmholtz(rt::Component(names[i]), tC + 273.15);
      EXPECT_NEAR(g.Out(0, static_cast<int>(i)) * 1e6, expected, 1e-9 * std::fabs(expected) + 1e-6) << names[i];
    }
  }
  rt::Call butanol(gpp, "JT55IF_gpizgx_idlgas", {R(25.0), A(Vec(names.size(), 0.2))}, {5});
  ASSERT_EQ(butanol.Run(), 0);
  EXPECT_NEAR(butanol.Out(0, 0), -150.7e-3, 1e-12);

  const std::vector<std::string> ester = {"ACETIC-ACID", "ETHANOL", "ETHYL-ACETATE", "WATER", "N-HEXANE"};
  const Vec nu = {-1.0, -1.0, 1.0, 1.0, 0.0};
  rt::List esterList(ester);
  const double tC = 100.0, t = tC + 273.15;
  double dG = 0.0;
  for (std::size_t i = 0; i < 4; ++i) dG += nu[i] * rt::GibbsHelmholtz(rt::Component(ester[i]), t);
  rt::Call k(gpp, "JT55IF_gpikeq_elec", {R(tC), A(nu)}, {0});
  ASSERT_EQ(k.Run(), 0);
  EXPECT_NEAR(std::log(k.Out(0)), -dG / (kR * t), 1e-9);
}

// Ethanol and water: the activity coefficients are the binary NRTL of the
// pair's data; the liquid fugacity coefficients gamma Psat / P; the ideal
// vapour's are 1. Derivatives (the fugacity routines' promise; the activity
// routine's too) against differences.
TEST_F(ReactionRoutines, CoefficientsOfTheLiquidAndTheVapour) {
  const Pair pair = NrtlPair("ETHANOL", "WATER");
  rt::List list({"ETHANOL", "WATER"});
  const double tC = 70.0, t = tC + 273.15, p = 1.2;
  for (double x1 : {0.1, 0.5, 0.9}) {
    SCOPED_TRACE(x1);
    const Vec gamma = BinaryGamma(pair, t, x1);
    rt::Call act(gpp, "JT55IF_gpilax", {R(tC), R(p), A({x1, 1.0 - x1})}, {2});
    ASSERT_EQ(act.Run(), 0);
    rt::Call liq(gpp, "JT55IF_gpidlfu", {R(tC), R(p), A({x1, 1.0 - x1})}, {2});
    ASSERT_EQ(liq.Run(), 0);
    rt::Call vap(gpp, "JT55IF_gpidvfu", {R(tC), R(p), A({x1, 1.0 - x1})}, {2});
    ASSERT_EQ(vap.Run(), 0);
    const char* names[] = {"ETHANOL", "WATER"};
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(act.Out(0, i), gamma[static_cast<std::size_t>(i)], 1e-10);
      const double phi = gamma[static_cast<std::size_t>(i)] * rt::Psat(rt::Component(names[i]), t) / (p * 1e5);
      EXPECT_NEAR(liq.Out(0, i), phi, 1e-9 * phi);
      EXPECT_EQ(vap.Out(0, i), 1.0);
    }
    rt::CheckDerivatives(act, {});
    rt::CheckDerivatives(liq, {});
    rt::CheckDerivatives(vap, {});
  }
}

}  // namespace
