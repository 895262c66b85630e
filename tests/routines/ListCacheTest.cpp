// The routines keep what they derive from a component list (the components'
// places in the data, the NRTL mixture) from call to call. These tests change
// the list between calls, as several systems in one process do, and check
// that every call answers for the list it is bracketed with.
#include <cmath>

#include "Harness.h"

namespace {

using rt::A;
using rt::R;
using Vec = std::vector<double>;

const std::vector<std::string> kTen = {"WATER",   "METHANOL", "ETHANOL",  "1-BUTANOL", "ACETONE",
                                       "BENZENE", "TOLUENE",  "N-HEXANE", "N-HEPTANE", "NITROGEN"};
const Vec kTenFeed = {0.2, 0.1, 0.1, 0.05, 0.1, 0.1, 0.1, 0.1, 0.1, 0.05};

Vec KValues(const rt::Module& gpp, const std::vector<std::string>& names, const Vec& x) {
  rt::List list(names);
  rt::Call k(gpp, "JT55IF_gpid0kx", {R(60.0), R(1.0), A(x), A(x)}, {int(x.size())});
  EXPECT_EQ(k.Run(), 0);
  return k.OutArray(0);
}

// Lists that differ in order, in members, in spelling only, and one with a
// name the data do not know, called in turn: each answer equals the one the
// same list gave when it was first seen, reordered lists give reordered
// answers, and the unknown name fails however often its neighbours succeed.
TEST(ListCache, EveryCallAnswersForItsOwnList) {
  rt::Module gpp("gpp");
  const std::vector<std::string> ab = {"WATER", "ETHANOL"}, ba = {"ETHANOL", "WATER"}, spelled = {"water", "Ethanol"},
                                 ac = {"WATER", "BENZENE"};
  const Vec x = {0.3, 0.7}, xr = {0.7, 0.3};
  const Vec kab = KValues(gpp, ab, x), kac = KValues(gpp, ac, x);
  EXPECT_GT(std::fabs(kab[1] - kac[1]), 0.1 * kab[1]);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(KValues(gpp, ab, x), kab);
    const Vec kba = KValues(gpp, ba, xr);
    ASSERT_EQ(kba.size(), 2u);
    EXPECT_NEAR(kba[0], kab[1], 1e-13 * kab[1]);  // summed in another order
    EXPECT_NEAR(kba[1], kab[0], 1e-13 * kab[0]);
    EXPECT_EQ(KValues(gpp, spelled, x), kab);
    EXPECT_EQ(KValues(gpp, ac, x), kac);
    rt::List unknown({"WATER", "UNOBTAINIUM"});
    rt::Call k(gpp, "JT55IF_gpid0kx", {R(60.0), R(1.0), A(x), A(x)}, {2});
    EXPECT_NE(k.Run(), 0);
  }
  // Ten components, then a list of three of them and back: the flash of the
  // ten is the same before and after.
  rt::Call first(gpp, "JT55IF_gpi2fe", {R(70.0), R(1.0), A(kTenFeed)}, {10, 10, 0, 0, 0});
  {
    rt::List ten(kTen);
    ASSERT_EQ(first.Run(), 0);
  }
  KValues(gpp, {"BENZENE", "TOLUENE", "WATER"}, {0.2, 0.3, 0.5});
  rt::List ten(kTen);
  rt::Call again(gpp, "JT55IF_gpi2fe", {R(70.0), R(1.0), A(kTenFeed)}, {10, 10, 0, 0, 0});
  ASSERT_EQ(again.Run(), 0);
  EXPECT_EQ(again.OutArray(0), first.OutArray(0));
  EXPECT_EQ(again.Out(2), first.Out(2));
}

// Many calls on one ten-component list: what a model's evaluations do. The
// answer does not drift, and the loop is what the instruction counts of the
// routine layer are taken from.
TEST(ListCache, RepeatedCallsOnOneList) {
  rt::Module gpp("gpp");
  rt::List ten(kTen);
  rt::Call flash(gpp, "JT55IF_gpi2fe", {R(70.0), R(1.0), A(kTenFeed)}, {10, 10, 0, 0, 0});
  rt::Call k(gpp, "JT55IF_gpid0kx", {R(70.0), R(1.0), A(kTenFeed), A(kTenFeed)}, {10});
  rt::Call h(gpp, "JT55IF_gpidlhx", {R(70.0), R(1.0), A(kTenFeed)}, {0});
  ASSERT_EQ(flash.Run(), 0);
  ASSERT_EQ(k.Run(4), 0);
  ASSERT_EQ(h.Run(4), 0);
  const double vf = flash.Out(2), k0 = k.Out(0, 0), h0 = h.Out(0);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(flash.Run(), 0);
    ASSERT_EQ(k.Run(4), 0);
    ASSERT_EQ(h.Run(4), 0);
  }
  EXPECT_EQ(flash.Out(2), vf);
  EXPECT_EQ(k.Out(0, 0), k0);
  EXPECT_EQ(h.Out(0), h0);
}

}  // namespace
