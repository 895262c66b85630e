// The stability check of a solved flash (qvhost::VerifyPhases) at points
// set by hand: the trivial root of two equal liquids where the feed splits,
// a supersaturated vapour beside free water, two near liquids of a binary
// whose stable split is another, a two-phase flash whose one liquid splits
// (a warning: the model holds no second liquid) and the stable state
// itself.
#include <gtest/gtest.h>

#include <string>

#include "support/Harness.h"

namespace {

using nlohmann::json;

struct Point {
  const char* label;
  json c;
  json values;        // the point: variables set as calculated values
  std::string phase;  // the phase found, "" for none
  bool wrong;
};

void Set(qvtest::ModelSystem& s, const json& values, const std::string& at = "") {
  for (const auto& item : values.items()) {
    if (item.value().is_object()) {
      Set(s, item.value(), at + item.key() + ".");
      continue;
    }
    ASSERT_TRUE(s.Var(at + item.key()).SetCurrentValue(item.value().get<double>())) << at + item.key();
  }
}

TEST(VerifyPhases, FindsThePhaseThatWouldFormAndOnlyThat) {
  const json butanol = {{"model", "PROPS_FLASH3"},
                        {"components", {"WATER", "1-BUTANOL"}},
                        {"set", {{"PROPMODE", "Rigorous"}, {"LLSTABILITYCHECK", "On"}}},
                        {"fix", {{"T", 25.0}, {"P", 1.01325}, {"Z", {{"WATER", 0.8}, {"1-BUTANOL", 0.2}}}}}};
  const json toluene = {{"model", "PROPS_FLASH2W"},
                        {"components", {"WATER", "TOLUENE"}},
                        {"set", {{"PROPMODE", "Rigorous"}}},
                        {"fix", {{"T", 25.0}, {"P", 1.01325}, {"Z", {{"WATER", 0.5}, {"TOLUENE", 0.5}}}}}};
  json twoPhase = toluene;
  twoPhase["model"] = "PROPS_FLASH2";
  const json feed = {{"WATER", 0.8}, {"1-BUTANOL", 0.2}};
  const std::vector<Point> points = {
      {"two equal liquids where the feed splits",
       butanol,
       {{"VF", 0.0}, {"LF1", 0.5}, {"LF2", 0.5}, {"X1", feed}, {"X2", feed}, {"Y", feed}},
       "a second liquid",
       true},
      {"the split itself",
       butanol,
       {{"VF", 0.0},
        {"LF1", 0.3877},
        {"LF2", 0.6123},
        {"X1", {{"WATER", 0.512}, {"1-BUTANOL", 0.488}}},
        {"X2", {{"WATER", 0.9813}, {"1-BUTANOL", 0.0187}}},
        {"Y", feed}},
       "",
       false},
      // A root the smooth form reached at 123.8 C, under the mixture's
      // critical solution point: two liquids a percent apart; the water-rich
      // liquid of the stable state has no place in it, but the model holds
      // that state (a binary has two phases at most).
      {"two near liquids of a binary, whose split is another",
       json{{"model", "PROPS_FLASH3"},
            {"components", {"WATER", "1-BUTANOL"}},
            {"set", {{"PROPMODE", "Rigorous"}, {"LLSTABILITYCHECK", "On"}, {"FLASHBASIS", "SmoothEquation"}}},
            {"fix",
             {{"T", 123.84117238894261},
              {"P", 3.832545139056804},
              {"Z", {{"WATER", 0.70086}, {"1-BUTANOL", 0.29914}}}}}},
       {{"VF", 9.915e-07},
        {"LF1", 0.7129735},
        {"LF2", 0.2870255},
        {"X1", {{"WATER", 0.6980646}, {"1-BUTANOL", 0.3019358}}},
        {"X2", {{"WATER", 0.7078185}, {"1-BUTANOL", 0.2921814}}},
        {"Y", {{"WATER", 0.5610702}, {"1-BUTANOL", 0.1867924}}}},
       "a split of liquid 1",
       true},
      {"all the toluene in a vapour over free water",
       toluene,
       {{"VF", 0.516},
        {"LF1", 0.0},
        {"LF2", 0.484},
        {"Y", {{"WATER", 0.031}, {"TOLUENE", 0.969}}},
        {"X1", {{"WATER", 0.9}, {"TOLUENE", 0.1}}}},
       "a liquid",
       true},
      {"one liquid of water and toluene, which splits",
       twoPhase,
       {{"VF", 0.0}, {"LF", 1.0}, {"X", {{"WATER", 0.5}, {"TOLUENE", 0.5}}}, {"Y", {{"WATER", 0.5}, {"TOLUENE", 0.5}}}},
       "a split of the liquid",
       false},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.label);
    qvtest::ModelSystem s(qvtest::kCaseModel, p.c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    Set(s, p.values);
    const qvhost::Verification v = qvhost::VerifyPhases(s.Host());
    ASSERT_TRUE(v.checked);
    if (p.phase.empty()) {
      EXPECT_TRUE(v.found.empty()) << v.found.front().Describe();
      continue;
    }
    ASSERT_FALSE(v.found.empty());
    EXPECT_EQ(v.found.front().phase, p.phase);
    EXPECT_LT(v.found.front().distance, -1e-3);
    EXPECT_EQ(v.found.front().wrong, p.wrong);
    EXPECT_EQ(v.Stable(), !p.wrong);
  }
}

}  // namespace
