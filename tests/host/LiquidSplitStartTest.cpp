// The liquid splits from T, P and Z alone, as the models' table gives
// them: PROPS_LLE and PROPS_LWE on both paths and in both forms start from
// the routines' split of the feed and solve with no warning but where a
// liquid would form that the model has no place for; one liquid where the
// feed does not split (liquid 2 absent).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/Harness.h"

namespace {

using nlohmann::json;

struct SplitState {
  json components;
  std::vector<double> z;
  double t;
};

// Three systems, each from water-lean to water-rich, at 25, 50 and 80 C:
// water with toluene and n-heptane splits at every feed; water with
// 1-butanol only in the middle; water with ethanol and benzene where the
// benzene exceeds what the ethanol carries into the water.
std::vector<SplitState> SplitStates() {
  const std::vector<std::pair<json, std::vector<std::vector<double>>>> systems = {
      {{"WATER", "TOLUENE", "N-HEPTANE"}, {{0.1, 0.45, 0.45}, {0.5, 0.25, 0.25}, {0.9, 0.05, 0.05}}},
      {{"WATER", "1-BUTANOL"}, {{0.3, 0.7}, {0.8, 0.2}, {0.995, 0.005}}},
      {{"WATER", "ETHANOL", "BENZENE"}, {{0.2, 0.4, 0.4}, {0.5, 0.3, 0.2}, {0.8, 0.15, 0.05}}},
  };
  std::vector<SplitState> states;
  for (const auto& system : systems)
    for (const std::vector<double>& z : system.second)
      for (double t : {25.0, 50.0, 80.0}) states.push_back({system.first, z, t});
  return states;
}

// A split the two-phase free-water flash has no place for (water with a
// miscible organic) is warned of, naming the model that holds two liquids;
// that model solves the same feed as two liquids, stable and with no warning.
TEST(LiquidSplitStart, AMissingLiquidNamesTheModelThatHoldsIt) {
  const json c = {{"components", {"WATER", "ETHYL-ACETATE"}},
                  {"fix", {{"T", 25.0}, {"P", 1.0}, {"Z", {{"WATER", 0.8}, {"ETHYL-ACETATE", 0.2}}}}}};
  json flash2w = c, flash3 = c;
  flash2w["model"] = "PROPS_FLASH2W";
  flash3["model"] = "PROPS_FLASH3";
  qvtest::ModelSystem two(qvtest::kCaseModel, flash2w);
  ASSERT_TRUE(two.Ok()) << two.Error();
  ASSERT_TRUE(two.Solve().converged);
  ASSERT_EQ(two.LastSolve().warnings.size(), 1u);
  EXPECT_NE(two.LastSolve().warnings[0].find(
                "the model holds no further liquid: PROPS_FLASH3 holds two liquids and no vapour at this T and P "
                "(VF 0, "),
            std::string::npos)
      << two.LastSolve().warnings[0];
  EXPECT_NE(two.LastSolve().warnings[0].find("; its bubble point at 1 bar: "), std::string::npos);
  qvtest::ModelSystem three(qvtest::kCaseModel, flash3);
  ASSERT_TRUE(three.Ok()) << three.Error();
  const qvhost::NewtonResult r = three.Solve();
  ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
  EXPECT_TRUE(three.LastSolve().warnings.empty());
  EXPECT_TRUE(three.LastSolve().verification.Stable());
  EXPECT_GT(std::min(three.Value("LF1"), three.Value("LF2")), 0.2);
  EXPECT_EQ(three.Value("VF"), 0.0);
}

// Every state in both models, paths and forms agrees with the rigorous
// Equation form of its model: converged, stable, no warning, the same
// liquid fractions. QV_SPLIT_TABLE=full runs every state; by default every
// third, which still holds each system, feed and temperature.
TEST(LiquidSplitStart, FromTemperaturePressureAndFeedAlone) {
  const char* full = std::getenv("QV_SPLIT_TABLE");
  const bool all = full != nullptr && std::string(full) == "full";
  const std::vector<SplitState> states = SplitStates();
  int split = 0, one = 0;
  for (std::size_t k = 0; k < states.size(); ++k) {
    if (!all && k % 3 != (k / 9) % 3) continue;
    const SplitState& st = states[k];
    json z;
    for (std::size_t i = 0; i < st.z.size(); ++i) z[st.components[i].get<std::string>()] = st.z[i];
    for (const char* model : {"PROPS_LLE", "PROPS_LWE"}) {
      double reference[2] = {0, 0};
      bool first = true;
      for (bool rigorous : {true, false})
        for (const char* basis : {"Equation", "Procedure"}) {
          char label[160];
          std::snprintf(label, sizeof label, "%s %s %s, %s at %g C, water %g", model, rigorous ? "rigorous" : "local",
                        basis, st.components[1].get<std::string>().c_str(), st.t, st.z[0]);
          SCOPED_TRACE(label);
          json set = {{"FLASHBASIS", basis}};
          if (rigorous) set["PROPMODE"] = "Rigorous";
          qvtest::ModelSystem s(qvtest::kCaseModel, {{"model", model},
                                                     {"components", st.components},
                                                     {"set", set},
                                                     {"fix", {{"T", st.t}, {"P", 1.0}, {"Z", z}}}});
          ASSERT_TRUE(s.Ok()) << s.Error();
          const qvhost::NewtonResult r = s.Solve();
          ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
          // The only warning is a liquid the model has no place for (an
          // aqueous liquid holding ethanol beside free water), said so.
          for (const std::string& w : s.LastSolve().warnings)
            EXPECT_NE(w.find("the model holds no further liquid: PROPS_LLE holds two liquids"), std::string::npos) << w;
          EXPECT_TRUE(s.LastSolve().verification.checked);
          EXPECT_TRUE(s.LastSolve().verification.Stable());
          if (std::string(model) == "PROPS_LLE") {
            EXPECT_TRUE(s.LastSolve().warnings.empty());
          }
          const double lf1 = s.Value("LF1"), lf2 = s.Value("LF2");
          // An absent free water says so by its factor.
          if (lf2 < 1e-9 && std::string(model) == "PROPS_LWE") {
            EXPECT_GT(s.Value("L2FACTOR"), 1e-6);
          }
          if (first) {
            reference[0] = lf1, reference[1] = lf2, first = false;
            (lf2 > 1e-9 ? split : one) += 1;
            continue;
          }
          EXPECT_NEAR(lf1, reference[0], 1e-6);
          EXPECT_NEAR(lf2, reference[1], 1e-6);
        }
    }
  }
  // The table holds states of both kinds.
  EXPECT_GT(split, 0);
  EXPECT_GT(one, 0);
}

}  // namespace
