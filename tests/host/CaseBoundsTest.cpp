// The bounds a case gives its variables under "bounds": [lower, upper] in
// place of the type's, null keeping one, over a variable or every element
// of an array. Values the case gives must lie within them; a solve held at
// one says how to widen it.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qvhost/Case.h"
#include "qvhost/Solver.h"
#include "support/Harness.h"
#include "support/ReadmeCases.h"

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
      {"a lower bound below absolute zero",
       {{"T", {-400.0, nullptr}}},
       "case: bounds.T: the lower bound -400 C lies below absolute zero (-273.15 C), where no temperature lies"},
      {"both bounds below absolute zero",
       {{"T", {-300.0, -280.0}}},
       "case: bounds.T: the lower bound -300 C lies below"},
      {"a pressure's lower bound at 0",
       {{"P", {0.0, nullptr}}},
       "case: bounds.P: the lower bound 0 bar lies at or below 0 bar, where no pressure lies"},
      {"a pressure's upper bound below 0",
       {{"P", {-5.0, -1.0}}},
       "case: bounds.P: the lower bound -5 bar lies at or below"},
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
// bound 80 stops there, led by that bound and how to widen it, no further
// than the routines' data reach (726.85 C), tried before it is given;
// within 90 the answer is the README's.
TEST(CaseBounds, ASolveHeldAtACasesBoundSaysHowToWidenIt) {
  json bubble = Example("bub2-hydrocarbons.json");
  bubble["guess"]["T"] = 70.0;
  ModelSystem held(qvtest::kCaseModel, WithBounds(bubble, {{"T", {20.0, 80.0}}}));
  ASSERT_TRUE(held.Ok()) << held.Error();
  const qvhost::NewtonResult stopped = held.Solve();
  EXPECT_FALSE(stopped.converged);
  EXPECT_EQ(stopped.message.rfind("the case's own bounds (\"bounds\") hold the answer out: the answer lies past T's "
                                  "upper bound 8.000e+01: a case widens a variable's bounds under \"bounds\" ([lower, "
                                  "upper], null keeping a bound), as \"bounds\": {\"T\": [null, 726.85]} (tried from "
                                  "this solve's start: with them the solve converges); no step lowers the residuals",
                                  0),
            0u)
      << stopped.message;
  EXPECT_NE(stopped.message.find("held at bounds: T at its upper bound 8.000e+01"), std::string::npos);
  EXPECT_EQ(stopped.adviceTried, qvhost::AdviceTried::kConverged);
  EXPECT_EQ(held.Value("T"), 80.0);  // the trial leaves the stop as it was

  ModelSystem within(qvtest::kCaseModel, WithBounds(bubble, {{"T", {20.0, 90.0}}}));
  ASSERT_TRUE(within.Ok()) << within.Error();
  ASSERT_TRUE(within.Solve().converged);
  EXPECT_NEAR(within.Value("T"), 85.6111, 1e-4);
}

// The "bounds" entry a stop advises, as the case would take it: the object
// after the message's last "\"bounds\": ".
json AdvisedBounds(const std::string& message) {
  const std::string key = "\"bounds\": ";
  const std::size_t at = message.rfind(key);
  if (at == std::string::npos) return json();
  const std::size_t end = message.find('}', at);
  return json::parse(message.substr(at + key.size(), end + 1 - at - key.size()));
}

