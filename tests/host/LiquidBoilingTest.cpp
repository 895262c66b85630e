// A liquid split's warning that its feed boils: judged over the feed's
// stable liquids where the stability test finds the answer's would split,
// never naming a bubble point past the routines' data, and saying what the
// model that holds the vapour holds at the answer's T and P as that model,
// solved there in its own default form, holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qvcompat/Tools.h"
#include "qvhost/BoilingWarning.h"
#include "qvhost/Loader.h"
#include "qvhost/SolveCase.h"
#include "support/Harness.h"
#include "support/QvhostRun.h"

namespace liquidboiling {
namespace {

using nlohmann::json;

json BoilingCase(const char* model, const json& z, double t, double p, const json& set = json::object()) {
  json components = json::array();
  for (const auto& item : z.items()) components.push_back(item.key());
  return {{"model", model}, {"components", components}, {"set", set}, {"fix", {{"T", t}, {"P", p}, {"Z", z}}}};
}

// The warning of a converged liquid split that says its feed boils, as
// qvhost run gives it; empty where there is none.
std::string BoilingWarning(qvtest::ModelSystem& s, const json& c) {
  return qvhost::LiquidsAboveBubblePoint(qvtest::Library(), c, "", qvhost::NewtonOptions(), s.Host());
}

// What the warning says the model that holds the vapour holds: "PROPS_FLASH3
// holds one liquid beside the vapour at this T and P (VF 0.8642, LF1 0.1358,
// LF2 0)".
struct Held {
  std::string model, words;
  double vf = -1, lf1 = -1, lf2 = -1;
};
bool ReadHeld(const std::string& w, Held* h) {
  const std::string lead = "gives the liquids as if none formed", at = " at this T and P (";
  std::size_t start = w.find(lead);
  if (start == std::string::npos || (start = w.find(": ", start)) == std::string::npos) return false;
  start += 2;
  const std::size_t holds = w.find(" holds ", start), there = w.find(at, start);
  if (holds == std::string::npos || there == std::string::npos) return false;
  h->model = w.substr(start, holds - start);
  h->words = w.substr(holds + 7, there - holds - 7);
  return std::sscanf(w.c_str() + there + at.size(), "VF %lf, LF1 %lf, LF2 %lf)", &h->vf, &h->lf1, &h->lf2) == 3;
}

// The model's settings as it holds a vapour beside two liquids.
json FlashSettings(const std::string& model) {
  return model == "PROPS_FLASH3" ? json{{"LLSTABILITYCHECK", "On"}} : json::object();
}

// Over a grid of states where the liquids boil and where they do not: the
// warning fires only where the model it names holds a vapour there, and
// says what that model, solved in its default (equation) form, holds, in
// words and fractions; where it is silent that model holds no vapour.
TEST(LiquidBoiling, TheWarningSaysWhatTheModelItNamesHoldsThere) {
  const json aromatics = {{"WATER", 0.4}, {"TOLUENE", 0.4}, {"BENZENE", 0.2}};
  const json hexane = {{"WATER", 0.3}, {"N-HEXANE", 0.7}};
  const struct {
    const char* model;
    const json& z;
    double t, p;
    const char* flash;  // the model that holds the vapour
    const char* holds;  // what it holds there, "" where silent
  } cases[] = {
      // Boiling from 78.2 C at 1 bar.
      {"PROPS_LLE", aromatics, 60.0, 1.0, "PROPS_FLASH3", ""},
      {"PROPS_LLE", aromatics, 79.0, 1.0, "PROPS_FLASH3", "two liquids beside the vapour"},
      {"PROPS_LLE", aromatics, 82.0, 1.0, "PROPS_FLASH3", "one liquid beside the vapour"},
      {"PROPS_LLE", aromatics, 90.0, 1.0, "PROPS_FLASH3", "the feed as vapour"},
      {"PROPS_LLE", aromatics, 100.0, 2.0, "PROPS_FLASH3", "two liquids beside the vapour"},
      // Boiling from 61.0 C at 1 bar.
      {"PROPS_LWE", hexane, 50.0, 1.0, "PROPS_FLASH2W", ""},
      {"PROPS_LWE", hexane, 65.0, 1.0, "PROPS_FLASH2W", "free water beside the vapour"},
      {"PROPS_LWE", hexane, 70.0, 1.0, "PROPS_FLASH2W", "the feed as vapour"},
  };
  for (const auto& c : cases) {
    const std::string trace = std::string(c.model) + " at " + std::to_string(c.t) + " C, " + std::to_string(c.p);
    SCOPED_TRACE(trace);
    const json split = BoilingCase(c.model, c.z, c.t, c.p);
    qvtest::ModelSystem s(qvtest::kCaseModel, split);
    ASSERT_TRUE(s.Ok()) << s.Error();
    ASSERT_TRUE(s.Solve().converged);
    const std::string w = BoilingWarning(s, split);

    qvtest::ModelSystem flash(qvtest::kCaseModel, BoilingCase(c.flash, c.z, c.t, c.p, FlashSettings(c.flash)));
    ASSERT_TRUE(flash.Ok()) << flash.Error();
    const qvhost::NewtonResult r = flash.Solve();
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    if (*c.holds == '\0') {
      EXPECT_EQ(w, "");
      EXPECT_EQ(flash.Value("VF"), 0.0);
      continue;
    }
    EXPECT_EQ(w.rfind("a vapour would form: tangent-plane distance -", 0), 0u) << w;
    Held held;
    ASSERT_TRUE(ReadHeld(w, &held)) << w;
    EXPECT_EQ(held.model, c.flash) << w;
    EXPECT_EQ(held.words, c.holds) << w;
    EXPECT_NEAR(held.vf, flash.Value("VF"), 1e-3) << w;
    EXPECT_NEAR(held.lf1, flash.Value("LF1"), 1e-3) << w;
    EXPECT_NEAR(held.lf2, flash.Value("LF2"), 1e-3) << w;
    EXPECT_GT(flash.Value("VF"), 1e-5);
  }
}

// At the bubble point the tangent plane and the flash part within
// rounding: searched down to where the warning starts, each T tried warns
// exactly where PROPS_FLASH3's own flash, as the warning solves it, holds a
// vapour. Over the feed's liquids a vapour formed from 78.20189 C at 1 bar,
// where PROPS_FLASH3 held none yet.
TEST(LiquidBoiling, TheWarningStartsWhereTheFlashHoldsAVapour) {
  const json z = {{"WATER", 0.4}, {"TOLUENE", 0.4}, {"BENZENE", 0.2}};
  const json procedure = {{"FLASHBASIS", "Procedure"}, {"LLSTABILITYCHECK", "On"}};
  double silent = 78.1, warns = 78.3;
  for (int step = 0; step < 22; ++step) {
    const double t = 0.5 * (silent + warns);
    const json split = BoilingCase("PROPS_LLE", z, t, 1.0);
    qvtest::ModelSystem s(qvtest::kCaseModel, split);
    ASSERT_TRUE(s.Ok()) << s.Error();
    ASSERT_TRUE(s.Solve().converged);
    qvtest::ModelSystem flash(qvtest::kCaseModel, BoilingCase("PROPS_FLASH3", z, t, 1.0, procedure));
    ASSERT_TRUE(flash.Ok()) << flash.Error();
    ASSERT_TRUE(flash.Solve().converged);
    const bool warned = !BoilingWarning(s, split).empty();
    EXPECT_EQ(warned, flash.Value("VF") > 1e-5) << "at " << t << " C, VF " << flash.Value("VF");
    (warned ? warns : silent) = t;
  }
  EXPECT_NEAR(warns, 78.2019, 1e-4);
}

// PROPS_LWE puts water and methanol in liquid 1 beside free water, and that
// liquid would split. Over it the feed seemed to boil from 47.65 C; its
// stable liquids boil from 83.54 C (PROPS_FLASH3's bubble point, as
// PROPS_LLE names it): PROPS_FLASH3 holds no vapour at 60 C.
TEST(LiquidBoiling, UnstableLiquidsAreJudgedByTheFeedsSplit) {
  const json z = {{"WATER", 0.766}, {"BENZENE", 0.1276}, {"METHANOL", 0.1064}};
  const double p = 2.0;
  const json cooler = BoilingCase("PROPS_LWE", z, 60.0, p);
  qvtest::ModelSystem cool(qvtest::kCaseModel, cooler);
  ASSERT_TRUE(cool.Ok()) << cool.Error();
  ASSERT_TRUE(cool.Solve().converged);
  ASSERT_FALSE(cool.LastSolve().verification.found.empty());  // the split of liquid 1
  EXPECT_EQ(BoilingWarning(cool, cooler), "");
  const json flash3 = {{"FLASHBASIS", "Procedure"}, {"PROPMODE", "Rigorous"}, {"LLSTABILITYCHECK", "On"}};
  qvtest::ModelSystem there(qvtest::kCaseModel, BoilingCase("PROPS_FLASH3", z, 60.0, p, flash3));
  ASSERT_TRUE(there.Ok()) << there.Error();
  ASSERT_TRUE(there.Solve().converged);
  EXPECT_EQ(there.Value("VF"), 0.0);

  // Above it both liquid splits name PROPS_FLASH3's bubble point, and what
  // PROPS_FLASH3 holds there.
  json bubble = BoilingCase("PROPS_FLASH3", z, 0.0, p, flash3);
  bubble["set"]["FLASHBASIS"] = "ProcedurePV";
  bubble["fix"].erase("T");
  bubble["fix"]["VF"] = 0.0;
  qvtest::ModelSystem point(qvtest::kCaseModel, bubble);
  ASSERT_TRUE(point.Ok()) << point.Error();
  ASSERT_TRUE(point.Solve().converged);
  qvtest::ModelSystem hotFlash(qvtest::kCaseModel, BoilingCase("PROPS_FLASH3", z, 90.0, p, flash3));
  ASSERT_TRUE(hotFlash.Ok()) << hotFlash.Error();
  ASSERT_TRUE(hotFlash.Solve().converged);
  for (const char* model : {"PROPS_LWE", "PROPS_LLE"}) {
    SCOPED_TRACE(model);
    const json hotter = BoilingCase(model, z, 90.0, p);
    qvtest::ModelSystem hot(qvtest::kCaseModel, hotter);
    ASSERT_TRUE(hot.Ok()) << hot.Error();
    ASSERT_TRUE(hot.Solve().converged);
    const std::string w = BoilingWarning(hot, hotter);
    const std::string from = "the feed boils at 2 bar from ";
    const std::size_t at = w.find(from);
    ASSERT_NE(at, std::string::npos) << w;
    EXPECT_NEAR(std::atof(w.c_str() + at + from.size()), point.Value("T"), 1e-3) << w;
    Held held;
    ASSERT_TRUE(ReadHeld(w, &held)) << w;
    EXPECT_EQ(held.model, "PROPS_FLASH3");
    EXPECT_NEAR(held.vf, hotFlash.Value("VF"), 1e-3) << w;
    EXPECT_NEAR(held.lf1, hotFlash.Value("LF1"), 1e-3) << w;
    EXPECT_NEAR(held.lf2, hotFlash.Value("LF2"), 1e-3) << w;
  }
}

// Hydrogen at 0.01 bar boils below every temperature of the routines' data
// (hydrogen's vapour pressure from 13.95 K): the warning says so, naming
// their lowest, where it named an extrapolated -261.119 C.
TEST(LiquidBoiling, ABubblePointPastTheDataIsNotNamed) {
  const json c = BoilingCase("PROPS_LLE", {{"WATER", 0.5}, {"HYDROGEN", 0.5}}, 25.0, 0.01);
  qvtest::ModelSystem s(qvtest::kCaseModel, c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  ASSERT_TRUE(s.Solve().converged);
  const std::string w = BoilingWarning(s, c);
  EXPECT_NE(w.find("the feed boils at 0.01 bar at every T of the routines' data from their lowest, -259.2 C, up to T "
                   "25 C: its bubble point lies below them"),
            std::string::npos)
      << w;
}

// qvhost run says it: the program solves the flash with the case's own
// components and settings.
TEST(LiquidBoiling, QvhostRunSaysWhatTheFlashHolds) {
  json c = BoilingCase("PROPS_LLE", {{"WATER", 0.4}, {"TOLUENE", 0.4}, {"BENZENE", 0.2}}, 90.0, 1.0);
  c["set"]["PROPMODE"] = "Rigorous";
  const qvtest::ProgramRun run = qvtest::RunQvhost(c, "liquid-boiling-test");
  ASSERT_EQ(run.status, 0) << run.err;
  const json result = json::parse(run.out);
  std::vector<std::string> boiling;
  for (const std::string w : result["warnings"])
    if (w.rfind("a vapour would form", 0) == 0) boiling.push_back(w);
  ASSERT_EQ(boiling.size(), 1u) << result["warnings"].dump();
  const std::string said =
      "PROPS_LLE holds no vapour and gives the liquids as if none formed: PROPS_FLASH3 holds the "
      "feed as vapour at this T and P (VF 1, LF1 0, LF2 0)";
  EXPECT_EQ(boiling[0].substr(boiling[0].size() - std::min(said.size(), boiling[0].size())), said);
}

}  // namespace
}  // namespace liquidboiling
