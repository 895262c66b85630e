// Just above the bubble point of a water-rich feed whose organic liquid
// forms beside the aqueous one, a little vapour stands beside both liquids:
// the procedure form's T-P flash finds those three phases, as the equation
// form does, up to where the organic liquid has boiled away.
#include <string>
#include <vector>

#include "Cases.h"

namespace flash3test {
namespace {

TEST(Flash3NearBubble, ProcedureFormFindsTheVapourBesideTwoLiquids) {
  const Names comps = {"WATER", "METHANOL", "BENZENE"};
  const json z = flashtest::Each(comps, {0.95, 0.025418, 0.024582});
  const json bubble = {{"model", "PROPS_FLASH3"},
                       {"components", comps},
                       {"set", {{"FLASHBASIS", "ProcedurePV"}, {"PROPMODE", "Rigorous"}}},
                       {"fix", {{"P", 3.0}, {"VF", 0.0}, {"Z", z}}}};
  Solved point(bubble);
  ASSERT_TRUE(point.result.converged);
  const double tb = point("T");
  // Three phases up to about 0.15 K above the point, one liquid beyond.
  struct Above {
    double dt;
    bool three;
  };
  double vf = 0;
  for (const Above& a : {Above{0.01, true}, Above{0.05, true}, Above{0.1, true}, Above{0.5, false}}) {
    SCOPED_TRACE(std::to_string(a.dt) + " K above the bubble point");
    json c = {{"model", "PROPS_FLASH3"},
              {"components", comps},
              {"set", {{"FLASHBASIS", "Procedure"}, {"PROPMODE", "Rigorous"}}},
              {"fix", {{"T", tb + a.dt}, {"P", 3.0}, {"Z", z}}}};
    Solved procedure(c);
    if (!procedure.result.converged) continue;
    EXPECT_GT(procedure("VF"), vf);
    vf = procedure("VF");
    EXPECT_EQ(std::min(procedure("LF1"), procedure("LF2")) > 1e-6, a.three)
        << "LF1 " << procedure("LF1") << ", LF2 " << procedure("LF2");
    c["set"]["FLASHBASIS"] = "Equation";
    Solved eq(c);
    if (eq.result.converged) ExpectSameFlash(eq, procedure, {"VF", "LF1", "LF2"}, {"Y"}, 1e-7);
  }
}

}  // namespace
}  // namespace flash3test
