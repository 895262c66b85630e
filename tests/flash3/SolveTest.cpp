// The example cases solved by Newton from the models' defaults and the cases'
// guesses: each flash by the equation forms, rigorous and local, agrees with
// the routine's three-phase flash (the procedure form), and the results
// stand against measured data: the boiling point of water and toluene with
// two liquids, the mutual solubilities of water and 1-butanol.
#include <cmath>
#include <string>
#include <vector>

#include "Cases.h"

namespace flash3test {
namespace {

// The equation forms within 15 iterations, and the same state as the
// routine's flash to the digits the flashes are converged to.
void AgreeWithTheRoutine(const std::string& base, const Names& scalars) {
  Solved procedure(Example(base + "-procedure"));
  for (const char* form : {"", "-local"}) {
    SCOPED_TRACE(base + form);
    Solved eq(Example(base + form));
    EXPECT_LE(eq.result.iterations, 15);
    ExpectSameFlash(eq, procedure, scalars, {"Y", "X1", "X2"}, 1e-7);
  }
}

// Water and toluene boil at one atmosphere with both liquids present at one
// temperature, the heteroazeotrope (84.1 °C measured; the vapour about 0.556
// water), whatever the vapour fraction; the liquids are nearly pure.
TEST(Flash3Solve, WaterAndTolueneBoilWithTwoLiquids) {
  AgreeWithTheRoutine("flash3-water-toluene-boiling", {"T", "LF1", "LF2", "HV", "HL1", "HL2"});
  Solved eq(Example("flash3-water-toluene-boiling"));
  EXPECT_NEAR(eq("T"), 84.1, 0.6);
  EXPECT_NEAR(eq("Y.WATER"), 0.556, 0.01);
  EXPECT_LT(eq("X1.WATER"), 0.01);
  EXPECT_GT(eq("X2.WATER"), 0.999);
  // Another vapour fraction: the same temperature and phases, other amounts.
  json c = Example("flash3-water-toluene-boiling");
  c["fix"]["VF"] = 0.6;
  Solved more(c);
  EXPECT_NEAR(more("T"), eq("T"), 1e-8);
  EXPECT_NEAR(more("Y.WATER"), eq("Y.WATER"), 1e-8);
  EXPECT_LT(more("LF1") + more("LF2"), eq("LF1") + eq("LF2"));
}

// Water and 1-butanol at 25 °C split into liquids of 0.512 and 0.981 water,
// the measured solubilities the activity model is fitted to; a little vapour
// fixes the pressure, under which the liquids hardly change.
TEST(Flash3Solve, WaterAndButanolSplitAt25C) {
  AgreeWithTheRoutine("flash3-water-butanol", {"P", "LF1", "LF2", "HV", "HL1", "HL2"});
  Solved eq(Example("flash3-water-butanol"));
  EXPECT_NEAR(eq("X1.WATER"), 0.512, 0.003);
  EXPECT_NEAR(eq("X2.WATER"), 0.9813, 0.003);
  // The liquid amounts follow the lever rule on the feed's water.
  const double z = 0.8, vf = 0.01;
  EXPECT_NEAR(eq("LF1") * eq("X1.WATER") + eq("LF2") * eq("X2.WATER") + vf * eq("Y.WATER"), z, 1e-10);
  // Liquid 2, the water-rich one, is the denser.
  EXPECT_GT(eq("RHOML2"), eq("RHOML1"));
}

// An isentropic expansion with the entropy model: from 78 °C and one
// atmosphere to 0.8 bar at the same entropy, the three-phase mixture cools
// and boils further; at the temperature it finds, the flash at given T and
// P has the entropy it was given.
TEST(Flash3Solve, IsentropicExpansionKeepsTheEntropy) {
  const json c = Example("flash3-entropy-isentropic");
  Solved s(c);
  EXPECT_LE(s.result.iterations, 15);
  EXPECT_LT(s("T"), 78.0);
  EXPECT_GT(s("VF"), 0.0);
  EXPECT_GT(s("LF2"), 0.0);
  json tp = c;
  tp["fix"].erase("S");
  tp["fix"]["T"] = s("T");
  tp["guess"].erase("T");
  tp["guess"]["S"] = 70.0;
  Solved at(tp);
  EXPECT_NEAR(at("S"), c["fix"]["S"].get<double>(), 1e-8);
  EXPECT_NEAR(at("VF"), s("VF"), 1e-8);
  EXPECT_NEAR(at("H"), s("H"), 1e-10);
}

// Water, 1-butanol and methanol: two liquids at 30 °C, one at 60 °C, where
// the stability test locks liquid 2 out (its K-values doubled, its phase
// factor clear of 0, no amount). Split, the equation form agrees with the
// routine's flash; mixed, with the two-phase flash of the same stream.
TEST(Flash3Solve, SecondLiquidOnlyBelowSomeTemperature) {
  Solved split(Example("flash3-water-butanol-methanol-split"));
  Solved procedure(Example("flash3-water-butanol-methanol-split-procedure"));
  EXPECT_LE(split.result.iterations, 15);
  // Solved to the residual test: a lock lands on 0 within rounding, which
  // the 32-bit build leaves at a few 1e-15.
  EXPECT_NEAR(split("LOCK1"), 0.0, 1e-12);
  EXPECT_NEAR(split("LOCK2"), 0.0, 1e-12);
  EXPECT_GT(split("LF2"), 0.3);
  ExpectSameFlash(split, procedure, {"P", "LF1", "LF2"}, {"X1", "X2"}, 1e-7);

  const json c = Example("flash3-water-butanol-methanol-mixed");
  Solved mixed(c);
  EXPECT_LE(mixed.result.iterations, 15);
  EXPECT_NEAR(mixed("LOCK1"), 0.0, 1e-12);
  EXPECT_NEAR(mixed("LOCK2"), 1.0, 1e-12);
  EXPECT_NEAR(mixed("LF2"), 0.0, 1e-9);
  EXPECT_GT(mixed("L2FACTOR"), 0.4);
  Solved flash2(
      VapourLiquidFlash(c, "Equation", {{"P", 0.3}, {"X", c["guess"]["X1"]}, {"Y", c["guess"]["Y"]}, {"LF", 0.99}}));
  EXPECT_NEAR(mixed("P"), flash2("P"), 1e-7);
  for (const std::string& k : mixed.components) {
    EXPECT_NEAR(mixed("X1." + k), flash2("X." + k), 1e-7) << k;
    EXPECT_NEAR(mixed("Y." + k), flash2("Y." + k), 1e-7) << k;
  }
}

// Water and 1-butanol 0.8/0.2 at 25 °C and one atmosphere with the
// stability check.
json ButanolCase(const char* efficiency, const json& guess) {
  const json feed = {{"WATER", 0.8}, {"1-BUTANOL", 0.2}};
  json c = {
      {"model", "PROPS_FLASH3"},
      {"components", {"WATER", "1-BUTANOL"}},
      {"set",
       {{"FLASHBASIS", "Equation"}, {"PROPMODE", "Rigorous"}, {"LLSTABILITYCHECK", "On"}, {"EFFTYPE", efficiency}}},
      {"fix", {{"T", 25.0}, {"P", 1.01325}, {"Z", feed}}},
      {"guess", guess}};
  if (std::string(efficiency) == "Murphree") c["fix"]["YIN"] = feed;
  return c;
}

// At the root of two liquids equal to the feed (where a solve from the
// defaults ended), the check finds two liquids and writes their split into
// X1, X2, LF1 and LF2, liquid 2 the denser: the measured solubilities, 0.49
// and 0.0187 of 1-butanol, in the amounts of the lever rule.
TEST(Flash3Solve, TwoEqualLiquidsAreSplitByTheStabilityCheck) {
  const json feed = {{"WATER", 0.8}, {"1-BUTANOL", 0.2}};
  for (const char* efficiency : {"Vaporization", "Murphree"}) {
    SCOPED_TRACE(efficiency);
    qvtest::ModelSystem s(
        "PROPS_FLASH3", ButanolCase(efficiency, {{"X1", feed}, {"X2", feed}, {"LF1", 1.0}, {"LF2", 0.0}, {"VF", 0.0}}));
    ASSERT_TRUE(s.Ok()) << s.Error();
    s.Residuals();
    EXPECT_NEAR(s.Value("X1.1-BUTANOL"), 0.488, 0.003);
    EXPECT_NEAR(s.Value("X2.1-BUTANOL"), 0.0187, 0.0005);
    EXPECT_NEAR(s.Value("LF1") + s.Value("LF2"), 1.0, 1e-12);
    EXPECT_NEAR(s.Value("LF1") * s.Value("X1.WATER") + s.Value("LF2") * s.Value("X2.WATER"), 0.8, 1e-10);
  }
}

// From the defaults the case reaches the two liquids of the routine's
// flash, not the root of two equal liquids.
TEST(Flash3Solve, FromTheDefaultsTheStabilityCheckReachesTwoLiquids) {
  for (const char* efficiency : {"Vaporization", "Murphree"}) {
    SCOPED_TRACE(efficiency);
    const json c = ButanolCase(efficiency, {{"VF", 0.5}});
    Solved s(c);
    ASSERT_TRUE(s.result.converged) << s.result.message;
    json routine = c;
    routine["set"]["FLASHBASIS"] = "Procedure";
    routine["set"].erase("EFFTYPE");
    routine["fix"].erase("YIN");
    routine.erase("guess");
    Solved procedure(routine);
    for (const char* v : {"LF1", "LF2", "X1.WATER", "X2.WATER"}) EXPECT_NEAR(s(v), procedure(v), 1e-7) << v;
    EXPECT_NEAR(s("VF"), 0.0, 1e-9);
  }
}

// The locks are the point's: the residuals at a point are the same whatever
// points were evaluated before, and the same as those of a new system there.
TEST(Flash3Solve, StabilityCheckResidualsAreThePointsOwn) {
  const json c = Example("flash3-water-butanol-methanol-split");
  Solved a(c);
  ASSERT_TRUE(a.result.converged) << a.result.message;
  qvtest::ModelSystem& s = a.system;
  const std::vector<double> answer = s.Host().Values(), there = s.Residuals();
  // Elsewhere: one liquid (the mixed state), then back.
  Solved b(Example("flash3-water-butanol-methanol-mixed"));
  ASSERT_EQ(b.system.Unknowns(), s.Unknowns());
  s.Host().SetValues(b.system.Host().Values());
  s.Residuals();
  s.Host().SetValues(answer);
  EXPECT_EQ(s.Residuals(), there);
  // Started again at the whole answer, a new system is there at once.
  json restart = c;
  restart["guess"] = json::object();
  for (int j = 0; j < s.Host().Unknowns(); ++j) restart["guess"][s.Host().UnknownName(j)] = answer[j];
  Solved again(restart);
  ASSERT_TRUE(again.result.converged) << again.result.message;
  EXPECT_LE(again.result.iterations, 1);
}

}  // namespace
}  // namespace flash3test
