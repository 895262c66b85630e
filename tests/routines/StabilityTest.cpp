// The liquid-liquid stability test behind the three-phase fit's locks: two
// liquids where the activity model splits the liquid the model holds (both
// locks 0), one liquid where it does not (the absent liquid locked), and a
// decision that stays put under the small steps of forward differences.
#include <algorithm>
#include <cmath>

#include "Fits.h"

namespace {

using rt::A;
using rt::R;
using rt::S;
using rt::SA;
using Vec = std::vector<double>;

class Stability : public ::testing::Test {
 protected:
  rt::Module mod{"QVPropMod"};
  rt::Module gpp{"gpp"};

  // The fit at T (°C) and 1 atm for liquids x1, x2 held at fractions lf1,
  // lf2; `method` and the key components as the model passes them.
  static std::vector<rt::Arg> Args(double t, const Vec& x1, const Vec& x2, double lf1, double lf2,
                                   const char* method = "Density", std::vector<std::string> keys = {"0"}) {
    std::vector<rt::Arg> a = rt::Flash3Par(t, 1.01325, x1, x2, x1);
    a[5] = R(lf1);
    a[6] = R(lf2);
    a[21] = S(method);
    a[22] = SA(std::move(keys));
    return a;
  }
};

TEST_F(Stability, LocksTellOneLiquidFromTwo) {
  struct Case {
    const char* label;
    std::vector<std::string> components;
    Vec x1, x2;
    double lf1, lf2;
    const char* method;
    std::vector<std::string> keys;
    double lock1, lock2;
  };
  const Case cases[] = {
      // Water and 1-butanol split at 25 °C, also before the model has split
      // its liquid.
      {"butanol split", {"WATER", "1-BUTANOL"}, {0.8, 0.2}, {0.8, 0.2}, 0.5, 0.5, "Density", {"0"}, 0, 0},
      {"butanol two liquids", {"WATER", "1-BUTANOL"}, {0.52, 0.48}, {0.98, 0.02}, 0.6, 0.4, "Density", {"0"}, 0, 0},
      // Methanol and water mix: one liquid, the one the model holds keeps
      // its label.
      {"miscible", {"METHANOL", "WATER"}, {0.3, 0.7}, {0.1, 0.9}, 0.4, 0.2, "Density", {"0"}, 0, 1},
      {"miscible as liquid 2", {"METHANOL", "WATER"}, {0.3, 0.7}, {0.3, 0.7}, 0.0, 0.6, "Density", {"0"}, 1, 0},
      // By key components, a single liquid rich in them is liquid 2.
      {"key-rich", {"METHANOL", "WATER"}, {0.7, 0.3}, {0.7, 0.3}, 0.6, 0.0, "Key components", {"0", "METHANOL"}, 1, 0},
      {"key-poor", {"METHANOL", "WATER"}, {0.2, 0.8}, {0.2, 0.8}, 0.6, 0.0, "Key components", {"0", "METHANOL"}, 0, 1},
      // Water beside toluene splits at its boiling point too.
      {"water-toluene", {"WATER", "TOLUENE"}, {0.5, 0.5}, {0.5, 0.5}, 0.8, 0.0, "Density", {"0"}, 0, 0},
      // A small but real second liquid near the plait point (tm -5e-6), which
      // the flash finds: two liquids here as well.
      {"near plait",
       {"WATER", "1-BUTANOL", "METHANOL"},
       {0.72, 0.18, 0.10},
       {0.72, 0.18, 0.10},
       1.0,
       0.0,
       "Density",
       {"0"},
       0,
       0},
      // All vapour: neither liquid present, whatever rounding leaves in the
      // two fractions; liquid 2 is locked and liquid 1 tested, every time.
      {"vapour", {"METHANOL", "WATER"}, {0.3, 0.7}, {0.6, 0.4}, 0.0, 0.0, "Density", {"0"}, 0, 1},
      {"vapour, liquid 2 by a hair", {"METHANOL", "WATER"}, {0.3, 0.7}, {0.6, 0.4}, 0.0, 3e-16, "Density", {"0"}, 0, 1},
      {"vapour, liquid 1 by a hair",
       {"METHANOL", "WATER"},
       {0.3, 0.7},
       {0.6, 0.4},
       2e-16,
       -1e-16,
       "Density",
       {"0"},
       0,
       1},
      {"vapour over water and toluene",
       {"WATER", "TOLUENE"},
       {0.001, 0.999},
       {0.999, 0.001},
       1e-17,
       2e-17,
       "Density",
       {"0"},
       0,
       1},
      // All liquid, one of them: the absent one is locked.
      {"all liquid 1", {"METHANOL", "WATER"}, {0.3, 0.7}, {0.3, 0.7}, 1.0, 0.0, "Density", {"0"}, 0, 1},
      {"all liquid 2", {"METHANOL", "WATER"}, {0.3, 0.7}, {0.3, 0.7}, 0.0, 1.0, "Density", {"0"}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    rt::List list(c.components);
    const std::string label = c.label;
    const double t = label == "water-toluene" ? 84.0 : label == "near plait" ? 85.0 : 25.0;
    rt::Call fit(mod, "JT55IF_gpl3pfkc", Args(t, c.x1, c.x2, c.lf1, c.lf2, c.method, c.keys), {0, 0, 0});
    ASSERT_EQ(fit.Run(), 0);
    EXPECT_EQ(fit.Out(1), c.lock1);
    EXPECT_EQ(fit.Out(2), c.lock2);
  }
}

// Before the model splits, liquid 2's K-values are fitted at the liquid the
// test found, near one of the two liquids of the routines' flash (whose
// alcohol-rich liquid holds about half water, as measured).
TEST_F(Stability, UnsplitLiquid2IsFittedWhereTheTestFoundIt) {
  rt::List list({"WATER", "1-BUTANOL"});
  rt::Call fit(mod, "JT55IF_gpl3pfkc", Args(25.0, {0.8, 0.2}, {0.8, 0.2}, 0.5, 0.5), {0, 0, 0});
  ASSERT_EQ(fit.Run(), 0);
  // The three-phase flash of gpp: its alcohol-rich liquid.
  rt::Call flash(gpp, "JT55IF_gpi3fh", {R(25.0), R(1.01325), A({0.8, 0.2}), S("FULL")}, {2, 2, 2, 0, 0, 0, 0, 0});
  ASSERT_EQ(flash.Run(), 0);
  const Vec x1 = flash.OutArray(1), x2 = flash.OutArray(2);
  EXPECT_NEAR(std::min(x1[0], x2[0]), 0.51, 0.02);
  // The trial is a stationary point of the test, not an equilibrium liquid
  // itself: its K-values lie near one liquid's.
  double nearest = 1e300;
  for (const Vec& x : {x1, x2}) {
    rt::Call k(gpp, "JT55IF_gpid0kx", {R(25.0), R(1.01325), A(x), A(x)}, {2});
    ASSERT_EQ(k.Run(), 0);
    double d = 0;
    for (int i = 0; i < 2; ++i) d = std::max(d, std::fabs(std::log(fit.InSlot(8, i) / k.Out(0, i))));
    nearest = std::min(nearest, d);
  }
  EXPECT_LT(nearest, 0.25);
  EXPECT_GT(std::fabs(std::log(fit.InSlot(8, 1) / fit.InSlot(7, 1))), 1.0) << "liquid 2 is not liquid 1";
}

// Walking a liquid across the boundary of the split flips the decision once;
// steps of 1e-6 about the point where it flipped do not flip it back.
TEST_F(Stability, DecisionHoldsUnderSmallSteps) {
  rt::List list({"WATER", "1-BUTANOL"});
  auto liquid = [](double water) { return Vec{water, 1.0 - water}; };
  rt::Call fit(mod, "JT55IF_gpl3pfkc", Args(25.0, liquid(0.40), liquid(0.40), 1.0, 0.0), {0, 0, 0});
  ASSERT_EQ(fit.Run(), 0);
  ASSERT_EQ(fit.Out(2), 1.0) << "0.40 water in 1-butanol is one liquid";
  double flipped = -1;
  int flips = 0;
  for (double water = 0.40; water <= 0.70; water += 0.002) {
    fit.In(2) = A(liquid(water));
    fit.In(3) = A(liquid(water));
    ASSERT_EQ(fit.Run(), 0);
    const bool two = fit.Out(2) == 0.0;
    if (two && flipped < 0) flipped = water;
    flips += two != (flipped >= 0 && water >= flipped ? true : false);
  }
  ASSERT_GT(flipped, 0.45);
  EXPECT_LT(flipped, 0.58);
  EXPECT_EQ(flips, 0);
  for (double step : {1e-6, -1e-6, 2e-6, -2e-6}) {
    fit.In(2) = A(liquid(flipped + step));
    fit.In(3) = A(liquid(flipped + step));
    ASSERT_EQ(fit.Run(), 0);
    EXPECT_EQ(fit.Out(2), 0.0) << step;
  }
}

}  // namespace

namespace {

// In a vapour both liquids are absent; a forward difference steps one
// fraction by 1e-6, which must not move the label of the single liquid (and
// swap the locks, a derivative of 1e6). A liquid that clearly holds more
// takes the label.
TEST_F(Stability, VapourLabelHoldsUnderDifferenceSteps) {
  rt::List list({"METHANOL", "WATER"});
  const Vec x1 = {0.3, 0.7}, x2 = {0.6, 0.4};
  rt::Call fit(mod, "JT55IF_gpl3pfkc", Args(25.0, x1, x2, 0.0, 0.0), {0, 0, 0});
  ASSERT_EQ(fit.Run(), 0);
  ASSERT_EQ(fit.Out(1), 0.0);
  ASSERT_EQ(fit.Out(2), 1.0);
  struct Step {
    double lf1, lf2, lock1, lock2;
  };
  const Step steps[] = {
      {0.0, 1e-6, 0, 1}, {1e-6, 0.0, 0, 1},       {0.0, 2e-6, 0, 1},  // difference steps
      {0.0, 0.3, 1, 0},                                               // liquid 2 holds more: it is the liquid
      {1e-6, 0.3, 1, 0}, {0.3, 0.3 + 1e-6, 1, 0},                     // and keeps the label under steps
      {0.6, 0.3, 0, 1},                                               // until liquid 1 clearly holds more
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.lf1) + " " + std::to_string(s.lf2));
    fit.In(5) = R(s.lf1);
    fit.In(6) = R(s.lf2);
    ASSERT_EQ(fit.Run(), 0);
    EXPECT_EQ(fit.Out(1), s.lock1);
    EXPECT_EQ(fit.Out(2), s.lock2);
  }
}

}  // namespace
