// A free-water flash's dew point from a user's start whose free water is
// incipient: the aqueous liquid, water with a trace of benzene, forms first
// and lies within a percent of pure water. The answer must be the
// procedure form's, in the T form and the P form alike, and the model's
// own T-P flash there must hold no liquid. Where a water-rich liquid 1
// forms just before free water (water and n-hexane), the dew point is
// where it forms, the three-phase flash's, in either form.
#include <gtest/gtest.h>

#include <string>

#include "qvhost/SolveCase.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;

json WaterBenzeneDew(const char* basis, const json& fix) {
  json c = {{"model", "PROPS_FLASH2W"},
            {"components", {"WATER", "BENZENE"}},
            {"set", {{"FLASHBASIS", basis}, {"PROPMODE", "Rigorous"}}},
            {"fix", fix}};
  c["fix"]["Z"] = {{"WATER", 0.6}, {"BENZENE", 0.4}};
  return c;
}

TEST(AqueousDewPoint, AUsersStartReachesTheProcedureFormsDewPoint) {
  // The procedure form's dew point at 3 bar.
  qvtest::ModelSystem routine(qvtest::kCaseModel, WaterBenzeneDew("ProcedurePV", {{"P", 3.0}, {"VF", 1.0}}));
  ASSERT_TRUE(routine.Ok()) << routine.Error();
  ASSERT_TRUE(routine.Solve().converged);
  const double dewT = routine.Value("T");

  const json guess = {{"LF1", 0.5},
                      {"LF2", 0.5},
                      {"Y", {{"WATER", 0.502}, {"BENZENE", 0.498}}},
                      {"X1", {{"WATER", 0.0244}, {"BENZENE", 0.9756}}},
                      {"X2", {{"WATER", 1.0}, {"BENZENE", 0.0}}}};
  struct Form {
    const char* label;
    json fix, guess;
  };
  json byT = guess, byP = guess;
  byT["T"] = 121.996;
  byP["P"] = 3.0;
  const Form forms[] = {{"P fixed: the dew temperature", {{"P", 3.0}, {"VFR", 1.0}}, byT},
                        {"T fixed: the dew pressure", {{"T", dewT}, {"VFR", 1.0}}, byP}};
  for (const Form& form : forms) {
    SCOPED_TRACE(form.label);
    json c = WaterBenzeneDew("Equation", form.fix);
    c["guess"] = form.guess;
    qvtest::ModelSystem s(qvtest::kCaseModel, c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    const qvhost::NewtonResult r = s.Solve();
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    EXPECT_TRUE(s.LastSolve().verification.Stable());
    // It reached free water's dew point first (0.026 K lower, or 3.0025
    // bar), where the aqueous liquid lies 8e-4 below the plane.
    EXPECT_FALSE(s.LastSolve().restartedFrom.empty());
    EXPECT_NEAR(s.Value("T"), dewT, 1e-6);
    EXPECT_NEAR(s.Value("P"), 3.0, 1e-7);
    EXPECT_GT(s.Value("X1.WATER"), 0.99);  // the aqueous liquid incipient in liquid 1

    // The model's own T-P flash at the answer holds no liquid.
    qvtest::ModelSystem tp(qvtest::kCaseModel, WaterBenzeneDew("Procedure", {{"T", s.Value("T")}, {"P", 3.0}}));
    ASSERT_TRUE(tp.Ok()) << tp.Error();
    ASSERT_TRUE(tp.Solve().converged);
    EXPECT_NEAR(tp.Value("VF"), 1.0, 1e-6);
  }
}

// Water and n-hexane at 1 bar: the liquid that forms first holds 5e-6 of
// n-hexane, 5e-6 below the plane at free water's dew point. Both forms end
// at the three-phase flash's dew point (0.01 K), liquid 1 incipient and
// water-rich, stable; a user's start at free water's dew point is solved
// again to the procedure form's.
TEST(AqueousDewPoint, AWaterRichLiquidOneFormsJustBeforeFreeWater) {
  const json z = {{"WATER", 0.35}, {"N-HEXANE", 0.65}};
  auto dew = [&z](const char* model, const char* basis, const json& fix) {
    json set = {{"FLASHBASIS", basis}, {"PROPMODE", "Rigorous"}};
    if (std::string(model) == "PROPS_FLASH3") set["LLSTABILITYCHECK"] = "On";
    json c = {{"model", model}, {"components", {"WATER", "N-HEXANE"}}, {"set", set}, {"fix", fix}};
    c["fix"]["Z"] = z;
    return c;
  };
  qvtest::ModelSystem three(qvtest::kCaseModel, dew("PROPS_FLASH3", "ProcedurePV", {{"P", 1.0}, {"VF", 1.0}}));
  ASSERT_TRUE(three.Ok()) << three.Error();
  ASSERT_TRUE(three.Solve().converged);
  const double dewT = three.Value("T");

  const json guess = {{"T", 72.6978},
                      {"Y", z},
                      {"X1", {{"WATER", 0.0018}, {"N-HEXANE", 0.9982}}},
                      {"X2", {{"WATER", 1.0}, {"N-HEXANE", 0.0}}}};
  const struct {
    const char* label;
    const char* basis;
    json fix, guess;
  } forms[] = {
      {"ProcedurePV", "ProcedurePV", {{"P", 1.0}, {"VF", 1.0}}, json()},
      {"Equation", "Equation", {{"P", 1.0}, {"VFR", 1.0}}, json()},
      {"Equation from free water's dew point", "Equation", {{"P", 1.0}, {"VFR", 1.0}}, guess},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.label);
    json c = dew("PROPS_FLASH2W", form.basis, form.fix);
    if (!form.guess.is_null()) c["guess"] = form.guess;
    qvtest::ModelSystem s(qvtest::kCaseModel, c);
    ASSERT_TRUE(s.Ok()) << s.Error();
    const qvhost::NewtonResult r = s.Solve();
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    EXPECT_TRUE(s.LastSolve().verification.Stable());
    EXPECT_NEAR(s.Value("T"), dewT, 0.01);
    EXPECT_GT(s.Value("X1.WATER"), 0.99);
    if (!form.guess.is_null()) {
      EXPECT_EQ(s.LastSolve().restartedFrom, "ProcedurePV");
    }
  }
}

}  // namespace
