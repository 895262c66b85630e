// A free-water bubble point whose liquid would split names PROPS_FLASH3,
// which holds two liquids: the warning says what PROPS_FLASH3 holds at that
// T and P and where its own bubble point lies, and PROPS_FLASH3 itself,
// solved there and at that pressure's bubble point, agrees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qvhost/SolveCase.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;

json AdviceCase(const char* model, const json& z, const json& set, const json& fix) {
  json components = json::array();
  for (const auto& item : z.items()) components.push_back(item.key());
  json c = {{"model", model}, {"components", components}, {"set", set}, {"fix", fix}};
  c["fix"]["Z"] = z;
  return c;
}

TEST(ThreePhaseAdvice, ABubblePointSaysWhatTheThreePhaseFlashHolds) {
  const struct {
    const char* name;
    json z;
    const char* warned;  // the start of the warning
  } cases[] = {
      {"water, n-hexane, toluene, methanol",
       {{"WATER", 0.85}, {"N-HEXANE", 0.052951}, {"TOLUENE", 0.047785}, {"METHANOL", 0.049264}},
       "an aqueous liquid would form"},
      {"water, methanol, benzene",
       {{"WATER", 0.95}, {"METHANOL", 0.025418}, {"BENZENE", 0.024582}},
       "a split of liquid 1 would form"},
  };
  const double p = 3.0;
  const json flash3 = {{"FLASHBASIS", "Procedure"}, {"PROPMODE", "Rigorous"}, {"LLSTABILITYCHECK", "On"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ModelSystem bubble(qvtest::kCaseModel,
                               AdviceCase("PROPS_FLASH2W", c.z, {{"FLASHBASIS", "Equation"}, {"PROPMODE", "Rigorous"}},
                                          {{"P", p}, {"VFR", 0.0}}));
    ASSERT_TRUE(bubble.Ok()) << bubble.Error();
    const qvhost::NewtonResult r = bubble.Solve();
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    const double t = bubble.Value("T");
    ASSERT_EQ(bubble.LastSolve().warnings.size(), 1u);
    const std::string& w = bubble.LastSolve().warnings[0];
    EXPECT_EQ(w.rfind(c.warned, 0), 0u) << w;
    const std::string said =
        "the model holds no further liquid: PROPS_FLASH3 holds two liquids and no vapour at this T and P (its bubble "
        "point at 3 bar: ";
    const std::size_t at = w.find(said);
    ASSERT_NE(at, std::string::npos) << w;
    const double named = std::atof(w.c_str() + at + said.size());
    // 15 K and 70 K above the free-water model's.
    EXPECT_GT(named, t + 10.0);

    // PROPS_FLASH3 at the answer's T and P: two liquids, no vapour.
    qvtest::ModelSystem there(qvtest::kCaseModel, AdviceCase("PROPS_FLASH3", c.z, flash3, {{"T", t}, {"P", p}}));
    ASSERT_TRUE(there.Ok()) << there.Error();
    ASSERT_TRUE(there.Solve().converged);
    EXPECT_EQ(there.Value("VF"), 0.0);
    EXPECT_GT(std::min(there.Value("LF1"), there.Value("LF2")), 1e-3);
    // Its own bubble point at that P is the one named.
    json own = flash3;
    own["FLASHBASIS"] = "ProcedurePV";
    qvtest::ModelSystem point(qvtest::kCaseModel, AdviceCase("PROPS_FLASH3", c.z, own, {{"P", p}, {"VF", 0.0}}));
    ASSERT_TRUE(point.Ok()) << point.Error();
    ASSERT_TRUE(point.Solve().converged);
    EXPECT_NEAR(point.Value("T"), named, 1e-3);
  }
}

}  // namespace
