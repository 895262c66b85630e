// The bounds a case gives its variables under "bounds": [lower, upper] in
// place of the type's, null keeping one, over a variable or every element
// of an array. Values the case gives must lie within them; a solve held at
// one says how to widen it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qvhost/Case.h"
#include "qvhost/Solver.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;
using qvtest::ModelSystem;

json Example(const std::string& name) { return qvhost::ReadCase(std::string(QV_SOURCE_DIR) + "/examples/" + name); }

json WithBounds(json c, const json& bounds) {
  c["bounds"] = bounds;
  return c;
}

// Each refusal names its place: the bounds' form, a pair out of order, a
// value the case gives outside them, what is no variable.
TEST(CaseBounds, RefusalsNameTheirPlace) {
  const json bubble = Example("bub2-hydrocarbons.json");  // guesses T 85, fixes P 1
  const std::string form = "needs [lower, upper]: two numbers, either of them null to keep that bound";
  struct Row {
    const char* what;
    json bounds;
    std::string says;  // how the message starts
  };
  const std::vector<Row> rows = {
      {"a number", {{"T", 80.0}}, "case: bounds.T: " + form},
      {"three numbers", {{"T", {1.0, 2.0, 3.0}}}, "case: bounds.T: " + form},
      {"a text", {{"T", {"low", 100.0}}}, "case: bounds.T: " + form},
      {"neither", {{"T", {nullptr, nullptr}}}, "case: bounds.T: gives neither bound: " + form},
      {"out of order",
       {{"T", {100.0, 50.0}}},
       "case: bounds.T: the lower bound 100 is not below the upper bound 50 (to hold the variable at one value, fix "
       "it)"},
      {"below the type's lower bound", {{"T", {nullptr, -300.0}}}, "case: bounds.T: the lower bound -246 is not below"},
      {"the guess outside", {{"T", {90.0, 100.0}}}, "case: guess.T: 85 lies outside the bounds [90, 100]"},
      {"the fixed value outside", {{"P", {2.0, 10.0}}}, "case: fix.P: 1 lies outside the bounds [2, 10]"},
      {"an option",
       {{"PROPMODE", {0.0, 1.0}}},
       "case: bounds.PROPMODE: is not a variable: bounds are given to variables, or to arrays of them"},
      {"no such variable", {{"TEMP", {0.0, 1.0}}}, "case: bounds.TEMP: no such variable"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ModelSystem s(qvtest::kCaseModel, WithBounds(bubble, row.bounds));
    ASSERT_FALSE(s.Ok());
    EXPECT_EQ(s.Error().substr(0, row.says.size()), row.says) << s.Error();
  }
}

// A pair over an array bounds each element, null keeping the type's side;
// a fixed value past the type's bounds is taken once the case widens them.
TEST(CaseBounds, ArraysAndFixedValuesPastTheTypesBounds) {
  ModelSystem bubble(qvtest::kCaseModel, WithBounds(Example("bub2-hydrocarbons.json"), {{"Y", {nullptr, 2.0}}}));
  ASSERT_TRUE(bubble.Ok()) << bubble.Error();
  for (const char* j : {"BENZENE", "TOLUENE", "N-HEXANE"}) {
    EXPECT_EQ(bubble.Var(std::string("Y.") + j).QV_UPPERValue(), 2.0) << j;
    EXPECT_EQ(bubble.Var(std::string("Y.") + j).QV_LOWERValue(), bubble.Var("X.BENZENE").QV_LOWERValue()) << j;
  }
  EXPECT_EQ(bubble.Var("X.BENZENE").QV_UPPERValue(), 1.0);  // the type's, elsewhere

  json hot = Example("props_vapor_air.json");
  hot["fix"]["T"] = 6000.0;
  ModelSystem refused(qvtest::kCaseModel, hot);
  EXPECT_EQ(refused.Error(), "case: fix.T: 6000 lies outside the bounds [-246, 5000]");
  ModelSystem widened(qvtest::kCaseModel, WithBounds(hot, {{"T", {nullptr, 1e4}}}));
  ASSERT_TRUE(widened.Ok()) << widened.Error();
  EXPECT_EQ(widened.Value("T"), 6000.0);
}

// Narrowed bounds hold the solve: the bubble point (85.6 C) past T's upper
// bound 80 stops there, naming it and how to widen it; within 90 the
// answer is the README's.
TEST(CaseBounds, ASolveHeldAtACasesBoundSaysHowToWidenIt) {
  json bubble = Example("bub2-hydrocarbons.json");
  bubble["guess"]["T"] = 70.0;
  ModelSystem held(qvtest::kCaseModel, WithBounds(bubble, {{"T", {20.0, 80.0}}}));
  ASSERT_TRUE(held.Ok()) << held.Error();
  const qvhost::NewtonResult stopped = held.Solve();
  EXPECT_FALSE(stopped.converged);
  EXPECT_NE(stopped.message.find("held at bounds: T at its upper bound 8.000e+01; the answer lies past T's upper bound "
                                 "8.000e+01: a case widens a variable's bounds under \"bounds\" ([lower, upper], null "
                                 "keeping a bound), as \"bounds\": {\"T\": [null, 800]}"),
            std::string::npos)
      << stopped.message;
  EXPECT_EQ(held.Value("T"), 80.0);

  ModelSystem within(qvtest::kCaseModel, WithBounds(bubble, {{"T", {20.0, 90.0}}}));
  ASSERT_TRUE(within.Ok()) << within.Error();
  ASSERT_TRUE(within.Solve().converged);
  EXPECT_NEAR(within.Value("T"), 85.6111, 1e-4);
}

}  // namespace
