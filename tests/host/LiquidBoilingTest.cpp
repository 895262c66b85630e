// A liquid split's warning that its feed boils: judged over the feed's
// stable liquids where the stability test finds the answer's would split,
// and never naming a bubble point past the routines' data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "qvhost/DataRange.h"
#include "qvhost/SolveCase.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;

json BoilingCase(const char* model, const json& z, double t, double p, const json& set = json::object()) {
  json components = json::array();
  for (const auto& item : z.items()) components.push_back(item.key());
  return {{"model", model}, {"components", components}, {"set", set}, {"fix", {{"T", t}, {"P", p}, {"Z", z}}}};
}

// The warnings of a converged answer that say the feed boils.
std::vector<std::string> BoilingWarnings(qvtest::ModelSystem& s) {
  std::vector<std::string> out;
  for (const std::string& w : qvhost::AnswerWarnings(s.Host()))
    if (w.rfind("a vapour would form", 0) == 0) out.push_back(w);
  return out;
}

// PROPS_LWE puts water and methanol in liquid 1 beside free water, and that
// liquid would split. Over it the feed seemed to boil from 47.65 C; its
// stable liquids boil from 83.54 C (PROPS_FLASH3's bubble point, as
// PROPS_LLE names it): PROPS_FLASH3 holds no vapour at 60 C.
TEST(LiquidBoiling, UnstableLiquidsAreJudgedByTheFeedsSplit) {
  const json z = {{"WATER", 0.766}, {"BENZENE", 0.1276}, {"METHANOL", 0.1064}};
  const double p = 2.0;
  qvtest::ModelSystem cool(qvtest::kCaseModel, BoilingCase("PROPS_LWE", z, 60.0, p));
  ASSERT_TRUE(cool.Ok()) << cool.Error();
  ASSERT_TRUE(cool.Solve().converged);
  ASSERT_FALSE(cool.LastSolve().verification.found.empty());  // the split of liquid 1
  EXPECT_EQ(BoilingWarnings(cool), std::vector<std::string>());
  const json flash3 = {{"FLASHBASIS", "Procedure"}, {"PROPMODE", "Rigorous"}, {"LLSTABILITYCHECK", "On"}};
  qvtest::ModelSystem there(qvtest::kCaseModel, BoilingCase("PROPS_FLASH3", z, 60.0, p, flash3));
  ASSERT_TRUE(there.Ok()) << there.Error();
  ASSERT_TRUE(there.Solve().converged);
  EXPECT_EQ(there.Value("VF"), 0.0);

  // Above it both liquid splits name PROPS_FLASH3's bubble point.
  json bubble = BoilingCase("PROPS_FLASH3", z, 0.0, p, flash3);
  bubble["set"]["FLASHBASIS"] = "ProcedurePV";
  bubble["fix"].erase("T");
  bubble["fix"]["VF"] = 0.0;
  qvtest::ModelSystem point(qvtest::kCaseModel, bubble);
  ASSERT_TRUE(point.Ok()) << point.Error();
  ASSERT_TRUE(point.Solve().converged);
  for (const char* model : {"PROPS_LWE", "PROPS_LLE"}) {
    SCOPED_TRACE(model);
    qvtest::ModelSystem hot(qvtest::kCaseModel, BoilingCase(model, z, 90.0, p));
    ASSERT_TRUE(hot.Ok()) << hot.Error();
    ASSERT_TRUE(hot.Solve().converged);
    const std::vector<std::string> warnings = BoilingWarnings(hot);
    ASSERT_EQ(warnings.size(), 1u);
    const std::string from = "the feed boils at 2 bar from ";
    const std::size_t at = warnings[0].find(from);
    ASSERT_NE(at, std::string::npos) << warnings[0];
    EXPECT_NEAR(std::atof(warnings[0].c_str() + at + from.size()), point.Value("T"), 1e-3) << warnings[0];
    EXPECT_NE(warnings[0].find("PROPS_FLASH3 holds it beside two liquids"), std::string::npos) << warnings[0];
  }
}

// Hydrogen at 0.01 bar boils below every temperature of the routines' data
// (hydrogen's vapour pressure from 13.95 K): the warning says so, naming
// their lowest, where it named an extrapolated -261.119 C.
TEST(LiquidBoiling, ABubblePointPastTheDataIsNotNamed) {
  qvtest::ModelSystem s(qvtest::kCaseModel, BoilingCase("PROPS_LLE", {{"WATER", 0.5}, {"HYDROGEN", 0.5}}, 25.0, 0.01));
  ASSERT_TRUE(s.Ok()) << s.Error();
  ASSERT_TRUE(s.Solve().converged);
  const std::vector<std::string> warnings = BoilingWarnings(s);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("the feed boils at 0.01 bar at every T of the routines' data from their lowest, -259.2 C, "
                             "up to T 25 C: its bubble point lies below them"),
            std::string::npos)
      << warnings[0];
}

}  // namespace
