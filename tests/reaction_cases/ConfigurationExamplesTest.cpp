// The configuration's examples: the concentrations of a vapour and a liquid
// on several bases, held against the same concentrations computed here from
// the phases' state (activity coefficients by NRTL from the binary table,
// vapour pressures from the component table); and the water-gas shift's
// equilibrium constant at 300 to 900 K (the reactor at 300 K, each reaction
// at its own temperature approach), by Gibbs energies against the
// Gibbs-Helmholtz integral of the formation data and by its correlation.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../routines/ReactionGibbs.h"
#include "Examples.h"

namespace casestest {
namespace {

// ln γ by NRTL over `names` at T (K), from the routines' binary table; a
// pair the table lacks is ideal.
std::vector<double> LnGamma(const std::vector<std::string>& names, const std::vector<double>& x, double t) {
  const std::size_t n = names.size();
  std::vector<std::vector<double>> tau(n, std::vector<double>(n, 0.0)), g(n, std::vector<double>(n, 1.0));
  // Rows of comp1, comp2, a12, a21 (cal/mol), alpha.
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/platform/routines/data/nrtl.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> row;
    for (std::size_t start = 0, tab = 0; tab != std::string::npos && row.size() < 5; start = tab + 1) {
      tab = line.find('\t', start);
      row.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
    }
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        if (names[i] != row[0] || names[j] != row[1]) continue;
        const double rt = 1.98721 * t, alpha = std::stod(row[4]);
        tau[i][j] = std::stod(row[2]) / rt;
        tau[j][i] = std::stod(row[3]) / rt;
        g[i][j] = std::exp(-alpha * tau[i][j]);
        g[j][i] = std::exp(-alpha * tau[j][i]);
      }
  }
  std::vector<double> sumG(n, 0.0), sumTauG(n, 0.0), lng(n, 0.0);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t k = 0; k < n; ++k) {
      sumG[j] += x[k] * g[k][j];
      sumTauG[j] += x[k] * tau[k][j] * g[k][j];
    }
  for (std::size_t i = 0; i < n; ++i) {
    lng[i] = sumTauG[i] / sumG[i];
    for (std::size_t j = 0; j < n; ++j) lng[i] += x[j] * g[i][j] / sumG[j] * (tau[i][j] - sumTauG[j] / sumG[j]);
  }
  return lng;
}

// Each converter's concentrations from the phase its type names.
TEST(ConfigurationExamples, ConcentrationsOnSeveralBases) {
  const json c = ExampleFile("reaction-concentrations.json");
  Example s("reaction-concentrations");
  ASSERT_EQ(s.Error(), "");
  const std::vector<std::string> names = c["components"];
  const json& state = c["fix"]["IRXNMODEL"];
  const double t = state["T"], p = state["P"], tk = t + 273.15, pRef = 1.01325;
  const double rhoV = state["RHO"]["Vapor"], rhoL = state["RHO"]["Liquid"];
  std::vector<double> y, x, mws;
  for (const std::string& j : names) {
    y.push_back(state["Z"]["Vapor," + j]);
    x.push_back(state["Z"]["Liquid," + j]);
    mws.push_back(c["fix"]["IRXNCFGMODEL.1.MWS"][j]);
  }
  const std::size_t water = 3;
  ASSERT_EQ(names[water], "WATER");
  const std::vector<double> lng = LnGamma(names, x, tk);
  for (std::size_t k = 0; k < names.size(); ++k) {
    SCOPED_TRACE(names[k]);
    const double gamma = std::exp(lng[k]), psat = rt::Psat(rt::Component(names[k]), tk) / 1e5;
    const double expected[] = {y[k],
                               rhoV * y[k],
                               1e5 * p * y[k],   // N/m2
                               y[k] * p / pRef,  // the ideal vapour's fugacity over the reference
                               rhoL * x[k],
                               1000.0 * x[k] / (x[water] * mws[water]),  // mol per kg of water
                               gamma * x[k],
                               gamma * psat * x[k] / pRef};  // φ = γ Psat / P
    for (int type = 1; type <= 8; ++type) {
      const double conc = s("IRXNMODEL.DRVFORCE." + std::to_string(type) + ".CONC." + names[k]);
      EXPECT_NEAR(conc, expected[type - 1], 1e-9 * expected[type - 1]) << "type " << type;
    }
  }
  // The liquid is far from ideal: the concentrations on activities are not
  // the mole fractions.
  EXPECT_GT(std::fabs(lng[0]), 0.1);
}

// ln K of CO + H2O = CO2 + H2 at 300, 500, 700 and 900 K: by Gibbs energies
// −Σ ν G_i / (R T) with G_i integrated here from the formation data, by the
// correlation −4.33 + 4577.8 / T; the two agree to the correlation's
// accuracy.
TEST(ConfigurationExamples, ShiftConstantOverTemperature) {
  Example s("reaction-keq-shift");
  ASSERT_EQ(s.Error(), "");
  const char* species[] = {"CARBON-MONOXIDE", "WATER", "CARBON-DIOXIDE", "HYDROGEN"};
  const double nu[] = {-1.0, -1.0, 1.0, 1.0};
  for (int t : {300, 500, 700, 900}) {
    SCOPED_TRACE(t);
    double dg = 0.0;
    for (int i = 0; i < 4; ++i) dg += nu[i] * rt::GibbsHelmholtz(rt::Component(species[i]), t);
    const double gibbs = -dg / (8.31433 * t), correlation = -4.33 + 4577.8 / t;
    const std::string at = std::to_string(t);
    EXPECT_NEAR(s("IRXNMODEL.RXNDIST.GIBBS" + at + ".POWERLAW.1.EQUILCALC.1.TEQ"), t - 273.15, 1e-9);
    EXPECT_NEAR(s("IRXNMODEL.LNKEQ.GIBBS" + at), gibbs, 1e-8);
    EXPECT_NEAR(s("IRXNMODEL.KEQ.GIBBS" + at), std::exp(gibbs), 1e-8 * std::exp(gibbs));
    EXPECT_NEAR(s("IRXNMODEL.LNKEQ.CORR" + at), correlation, 1e-12 * std::fabs(correlation) + 1e-14);
    EXPECT_NEAR(gibbs, correlation, 0.1 * std::fabs(gibbs) + 0.05);
  }
}

}  // namespace
}  // namespace casestest
