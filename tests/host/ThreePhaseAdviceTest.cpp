// A free-water bubble point whose liquid would split names PROPS_FLASH3,
// which holds two liquids: the warning says what PROPS_FLASH3's own flash
// holds at that T and P and where its own bubble point lies, and
// PROPS_FLASH3 itself, solved there and at that pressure's bubble point,
// agrees: two liquids and no vapour, or, where the feed boils there and
// what is left no longer splits, one liquid beside the vapour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "qvhost/SolveCase.h"
#include "qvhost/Solver.h"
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
    const char* holds;   // what PROPS_FLASH3 holds, as the warning says
    int liquids;         // PROPS_FLASH3's liquids there
    double above;        // its bubble point less the free-water model's, at least
  } cases[] = {
      {"water, n-hexane, toluene, methanol",
       {{"WATER", 0.85}, {"N-HEXANE", 0.052951}, {"TOLUENE", 0.047785}, {"METHANOL", 0.049264}},
       "an aqueous liquid would form",
       "two liquids and no vapour",
       2,
       10.0},
      {"water, methanol, benzene",
       {{"WATER", 0.95}, {"METHANOL", 0.025418}, {"BENZENE", 0.024582}},
       "a split of liquid 1 would form",
       "two liquids and no vapour",
       2,
       10.0},
      // Boiling over two liquids from 106.2 C, it splits no more at 111.5 C.
      {"water, 1-butanol, n-hexane",
       {{"WATER", 0.95}, {"1-BUTANOL", 0.039317}, {"N-HEXANE", 0.010683}},
       "an aqueous liquid would form",
       "one liquid beside the vapour",
       1,
       -10.0},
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
    const std::string holds =
        std::string("the model holds no further liquid: PROPS_FLASH3 holds ") + c.holds + " at this T and P (VF ";
    EXPECT_NE(w.find(holds), std::string::npos) << w;
    const std::string said = "its bubble point at 3 bar: ";
    const std::size_t at = w.find(said);
    ASSERT_NE(at, std::string::npos) << w;
    const double named = std::atof(w.c_str() + at + said.size());
    // 15 K and 70 K above the free-water model's; 5 K below it.
    EXPECT_GT(named, t + c.above);

    // PROPS_FLASH3 at the answer's T and P holds what the warning says.
    qvtest::ModelSystem there(qvtest::kCaseModel, AdviceCase("PROPS_FLASH3", c.z, flash3, {{"T", t}, {"P", p}}));
    ASSERT_TRUE(there.Ok()) << there.Error();
    ASSERT_TRUE(there.Solve().converged);
    if (c.liquids == 2) {
      EXPECT_EQ(there.Value("VF"), 0.0);
      EXPECT_GT(std::min(there.Value("LF1"), there.Value("LF2")), 1e-3);
    } else {
      EXPECT_GT(there.Value("VF"), 1e-3);
      EXPECT_LT(std::min(there.Value("LF1"), there.Value("LF2")), 1e-9);
    }
    // Its own bubble point at that P is the one named.
    json own = flash3;
    own["FLASHBASIS"] = "ProcedurePV";
    qvtest::ModelSystem point(qvtest::kCaseModel, AdviceCase("PROPS_FLASH3", c.z, own, {{"P", p}, {"VF", 0.0}}));
    ASSERT_TRUE(point.Ok()) << point.Error();
    ASSERT_TRUE(point.Solve().converged);
    EXPECT_NEAR(point.Value("T"), named, 1e-3);
  }
}

// Water and toluene at 80 C and 1 bar with LF1 and LF2 of at most 0.2:
// the procedure form stops on those bounds, its advice tried and
// converged, and the equation form from the defaults, where the case's run
// starts it then, stops with two alike toluene liquids, the equations
// leaving LF1 and LF2 loose. That stop leads with the procedure form's
// advice, which, followed, reaches the stable split: two liquids of about
// half each, no vapour.
TEST(ThreePhaseAdvice, AStopLedByTheCasesOwnBoundsAnEarlierSolveMet) {
  const json z = {{"WATER", 0.5}, {"TOLUENE", 0.5}};
  json c = AdviceCase("PROPS_FLASH3", z, {{"PROPMODE", "Rigorous"}}, {{"T", 80.0}, {"P", 1.0}});
  c["bounds"] = {{"LF1", {nullptr, 0.2}}, {"LF2", {nullptr, 0.2}}};
  json procedureForm = c;
  procedureForm["set"]["FLASHBASIS"] = "Procedure";
  qvtest::ModelSystem procedure(qvtest::kCaseModel, procedureForm);
  ASSERT_TRUE(procedure.Ok()) << procedure.Error();
  const qvhost::NewtonResult earlier = procedure.Solve();
  ASSERT_EQ(earlier.adviceTried, qvhost::AdviceTried::kConverged) << earlier.message;

  qvtest::ModelSystem equation(qvtest::kCaseModel, c);
  ASSERT_TRUE(equation.Ok()) << equation.Error();
  qvhost::NewtonResult stop = qvhost::SolveNewton(equation.Host());
  ASSERT_EQ(stop.stop, qvhost::Stop::kUndetermined) << stop.message;
  const std::string loose = stop.message;
  qvhost::LeadWithTriedAdvice(stop, earlier, "the Procedure form");
  const std::string lead =
      "the Procedure form, whose answer would have started this solve, stopped on the case's own bounds "
      "(\"bounds\") that hold the answer out: the answer lies past LF1's upper bound 2.000e-01, LF2's upper bound "
      "2.000e-01: a case widens a variable's bounds under \"bounds\" ([lower, upper], null keeping a bound), as "
      "\"bounds\": {\"LF1\": [null, 1], \"LF2\": [null, 1]} (tried from its start: with them the solve converges); ";
  EXPECT_EQ(stop.message, lead + loose);
  EXPECT_EQ(stop.adviceTried, qvhost::AdviceTried::kConverged);

  // The case's own run, the equation form started by its procedure form,
  // leads so too.
  qvtest::ModelSystem run(qvtest::kCaseModel, c);
  ASSERT_TRUE(run.Ok()) << run.Error();
  const qvhost::NewtonResult ran = run.Solve();
  ASSERT_FALSE(ran.converged);
  EXPECT_EQ(ran.message.rfind(lead, 0), 0u) << ran.message;
  EXPECT_EQ(ran.adviceTried, qvhost::AdviceTried::kConverged);

  json followed = c;
  followed["bounds"] = json::parse(qvhost::BoundsEntry(stop.advice));
  qvtest::ModelSystem split(qvtest::kCaseModel, followed);
  ASSERT_TRUE(split.Ok()) << split.Error();
  ASSERT_TRUE(split.Solve().converged);
  EXPECT_TRUE(split.LastSolve().verification.Stable());
  EXPECT_EQ(split.Value("VF"), 0.0);
  EXPECT_NEAR(split.Value("LF1") + split.Value("LF2"), 1.0, 1e-12);
  EXPECT_GT(std::min(split.Value("LF1"), split.Value("LF2")), 0.45);
}

}  // namespace
