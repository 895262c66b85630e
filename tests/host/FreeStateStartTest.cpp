// How the host starts a case that frees a temperature or a pressure where
// no procedure form's answer does: a bubble or dew point from the incipient
// phase at the case's start or from the two-phase flash's point, and a
// reaction whose rate the case fixes from what its temperature's start
// implies. Each case is solved through the host against the model's own
// answer: the two-phase flash's at VF 0 or 1, the reaction solved at a
// fixed temperature.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "qvhost/SolveCase.h"
#include "support/FlashCases.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;

json PointCase(const std::string& model, const json& components, const json& composition, const json& fixed,
               const json& guess) {
  json c = {{"model", model},
            {"components", components},
            {"set", {{"PROPMODE", "Rigorous"}}},
            {"fix", fixed},
            {"guess", guess}};
  c["fix"][model == "PROPS_DEW2" ? "Y" : "X"] = composition;
  return c;
}

// The point as the two-phase flash gives it at VF 1 (dew) or 0: T at P.
double FlashPoint(const json& components, const json& composition, double p, bool dew) {
  qvtest::ModelSystem s("PROPS_FLASH2", {{"model", "PROPS_FLASH2"},
                                         {"components", components},
                                         {"set", {{"PROPMODE", "Rigorous"}, {"FLASHBASIS", "ProcedurePV"}}},
                                         {"fix", {{"P", p}, {"VF", dew ? 1.0 : 0.0}, {"Z", composition}}}});
  EXPECT_TRUE(s.Ok()) << s.Error();
  EXPECT_TRUE(s.Solve().converged);
  return s.Value("T");
}

struct Point {
  const char* name;
  json components, y;
  double p;
  std::vector<double> guesses;  // NaN: none
};

// Dew points that stopped from a start 0.02 K off the answer, or from
// none, with the incipient liquid and K-values left at their defaults:
// from a guess they start at the liquid the routines give there, from none
// at the two-phase flash's point.
TEST(FreeStateStart, DewPointsReachThePointFromTheirStarts) {
  const double none = std::nan("");
  const Point points[] = {
      {"acetone/water", {"ACETONE", "WATER"}, {{"ACETONE", 0.3}, {"WATER", 0.7}}, 1.0, {none, 90, 90.2, 92, 95}},
      {"water/nitrogen", {"WATER", "NITROGEN"}, {{"WATER", 0.1}, {"NITROGEN", 0.9}}, 1.0, {none, 40, 47.82, 50.82}},
      {"methanol/toluene", {"METHANOL", "TOLUENE"}, {{"METHANOL", 0.31}, {"TOLUENE", 0.69}}, 1.0, {none, 96.2, 97.7}},
      // From T's default of 25 C the incipient liquid there led nowhere.
      {"water/acetone from none", {"WATER", "ACETONE"}, {{"WATER", 0.6182}, {"ACETONE", 0.3818}}, 1.0, {none}},
      {"acetone/toluene from none", {"ACETONE", "TOLUENE"}, {{"ACETONE", 0.2581}, {"TOLUENE", 0.7419}}, 1.0, {none}},
  };
  for (const Point& point : points) {
    const double answer = FlashPoint(point.components, point.y, point.p, true);
    for (double guess : point.guesses) {
      SCOPED_TRACE(std::string(point.name) + " from " + (std::isnan(guess) ? "no guess" : std::to_string(guess)));
      const json start = std::isnan(guess) ? json::object() : json{{"T", guess}};
      qvtest::ModelSystem s("PROPS_DEW2", PointCase("PROPS_DEW2", point.components, point.y, {{"P", point.p}}, start));
      ASSERT_TRUE(s.Ok()) << s.Error();
      const qvhost::NewtonResult r = s.Solve();
      ASSERT_TRUE(r.converged) << r.message;
      EXPECT_NEAR(s.Value("T"), answer, 1e-4);
      EXPECT_EQ(s.LastSolve().start.from,
                std::isnan(guess) ? "the two-phase flash at VF 1" : "the routines' incipient phase");
    }
  }
}

