// The stability check's pure trial liquids (qvhost::VerifyPhases): water
// and toluene at 25 °C, the water liquid holding 1.2e-4 toluene where
// 1e-4 dissolves, beside a toluene liquid that holds 0.00199 water. The
// substitution from the toluene-rich trial ends 0.198 below the water
// liquid's plane at that toluene liquid, which the check passes over as
// one the answer holds; the one from the water-rich trial falls back to
// the water liquid itself. Pure toluene lies 0.196 below the plane all the
// same: only its trial tells that the answer is not the stable state.
#include <gtest/gtest.h>

#include <string>

#include "support/Harness.h"

namespace {

using nlohmann::json;

TEST(PureLiquidTrial, FindsWhatTheSubstitutionPassesOver) {
  const json water = {{"WATER", 0.99988}, {"TOLUENE", 0.00012}};
  const json toluene = {{"WATER", 0.00199}, {"TOLUENE", 0.99801}};
  const json fix = {{"T", 25.0}, {"P", 1.01325}, {"Z", {{"WATER", 0.8}, {"TOLUENE", 0.2}}}};
  const struct {
    const char* model;
    json set;
    json values;
  } cases[] = {
      {"PROPS_LLE", {{"PROPMODE", "Rigorous"}}, {{"LF1", 0.8}, {"LF2", 0.2}, {"X1", water}, {"X2", toluene}}},
      {"PROPS_FLASH3",
       {{"PROPMODE", "Rigorous"}, {"LLSTABILITYCHECK", "On"}},
       {{"VF", 0.0}, {"LF1", 0.8}, {"LF2", 0.2}, {"X1", water}, {"X2", toluene}, {"Y", water}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    qvtest::ModelSystem s(qvtest::kCaseModel,
                          json{{"model", c.model}, {"components", {"WATER", "TOLUENE"}}, {"set", c.set}, {"fix", fix}});
    ASSERT_TRUE(s.Ok()) << s.Error();
    for (const auto& item : c.values.items()) {
      if (!item.value().is_object()) {
        ASSERT_TRUE(s.Var(item.key()).SetCurrentValue(item.value().get<double>())) << item.key();
        continue;
      }
      for (const auto& x : item.value().items())
        ASSERT_TRUE(s.Var(item.key() + "." + x.key()).SetCurrentValue(x.value().get<double>())) << x.key();
    }
    const qvhost::Verification v = qvhost::VerifyPhases(s.Host());
    ASSERT_TRUE(v.checked);
    ASSERT_FALSE(v.found.empty()) << "a water liquid supersaturated in toluene passed as stable";
    const qvhost::Instability& i = v.found.front();
    EXPECT_TRUE(i.wrong) << i.Describe();
    EXPECT_FALSE(v.Stable());
    // 1 - x gamma of toluene in the water liquid.
    EXPECT_NEAR(i.distance, -0.1956, 5e-4) << i.Describe();
    ASSERT_EQ(i.composition.size(), 2u);
    EXPECT_EQ(i.composition[1].first, "TOLUENE");
    EXPECT_EQ(i.composition[1].second, 1.0) << i.Describe();
  }
}

}  // namespace
