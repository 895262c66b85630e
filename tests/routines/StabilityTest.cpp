// The liquid-liquid stability test behind the three-phase fit's locks: two
// liquids where the activity model splits the liquid the model holds (both
// locks 0), one liquid where it does not (the absent liquid locked), the
// split written back where the model has not split its liquid, and locks
// that are functions of the liquid alone.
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

// Before the model splits, the fit writes the split of the liquid it holds
// into X1, X2, LF1 and LF2 (the liquid keeping its amount), so that a solve
// that met two equal liquids leaves that root: the liquids of the routines'
// three-phase flash, 0.0187 and 0.49 of 1-butanol as measured, the denser
// liquid 2 as the flash labels it. Liquid 2's K-values are fitted there.
TEST_F(Stability, UnsplitLiquidIsWrittenBackSplit) {
  rt::List list({"WATER", "1-BUTANOL"});
  rt::Call fit(mod, "JT55IF_gpl3pfkc", Args(25.0, {0.8, 0.2}, {0.8, 0.2}, 0.3, 0.5), {0, 0, 0});
  ASSERT_EQ(fit.Run(), 0);
  EXPECT_EQ(fit.Out(1), 0.0);
  EXPECT_EQ(fit.Out(2), 0.0);
  rt::Call flash(gpp, "JT55IF_gpi3fh", {R(25.0), R(1.01325), A({0.8, 0.2}), S("FULL")}, {2, 2, 2, 0, 0, 0, 0, 0});
  ASSERT_EQ(flash.Run(), 0);
  ASSERT_EQ(flash.Out(3), 0.0) << "no vapour";
  const Vec x1 = flash.OutArray(1), x2 = flash.OutArray(2);
  EXPECT_NEAR(x1[1], 0.49, 0.005);
  EXPECT_NEAR(x2[1], 0.0187, 0.0005);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(fit.InSlot(2, i), x1[static_cast<std::size_t>(i)], 1e-8) << i;
    EXPECT_NEAR(fit.InSlot(3, i), x2[static_cast<std::size_t>(i)], 1e-8) << i;
  }
  EXPECT_NEAR(fit.InSlot(5) + fit.InSlot(6), 0.8, 1e-12);
  EXPECT_NEAR(fit.InSlot(6) / 0.8, flash.Out(4), 1e-8);
  rt::Call k(gpp, "JT55IF_gpid0kx", {R(25.0), R(1.01325), A(x2), A(x2)}, {2});
  ASSERT_EQ(k.Run(), 0);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(std::log(fit.InSlot(8, i) / k.Out(0, i)), 0.0, 0.25) << i;
  // Split liquids are left as they are.
  rt::Call again(mod, "JT55IF_gpl3pfkc", Args(25.0, {0.52, 0.48}, {0.98, 0.02}, 0.3, 0.5), {0, 0, 0});
  ASSERT_EQ(again.Run(), 0);
  EXPECT_EQ(again.InSlot(2, 1), 0.48);
  EXPECT_EQ(again.InSlot(5), 0.3);
}

// The decision is the liquid's: walked across the boundary of the split
// and back, each liquid gets the locks it got on the way there, with one
// flip each way at the same place.
TEST_F(Stability, DecisionIsTheLiquids) {
  rt::List list({"WATER", "1-BUTANOL"});
  auto liquid = [](double water) { return Vec{water, 1.0 - water}; };
  rt::Call fit(mod, "JT55IF_gpl3pfkc", Args(25.0, liquid(0.40), liquid(0.40), 1.0, 0.0), {0, 0, 0});
  auto two = [&](int k) {
    const double water = 0.401 + 0.002 * k;
    fit.In(2) = A(liquid(water));
    fit.In(3) = A(liquid(water));
    EXPECT_EQ(fit.Run(), 0);
    return fit.Out(2) == 0.0;
  };
  std::vector<bool> up;
  for (int k = 0; k <= 150; ++k) up.push_back(two(k));
  ASSERT_FALSE(up.front()) << "0.40 water in 1-butanol is one liquid";
  const auto flip = std::find(up.begin(), up.end(), true) - up.begin();
  EXPECT_GT(0.401 + 0.002 * flip, 0.45);
  EXPECT_LT(0.401 + 0.002 * flip, 0.58);
  EXPECT_EQ(std::count(up.begin() + flip, up.end(), false), 0);
  for (int k = 150; k >= 0; --k) EXPECT_EQ(two(k), up[static_cast<std::size_t>(k)]) << k;
}

}  // namespace

namespace {

// In a vapour both liquids are absent; a forward difference steps one
// fraction by 1e-6, which must not move the label of the single liquid (and
// swap the locks, a derivative of 1e6). A liquid that clearly holds more
// takes the label, and the label is the point's, whatever came before.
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
      {0.0, 1e-6, 0, 1},       {1e-6, 0.0, 0, 1}, {0.0, 2e-6, 0, 1},  // difference steps
      {0.0, 0.3, 1, 0},                                               // liquid 2 holds more: it is the liquid
      {1e-6, 0.3, 1, 0},                                              // under a step too
      {0.3, 0.3 + 1e-6, 0, 1},                                        // not clearly more: liquid 1
      {0.6, 0.3, 0, 1},        {0.0, 1e-6, 0, 1},                     // back where it began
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

namespace {

// The same liquid at the same T is one liquid or two by the list it is of:
// tested in turn, more of them than a difference step's neighbours, each
// keeps its own decision however often it comes back.
TEST_F(Stability, DecisionIsTheListsToo) {
  struct Case {
    std::vector<std::string> components;
    double t, lock2;
  };
  const Case cases[] = {
      {{"WATER", "1-BUTANOL"}, 25.0, 0}, {{"WATER", "METHANOL"}, 25.0, 1}, {{"WATER", "TOLUENE"}, 25.0, 0},
      {{"WATER", "1-BUTANOL"}, 40.0, 0}, {{"WATER", "METHANOL"}, 40.0, 1}, {{"WATER", "ETHANOL"}, 25.0, 1},
  };
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.components[1] + " at " + std::to_string(c.t) + ", round " + std::to_string(round));
      rt::List list(c.components);
      rt::Call fit(mod, "JT55IF_gpl3pfkc", Args(c.t, {0.8, 0.2}, {0.8, 0.2}, 1.0, 0.0), {0, 0, 0});
      ASSERT_EQ(fit.Run(), 0);
      EXPECT_EQ(fit.Out(1), 0.0);
      EXPECT_EQ(fit.Out(2), c.lock2);
    }
  }
}

}  // namespace