// The bubble and dew pressures alike, T fixed, from pressures 2% to 40%
// off the flash's point, which the point is solved at.
TEST(FreeStateStart, BubbleAndDewPressuresFromAGuess) {
  const json components = {"ETHANOL", "WATER", "1-BUTANOL"};
  const json z = {{"ETHANOL", 0.3}, {"WATER", 0.5}, {"1-BUTANOL", 0.2}};
  for (bool dew : {false, true}) {
    const double t = FlashPoint(components, z, 3.0, dew);
    for (double off : {0.6, 0.98, 1.02, 1.4}) {
      SCOPED_TRACE(std::string(dew ? "dew" : "bubble") + " pressure from " + std::to_string(off) + " of it");
      const std::string model = dew ? "PROPS_DEW2" : "PROPS_BUB2";
      qvtest::ModelSystem s(model, PointCase(model, components, z, {{"T", t}}, {{"P", 3.0 * off}}));
      ASSERT_TRUE(s.Ok()) << s.Error();
      const qvhost::NewtonResult r = s.Solve();
      ASSERT_TRUE(r.converged) << r.message;
      EXPECT_NEAR(s.Value("P"), 3.0, 1e-6);
    }
  }
}

// A guess whose incipient liquid leads nowhere (water and ethyl acetate
// near their plait point) is solved again from the two-phase flash's point,
// saying so.
TEST(FreeStateStart, AStartThatLeadsNowhereIsSolvedAgainFromTheFlashsPoint) {
  const json components = {"WATER", "ETHYL-ACETATE"};
  const json y = {{"WATER", 0.2574}, {"ETHYL-ACETATE", 0.7426}};
  const double answer = FlashPoint(components, y, 0.5, true);
  qvtest::ModelSystem s("PROPS_DEW2", PointCase("PROPS_DEW2", components, y, {{"P", 0.5}}, {{"T", answer - 10}}));
  ASSERT_TRUE(s.Ok()) << s.Error();
  const qvhost::NewtonResult r = s.Solve();
  ASSERT_TRUE(r.converged) << r.message;
  EXPECT_NEAR(s.Value("T"), answer, 1e-4);
  const qvhost::CaseSolve& solve = s.LastSolve();
  EXPECT_TRUE(solve.start.retried);
  ASSERT_FALSE(solve.warnings.empty());
  EXPECT_EQ(solve.warnings.front().rfind("the case's start values led to no answer (stop \"", 0), 0u)
      << solve.warnings.front();
  EXPECT_NE(solve.warnings.front().find("solved again from the two-phase flash at VF 1"), std::string::npos);
}

// ---- reactions whose rate the case fixes ------------------------------------------

// The rate at temperature t, and the case with that rate fixed and T free.
json RateFixed(const std::string& on, const std::vector<double>& z, double t) {
  json c = flashtest::MethanolReactor(on, z);
  c["fix"]["IRXNMODEL"]["T"] = t;
  qvtest::ModelSystem at(qvtest::kCaseModel, c);
  EXPECT_TRUE(at.Ok()) << at.Error();
  EXPECT_TRUE(at.Solve().converged);
  const double rate = at.Value("IRXNMODEL.RATE." + on);
  c["fix"]["IRXNMODEL"].erase("T");
  c["fix"]["IRXNMODEL"]["RATE"] = {{on, rate}};
  return c;
}

