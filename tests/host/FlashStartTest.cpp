// How the host starts a flash's equation form: a dew or bubble point stated
// with the required vapour fraction starts from the procedure form at that
// vapour fraction and ends at its point; a case's own start that leads
// nowhere is tried again from the procedure form's answer; and a fixed
// phase fraction at a bound that leaves the answer loose says what to fix
// instead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "qvhost/SolveCase.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;

const json kFive = {"WATER", "ETHANOL", "BENZENE", "TOLUENE", "N-HEPTANE"};
const json kFiveZ = {
    {"WATER", 1e-5}, {"ETHANOL", 0.14289}, {"BENZENE", 0.2143}, {"TOLUENE", 0.2857}, {"N-HEPTANE", 0.3571}};
const json kAlkanes = {"WATER", "N-HEXANE", "N-HEPTANE"};
const json kAlkanesZ = {{"WATER", 0.5}, {"N-HEXANE", 0.25}, {"N-HEPTANE", 0.25}};

json FlashCase(const std::string& model, const json& components, const std::string& basis, const json& fix) {
  return {{"model", model},
          {"components", components},
          {"set", {{"FLASHBASIS", basis}, {"PROPMODE", "Rigorous"}}},
          {"fix", fix}};
}

struct Saturation {
  const char* name;
  const char* model;
  json components, z;
  const char* given;  // "P" or "T", fixed at `at`
  double at;
  double vfr;
  // The smooth free-water form with free water present needs X2.WATER above
  // its bound of 1: it stops on that bound, saying so.
  bool smoothStops = false;
};

// Each point from VFR in both equation forms against the procedure form
// at VF = VFR: T within 0.01 K, or P within 1e-4 of itself, where the
// smooth form's smoothing allows.
TEST(FlashStart, DewAndBubblePointsFromTheRequiredVapourFraction) {
  const Saturation cases[] = {
      {"three-phase dew point at 60 bar", "PROPS_FLASH3", kFive, kFiveZ, "P", 60.0, 1.0},
      {"three-phase dew pressure at 321.74 C", "PROPS_FLASH3", kFive, kFiveZ, "T", 321.74, 1.0},
      {"three-phase bubble point at 60 bar", "PROPS_FLASH3", kFive, kFiveZ, "P", 60.0, 0.0},
      {"three-phase dew point at 1 bar", "PROPS_FLASH3", kFive, kFiveZ, "P", 1.0, 1.0},
      {"free-water dew point, water forms first", "PROPS_FLASH2W", kAlkanes, kAlkanesZ, "P", 1.0, 1.0},
      {"free-water bubble point", "PROPS_FLASH2W", kAlkanes, kAlkanesZ, "P", 1.0, 0.0, true},
      {"free-water bubble pressure", "PROPS_FLASH2W", kAlkanes, kAlkanesZ, "T", 80.0, 0.0, true},
  };
  for (const Saturation& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string other = std::string(c.given) == "P" ? "T" : "P";
    json fix = {{c.given, c.at}, {"Z", c.z}};
    fix["VF"] = c.vfr;
    qvtest::ModelSystem procedure(
        c.model, FlashCase(c.model, c.components, std::string(c.given) == "P" ? "ProcedurePV" : "ProcedureTV", fix));
    ASSERT_TRUE(procedure.Ok()) << procedure.Error();
    ASSERT_TRUE(procedure.Solve().converged);
    const double expected = procedure.Value(other);
    fix.erase("VF");
    fix["VFR"] = c.vfr;
    for (const char* basis : {"Equation", "SmoothEquation"}) {
      SCOPED_TRACE(basis);
      qvtest::ModelSystem s(c.model, FlashCase(c.model, c.components, basis, fix));
      ASSERT_TRUE(s.Ok()) << s.Error();
      const qvhost::NewtonResult r = s.Solve();
      const bool smooth = std::string(basis) == "SmoothEquation";
      if (smooth && c.smoothStops) {
        EXPECT_FALSE(r.converged);
        EXPECT_NE(r.message.find("X2.WATER is held at its upper bound 1 with free water present"), std::string::npos)
            << r.message;
        continue;
      }
      // The smooth form holds a liquid that does not split as two alike
      // at half each: the run stops, saying so.
      if (smooth && r.stop == qvhost::Stop::kAlike) {
        EXPECT_NE(r.message.find("the feed does not split"), std::string::npos) << r.message;
        continue;
      }
      ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
      EXPECT_TRUE(s.LastSolve().start.used);
      EXPECT_EQ(s.LastSolve().start.from, std::string(c.given) == "P" ? "ProcedurePV" : "ProcedureTV");
      // The smooth form's phases change over a width of about the root
      // of FLASHSMOOTHTOL (1e-6): its point lies that far inside, and a
      // warning says so where it is off by more than 0.01 K.
      for (const std::string& w : s.LastSolve().warnings)
        EXPECT_TRUE(smooth && w.rfind("the SmoothEquation form's ", 0) == 0) << w;
      if (other == "T")
        EXPECT_NEAR(s.Value("T"), expected, smooth ? 0.1 : 0.01);
      else
        EXPECT_NEAR(s.Value("P"), expected, (smooth ? 1e-3 : 1e-4) * expected);
      EXPECT_NEAR(s.Value("VF"), c.vfr, smooth ? 1e-3 : 1e-6);
    }
  }
}

