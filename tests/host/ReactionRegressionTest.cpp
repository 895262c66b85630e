// Reaction cases that failed a user, solved through the host against rates
// worked by hand: the shift reaction in the liquid phase (refused at its
// set-up before, though the same case in the vapour solved), an
// irreversible catalytic LHHW methanol synthesis on partial pressures, and
// the refusals of a concentration type or a stoichiometry that cannot be
// right, each naming the setting.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "support/Harness.h"

namespace reaction_regression {

using nlohmann::json;
using qvtest::ModelSystem;

const double kGas = 8.31433;  // kJ/kmol/K, the models' R
const double kT = 523.15;     // 250 °C

// One reaction R in a reactor of one phase at 250 °C and 50 bar: the
// configuration's settings and values, the reactor's fixed values.
json ReactorCase(const std::string& phase, const json& components, const json& reaction, const json& fixedReaction,
                 const json& basis, const json& coefficients, const json& z) {
  json set = {{"RXNSET", {"R"}},
              {"NCLS", 1},
              {"NCONCTYPE", 1},
              {"RXNLIST", {{"1", "R"}}},
              {"ACTIVECLS", {{"1", reaction.value("class", "PowerLaw")}}},
              {"RXNCLS", {{"R,1", 1}, {"R,2", 1}}},
              {"ACTIVECONCTYPE", {{"1,1", phase}, {"1,2", basis}}},
              {"CLSCONCTYPE", {{"1", 1}}},
              {"RXNCONCTYPE", {{"R", 1}}},
              {"RXNPARAM", {{"R", reaction["parameters"]}}},
              {"CSTOICH", json::object()}};
  json fix = {{"RXNPARAM", {{"R", fixedReaction}}}, {"CSTOICH", json::object()}};
  json mws = json::object(), zs = json::object();
  const json weights = {{"CARBON-MONOXIDE", 28.01},
                        {"WATER", 18.015},
                        {"CARBON-DIOXIDE", 44.01},
                        {"HYDROGEN", 2.016},
                        {"METHANOL", 32.042}};
  for (const auto& c : coefficients.items()) {
    set["CSTOICH"][phase + "," + c.key()] = {{"ACTIVERXN", {"R"}}};
    fix["CSTOICH"][phase + "," + c.key()] = {{"COEF", {{"R", c.value()}}}};
  }
  for (const json& c : components) {
    mws[c.get<std::string>()] = weights[c.get<std::string>()];
    zs[phase + "," + c.get<std::string>()] = z[c.get<std::string>()];
  }
  return {{"model", "KORRXNCONTAINER"},
          {"components", components},
          {"structures", {{"IRXNCFG", {{"class", "KORRXNCFG"}, {"set", set}, {"fix", fix}}}}},
          {"choose", {{"IRXNMODEL", "KORRXNMODEL"}, {"IRXNCFGMODEL", "KORRXNCFGMODEL"}}},
          {"set", {{"IMAXCFGS", 1}, {"IRXNMODEL.ICFG", 1}}},
          {"fix",
           {{"IRXNMODEL", {{"T", 250.0}, {"P", 50.0}, {"RHO", {{phase, 2.0}}}, {"HOLDUP", {{phase, 0.8}}}, {"Z", zs}}},
            {"IRXNCFGMODEL.1", {{"MWS", mws}, {"BEDVOIDAGE", 0.4}, {"CATDENSITY", 1200.0}}}}}};
}

// The water-gas shift, reversible, first order in CO and water, its
// reverse data derived from the correlation of its equilibrium constant,
// on molarities.
json ShiftCase(const std::string& phase) {
  const json components = {"CARBON-MONOXIDE", "WATER", "CARBON-DIOXIDE", "HYDROGEN"};
  const json reaction = {{"parameters",
                          {{"PHASE", phase},
                           {"REVERSIBLE", "Yes"},
                           {"ACTIVECOMPS", {"CARBON-MONOXIDE", "WATER"}},
                           {"REACTANTS", {"CARBON-MONOXIDE", "WATER"}},
                           {"PRODUCTS", {"CARBON-DIOXIDE", "HYDROGEN"}}}}};
  const json values = {{"PRE_EXP", 2000.0},
                       {"ACT_ENERGY", 0.08},
                       {"EXPONENT", {{"CARBON-MONOXIDE", 1.0}, {"WATER", 1.0}}},
                       {"KEQCOEF", {{"1,1", -4.33}, {"1,2", 4577.8}}}};
  const json coefficients = {{"CARBON-MONOXIDE", -1.0}, {"WATER", -1.0}, {"CARBON-DIOXIDE", 1.0}, {"HYDROGEN", 1.0}};
  const json z = {{"CARBON-MONOXIDE", 0.1}, {"WATER", 0.5}, {"CARBON-DIOXIDE", 0.3}, {"HYDROGEN", 0.1}};
  return ReactorCase(phase, components, reaction, values, "Molarity", coefficients, z);
}

// The shift in the liquid solves as in the vapour, to the rate by hand:
// 3600 k (c_CO c_W - c_CO2 c_H2 / KEQ) per hour, c = Z RHO, the reverse
// exponents those the stoichiometry gives.
TEST(ReactionRegression, ShiftInTheLiquidSolvesAsInTheVapour) {
  const double k = 2000.0 * std::exp(-0.08e6 / (kGas * kT)), keq = std::exp(-4.33 + 4577.8 / kT);
  const double byHand = 3600.0 * k * (0.2 * 1.0 - 0.6 * 0.2 / keq);
  for (const char* phase : {"Liquid", "Vapor"}) {
    SCOPED_TRACE(phase);
    ModelSystem s(qvtest::kCaseModel, ShiftCase(phase));
    ASSERT_TRUE(s.Ok()) << s.Error();
    ASSERT_TRUE(qvtest::Newton(s)) << s.Error();
    EXPECT_NEAR(s.Value("IRXNMODEL.KEQ.R"), keq, 1e-12 * keq);
    EXPECT_NEAR(s.Value("IRXNMODEL.RATE.R"), byHand, 1e-10 * byHand);
    EXPECT_NEAR(s.Value(std::string("IRXNMODEL.COMPRATE.") + phase + ",HYDROGEN"), 0.8 * byHand, 1e-10 * byHand);
    EXPECT_NEAR(s.Value(std::string("IRXNMODEL.COMPRATE.") + phase + ",WATER"), -0.8 * byHand, 1e-10 * byHand);
  }
}

// CO + 2 H2 -> methanol over a catalyst, irreversible, with an adsorption
// term in methanol, on partial pressures (N/m2): the driving force is of
// order 1e19.
json MethanolCase(const json& guess) {
  const json components = {"CARBON-MONOXIDE", "HYDROGEN", "METHANOL"};
  const json reaction = {
      {"class", "LHHW"},
      {"parameters",
       {{"RBASIS", "Cat-Wt"},
        {"ACTIVECOMPS", {"CARBON-MONOXIDE", "HYDROGEN"}},
        {"REACTANTS", {"CARBON-MONOXIDE", "HYDROGEN"}},
        {"PRODUCTS", {"METHANOL"}},
        {"LHHW", {{"1", {{"NADSTERM", 2}, {"ADSPARAM", {{"2", {{"ACTIVECOMPS", {"METHANOL"}}}}}}}}}}}}};
  const json values = {{"PRE_EXP", 5.0e-4},
                       {"ACT_ENERGY", 0.05},
                       {"EXPONENT", {{"CARBON-MONOXIDE", 1.0}, {"HYDROGEN", 2.0}}},
                       {"LHHW",
                        {{"1",
                          {{"ADS_POWER", 1.0},
                           {"KADSCOEF", {{"2,1", -2.0}, {"2,2", 1500.0}}},
                           {"ADSPARAM", {{"2", {{"EXPONENT", {{"METHANOL", 1.0}}}}}}}}}}}};
  const json coefficients = {{"CARBON-MONOXIDE", -1.0}, {"HYDROGEN", -2.0}, {"METHANOL", 1.0}};
  const json z = {{"CARBON-MONOXIDE", 0.3}, {"HYDROGEN", 0.6}, {"METHANOL", 0.1}};
  json c = ReactorCase("Vapor", components, reaction, values, "Partial pressure", coefficients, z);
  c["guess"] = guess;
  return c;
}

// The rate by hand: (1 - voidage) rho_cat 3600 k p_CO p_H2^2 / (holdup (1 +
// K_ads p_MeOH)), 1.8704e11 kmol/hr/m3.
double MethanolByHand() {
  const double k = 5e-4 * std::exp(-0.05e6 / (kGas * kT)), kads = std::exp(-2.0 + 1500.0 / kT);
  const double co = 0.3 * 50e5, h2 = 0.6 * 50e5, meoh = 0.1 * 50e5;
  return (1 - 0.4) * 1200.0 * 3600.0 * k * co * h2 * h2 / (0.8 * (1.0 + kads * meoh));
}

// The users' start: the adsorption terms and the activity at 1.
json MethanolStart() {
  return {{"IRXNMODEL",
           {{"DRVFORCE", {{"1", {{"RHO", 2.0}, {"MW", 12.0}}}}},
            {"RXNDIST", {{"R.LHHW.1", {{"KADS", {{"1", 1.0}, {"2", 1.0}}}, {"ADSEXPRESS", 1.0}, {"DFC", 1.0}}}}}}},
          {"IRXNCFGMODEL.1", {{"TOTALACT", {{"R", 1.0}}}}}};
}

// Its reverse terms are 0 by equations of their own, KREV at its lower
// bound of 0 among them; from a start of the driving force's size the
// solve gives the rate by hand.
TEST(ReactionRegression, IrreversibleLhhwOnPartialPressures) {
  json start = MethanolStart();
  start["IRXNMODEL"]["DRVFORCETERM"] = {{"R", 1e19}};
  start["IRXNMODEL"]["RATE"] = {{"R", 1e11}};
  ModelSystem s(qvtest::kCaseModel, MethanolCase(start));
  ASSERT_TRUE(s.Ok()) << s.Error();
  ASSERT_TRUE(qvtest::Newton(s)) << s.Error();
  EXPECT_NEAR(s.Value("IRXNMODEL.RATE.R"), MethanolByHand(), 1e-9 * MethanolByHand());
  EXPECT_NEAR(MethanolByHand(), 1.8704e11, 1e7);
  EXPECT_EQ(s.Value("IRXNMODEL.KREV.R"), 0.0);
  EXPECT_EQ(s.Value("IRXNMODEL.DRVFORCETERMREV.R"), 0.0);
}

// From the users' start the first Newton step moves the driving force from
// 1 to 1.35e19, past the longest step the host's solver takes as a step
// (1e10 times the unknown): it takes the damped step and stalls.
TEST(ReactionRegression, IrreversibleLhhwFromTheUsersStart) {
  ModelSystem s(qvtest::kCaseModel, MethanolCase(MethanolStart()));
  ASSERT_TRUE(s.Ok()) << s.Error();
  ASSERT_TRUE(qvtest::Newton(s)) << s.Error();
  EXPECT_NEAR(s.Value("IRXNMODEL.RATE.R"), MethanolByHand(), 1e-9 * MethanolByHand());
}

// A concentration type names a phase, then a basis: a text that is no
// phase is refused where the configuration is set up, naming the setting,
// the value and the values allowed. A participant whose stoichiometry names
// no reaction at all is refused when the rate law is set up.
TEST(ReactionRegression, RefusalsNameTheSetting) {
  {
    json c = ShiftCase("Vapor");
    c["structures"]["IRXNCFG"]["set"]["ACTIVECONCTYPE"] = {{"1,1", "Rigorous"}, {"1,2", "Molarity"}};
    ModelSystem s(qvtest::kCaseModel, c);
    EXPECT_FALSE(s.Ok());
    EXPECT_NE(s.Error().find("ACTIVECONCTYPE(1, 1) is \"Rigorous\", which is not one of the phases {Liquid, Liquid1, "
                             "Liquid2, Vapor}: give the phase there and the basis in ACTIVECONCTYPE(1, 2)"),
              std::string::npos)
        << s.Error();
  }
  json c = ShiftCase("Liquid");
  c["structures"]["IRXNCFG"]["set"]["CSTOICH"].erase("Liquid,HYDROGEN");
  c["structures"]["IRXNCFG"]["fix"]["CSTOICH"].erase("Liquid,HYDROGEN");
  ModelSystem s(qvtest::kCaseModel, c);
  EXPECT_FALSE(s.Ok());
  EXPECT_NE(s.Error().find("CSTOICH(Liquid, HYDROGEN) of IRXNCFG holds no coefficient of reaction \"R\""),
            std::string::npos)
      << s.Error();
}

}  // namespace reaction_regression
