// Flash routines of gpp: handbook boiling points, two liquids where water
// meets a hydrocarbon, consistency of the four specifications, smoothness
// that forward differences can rely on, and failures.
#include <cmath>

#include "Data.h"
#include "Harness.h"

namespace {

using rt::A;
using rt::R;
using rt::S;

using Vec = std::vector<double>;

class Flashes : public ::testing::Test {
 protected:
  rt::Module gpp{"gpp"};

  // Two-phase flashes; outputs as the routines return them.
  struct Two {
    double T, P, vf, hv, hl;
    Vec y, x;
  };
  Two TP(double t, double p, const Vec& z) {
    rt::Call c(gpp, "JT55IF_gpi2fe", {R(t), R(p), A(z)}, {int(z.size()), int(z.size()), 0, 0, 0});
    EXPECT_EQ(c.Run(), 0) << "TP " << t << " " << p;
    return {t, p, c.Out(2), c.Out(3), c.Out(4), c.OutArray(0), c.OutArray(1)};
  }
  Two PH(double p, double h, const Vec& z, double guess = 25.0) {
    rt::Call c(gpp, "JT55IF_gpi2ph", {R(p), R(h), A(z)}, {0, 0, int(z.size()), int(z.size()), 0, 0});
    c.SetOut(0, guess);
    EXPECT_EQ(c.Run(), 0) << "PH " << p << " " << h;
    return {c.Out(0), p, c.Out(1), c.Out(4), c.Out(5), c.OutArray(2), c.OutArray(3)};
  }
  Two PV(double p, double vf, const Vec& z) {
    rt::Call c(gpp, "JT55IF_gpi2pv", {R(p), R(vf), A(z)}, {0, int(z.size()), int(z.size()), 0, 0});
    EXPECT_EQ(c.Run(), 0) << "PV " << p << " " << vf;
    return {c.Out(0), p, vf, c.Out(3), c.Out(4), c.OutArray(1), c.OutArray(2)};
  }
  Two TV(double t, double vf, const Vec& z) {
    rt::Call c(gpp, "JT55IF_gpi2tv", {R(t), R(vf), A(z)}, {0, int(z.size()), int(z.size()), 0, 0});
    EXPECT_EQ(c.Run(), 0) << "TV " << t << " " << vf;
    return {t, c.Out(0), vf, c.Out(3), c.Out(4), c.OutArray(1), c.OutArray(2)};
  }

  // Three-phase flashes: Y, X1, X2, VF, LF2, HV, HL1, HL2 (and T or P).
  struct Three {
    double T, P, vf, lf2, hv, hl1, hl2;
    Vec y, x1, x2;
    double H() const { return vf * hv + (1 - vf - lf2) * hl1 + lf2 * hl2; }
  };
  Three TP3(double t, double p, const Vec& z, const char* rigor) {
    const int n = int(z.size());
    rt::Call c(gpp, "JT55IF_gpi3fh", {R(t), R(p), A(z), S(rigor)}, {n, n, n, 0, 0, 0, 0, 0});
    EXPECT_EQ(c.Run(), 0) << "TP3 " << t << " " << rigor;
    return {t, p, c.Out(3), c.Out(4), c.Out(5), c.Out(6), c.Out(7), c.OutArray(0), c.OutArray(1), c.OutArray(2)};
  }
  Three PV3(double p, double vf, const Vec& z, const char* rigor) {
    const int n = int(z.size());
    rt::Call c(gpp, "JT55IF_gpi3pv", {R(p), R(vf), A(z), S(rigor)}, {0, n, n, n, 0, 0, 0, 0});
    EXPECT_EQ(c.Run(), 0) << "PV3 " << vf << " " << rigor;
    return {c.Out(0), p, vf, c.Out(4), c.Out(5), c.Out(6), c.Out(7), c.OutArray(1), c.OutArray(2), c.OutArray(3)};
  }
  Three TV3(double t, double vf, const Vec& z, const char* rigor) {
    const int n = int(z.size());
    rt::Call c(gpp, "JT55IF_gpi3tv", {R(t), R(vf), A(z), S(rigor)}, {0, n, n, n, 0, 0, 0, 0});
    EXPECT_EQ(c.Run(), 0) << "TV3 " << t << " " << rigor;
    return {t, c.Out(0), vf, c.Out(4), c.Out(5), c.Out(6), c.Out(7), c.OutArray(1), c.OutArray(2), c.OutArray(3)};
  }
  Three PH3(double p, double h, const Vec& z, const char* rigor) {
    const int n = int(z.size());
    rt::Call c(gpp, "JT55IF_gpi3ph", {R(p), R(h), A(z), S(rigor)}, {0, 0, n, n, n, 0, 0, 0, 0});
    EXPECT_EQ(c.Run(), 0) << "PH3 " << h << " " << rigor;
    return {c.Out(0), p, c.Out(1), c.Out(5), c.Out(6), c.Out(7), c.Out(8), c.OutArray(2), c.OutArray(3), c.OutArray(4)};
  }