// Started at its answer, 0.5 to 10 K off it, or from nothing, each class of
// the examples' reactions with its rate fixed and T free reaches its
// temperature: the reversible shift, whose reverse rate constant follows
// from the temperature's start and not from the fixed rate, the LHHW
// reaction, whose temperature lies in a cycle through its adsorption term,
// and the GLHHW one; the last two at 0 C too, from starts near the answer.
TEST(FreeStateStart, ReactionsWithTheirRateFixedReachTheirTemperature) {
  struct Reaction {
    const char* on;
    std::vector<double> z;
    double t;
    // From T's default of 25 C: a rate of 0 C's is no promise.
    bool fromNothing = true;
  };
  const Reaction reactions[] = {
      {"WGS", {0.0586, 0.1407, 0.0423, 0.2287, 0.5296}, 263.411},
      {"WGS", {0.1932, 0.1569, 0.2011, 0.2816, 0.1671}, 279.874},
      {"MEOH", {0.2471, 0.1979, 0.2172, 0.2167, 0.1211}, 201.797},
      {"CO2H", {0.2296, 0.0893, 0.2352, 0.1449, 0.301}, 150.639},
      // At 0 C the other reactions' rate and equilibrium constants lie
      // decades off their defaults (the shift's KEQ 2.5e5, the liquid's
      // 3e13): started there, they no longer hold Newton back.
      {"MEOH", {0.2471, 0.1979, 0.2172, 0.2167, 0.1211}, 0.0, false},
      {"CO2H", {0.2296, 0.0893, 0.2352, 0.1449, 0.301}, 0.0, false},
  };
  for (const Reaction& reaction : reactions) {
    const json fixed = RateFixed(reaction.on, reaction.z, reaction.t);
    const double none = std::nan("");
    for (double off : {none, 0.0, -0.5, 0.5, -5.0, 5.0, -10.0, 10.0}) {
      if (std::isnan(off) && !reaction.fromNothing) continue;
      SCOPED_TRACE(std::string(reaction.on) + " at " + std::to_string(reaction.t) + " C from " +
                   (std::isnan(off) ? "nothing" : std::to_string(off) + " K off"));
      json c = fixed;
      if (!std::isnan(off)) c["guess"]["IRXNMODEL"]["T"] = reaction.t + off;
      qvtest::ModelSystem s(qvtest::kCaseModel, c);
      ASSERT_TRUE(s.Ok()) << s.Error();
      const qvhost::NewtonResult r = s.Solve();
      ASSERT_TRUE(r.converged) << r.message;
      EXPECT_NEAR(s.Value("IRXNMODEL.T"), reaction.t, 1e-4);
    }
  }
}

// From T's default of 25 C the reversible shift with its rate fixed runs to
// where that rate no longer grows with T: the stop leads with that start,
// and a start near the answer, as it advises, solves it.
TEST(FreeStateStart, AStopFromTheDefaultTemperatureSaysSo) {
  const json fixed = RateFixed("WGS", {0.4141, 0.2232, 0.1733, 0.1539, 0.0355}, 136.659);
  qvtest::ModelSystem s(qvtest::kCaseModel, fixed);
  ASSERT_TRUE(s.Ok()) << s.Error();
  const qvhost::NewtonResult r = s.Solve();
  ASSERT_FALSE(r.converged);
  EXPECT_EQ(r.message.rfind("the solve began at IRXNMODEL.T at its type's default 25 C, which the case gives no start "
                            "value (\"guess\"): give it one near the answer; ",
                            0),
            0u)
      << r.message;
  json started = fixed;
  started["guess"]["IRXNMODEL"]["T"] = 146.0;
  qvtest::ModelSystem followed(qvtest::kCaseModel, started);
  ASSERT_TRUE(followed.Ok()) << followed.Error();
  ASSERT_TRUE(followed.Solve().converged);
  EXPECT_NEAR(followed.Value("IRXNMODEL.T"), 136.659, 1e-3);
}

