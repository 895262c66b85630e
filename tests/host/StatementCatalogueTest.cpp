// The catalogue of what qvhost says, through the library's own run of a
// case (the one qvhost run prints): over a grid of feeds, states and
// mistakes, every statement made is of a catalogued kind whose check holds
// of it, every piece of advice is followed as its patch (solved afresh) and
// gives what it says it gave, and every kind of the catalogue stands in the
// grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "qvhost/Case.h"
#include "qvhost/RunCase.h"
#include "qvhost/Statements.h"
#include "support/Harness.h"
#include "support/ReadmeCases.h"

namespace catalogue {
namespace {

using nlohmann::json;

json Components(const json& z) {
  json names = json::array();
  for (const auto& item : z.items()) names.push_back(item.key());
  return names;
}

json Flash(const std::string& model, const json& z, const json& fix, const std::string& basis = "") {
  json c = {{"model", model}, {"components", Components(z)}, {"set", {{"PROPMODE", "Rigorous"}}}, {"fix", fix}};
  c["fix"]["Z"] = z;
  if (!basis.empty()) c["set"]["FLASHBASIS"] = basis;
  return c;
}

json AtTP(const std::string& model, const json& z, double t, double p, const std::string& basis = "") {
  return Flash(model, z, {{"T", t}, {"P", p}}, basis);
}

json With(json c, const json& patch) {
  c.merge_patch(patch);
  return c;
}

json Example(const std::string& name) { return qvhost::ReadCase(std::string(QV_SOURCE_DIR) + "/examples/" + name); }

json& Configuration(json& c, const char* section) { return c["structures"]["IRXNCFG"][section]; }

// The README's equilibrium reaction with its state fixed at `t` (C) in
// place of its rate.
json EquilibriumStateFixed(double t) {
  json c = qvtest::ReadmeReactionOfClass("Equil");
  c["fix"]["IRXNMODEL"]["T"] = t;
  c["fix"]["IRXNMODEL"].erase("RATE");
  c.erase("guess");
  return c;
}

struct GridCase {
  std::string label;
  json c;
  std::vector<qvhost::StatementKind> makes;  // kinds the case must make (among others)
};

std::vector<GridCase> Grid() {
  using K = qvhost::StatementKind;
  const json hydrocarbons = {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}};
  const json waterToluene = {{"WATER", 0.5}, {"TOLUENE", 0.5}};
  json bubble = Example("bub2-hydrocarbons.json");
  bubble["guess"]["T"] = 70.0;
  json hot = bubble;
  hot["guess"]["T"] = 4000.0;
  hot["bounds"]["T"] = {nullptr, 5000.0};
  json air = Example("props_vapor_air.json");
  air.erase("guess");
  json airInPa = air;
  airInPa["fix"]["P"] = 101325.0;
  airInPa["bounds"]["RHO"] = {nullptr, 1e4};
  json offSum = airInPa;
  offSum.erase("bounds");
  offSum["fix"]["Y"]["OXYGEN"] = 0.11;
  json waterId = AtTP("PROPS_FLASH2W", {{"WATER", 0.5}, {"N-HEXANE", 0.25}, {"N-HEPTANE", 0.25}}, 60.0, 1.0);
  waterId["globals"]["WATERID"] = "N-HEXANE";
  json massOff = qvtest::ReadmeReactionCase();
  massOff["fix"]["IRXNCFGMODEL.1"]["MWS"]["CARBON-MONOXIDE"] = 0.028;
  json zeroRate = qvtest::ReadmeReactionCase();
  Configuration(zeroRate, "fix")["RXNPARAM"]["MEOH"].erase("PRE_EXP");
  json rigorous = EquilibriumStateFixed(200.0);
  Configuration(rigorous, "set")["RXNPARAM"]["MEOH"]["KEQMETHOD"] = "Rigorous";
  Configuration(rigorous, "fix")["RXNPARAM"]["MEOH"].erase("KEQCOEF");
  json loose = Flash("PROPS_FLASH2", hydrocarbons, {{"P", 1.0}, {"VF", 1.0}}, "Equation");
  loose["components"] = {"BENZENE", "TOLUENE", "N-HEXANE"};
  loose["guess"] = {{"T", 130.0},
                    {"LF", 0.0},
                    {"Y", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}},
                    {"X", {{"BENZENE", 0.3}, {"TOLUENE", 0.6}, {"N-HEXANE", 0.1}}}};
  return {
      {"the first flash", AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0), {}},
      {"\"fixed\" for \"fix\"",
       [&] {
         json c = AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0);
         c["fixed"] = c["fix"];
         c.erase("fix");
         return c;
       }(),
       {K::kRefused, K::kNearName}},
      {"a model's name mistyped",
       With(AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0), {{"model", "PROPS_FLSH2"}}),
       {K::kRefused, K::kNearName}},
      {"a variable's name mistyped",
       With(AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0), {{"fix", {{"PP", 1.0}}}}),
       {K::kRefused, K::kNearName}},
      {"two equations too many",
       With(AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 1.0), {{"fix", {{"VF", 0.5}, {"H", 0.01}}}}),
       {K::kRefused}},
      {"a bubble point held by the case's upper T",
       [&] {
         json c = bubble;
         c["bounds"]["T"] = {20.0, 80.0};
         return c;
       }(),
       {K::kStop, K::kBoundAdvice}},
      {"a bubble point guessed at 4,000 C", hot, {K::kStartPastData, K::kStop}},
      {"a vapour whose Y sums to 0.91, its P in Pa",
       offSum,
       {K::kCaseValue, K::kCompositionSum, K::kStop, K::kBoundAdvice}},
      {"a vapour's P in Pa, its density's bound widened", airInPa, {K::kFarFixed}},
      {"a pressure given in Pa", AtTP("PROPS_FLASH2", hydrocarbons, 90.0, 101325.0), {K::kStop}},
      {"H past the data", Flash("PROPS_FLASH2", hydrocarbons, {{"P", 1.0}, {"H", 5.0}}), {K::kOutOfReach}},
      {"H within T's bounds but past the data",
       Flash("PROPS_FLASH2", {{"BENZENE", 0.5}, {"TOLUENE", 0.5}}, {{"P", 1.0}, {"H", 0.60143}}),
       {K::kSolvedPastData}},
      {"water and toluene split in a one-liquid flash",
       AtTP("PROPS_FLASH2", waterToluene, 80.0, 1.0),
       {K::kNoFurtherLiquid}},
      {"a liquid split's feed all vapour",
       AtTP("PROPS_LLE", {{"WATER", 0.4}, {"TOLUENE", 0.4}, {"BENZENE", 0.2}}, 90.0, 1.0),
       {K::kLiquidsBoil}},
      {"WATERID naming n-hexane", waterId, {K::kModelSays, K::kWaterNotWater, K::kRestarted}},
      {"a molar weight in kg/mol", massOff, {K::kReactionBalance}},
      {"PRE_EXP left at 0", zeroRate, {K::kZeroRate}},
      {"an equilibrium's state fixed at 200 C", rigorous, {K::kReactionCause, K::kRateAdvice}},
      {"a case's start that leads nowhere", loose, {K::kStartRetried}},
      {"two liquids bounded apart from their answer",
       [&] {
         json c = AtTP("PROPS_FLASH3", waterToluene, 80.0, 1.0);
         c["bounds"]["LF2"] = {nullptr, 0.01};
         return c;
       }(),
       {K::kStop, K::kNoProcedureStart, K::kBoundAdvice}},
      {"a start of the aqueous liquid where the procedure form splits otherwise, lower",
       [] {
         json c = AtTP("PROPS_FLASH2W", {{"WATER", 0.5}, {"BENZENE", 0.3}, {"METHANOL", 0.2}}, 40.0, 1.0, "Equation");
         c["guess"] = {{"X1", {{"WATER", 0.98}, {"BENZENE", 0.01}, {"METHANOL", 0.01}}},
                       {"Y", {{"WATER", 0.5}, {"BENZENE", 0.3}, {"METHANOL", 0.2}}},
                       {"VF", 0.0}};
         return c;
       }(),
       {K::kLowerRoot}},
      {"free water held as liquid 1 too",
       AtTP("PROPS_FLASH2W", {{"WATER", 0.606}, {"N-HEPTANE", 0.394}}, 152.416, 8.693, "SmoothEquation"),
       {K::kOneLiquid}},
      {"a second liquid near the plait point",
       AtTP("PROPS_FLASH3", {{"WATER", 0.7255}, {"1-BUTANOL", 0.2745}}, 157.41, 7.458, "SmoothEquation"),
       {K::kSmoothOff}},
  };
}