// A stop held at bounds the answer lies past advises bounds that reach it
// in one run: every bound it lies past, each widened past where the
// Newton step ends, never past what the quantity can hold (a pressure's 0:
// the case's own lower bound 5 bar above a bubble pressure of 0.7 gives
// way to the type's 1e-30, not to -40) nor past the routines' data (a
// temperature's 726.85 C, not 800).
TEST(CaseBounds, TheAdvisedBoundsReachTheAnswerInOneRun) {
  json point = Example("bub2-hydrocarbons.json");  // the bubble point at 1 bar
  point["guess"]["T"] = 70.0;
  json pressure = point;  // the bubble pressure at 80 C
  pressure["fix"].erase("P");
  pressure["fix"]["T"] = 80.0;
  pressure.erase("guess");
  struct Row {
    const char* what;
    json c;
    json bounds;
    json advised;
  };
  const std::vector<Row> rows = {
      {"the case's upper T", point, {{"T", {20.0, 80.0}}}, {{"T", {nullptr, 726.85}}}},
      {"the case's lower P", pressure, {{"P", {5.0, nullptr}}}, {{"P", {1e-30, nullptr}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ModelSystem held(qvtest::kCaseModel, WithBounds(row.c, row.bounds));
    ASSERT_TRUE(held.Ok()) << held.Error();
    const qvhost::NewtonResult stopped = held.Solve();
    ASSERT_FALSE(stopped.converged);
    const json advised = AdvisedBounds(stopped.message);
    EXPECT_EQ(advised, row.advised) << stopped.message;
    ModelSystem widened(qvtest::kCaseModel, WithBounds(row.c, advised));
    ASSERT_TRUE(widened.Ok()) << widened.Error();
    EXPECT_TRUE(widened.Solve().converged);
  }
}

// A subcooled liquid's flash at -150 C and 1 bar.
json SubcooledFlash(const char* model) {
  return {{"model", model},
          {"components", {"BENZENE", "TOLUENE", "N-HEXANE"}},
          {"set", {{"PROPMODE", "Rigorous"}}},
          {"fix", {{"T", -150.0}, {"P", 1.0}, {"Z", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}}}}};
}

// Its absent vapour, K times X summing to 1e-10, has a molar weight (sum
// of y MW) of 8.25e-9, and the case's own bound of at least 1 holds it
// out. The advice keeps it a molar weight, above 0 (the type's 1e-5 less 9
// was once advised), whether T or S is fixed, in the three-phase flash
// too: the floor of a quantity bounded only to stay positive, 1e-30, where
// the solve keeps it positive (the three-phase flash reaches the answer
// only so, not from 1e-19 or above). A vapour's density held by the case's
// own bound gives way to its type's 1e-30. Each advice is tried before it
// is given, and with it the case reaches the answer: all liquid, the feed
// itself, or the example's air.
TEST(CaseBounds, AdviceKeepsEachQuantityWithinWhatItsTypeHolds) {
  const json z = SubcooledFlash("PROPS_FLASH2")["fix"]["Z"];
  const json atLeastOne = {{"MWV", {1.0, nullptr}}};
  json isentropic = SubcooledFlash("PROPS_FLASH2_ENTR");  // S of the same liquid
  isentropic["fix"].erase("T");
  isentropic["fix"]["S"] = 117.46686283523508;
  json air = Example("props_vapor_air.json");
  air.erase("guess");
  struct Row {
    const char* what;
    json c;
    const char* name;    // the unknown advised
    const char* liquid;  // the all-liquid answer's composition, or none for the air's RHO
  };
  const std::vector<Row> rows = {
      {"T fixed", WithBounds(SubcooledFlash("PROPS_FLASH2"), atLeastOne), "MWV", "X"},
      {"S fixed", WithBounds(isentropic, atLeastOne), "MWV", "X"},
      {"the three-phase flash", WithBounds(SubcooledFlash("PROPS_FLASH3"), atLeastOne), "MWV", "X1"},
      {"a vapour's density", WithBounds(air, {{"RHO", {0.2, nullptr}}}), "RHO", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ModelSystem held(qvtest::kCaseModel, row.c);
    ASSERT_TRUE(held.Ok()) << held.Error();
    const qvhost::NewtonResult stopped = held.Solve();
    ASSERT_FALSE(stopped.converged);
    ASSERT_EQ(stopped.advice.size(), 1u) << stopped.message;
    const qvhost::AdvisedBound& advised = stopped.advice.front();
    EXPECT_EQ(advised.name, row.name);
    EXPECT_TRUE(advised.lower);
    EXPECT_EQ(advised.value, 1e-30) << stopped.message;
    EXPECT_EQ(stopped.adviceTried, qvhost::AdviceTried::kConverged) << stopped.message;
    EXPECT_EQ(AdvisedBounds(stopped.message), json::parse(qvhost::BoundsEntry(stopped.advice))) << stopped.message;

    json widened = row.c;
    widened["bounds"].update(AdvisedBounds(stopped.message));
    ModelSystem followed(qvtest::kCaseModel, widened);
    ASSERT_TRUE(followed.Ok()) << followed.Error();
    ASSERT_TRUE(followed.Solve().converged);
    if (*row.liquid == '\0') {
      EXPECT_NEAR(followed.Value("RHO"), 0.152960, 1e-5);
      continue;
    }
    EXPECT_NEAR(followed.Value("VF"), 0.0, 1e-12);
    EXPECT_NEAR(followed.Value("T"), -150.0, 1e-6);
    EXPECT_NEAR(followed.Value("MWV"), 8.2539e-9, 1e-12);
    for (const auto& item : z.items())
      EXPECT_NEAR(followed.Value(row.liquid + ("." + item.key())), item.value().get<double>(), 1e-9) << item.key();
  }
}

// Without bounds of its own the subcooled flash stops on MWV's type bound
// 1e-5, above its answer: the flash models keep their phases' molar
// weights within their type's bounds. The stop gives the advice that
// reaches the answer, tried, in each flash that stops so.
TEST(CaseBounds, ASubcooledFlashStopsOnItsVapoursMolarWeight) {
  json entropy = SubcooledFlash("PROPS_FLASH2_ENTR");
  entropy["fix"].erase("T");
  entropy["fix"]["S"] = 117.46686283523508;
  for (const json& c : {SubcooledFlash("PROPS_FLASH2"), entropy, SubcooledFlash("PROPS_FLASH3")}) {
    SCOPED_TRACE(c.dump());
    ModelSystem held(qvtest::kCaseModel, c);
    ASSERT_TRUE(held.Ok()) << held.Error();
    const qvhost::NewtonResult stopped = held.Solve();
    ASSERT_FALSE(stopped.converged);
    EXPECT_NE(stopped.message.find("MWV at its lower bound 1.000e-05"), std::string::npos) << stopped.message;
    EXPECT_EQ(AdvisedBounds(stopped.message), json({{"MWV", {1e-30, nullptr}}})) << stopped.message;
    EXPECT_EQ(stopped.adviceTried, qvhost::AdviceTried::kConverged) << stopped.message;
  }
}

// A subcooled feed of two liquids at 1 bar, as the README gives it: with
// nothing given it converges down to where its vapour's molar weight falls
// below 1e-5 (water and toluene in PROPS_FLASH3 to -100 C, water and the
// hexanes in PROPS_FLASH2W to -115 C), with the advice some 35 to 40 K
// further, and colder, where the liquids' equilibrium runs through the
// absent vapour's K-values of 1e-14 and less, it stops though the advice
// is followed, which its trial says.
TEST(CaseBounds, SubcooledLiquidsConvergeDownToWhereTheReadmeSays) {
  const json toluene = {{"WATER", 0.5}, {"TOLUENE", 0.5}};
  const json alkanes = {{"WATER", 0.5}, {"N-HEXANE", 0.25}, {"N-HEPTANE", 0.25}};
  const json advice = {{"MWV", {1e-30, nullptr}}};
  struct Row {
    const char* model;
    const json& z;
    double t;
    bool advised;
    const char* stop;  // "" where it converges
  };
  const Row rows[] = {
      {"PROPS_FLASH3", toluene, -100.0, false, ""},
      {"PROPS_FLASH3", toluene, -135.0, true, ""},
      {"PROPS_FLASH3", toluene, -140.0, true, "unstable"},
      {"PROPS_FLASH3", toluene, -150.0, true, "undetermined"},
      {"PROPS_FLASH2W", alkanes, -115.0, false, ""},
      {"PROPS_FLASH2W", alkanes, -140.0, true, ""},
      {"PROPS_FLASH2W", alkanes, -145.0, true, "undetermined"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.model) + " at " + std::to_string(row.t) + (row.advised ? " C, advised" : " C"));
    json components = json::array();
    for (const auto& item : row.z.items()) components.push_back(item.key());
    json c = {{"model", row.model},
              {"components", components},
              {"set", {{"PROPMODE", "Rigorous"}}},
              {"fix", {{"T", row.t}, {"P", 1.0}, {"Z", row.z}}}};
    if (row.advised) c["bounds"] = advice;
    ModelSystem s(qvtest::kCaseModel, c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    const qvhost::NewtonResult r = s.Solve();
    EXPECT_EQ(qvhost::StopName(r.stop), std::string(*row.stop ? row.stop : "residual")) << r.message;
    if (r.converged) {
      EXPECT_NEAR(s.Value("VF"), 0.0, 1e-12);
    }
  }
  // Unadvised, the coldest stops on MWV's bound and says the advice stops too.
  ModelSystem cold(qvtest::kCaseModel, {{"model", "PROPS_FLASH3"},
                                        {"components", {"WATER", "TOLUENE"}},
                                        {"set", {{"PROPMODE", "Rigorous"}}},
                                        {"fix", {{"T", -150.0}, {"P", 1.0}, {"Z", toluene}}}});
  ASSERT_TRUE(cold.Ok()) << cold.Error();
  const qvhost::NewtonResult stopped = cold.Solve();
  ASSERT_FALSE(stopped.converged);
  EXPECT_EQ(AdvisedBounds(stopped.message), advice) << stopped.message;
  EXPECT_EQ(stopped.adviceTried, qvhost::AdviceTried::kStopped) << stopped.message;
}

// An answer past a quantity's own limit is no bound's to reach: a vapour
// whose fixed H lies below what any temperature gives is held at T's lower
// bound, and the step would take it below absolute zero; a liquid split
// kept from its answer by the case's own narrow bound names that bound
// first, and its fractions held at 0 and 1 as limits, never as bounds to
// widen past them.
TEST(CaseBounds, AnAnswerPastAPhysicalLimitIsNamedAsSuch) {
  json cold = Example("props_vapor_air.json");
  cold["fix"].erase("T");
  cold["fix"]["H"] = -5.0;
  ModelSystem vapour(qvtest::kCaseModel, cold);
  ASSERT_TRUE(vapour.Ok()) << vapour.Error();
  const std::string message = vapour.Solve().message;
  EXPECT_NE(message.find("held at bounds: T at its lower bound -2.460e+02; the solve would take T below -2.731e+02 "
                         "(absolute zero), where no value of theirs lies and no bounds reach: look for the cause in "
                         "what the case fixes (a value in another unit)"),
            std::string::npos)
      << message;
  EXPECT_TRUE(AdvisedBounds(message).is_null()) << message;

  json split = Example("props_lle_water_aromatics.json");
  split.erase("guess");
  ModelSystem lle(qvtest::kCaseModel, WithBounds(split, {{"LF2", {0.0, 0.01}}}));
  ASSERT_TRUE(lle.Ok()) << lle.Error();
  const std::string stop = lle.Solve().message;
  const std::size_t own = stop.find("the case's own bounds (\"bounds\") narrow its type's: LF2 of at most 0.01");
  EXPECT_NE(own, std::string::npos) << stop;
  EXPECT_LT(own, stop.find("held at bounds")) << stop;
  EXPECT_NE(stop.find("X2.TOLUENE below 0.000e+00 (a fraction's 0)"), std::string::npos) << stop;
  EXPECT_EQ(stop.find("\"X2.TOLUENE\": ["), std::string::npos) << stop;
  ModelSystem free(qvtest::kCaseModel, split);
  ASSERT_TRUE(free.Ok()) << free.Error();
  ASSERT_TRUE(free.Solve().converged);
  EXPECT_GT(free.Value("LF2"), 0.01);

  // An irreversible rate fixed below 0 with CO's fraction free: its
  // driving force, a product of concentrations, is never negative, and no
  // bound of it is advised wider.
  json negative = qvtest::ReadmeReactionCase();
  negative["fix"]["IRXNMODEL"]["Z"].erase("Vapor,CARBON-MONOXIDE");
  negative["fix"]["IRXNMODEL"]["RATE"] = {{"MEOH", -0.01}};
  ModelSystem rate(qvtest::kCaseModel, negative);
  ASSERT_TRUE(rate.Ok()) << rate.Error();
  const std::string said = rate.Solve().message;
  EXPECT_NE(said.find("IRXNMODEL.Z.Vapor,CARBON-MONOXIDE at its lower bound 0.000e+00"), std::string::npos) << said;
  EXPECT_NE(said.find("the solve would take IRXNMODEL.DRVFORCETERM.MEOH below 0.000e+00 (0: it is never "
                      "negative), where no value of theirs lies and no bounds reach: look for the cause in what the "
                      "case fixes"),
            std::string::npos)
      << said;
  EXPECT_TRUE(AdvisedBounds(said).is_null()) << said;
}

// Every bound the answer lies past is advised, each far enough for the
// next run to reach the answer.
TEST(CaseBounds, EveryBoundTheAnswerLiesPastIsWidenedEnough) {
  const json c = qvtest::ReadmeReactionOnTheLiquidsFugacity();
  ModelSystem held(qvtest::kCaseModel, c);
  ASSERT_TRUE(held.Ok()) << held.Error();
  const std::string message = held.Solve().message;
  const std::string phi = "IRXNMODEL.DRVFORCE.1.FUGA_COEFF_LIQ.";
  const json advised = AdvisedBounds(message);
  ASSERT_EQ(advised.size(), 2u) << message;
  for (const char* j : {"CARBON-MONOXIDE", "HYDROGEN"}) EXPECT_TRUE(advised.contains(phi + j)) << message;
  ModelSystem widened(qvtest::kCaseModel, WithBounds(c, advised));
  ASSERT_TRUE(widened.Ok()) << widened.Error();
  ASSERT_TRUE(widened.Solve().converged);
  EXPECT_NEAR(widened.Value(phi + "CARBON-MONOXIDE"), 1205.8, 0.1);
}

// Where the case's own narrow bound holds the answer out, what the solve
// would take past a fraction's limit follows from it: the stop leads with
// that bound, not with what the case fixes, and the advice that widens it
// alone, tried, reaches the answer (the flash's VF 0.53 past [0, 0.3]; the
// split's LF2 past 0.01, which no Newton step shows; free water's X2.WATER
// 0.708 below 0.92, held there though the merit does not push it out).
TEST(CaseBounds, ACasesOwnNarrowBoundIsNamedAsTheCause) {
  json flash = Example("flash2-hydrocarbons-tp.json");
  flash["guess"]["VF"] = 0.2;
  json split = Example("props_lle_water_aromatics.json");
  split.erase("guess");
  struct Row {
    const char* what;
    json c;
    json bounds;
    std::string names;  // what the stop says of the case's bound
    json widened;       // the entry the stop advises
  };
  const std::vector<Row> rows = {
      {"VF at most 0.3",
       flash,
       {{"VF", {0.0, 0.3}}},
       "the answer lies past VF's upper bound 3.000e-01",
       {{"VF", {nullptr, 1}}}},
      {"LF2 at most 0.01",
       split,
       {{"LF2", {0.0, 0.01}}},
       "the case's own bounds (\"bounds\") narrow its type's: LF2 of at most 0.01",
       {{"LF2", {nullptr, 1}}}},
      {"X2.WATER at least 0.92",
       Example("flash2w-water-boils.json"),
       {{"X2.WATER", {0.92, nullptr}}},
       "the case's own bounds (\"bounds\") narrow its type's: X2.WATER of at least 0.92",
       {{"X2.WATER", {0, nullptr}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ModelSystem held(qvtest::kCaseModel, WithBounds(row.c, row.bounds));
    ASSERT_TRUE(held.Ok()) << held.Error();
    const std::string message = held.Solve().message;
    EXPECT_NE(message.find(row.names), std::string::npos) << message;
    EXPECT_NE(message.find("(a fraction's 0), where no value of theirs lies and no bounds reach: widen the case's own "
                           "bounds named above first"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("another unit"), std::string::npos) << message;
    EXPECT_EQ(message.rfind("the case's own bounds (\"bounds\") hold the answer out: ", 0), 0u) << message;
    EXPECT_EQ(AdvisedBounds(message), row.widened) << message;
    json bounds = row.bounds;
    bounds.update(row.widened);
    ModelSystem widened(qvtest::kCaseModel, WithBounds(row.c, bounds));
    ASSERT_TRUE(widened.Ok()) << widened.Error();
    EXPECT_TRUE(widened.Solve().converged);
  }
}

// The README's flash with every X at most 0.3: its answer lies past
// X.BENZENE's bound (0.335) and X.TOLUENE's (0.528), though the stop is
// held at X.TOLUENE's alone. The advice names both in one entry, tried
// before it is given, and leads the stop; with it the next run reaches
// the README's answer.
TEST(CaseBounds, EveryBoundThatHoldsTheAnswerIsAdvisedInOneEntry) {
  const json flash = {
      {"model", "PROPS_FLASH2"},
      {"components", {"BENZENE", "TOLUENE", "N-HEXANE"}},
      {"set", {{"PROPMODE", "Rigorous"}}},
      {"fix", {{"T", 90.0}, {"P", 1.0}, {"Z", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}}}},
      {"bounds", {{"X", {0.0, 0.3}}}}};
  ModelSystem held(qvtest::kCaseModel, flash);
  ASSERT_TRUE(held.Ok()) << held.Error();
  const qvhost::NewtonResult stopped = held.Solve();
  ASSERT_FALSE(stopped.converged);
  EXPECT_EQ(stopped.message.rfind("the case's own bounds (\"bounds\") hold the answer out: the answer lies past ", 0),
            0u)
      << stopped.message;
  const json advised = AdvisedBounds(stopped.message);
  EXPECT_EQ(advised, json({{"X.BENZENE", {nullptr, 1}}, {"X.TOLUENE", {nullptr, 1}}})) << stopped.message;
  EXPECT_EQ(stopped.adviceTried, qvhost::AdviceTried::kConverged);
  for (const qvhost::AdvisedBound& a : stopped.advice) EXPECT_TRUE(a.caseBound) << a.name;
  // The warning of the procedure form's stop before it advises the same.
  const std::vector<std::string>& warnings = held.LastSolve().warnings;
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(AdvisedBounds(warnings.front()), advised) << warnings.front();

  json widened = flash;
  widened["bounds"].update(advised);
  ModelSystem followed(qvtest::kCaseModel, widened);
  ASSERT_TRUE(followed.Ok()) << followed.Error();
  ASSERT_TRUE(followed.Solve().converged);
  EXPECT_NEAR(followed.Value("VF"), 0.529970, 1e-6);
  EXPECT_NEAR(followed.Value("X.BENZENE"), 0.335126, 1e-6);
  EXPECT_NEAR(followed.Value("X.TOLUENE"), 0.528216, 1e-6);
}

// A step that crosses several of the case's bounds is advised past all of
// them in one round: the README's reaction with every COMPRATE at least
// -0.01 stops held at H2's and crossing CO's (its answer -0.0158 and
// -0.0317); the advice widens both, and the next run reaches the answer.
TEST(CaseBounds, EveryBoundTheStepCrossesIsAdvisedInOneRound) {
  json c = qvtest::ReadmeReactionCase();
  c["bounds"] = {{"IRXNMODEL", {{"COMPRATE", {-0.01, nullptr}}}}};
  ModelSystem held(qvtest::kCaseModel, c);
  ASSERT_TRUE(held.Ok()) << held.Error();
  const std::string message = held.Solve().message;
  const json advised = AdvisedBounds(message);
  for (const char* j : {"Vapor,CARBON-MONOXIDE", "Vapor,HYDROGEN"})
    EXPECT_TRUE(advised.contains(std::string("IRXNMODEL.COMPRATE.") + j)) << message;
  c["bounds"].update(advised);
  ModelSystem widened(qvtest::kCaseModel, c);
  ASSERT_TRUE(widened.Ok()) << widened.Error();
  ASSERT_TRUE(widened.Solve().converged);
  EXPECT_NEAR(widened.Value("IRXNMODEL.COMPRATE.Vapor,CARBON-MONOXIDE"), -0.0158301, 1e-7);
}

// The advice beside the case's own bound of one variable, in the other
// spelling (dotted beside nested, or nested beside dotted), merges with
// it, each side the wider: the README's reaction with its rate fixed at
// 0.03 (T some 262 C) and T bounded to [200, 250] stops there, and with the
// advice added, whichever way round, solves. The advice stops at the
// data's 726.85 C, though no routine takes the reactor's T (it was 2500).
TEST(CaseBounds, AdviceBesideTheCasesOwnBoundMergesWithIt) {
  json c = qvtest::ReadmeReactionCase();
  c["fix"]["IRXNMODEL"].erase("T");
  c["fix"]["IRXNMODEL"]["RATE"] = {{"MEOH", 0.03}};
  c["guess"] = {{"IRXNMODEL", {{"T", 240.0}}}};
  const json nested = {{"IRXNMODEL", {{"T", {200.0, 250.0}}}}};
  ModelSystem held(qvtest::kCaseModel, WithBounds(c, nested));
  ASSERT_TRUE(held.Ok()) << held.Error();
  const std::string message = held.Solve().message;
  const json advised = AdvisedBounds(message);
  ASSERT_EQ(advised, json({{"IRXNMODEL.T", {nullptr, 726.85}}})) << message;
  struct Row {
    const char* what;
    json bounds;
  };
  const std::vector<Row> rows = {
      {"dotted advice beside nested", {{"IRXNMODEL", {{"T", {200.0, 250.0}}}}, {"IRXNMODEL.T", {nullptr, 726.85}}}},
      {"nested advice beside dotted", {{"IRXNMODEL.T", {200.0, 250.0}}, {"IRXNMODEL", {{"T", {nullptr, 726.85}}}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ModelSystem widened(qvtest::kCaseModel, WithBounds(c, row.bounds));
    ASSERT_TRUE(widened.Ok()) << widened.Error();
    EXPECT_EQ(widened.Var("IRXNMODEL.T").QV_LOWERValue(), 200.0);
    EXPECT_EQ(widened.Var("IRXNMODEL.T").QV_UPPERValue(), 726.85);
    EXPECT_TRUE(widened.Solve().converged);
  }
}

}  // namespace
