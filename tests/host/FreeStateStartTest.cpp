// How the host starts a case that frees a temperature or a pressure where
// no procedure form's answer does: a bubble or dew point from the incipient
// phase at the case's start or from the two-phase flash's point. Each case
// is solved through the host against the model's own answer: the two-phase
// flash's at VF 0 or 1.
#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