std::string Shown(const qvhost::RunOfCase& run) {
  std::string text = run.refused.empty() ? "" : "refused: " + run.refused + "\n";
  for (const qvhost::Statement& s : run.All())
    text += std::string("  ") + qvhost::KindInfo(s.kind).name + ": " + s.text.substr(0, 300) + "\n";
  return text;
}

TEST(StatementCatalogue, EveryStatementOfTheGridHoldsAndEveryKindStandsInIt) {
  std::set<qvhost::StatementKind> seen;
  for (const GridCase& k : Grid()) {
    SCOPED_TRACE(k.label);
    qvhost::RunOfCase run = qvhost::RunCase(qvtest::Library(), k.c);
    const bool refusedHere = std::count(k.makes.begin(), k.makes.end(), qvhost::StatementKind::kRefused) > 0;
    EXPECT_EQ(!run.solved, refusedHere) << run.refused;
    for (const qvhost::Statement& s : run.All()) seen.insert(s.kind);
    for (const std::string& wrong : qvhost::CheckRun(qvtest::Library(), k.c, "", run)) ADD_FAILURE() << wrong;
    for (qvhost::StatementKind kind : k.makes) {
      bool made = false;
      for (const qvhost::Statement& s : run.All()) made = made || s.kind == kind;
      EXPECT_TRUE(made) << "no " << qvhost::KindInfo(kind).name << " among:\n" << Shown(run);
    }
  }
  // Kinds no cheap case reaches, each named here with why: a kind added
  // stands in the grid or in this list.
  const std::set<qvhost::StatementKind> unreached = {
      // A converged root where a phase would form that the model holds no
      // place for, and the procedure form's split lies lower: none in 700
      // random free-water and two-phase flashes from aqueous and organic
      // starts.
      qvhost::StatementKind::kAnotherSplit,
      // Made where an over-specified system's refusal says a matching on
      // its pattern showed each fixed variable it offers: that wording
      // comes with the matching, which the count's refusal has not yet.
      qvhost::StatementKind::kFreeFixed,
  };
  for (const qvhost::StatementKindInfo& info : qvhost::StatementCatalogue())
    EXPECT_EQ(seen.count(info.kind) + unreached.count(info.kind), 1u)
        << info.name << " (" << info.names << ") stands nowhere in the grid, or where it is said to stand nowhere";
}