// A power law of CO2 and H2 to methanol and water with its rate fixed: from
// its answer, from starts near it and from nothing (the temperature its rate
// constant needs, from that constant's equation), it converges at its
// temperature, where the rate constant's type default sent it to T's lower
// bound. Down to a rate of 1e-12 (a rate constant of 5e-16 at -99 C): judged
// against the constant's type default of 1, T was left loose.
TEST(FreeStateStart, APowerLawFromItsAnswerAndFromNothing) {
  json c = flashtest::Example("reaction-gas-reactor");
  c["components"] = {"CARBON-DIOXIDE", "HYDROGEN", "METHANOL", "WATER"};
  c["structures"] = {
      {"IRXNCFG",
       {{"class", "KORRXNCFG"},
        {"set",
         {{"RXNSET", {"R"}},
          {"NCLS", 1},
          {"NCONCTYPE", 1},
          {"RXNLIST", {{"1", "R"}}},
          {"ACTIVECLS", {{"1", "PowerLaw"}}},
          {"RXNCLS", {{"R,1", 1}, {"R,2", 1}}},
          {"ACTIVECONCTYPE", {{"1,1", "Vapor"}, {"1,2", "Molarity"}}},
          {"CLSCONCTYPE", {{"1", 1}}},
          {"RXNCONCTYPE", {{"R", 1}}},
          {"RXNPARAM",
           {{"R",
             {{"ACTIVECOMPS", {"CARBON-DIOXIDE", "HYDROGEN"}},
              {"REACTANTS", {"CARBON-DIOXIDE", "HYDROGEN"}},
              {"PRODUCTS", {"METHANOL", "WATER"}}}}}},
          {"CSTOICH",
           {{"Vapor,CARBON-DIOXIDE", {{"ACTIVERXN", {"R"}}}},
            {"Vapor,HYDROGEN", {{"ACTIVERXN", {"R"}}}},
            {"Vapor,METHANOL", {{"ACTIVERXN", {"R"}}}},
            {"Vapor,WATER", {{"ACTIVERXN", {"R"}}}}}}}},
        {"fix",
         {{"RXNPARAM",
           {{"R",
             {{"PRE_EXP", 0.5}, {"ACT_ENERGY", 0.05}, {"EXPONENT", {{"CARBON-DIOXIDE", 1.0}, {"HYDROGEN", 2.0}}}}}}},
          {"CSTOICH",
           {{"Vapor,CARBON-DIOXIDE", {{"COEF", {{"R", -1.0}}}}},
            {"Vapor,HYDROGEN", {{"COEF", {{"R", -3.0}}}}},
            {"Vapor,METHANOL", {{"COEF", {{"R", 1.0}}}}},
            {"Vapor,WATER", {{"COEF", {{"R", 1.0}}}}}}}}}}}};
  c["set"] = {{"IMAXCFGS", 1}, {"IRXNMODEL.ICFG", 1}};
  c["fix"] = {
      {"IRXNMODEL",
       {{"P", 50.0},
        {"RHO", {{"Vapor", 2.0}}},
        {"HOLDUP", {{"Vapor", 1.0}}},
        {"Z",
         {{"Vapor,CARBON-DIOXIDE", 0.2}, {"Vapor,HYDROGEN", 0.6}, {"Vapor,METHANOL", 0.1}, {"Vapor,WATER", 0.1}}}}},
      {"IRXNCFGMODEL.1",
       {{"MWS", {{"CARBON-DIOXIDE", 44.01}, {"HYDROGEN", 2.016}, {"METHANOL", 32.042}, {"WATER", 18.015}}}}}};
  c.erase("guess");
  // r = 3600 K c_CO2 c_H2^2 with K = 0.5 exp(-50000 / (R T)): T from r.
  for (double rate : {1.0, 0.176515, 0.0105534, 1e-4, 1e-8, 1e-10, 1e-12}) {
    const double k = rate / 3600.0 / (0.4 * 1.2 * 1.2);
    const double t = 50000.0 / (8.31433 * std::log(0.5 / k)) - 273.15;
    json fixed = c;
    fixed["fix"]["IRXNMODEL"]["RATE"] = {{"R", rate}};
    for (double off : {std::nan(""), 0.0, -0.5, 2.0, -10.0, 10.0}) {
      char label[80];
      if (std::isnan(off))
        std::snprintf(label, sizeof label, "RATE %g from nothing", rate);
      else
        std::snprintf(label, sizeof label, "RATE %g from %g K off its answer", rate, off);
      SCOPED_TRACE(label);
      json started = fixed;
      if (!std::isnan(off)) started["guess"]["IRXNMODEL"]["T"] = t + off;
      qvtest::ModelSystem s(qvtest::kCaseModel, started);
      ASSERT_TRUE(s.Ok()) << s.Error();
      const qvhost::NewtonResult r = s.Solve();
      EXPECT_TRUE(r.converged) << r.message;
      if (r.converged) {
        EXPECT_NEAR(s.Value("IRXNMODEL.T"), t, 1e-4);
      }
    }
  }
}

}  // namespace