// The SmoothEquation free-water forms with free water present need
// X2.WATER above its bound of 1: the stop names that limit and what the
// Equation form gives, as tried, which is what that form then gives, free
// water and all; it does not send the user to look for a cause in the case.
TEST(FlashStart, TheSmoothFreeWaterFormsStopNamesItsLimit) {
  const struct {
    const char* model;
    json components, z;
    double t;
  } cases[] = {
      {"PROPS_FLASH2W", {"WATER", "TOLUENE"}, {{"WATER", 0.5}, {"TOLUENE", 0.5}}, 50.0},
      {"PROPS_LWE", {"WATER", "TOLUENE", "BENZENE"}, {{"WATER", 0.9}, {"TOLUENE", 0.05}, {"BENZENE", 0.05}}, 25.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const json fix = {{"T", c.t}, {"P", 1.0}, {"Z", c.z}};
    qvtest::ModelSystem smooth(c.model, FlashCase(c.model, c.components, "SmoothEquation", fix));
    ASSERT_TRUE(smooth.Ok()) << smooth.Error();
    const qvhost::NewtonResult r = smooth.Solve();
    EXPECT_FALSE(r.converged);
    EXPECT_NE(r.message.find("X2.WATER is held at its upper bound 1 with free water present (LF2 "), std::string::npos)
        << r.message;
    const std::string tried =
        "the SmoothEquation free-water form's smoothed equations need X2.WATER above 1 at this state, which its "
        "bound does not allow; the Equation form (the case with FLASHBASIS \"Equation\", tried) converges: ";
    const std::size_t at = r.message.find(tried);
    ASSERT_NE(at, std::string::npos) << r.message;
    EXPECT_EQ(r.message.find("another unit"), std::string::npos) << r.message;
    qvtest::ModelSystem exact(c.model, FlashCase(c.model, c.components, "Equation", fix));
    ASSERT_TRUE(exact.Ok()) << exact.Error();
    const qvhost::NewtonResult e = exact.Solve();
    ASSERT_TRUE(e.converged) << e.stop << ": " << e.message;
    EXPECT_GT(exact.Value("LF2"), 0.4);
    char state[80];
    std::snprintf(state, sizeof state, "LF1 %.6g, LF2 %.6g", exact.Value("LF1"), exact.Value("LF2"));
    EXPECT_NE(r.message.find(state, at), std::string::npos) << state << "\n" << r.message;
  }
}

// The SmoothEquation three-phase form holds an absent liquid at a
// stationary point of the tangent plane other than the present liquid's:
// where there is one, the form reaches the stable state (water and toluene
// boiling at 212 C and 20 bar: VF 0.682 beside one liquid, as the Equation
// form has it) from the defaults, and from a start that gives both liquids
// one composition, solved again from one liquid; where the trials find
// none (water and methanol, one liquid), it stops "alike", saying so.
TEST(FlashStart, TheSmoothThreePhaseFormHoldsAnAbsentLiquidApart) {
  const json toluene = {{"WATER", 0.37}, {"TOLUENE", 0.63}};
  const json fix = {{"T", 212.0}, {"P", 20.0}, {"Z", toluene}};
  qvtest::ModelSystem exact("PROPS_FLASH3", FlashCase("PROPS_FLASH3", {"WATER", "TOLUENE"}, "Equation", fix));
  ASSERT_TRUE(exact.Ok()) << exact.Error();
  ASSERT_TRUE(exact.Solve().converged);
  const json alike = {{"X1", {{"WATER", 0.05}, {"TOLUENE", 0.95}}}, {"X2", {{"WATER", 0.05}, {"TOLUENE", 0.95}}}};
  for (const json& guess : {json(), alike}) {
    SCOPED_TRACE(guess.dump());
    json c = FlashCase("PROPS_FLASH3", {"WATER", "TOLUENE"}, "SmoothEquation", fix);
    if (!guess.is_null()) c["guess"] = guess;
    qvtest::ModelSystem smooth("PROPS_FLASH3", c);
    ASSERT_TRUE(smooth.Ok()) << smooth.Error();
    const qvhost::NewtonResult r = smooth.Solve();
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    EXPECT_TRUE(smooth.LastSolve().verification.Stable());
    EXPECT_NEAR(smooth.Value("VF"), exact.Value("VF"), 1e-4);
    EXPECT_LT(std::min(smooth.Value("LF1"), smooth.Value("LF2")), 1e-5);
  }

  const json methanol = {{"T", 23.0}, {"P", 1.0}, {"Z", {{"WATER", 0.85}, {"METHANOL", 0.15}}}};
  qvtest::ModelSystem halves("PROPS_FLASH3",
                             FlashCase("PROPS_FLASH3", {"WATER", "METHANOL"}, "SmoothEquation", methanol));
  ASSERT_TRUE(halves.Ok()) << halves.Error();
  const qvhost::NewtonResult stopped = halves.Solve();
  EXPECT_EQ(stopped.stop, qvhost::Stop::kAlike);
  EXPECT_NE(stopped.message.find("with no answer where either is absent (the tangent plane has no other stationary "
                                 "point to hold one at): the Equation form gives it as one liquid"),
            std::string::npos)
      << stopped.message;
}

// A free-water bubble point, by ProcedurePV and by VFR 0 in the Equation
// form, is where the same model's T-P flash at that P forms vapour: none
// 0.05 K below, some 0.05 K above. Where an aqueous liquid that holds more
// than a trace of the organics would form, which the model's pure free
// water cannot hold, the point says so and names the model that holds it.
TEST(FlashStart, AFreeWaterBubblePointIsWhereTheModelsOwnFlashBoils) {
  const struct {
    const char* name;
    json z;
    double p;
    bool aqueous;  // an aqueous liquid would form: warned
  } cases[] = {
      {"water, butanol, ethyl acetate, toluene at 12 bar",
       {{"WATER", 0.85}, {"1-BUTANOL", 0.034}, {"ETHYL-ACETATE", 0.044}, {"TOLUENE", 0.072}},
       12.0,
       true},
      {"water, butanol, toluene at 5 bar", {{"WATER", 0.8}, {"1-BUTANOL", 0.08}, {"TOLUENE", 0.12}}, 5.0, true},
      {"water, butanol, ethyl acetate at 8 bar",
       {{"WATER", 0.88}, {"1-BUTANOL", 0.05}, {"ETHYL-ACETATE", 0.07}},
       8.0,
       false},
      {"water, benzene at 3 bar (a heteroazeotrope)", {{"WATER", 0.95}, {"BENZENE", 0.05}}, 3.0, false},
      {"water, benzene, toluene at 5 bar", {{"WATER", 0.7}, {"BENZENE", 0.2}, {"TOLUENE", 0.1}}, 5.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json components = json::array();
    for (const auto& item : c.z.items()) components.push_back(item.key());
    for (const char* basis : {"ProcedurePV", "Equation"}) {
      SCOPED_TRACE(basis);
      json fix = {{"P", c.p}, {"Z", c.z}};
      fix[std::string(basis) == "Equation" ? "VFR" : "VF"] = 0.0;
      qvtest::ModelSystem bubble("PROPS_FLASH2W", FlashCase("PROPS_FLASH2W", components, basis, fix));
      ASSERT_TRUE(bubble.Ok()) << bubble.Error();
      const qvhost::NewtonResult r = bubble.Solve();
      ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
      const std::vector<std::string>& warnings = bubble.LastSolve().warnings;
      if (c.aqueous) {
        ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
        EXPECT_EQ(warnings[0].rfind("an aqueous liquid would form", 0), 0u) << warnings[0];
        // What PROPS_FLASH3 holds there: ThreePhaseAdviceTest.cpp.
        EXPECT_NE(warnings[0].find("the model holds no further liquid: PROPS_FLASH3 holds two liquids"),
                  std::string::npos);
        continue;
      }
      EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
      const double t = bubble.Value("T");
      for (const double dt : {-0.05, 0.05}) {
        qvtest::ModelSystem flash("PROPS_FLASH2W", FlashCase("PROPS_FLASH2W", components, "Procedure",
                                                             {{"T", t + dt}, {"P", c.p}, {"Z", c.z}}));
        ASSERT_TRUE(flash.Solve().converged) << "at " << t + dt << " C";
        EXPECT_TRUE(flash.LastSolve().warnings.empty()) << ::testing::PrintToString(flash.LastSolve().warnings);
        if (dt < 0)
          EXPECT_LT(flash.Value("VF"), 1e-9) << "at " << t + dt << " C";
        else
          EXPECT_GT(flash.Value("VF"), 1e-4) << "at " << t + dt << " C";
      }
    }
  }
}

// Just below the heteroazeotrope of water and benzene (its bubble point at
// 3 bar lies at 102.29 C) the feed is two liquids: benzene's in liquid 1,
// the water free, no vapour. The vapour over a liquid 1 of nearly pure
// water lies lower in Gibbs energy there, but the benzene liquid would form
// from it.
TEST(FlashStart, BelowAHeteroazeotropeTwoLiquidsAndNoVapour) {
  const json components = {"WATER", "BENZENE"};
  const json z = {{"WATER", 0.95}, {"BENZENE", 0.05}};
  for (const double t : {102.0, 102.25}) {
    for (const char* basis : {"Procedure", "Equation"}) {
      SCOPED_TRACE(std::string(basis) + " at " + std::to_string(t));
      qvtest::ModelSystem s("PROPS_FLASH2W",
                            FlashCase("PROPS_FLASH2W", components, basis, {{"T", t}, {"P", 3.0}, {"Z", z}}));
      const qvhost::NewtonResult r = s.Solve();
      ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
      EXPECT_TRUE(s.LastSolve().verification.checked);
      EXPECT_TRUE(s.LastSolve().verification.found.empty());
      EXPECT_TRUE(s.LastSolve().warnings.empty()) << ::testing::PrintToString(s.LastSolve().warnings);
      EXPECT_NEAR(s.Value("VF"), 0.0, 1e-9);
      EXPECT_GT(s.Value("X1.BENZENE"), 0.99);
      EXPECT_NEAR(s.Value("LF2"), 0.9497, 1e-4);
    }
  }
}

// A three-phase case's start that leads nowhere (liquid 2 started as the
// vapour, all but absent): solved again from the procedure form's answer,
// where liquid 2 is absent at liquid 1's composition. Its lock, which the
// procedure form does not solve, left at 0 by the failed solve, started the
// two liquids alike and the retry stopped "undetermined" on them; started
// where the case started it, the retry reaches the answer.
TEST(FlashStart, ARetryStartsWhatTheProcedureFormDoesNotSolveAsTheCaseDid) {
  const json components = {"WATER", "ETHYL-ACETATE", "ETHANOL", "N-HEPTANE"};
  const json z = {{"WATER", 0.8811420195033547},
                  {"ETHYL-ACETATE", 0.03235408609348842},
                  {"ETHANOL", 0.051298031571102846},
                  {"N-HEPTANE", 0.03520586283205404}};
  json c =
      FlashCase("PROPS_FLASH3", components, "Equation", {{"T", 54.76652617559199}, {"P", 0.177667352363373}, {"Z", z}});
  const json aqueous = {{"WATER", 0.9950607954396965},
                        {"ETHYL-ACETATE", 0.0005252007567851083},
                        {"ETHANOL", 0.004413935156907528},
                        {"N-HEPTANE", 6.864661091320113e-08}};
  c["guess"] = {{"LF1", 0.9325858759621181},
                {"LF2", 0.0},
                {"VF", 0.06741412403788205},
                {"X1",
                 {{"WATER", 0.8729071376665551},
                  {"ETHYL-ACETATE", 0.03465491058524087},
                  {"ETHANOL", 0.054687156768618676},
                  {"N-HEPTANE", 0.03775079497958533}}},
                {"X2", aqueous},
                {"Y", aqueous}};
  qvtest::ModelSystem s("PROPS_FLASH3", c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  const qvhost::NewtonResult r = s.Solve();
  ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
  EXPECT_TRUE(s.LastSolve().start.retried);
  EXPECT_TRUE(s.LastSolve().verification.Stable());
  EXPECT_NEAR(s.Value("VF"), 0.9326, 1e-4);
  EXPECT_LT(s.Value("LF2"), 1e-9);
}

// A VFR past 1 (below 0) states a vapour beyond its dew point (a liquid
// short of its bubble point): the equation form starts from that point, says
// so naming VFR, and ends beyond it, the forming phase summing to 2 - VFR
// (to 1 + VFR).
TEST(FlashStart, AVfrBeyondZeroOrOneStartsFromThePointItPasses) {
  const json components = {"BENZENE", "TOLUENE", "N-HEXANE"};
  const json z = {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}};
  const struct {
    double vfr;
    const char* note;
    double point;  // the dew (bubble) temperature at VFR 1 (0)
    const char* forming;
  } cases[] = {{1.2, "VFR 1.2 lies beyond 1: started from the dew point (VF 1)", 94.2279, "X"},
               {-0.2, "VFR -0.2 lies below 0: started from the bubble point (VF 0)", 85.6111, "Y"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vfr);
    qvtest::ModelSystem s("PROPS_FLASH2",
                          FlashCase("PROPS_FLASH2", components, "Equation", {{"P", 1.0}, {"VFR", c.vfr}, {"Z", z}}));
    ASSERT_TRUE(s.Ok()) << s.Error();
    const qvhost::NewtonResult r = s.Solve();
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    EXPECT_TRUE(s.LastSolve().warnings.empty()) << ::testing::PrintToString(s.LastSolve().warnings);
    EXPECT_TRUE(s.LastSolve().start.used);
    EXPECT_EQ(s.LastSolve().start.note, c.note);
    EXPECT_GT((s.Value("T") - c.point) * c.vfr, 0.0);
    double sum = 0.0;
    for (const auto& name : components) sum += s.Value(std::string(c.forming) + "." + name.get<std::string>());
    EXPECT_NEAR(sum, c.vfr > 1.0 ? 2.0 - c.vfr : 1.0 + c.vfr, 1e-8);
  }
}

// Every composition started by the case, at a point that is no answer (the
// vapour and the liquid swapped, far from the temperature's state): the
// solve is tried again from the procedure form's answer, as the same case
// without the start values is solved, with a warning that names the first
// stop.
TEST(FlashStart, ACasesStartThatFailsIsTriedFromTheProcedureForm) {
  json c = FlashCase("PROPS_FLASH2", {"BENZENE", "TOLUENE", "N-HEXANE"}, "Equation",
                     {{"T", 90.0}, {"P", 1.0}, {"Z", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}}});
  c["guess"] = {{"VF", 1.0},
                {"X", {{"BENZENE", 1e-9}, {"TOLUENE", 1e-9}, {"N-HEXANE", 1.0}}},
                {"Y", {{"BENZENE", 1e-9}, {"TOLUENE", 1.0}, {"N-HEXANE", 1e-9}}}};
  qvtest::ModelSystem s("PROPS_FLASH2", c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  qvhost::NewtonOptions few;
  few.maxIterations = 2;  // the case's own start cannot get there in two
  const qvhost::NewtonResult r = s.Solve(few);
  ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
  EXPECT_NEAR(s.Value("VF"), 0.529970, 1e-6);
  const qvhost::CaseSolve& solve = s.LastSolve();
  EXPECT_TRUE(solve.start.retried);
  EXPECT_EQ(qvhost::ProcedureStartJson(solve.start)["from"], "Procedure");
  ASSERT_EQ(solve.warnings.size(), 1u);
  EXPECT_NE(solve.warnings[0].find("the case's start values led to no answer (stop \"iterations\""), std::string::npos)
      << solve.warnings[0];
  EXPECT_NE(solve.warnings[0].find("solved again from the Procedure form's answer"), std::string::npos);

  // Where they lead to the answer, the start is the case's.
  qvtest::ModelSystem own("PROPS_FLASH2", c);
  ASSERT_TRUE(own.Solve().converged);
  EXPECT_FALSE(own.LastSolve().start.retried);
  EXPECT_TRUE(own.LastSolve().warnings.empty());
  EXPECT_EQ(qvhost::ProcedureStartJson(own.LastSolve().start)["from"], "case");
}

// All vapour at a given pressure, from a start on the line of such answers
// with no procedure form to fall back on: undetermined, and the message says
// to state the dew point with VFR.
TEST(FlashStart, ALooseAllVapourAnswerSaysToFixVfr) {
  json c = FlashCase("PROPS_FLASH2", {"BENZENE", "TOLUENE", "N-HEXANE"}, "Equation",
                     {{"P", 1.0}, {"VF", 1.0}, {"Z", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}}});
  c["guess"] = {{"T", 130.0},
                {"LF", 0.0},
                {"Y", {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}}},
                {"X", {{"BENZENE", 0.3}, {"TOLUENE", 0.6}, {"N-HEXANE", 0.1}}}};
  qvtest::ModelSystem s("PROPS_FLASH2", c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  // No document: no procedure-form start and no second try.
  const qvhost::CaseSolve solve = qvhost::SolveCase(qvtest::Library(), s.Host(), json());
  EXPECT_FALSE(solve.result.converged);
  EXPECT_EQ(solve.result.stop, qvhost::Stop::kUndetermined);
  EXPECT_NE(solve.result.message.find("fix VFR 1 in place of VF for the dew point"), std::string::npos)
      << solve.result.message;
}

// All liquid at a given temperature, started far along the line of such
// answers (some 7000 bar over a bubble pressure of 1.3), where the
// equations flatten and the rank check alone once took the point for
// determined: undetermined, and the message says where the answer lies.
TEST(FlashStart, AnAllLiquidAnswerFarAlongItsLineIsUndetermined) {
  const json z = {{"WATER", 1e-5},        {"METHANOL", 0.1428557}, {"BENZENE", 0.2142836},
                  {"TOLUENE", 0.2142836}, {"N-HEXANE", 0.2142836}, {"N-HEPTANE", 0.2142836}};
  json c = FlashCase("PROPS_FLASH2W", {"WATER", "METHANOL", "BENZENE", "TOLUENE", "N-HEXANE", "N-HEPTANE"}, "Equation",
                     {{"T", 65.71054}, {"VF", 0.0}, {"Z", z}});
  c["guess"] = {{"P", 7043.6},
                {"LF1", 1.0},
                {"LF2", 0.0},
                {"VFACTOR", 0.9998},
                {"L2FACTOR", 0.9992},
                {"X1", z},
                {"X2", {{"WATER", 8.1e-4}}}};
  qvtest::ModelSystem s("PROPS_FLASH2W", c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  // No document: no procedure-form start and no second try.
  const qvhost::CaseSolve solve = qvhost::SolveCase(qvtest::Library(), s.Host(), json());
  EXPECT_FALSE(solve.result.converged) << "converged at " << s.Value("P") << " bar";
  EXPECT_EQ(solve.result.stop, qvhost::Stop::kUndetermined);
  EXPECT_NE(solve.result.message.find("fix VFR 0 in place of VF for the bubble point"), std::string::npos)
      << solve.result.message;
}

// The procedure forms state a dew or bubble point by VF itself: where one
// leaves the absent vapour's factor loose (VF fixed at 0, started off the
// factor's bound), the message names it and gives no advice for VFR.
TEST(FlashStart, AProcedureFormIsNotToldToFixVfr) {
  json c = FlashCase(
      "PROPS_FLASH3", {"WATER", "BENZENE", "TOLUENE"}, "ProcedureTV",
      {{"T", 162.6149}, {"VF", 0.0}, {"Z", {{"WATER", 0.7940906}, {"BENZENE", 0.1029547}, {"TOLUENE", 0.1029547}}}});
  c["guess"] = {{"P", 12.07}, {"LF1", 0.0}, {"LF2", 0.794}};
  qvtest::ModelSystem s("PROPS_FLASH3", c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  const qvhost::NewtonResult result = s.Solve();
  if (result.converged) return;
  EXPECT_EQ(result.stop, qvhost::Stop::kUndetermined) << result.message;
  EXPECT_EQ(result.message.find("fix VFR"), std::string::npos) << result.message;
}

}  // namespace