// The case's own bound that holds the answer off the stable state leads
// the stop, with the procedure form's advice that, followed, solves.
TEST(StatementCatalogue, AStopOffTheStableStateLeadsWithTheBoundThatHoldsItThere) {
  json c = AtTP("PROPS_FLASH3", {{"WATER", 0.5}, {"TOLUENE", 0.5}}, 80.0, 1.0);
  c["bounds"]["LF2"] = {nullptr, 0.01};
  qvhost::RunOfCase run = qvhost::RunCase(qvtest::Library(), c);
  ASSERT_TRUE(run.solved) << run.refused;
  ASSERT_FALSE(run.result.converged);
  EXPECT_EQ(run.result.stop, qvhost::Stop::kUnstable);
  EXPECT_EQ(run.result.message.rfind("the Procedure form, whose answer would have started this solve, stopped on the "
                                     "case's own bounds (\"bounds\") that hold the answer out: the answer lies past "
                                     "LF2's upper bound",
                                     0),
            0u)
      << run.result.message;
  ASSERT_EQ(run.advice.size(), 1u);
  EXPECT_EQ(run.advice[0].patch, json::parse(R"({"bounds": {"LF2": [null, 1]}})"));
  EXPECT_EQ(run.advice[0].tried, qvhost::Tried::kConverged);
  json followed = c;
  followed.merge_patch(run.advice[0].patch);
  const qvhost::RunOfCase again = qvhost::RunCase(qvtest::Library(), followed);
  ASSERT_TRUE(again.solved && again.result.converged) << again.result.message;
  EXPECT_LT(dynamic_cast<QV_VarParam*>(again.system->Find("VF"))->Real(), 1e-5);
}

// An equilibrium whose state the case fixes is told to fix its RATE and
// free T: the advice carries T's start where the case fixed it, and was
// tried as written.
TEST(StatementCatalogue, AnEquilibriumsAdviceSaysAllThatFollowingItNeeds) {
  json c = EquilibriumStateFixed(200.0);
  Configuration(c, "set")["RXNPARAM"]["MEOH"]["KEQMETHOD"] = "Rigorous";
  Configuration(c, "fix")["RXNPARAM"]["MEOH"].erase("KEQCOEF");
  qvhost::RunOfCase run = qvhost::RunCase(qvtest::Library(), c);
  ASSERT_TRUE(run.solved) << run.refused;
  ASSERT_EQ(run.advice.size(), 1u) << run.result.message;
  const qvhost::Statement& advice = run.advice[0];
  EXPECT_EQ(advice.kind, qvhost::StatementKind::kRateAdvice);
  EXPECT_TRUE(advice.patch["fix"]["IRXNMODEL"].contains("T") && advice.patch["fix"]["IRXNMODEL"]["T"].is_null())
      << advice.patch.dump();
  EXPECT_EQ(advice.patch["guess"]["IRXNMODEL.T"], 200.0) << advice.patch.dump();
  EXPECT_EQ(advice.tried, qvhost::Tried::kConverged) << advice.gave;
  EXPECT_NE(run.result.message.find(advice.text), std::string::npos) << run.result.message;
}

}  // namespace
}  // namespace catalogue