  Vec K(double t, double p, const Vec& x, const Vec& y) {
    rt::Call c(gpp, "JT55IF_gpid0kx", {R(t), R(p), A(x), A(y)}, {int(x.size())});
    EXPECT_EQ(c.Run(), 0);
    return c.OutArray(0);
  }
  double Prop(const char* routine, double t, double p, const Vec& x) {
    rt::Call c(gpp, routine, {R(t), R(p), A(x)}, {0});
    EXPECT_EQ(c.Run(), 0) << routine;
    return c.Out(0);
  }
};

TEST_F(Flashes, WaterBoilsAt100C) {
  rt::List list({"WATER"});
  const double atm = 1.01325;
  EXPECT_NEAR(K(100.0, atm, {1.0}, {1.0})[0], 1.0, 1e-3);
  EXPECT_NEAR(PV(atm, 0.5, {1.0}).T, 100.0, 0.02);
  EXPECT_NEAR(TV(100.0, 0.5, {1.0}).P, atm, 1e-3);
  // Half way between the saturated liquid and vapour: the enthalpy jumps at
  // the boiling point, and the vapour fraction takes up the difference.
  Two tb = PV(atm, 0.5, {1.0});
  Two ph = PH(atm, 0.5 * (tb.hv + tb.hl), {1.0}, 20.0);
  EXPECT_NEAR(ph.T, tb.T, 1e-9);
  EXPECT_NEAR(ph.vf, 0.5, 1e-9);
  EXPECT_NEAR(PH(atm, 0.25 * tb.hv + 0.75 * tb.hl, {1.0}, 150.0).vf, 0.25, 1e-9);
}

TEST_F(Flashes, BenzeneTolueneBubblePointNearRaoult) {
  rt::List list({"BENZENE", "TOLUENE"});
  const double atm = 1.01325e5;
  const rt::Row b = rt::Component("BENZENE"), t = rt::Component("TOLUENE");
  double lo = 300, hi = 420;  // K: Raoult's law, 0.5 (Pb + Pt) = P
  for (int it = 0; it < 100; ++it) {
    double m = 0.5 * (lo + hi);
    (0.5 * (rt::Psat(b, m) + rt::Psat(t, m)) < atm ? lo : hi) = m;
  }
  const double raoult = 0.5 * (lo + hi) - 273.15;
  EXPECT_NEAR(raoult, 92.0, 1.5);
  Two bub = PV(1.01325, 0.0, {0.5, 0.5});
  EXPECT_NEAR(bub.T, raoult, 0.5);
  EXPECT_NEAR(bub.y[0] + bub.y[1], 1.0, 1e-12);
  EXPECT_GT(bub.y[0], 0.6);  // benzene is the lighter
  EXPECT_NEAR(PV(1.01325, 0.5, {1.0, 0.0}).T, 80.1, 0.15);
  EXPECT_NEAR(PV(1.01325, 0.5, {0.0, 1.0}).T, 110.7, 0.15);
}

TEST_F(Flashes, TwoPhaseSpecificationsAgree) {
  rt::List list({"Methanol", "WATER", "ETHANOL", "NITROGEN"});
  const Vec z = {0.4, 0.45, 0.1, 0.05};
  Two tp = TP(80.0, 1.2, z);
  ASSERT_GT(tp.vf, 0.01);
  ASSERT_LT(tp.vf, 0.99);
  Vec k = K(80.0, 1.2, tp.x, tp.y);
  for (std::size_t i = 0; i < z.size(); ++i) {
    EXPECT_NEAR(tp.y[i], k[i] * tp.x[i], 1e-12);
    EXPECT_NEAR(z[i], tp.vf * tp.y[i] + (1 - tp.vf) * tp.x[i], 1e-12);
  }
  EXPECT_NEAR(tp.hv, Prop("JT55IF_gpidvhx", 80.0, 1.2, tp.y), 1e-14);
  EXPECT_NEAR(tp.hl, Prop("JT55IF_gpidlhx", 80.0, 1.2, tp.x), 1e-14);

  const double h = tp.vf * tp.hv + (1 - tp.vf) * tp.hl;
  Two ph = PH(1.2, h, z, 20.0), pv = PV(1.2, tp.vf, z), tv = TV(80.0, tp.vf, z);
  EXPECT_NEAR(ph.T, 80.0, 1e-9);
  EXPECT_NEAR(ph.vf, tp.vf, 1e-10);
  EXPECT_NEAR(pv.T, 80.0, 1e-9);
  EXPECT_NEAR(tv.P, 1.2, 1e-10);
  for (std::size_t i = 0; i < z.size(); ++i) {
    EXPECT_NEAR(pv.y[i], tp.y[i], 1e-10);
    EXPECT_NEAR(tv.x[i], tp.x[i], 1e-10);
  }

  // Nitrogen, above its critical temperature, keeps some vapour even at 20 C.
  EXPECT_GT(TP(20.0, 1.2, z).vf, 0.0);
}

TEST_F(Flashes, OnePhaseStates) {
  rt::List list({"Methanol", "WATER", "ETHANOL"});
  const Vec z = {0.4, 0.45, 0.15};
  // Below the bubble point the liquid is the feed and Y the first bubble;
  // above the dew point the vapour is the feed and X the first drop.
  Two cold = TP(20.0, 1.2, z), hot = TP(150.0, 1.2, z);
  EXPECT_EQ(cold.vf, 0.0);
  EXPECT_EQ(hot.vf, 1.0);
  double sy = 0, sx = 0;
  for (std::size_t i = 0; i < z.size(); ++i) {
    EXPECT_NEAR(cold.x[i], z[i], 1e-14);
    EXPECT_NEAR(hot.y[i], z[i], 1e-14);
    sy += cold.y[i];
    sx += hot.x[i];
  }
  EXPECT_NEAR(sy, 1.0, 1e-14);
  EXPECT_NEAR(sx, 1.0, 1e-14);
  // The first bubble is the bubble point's vapour.
  Two bub = PV(1.2, 0.0, z);
  Two atBubble = TP(bub.T, 1.2, z);
  for (std::size_t i = 0; i < z.size(); ++i) EXPECT_NEAR(atBubble.y[i], bub.y[i], 1e-9);
  // A PH flash finds temperatures in the one-phase regions too.
  EXPECT_NEAR(PH(1.2, cold.hl, z, 60.0).T, 20.0, 1e-9);
  EXPECT_NEAR(PH(1.2, hot.hv, z, 60.0).T, 150.0, 1e-9);
}

TEST_F(Flashes, WaterAndHydrocarbonsFormTwoLiquids) {
  {
    rt::List list({"WATER", "TOLUENE"});
    Three full = TP3(25.0, 1.01325, {0.5, 0.5}, "FULL");
    EXPECT_EQ(full.vf, 0.0);
    EXPECT_NEAR(full.lf2, 0.5, 0.01);
    // Liquid 2 is the denser, water-rich one; mutual solubilities near the
    // values the NRTL parameters were fitted to.
    EXPECT_GT(full.x2[0], 0.999);
    EXPECT_NEAR(std::log(full.x1[0] / 2.4e-3), 0.0, 0.4);
    EXPECT_NEAR(std::log(full.x2[1] / 1.0e-4), 0.0, 0.7);
    // Equal activities: x2 / x1 are the liquid-liquid K-values.
    rt::Call kll(gpp, "JT55IF_gpidkll", {R(25.0), R(1.01325), A(full.x1), A(full.x2)}, {2});
    ASSERT_EQ(kll.Run(), 0);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(full.x2[i] / full.x1[i], kll.Out(0, i), 1e-8 * kll.Out(0, i));

    // Decanting: liquid 2 is pure free water; the organic liquid holds the
    // water that is in equilibrium with it.
    Three dec = TP3(25.0, 1.01325, {0.5, 0.5}, "DECANT");
    EXPECT_EQ(dec.x2[0], 1.0);
    EXPECT_EQ(dec.x2[1], 0.0);
    EXPECT_NEAR(dec.x1[0], full.x1[0], 0.1 * full.x1[0]);
    rt::Call klw(gpp, "JT55IF_gpiklw", {R(25.0), R(1.01325), A(dec.x1)}, {0});
    ASSERT_EQ(klw.Run(), 0);
    EXPECT_NEAR(klw.Out(0) * dec.x1[0], 1.0, 1e-9);
  }
  for (const char* partner : {"ETHYL-ACETATE", "1-Butanol", "BENZENE", "n-Heptane"}) {
    // Inside each pair's two-liquid region (ethyl acetate and 1-butanol
    // dissolve much water, so not at half and half).
    rt::List list({"WATER", partner});
    Three r = TP3(25.0, 1.01325, {0.8, 0.2}, "FULL");
    EXPECT_GT(r.lf2, 0.05) << partner;
    EXPECT_GT(1 - r.vf - r.lf2, 0.05) << partner;
    EXPECT_GT(r.x2[0], r.x1[0] + 0.3) << partner;
  }
  // Miscible: one liquid, liquid 2 the same as liquid 1.
  rt::List list({"WATER", "METHANOL"});
  Three one = TP3(25.0, 1.01325, {0.5, 0.5}, "FULL");
  EXPECT_EQ(one.lf2, 0.0);
  EXPECT_EQ(one.x1, one.x2);
}

// The water-1-butanol pair is fitted to the mutual solubilities at 25 C;
// from it the vapour over the two liquids boils near 93.4 C at 1 atm with
// about 0.76 water (measured 92.7 C and 0.75).
TEST_F(Flashes, WaterAndButanolSplitWhereTheirSolubilitiesSay) {
  rt::List list({"WATER", "1-BUTANOL"});
  Three split = TP3(25.0, 1.01325, {0.8, 0.2}, "FULL");
  EXPECT_EQ(split.vf, 0.0);
  EXPECT_NEAR(split.x1[0], 0.512, 0.01);    // water in the butanol-rich liquid
  EXPECT_NEAR(split.x2[1], 0.0187, 0.002);  // butanol in the water-rich one
  Three boiling = PV3(1.01325, 0.3, {0.8, 0.2}, "FULL");
  EXPECT_NEAR(boiling.T, 93.4, 0.5);
  EXPECT_NEAR(boiling.y[0], 0.76, 0.01);
}

TEST_F(Flashes, ThreePhaseSpecificationsAgree) {
  rt::List list({"WATER", "TOLUENE"});
  const Vec z = {0.5, 0.5};
  for (const char* rigor : {"DECANT", "FULL"}) {
    SCOPED_TRACE(rigor);
    // Vapour over two liquids: a binary at fixed pressure boils at one
    // temperature, the heteroazeotrope (84 C for water and toluene).
    Three pv = PV3(1.01325, 0.3, z, rigor);
    EXPECT_NEAR(pv.T, 84.0, 2.0);
    EXPECT_GT(pv.lf2, 0.05);
    EXPECT_GT(1 - 0.3 - pv.lf2, 0.05);
    Three tv = TV3(pv.T, 0.3, z, rigor);
    EXPECT_NEAR(tv.P, 1.01325, 1e-8);
    // The enthalpy jumps at that temperature: PH finds it and the vapour fraction.
    Three ph = PH3(1.01325, pv.H(), z, rigor);
    EXPECT_NEAR(ph.T, pv.T, 1e-8);
    EXPECT_NEAR(ph.vf, 0.3, 1e-7);
    EXPECT_NEAR(ph.lf2, pv.lf2, 1e-7);
    // The dew point of a water-rich vapour: water condenses first, where its
    // partial pressure reaches its vapour pressure.
    {
      const rt::Row water = rt::Component("WATER");
      double lo = 300, hi = 400;
      for (int it = 0; it < 100; ++it) {
        double m = 0.5 * (lo + hi);
        (rt::Psat(water, m) < 0.6 * 101325.0 ? lo : hi) = m;
      }
      Three dew = PV3(1.01325, 1.0, {0.6, 0.4}, rigor);
      EXPECT_NEAR(dew.T, 0.5 * (lo + hi) - 273.15, 0.05);
    }
    // A ternary boils over a range: vapour and two liquids at 80 C, found by
    // FULL from the stability of the vapour as well as by DECANT.
    {
      rt::List ternary({"WATER", "TOLUENE", "BENZENE"});
      Three vll = TP3(80.0, 1.0, {0.5, 0.3, 0.2}, rigor);
      EXPECT_NEAR(vll.vf, 0.80, 0.01);
      EXPECT_NEAR(vll.lf2, 0.12, 0.01);
      EXPECT_GT(vll.x2[0], 0.999);
    }
    // And below it, in the two-liquid region, PH inverts the TP flash.
    Three cold = TP3(40.0, 1.01325, z, rigor);
    EXPECT_NEAR(PH3(1.01325, cold.H(), z, rigor).T, 40.0, 1e-8);
  }
}

// The procedures difference the flashes with a step of 1e-6: their results
// must be smooth far below that. A forward difference with that step agrees
// with a central one of a step 1000 times larger.
TEST_F(Flashes, ResultsAreSmoothEnoughForForwardDifferences) {
  struct Case {
    std::vector<std::string> names;
    const char* routine;
    std::vector<rt::Arg> in;
    std::vector<int> out;
  };
  const Vec z = {0.4, 0.45, 0.15};
  const std::vector<std::string> mwe = {"METHANOL", "WATER", "ETHANOL"};
  const std::vector<Case> cases = {
      {mwe, "JT55IF_gpi2fe", {R(80.0), R(1.2), A(z)}, {3, 3, 0, 0, 0}},
      {mwe, "JT55IF_gpi2ph", {R(1.2), R(-0.25), A(z)}, {0, 0, 3, 3, 0, 0}},
      {mwe, "JT55IF_gpi2pv", {R(1.2), R(0.4), A(z)}, {0, 3, 3, 0, 0}},
      {mwe, "JT55IF_gpi2tv", {R(80.0), R(0.4), A(z)}, {0, 3, 3, 0, 0}},
      {{"WATER", "TOLUENE", "BENZENE"},
       "JT55IF_gpi3fh",
       {R(60.0), R(1.0), A({0.5, 0.3, 0.2}), S("FULL")},
       {3, 3, 3, 0, 0, 0, 0, 0}},
      {{"WATER", "TOLUENE", "BENZENE"},
       "JT55IF_gpi3fh",
       {R(80.0), R(1.0), A({0.5, 0.3, 0.2}), S("DECANT")},
       {3, 3, 3, 0, 0, 0, 0, 0}},
      {{"WATER", "TOLUENE", "BENZENE"},
       "JT55IF_gpi3fh",
       {R(80.0), R(1.0), A({0.5, 0.3, 0.2}), S("FULL")},
       {3, 3, 3, 0, 0, 0, 0, 0}},
      {{"WATER", "TOLUENE", "BENZENE"},
       "JT55IF_gpi3ph",
       {R(1.0), R(-0.1), A({0.5, 0.3, 0.2}), S("FULL")},
       {0, 0, 3, 3, 3, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    rt::List list(c.names);
    rt::Call call(gpp, c.routine, c.in, c.out);
    ASSERT_EQ(call.Run(), 0) << c.routine;
    const int nOut = call.OutputElements();
    auto outputs = [&]() {
      Vec v;
      for (int k = 0; v.size() < std::size_t(nOut); ++k) {
        Vec a = call.OutArray(k);
        v.insert(v.end(), a.begin(), a.end());
      }
      return v;
    };
    const Vec base = outputs();
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t e = 0; e < call.In(int(k)).reals.size(); ++e) {
        double& x = call.In(int(k)).reals[e];
        const double x0 = x, h = 1e-6 * std::max(1.0, std::fabs(x0)), H = 1000 * h;
        x = x0 + h;
        ASSERT_EQ(call.Run(), 0);
        Vec f = outputs();
        x = x0 + H;
        ASSERT_EQ(call.Run(), 0);
        Vec up = outputs();
        x = x0 - H;
        ASSERT_EQ(call.Run(), 0);
        Vec down = outputs();
        x = x0;
        for (int o = 0; o < nOut; ++o) {
          const double fwd = (f[o] - base[o]) / h, cen = (up[o] - down[o]) / (2 * H);
          EXPECT_NEAR(fwd, cen, 2e-3 * std::fabs(cen) + 1e-6 * (1 + std::fabs(base[o])))
              << c.routine << " d output " << o << " / d input " << k << "[" << e << "]";
        }
      }
  }
}

TEST_F(Flashes, FailurePaths) {
  {
    rt::List list({"WATER", "PHLOGISTON"});
    rt::Call c(gpp, "JT55IF_gpi2fe", {R(80.0), R(1.0), A({0.5, 0.5})}, {2, 2, 0, 0, 0});
    EXPECT_NE(c.Run(), 0);
  }
  rt::List list({"WATER", "ETHANOL"});
  // No temperature gives this enthalpy; a feed without any positive amount.
  rt::Call ph(gpp, "JT55IF_gpi2ph", {R(1.0), R(-1e6), A({0.5, 0.5})}, {0, 0, 2, 2, 0, 0});
  EXPECT_NE(ph.Run(), 0);
  rt::Call none(gpp, "JT55IF_gpi2fe", {R(80.0), R(1.0), A({0.0, -0.1})}, {2, 2, 0, 0, 0});
  EXPECT_NE(none.Run(), 0);
  // Flashes give no derivatives: a call asking for them fails.
  rt::Call tp(gpp, "JT55IF_gpi2fe", {R(80.0), R(1.0), A({0.5, 0.5})}, {2, 2, 0, 0, 0});
  EXPECT_EQ(tp.Run(), 0);
  EXPECT_NE(tp.Run(4), 0);
  // Output arrays of another size than Z.
  rt::Call bad(gpp, "JT55IF_gpi2fe", {R(80.0), R(1.0), A({0.5, 0.5})}, {2, 3, 0, 0, 0});
  EXPECT_NE(bad.Run(), 0);
  gpp.FailNext("JT55IF_gpi2fe", 1);
  EXPECT_NE(tp.Run(), 0);
  EXPECT_EQ(tp.Run(), 0);
}

}  // namespace
