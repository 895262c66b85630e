// Flash answers against the independent check of Equilibrium.h: tables of
// feeds per routine, each answer at equal fugacities with nothing left to
// form. Free water from a trace to nearly all of the feed; ternaries across
// a plait region and a binary just below its critical solution temperature;
// the vapour-fraction flashes from 0.2 to 10 bar.
#include <cmath>
#include <sstream>

#include "Equilibrium.h"
#include "Harness.h"
#include "orvexp/Host.h"

namespace {

using rt::A;
using rt::R;
using rt::S;
using Vec = std::vector<double>;
using Names = std::vector<std::string>;

constexpr double kC = 273.15;

struct Answer {
  bool ok = false;
  double t = 0, p = 0;  // C, bar
  std::vector<rt::Phase> phases;
};

class FlashEquilibrium : public ::testing::Test {
 protected:
  rt::Module gpp{"gpp"};

  // Three-phase flashes: "TP" (T, P), "PV" (P, VF), "TV" (T, VF); the
  // searches start from `guess` (C or bar), as the procedures preset it.
  Answer Three(const char* spec, double a, double b, const Vec& z, const char* rigor, double guess = 0.0) {
    const int n = int(z.size());
    const bool tp = std::string(spec) == "TP";
    const char* routine = tp ? "JT55IF_gpi3fh" : std::string(spec) == "PV" ? "JT55IF_gpi3pv" : "JT55IF_gpi3tv";
    std::vector<int> outs = tp ? std::vector<int>{n, n, n, 0, 0, 0, 0, 0} : std::vector<int>{0, n, n, n, 0, 0, 0, 0};
    rt::Call c(gpp, routine, {R(a), R(b), A(z), S(rigor)}, outs);
    if (!tp) c.SetOut(0, guess);
    Answer r;
    r.ok = c.Run() == 0;
    const int o = tp ? 0 : 1;
    const double vf = tp ? c.Out(3) : b, lf2 = c.Out(4);
    r.t = tp ? a : std::string(spec) == "PV" ? c.Out(0) : a;
    r.p = tp ? b : std::string(spec) == "PV" ? a : c.Out(0);
    const bool decant = std::string(rigor) == "DECANT";
    r.phases = {
        {vf, c.OutArray(o), true}, {1 - vf - lf2, c.OutArray(o + 1), false}, {lf2, c.OutArray(o + 2), false, decant}};
    return r;
  }
  // Two-phase flashes at a vapour fraction: "PV" or "TV".
  Answer Two(const char* spec, double a, double vf, const Vec& z) {
    const int n = int(z.size());
    const bool pv = std::string(spec) == "PV";
    rt::Call c(gpp, pv ? "JT55IF_gpi2pv" : "JT55IF_gpi2tv", {R(a), R(vf), A(z)}, {0, n, n, 0, 0});
    Answer r;
    r.ok = c.Run() == 0;
    r.t = pv ? c.Out(0) : a;
    r.p = pv ? a : c.Out(0);
    r.phases = {{vf, c.OutArray(1), true}, {1 - vf, c.OutArray(2), false}};
    return r;
  }
};

// What is wrong with an answer: the routine's failure, or the check's.
// Decanting answers are tested without the trial rich in water (the first
// component), which free water stands for.
std::string Faults(const Names& names, const Vec& z, const Answer& a, bool decant) {
  if (!a.ok) return "the routine failed";
  rt::Nrtl m(names);
  std::string why = rt::EquilibriumFaults(m, a.t + kC, a.p * 1e5, z, a.phases, decant ? 0 : -1);
  if (why.empty()) return why;
  // The answer, to read the fault from.
  std::ostringstream state;
  state << why << "answer at " << a.t << " C, " << a.p << " bar:";
  for (const rt::Phase& ph : a.phases) {
    state << " [" << ph.beta << ":";
    for (double v : ph.x) state << " " << v;
    state << "]";
  }
  return state.str();
}

// Free water: the stable state of vapour, organic liquid and free water for
// feeds from a trace of water to nearly pure water. At 40 C and 1 bar
// (no vapour for most) and 90 C (vapour for some).
TEST_F(FlashEquilibrium, FreeWaterFromTraceToNearlyAll) {
  struct System {
    Names names;
    Vec rest;  // the non-water part of the feed, in list order after water
  };
  const std::vector<System> systems = {{{"WATER", "N-HEXANE", "N-HEPTANE"}, {0.5, 0.5}},
                                       {{"WATER", "TOLUENE"}, {1.0}},
                                       {{"WATER", "METHANOL", "TOLUENE"}, {0.1, 0.9}},
                                       {{"WATER", "N-HEXANE", "NITROGEN"}, {0.9, 0.1}}};
  int wrong = 0, cases = 0;
  for (const System& s : systems)
    for (double tC : {40.0, 90.0})
      for (double w : {1e-6, 1e-3, 0.1, 0.5, 0.9, 0.99, 0.999999}) {
        Vec z = {w};
        for (double v : s.rest) z.push_back((1 - w) * v);
        rt::List list(s.names);
        const Answer a = Three("TP", tC, 1.0, z, "DECANT");
        const std::string why = Faults(s.names, z, a, true);
        ++cases;
        if (!why.empty()) ++wrong;
        EXPECT_EQ(why, "") << s.names[1] << " " << tC << " C, water " << w;
      }
  std::printf("free water: %d of %d answers wrong\n", wrong, cases);
}

// The case: water 0.99 with n-hexane and n-heptane at 40 C, 1 bar:
// no vapour, an organic liquid of 1% of the feed, free water 99%.
TEST_F(FlashEquilibrium, FreeWaterLeavesNoSupersaturatedVapour) {
  rt::List list({"WATER", "N-HEXANE", "N-HEPTANE"});
  const Answer a = Three("TP", 40.0, 1.0, {0.99, 0.005, 0.005}, "DECANT");
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.phases[0].beta, 0.0);
  EXPECT_NEAR(a.phases[1].beta, 0.010, 0.0005);
  EXPECT_NEAR(a.phases[2].beta, 0.990, 0.0005);
}

// Two liquids near a plait point: water, 1-butanol and methanol at 85 C
// (at 3 bar, no vapour) across the two-liquid region up to where it closes;
// water and 1-butanol within 0.5 K of their critical solution temperature.
TEST_F(FlashEquilibrium, TwoLiquidsNearTheirPlaitPoint) {
  int wrong = 0, cases = 0;
  {
    const Names names = {"WATER", "1-BUTANOL", "METHANOL"};
    rt::List list(names);
    for (double methanol : {0.0, 0.04, 0.08, 0.10, 0.12, 0.14})
      for (double water : {0.6, 0.72, 0.8}) {
        const Vec f = {water, 1 - water - methanol, methanol};
        const Answer a = Three("TP", 85.0, 3.0, f, "FULL");
        const std::string why = Faults(names, f, a, false);
        ++cases;
        if (!why.empty()) ++wrong;
        EXPECT_EQ(why, "") << "water " << water << " methanol " << methanol;
      }
    // The feed: two liquids, the second 12.6% of the feed.
    const Answer a = Three("TP", 85.0, 3.0, {0.72, 0.18, 0.10}, "FULL");
    ASSERT_TRUE(a.ok);
    EXPECT_GT(std::min(a.phases[1].beta, a.phases[2].beta), 0.05);
  }
  {
    const Names names = {"WATER", "1-BUTANOL"};
    rt::List list(names);
    for (double below : {0.5, 0.2, 0.05})
      for (double water : {0.85, 0.88, 0.91}) {
        const Vec z = {water, 1 - water};
        const Answer a = Three("TP", 160.36 - below, 20.0, z, "FULL");
        const std::string why = Faults(names, z, a, false);
        ++cases;
        if (!why.empty()) ++wrong;
        EXPECT_EQ(why, "") << below << " K below, water " << water;
      }
  }
  std::printf("plait region: %d of %d answers wrong\n", wrong, cases);
}

// The flashes at a vapour fraction, two- and three-phase, from the bubble
// to the dew point over 0.2 to 10 bar (PV) and the matching temperatures (TV).
TEST_F(FlashEquilibrium, VapourFractionFlashes) {
  int wrong = 0, cases = 0;
  auto tally = [&](const std::string& why, const std::string& what) {
    ++cases;
    if (!why.empty()) ++wrong;
    EXPECT_EQ(why, "") << what;
  };
  for (const Names& names : {Names{"WATER", "BENZENE"}, Names{"WATER", "TOLUENE"}}) {
    rt::List list(names);
    const Vec z = {0.5, 0.5};
    for (const char* rigor : {"FULL", "DECANT"})
      for (double vf : {0.0, 0.2, 0.5, 1.0}) {
        for (double p : {0.2, 1.0, 5.0, 10.0}) {
          const Answer a = Three("PV", p, vf, z, rigor);
          tally(Faults(names, z, a, std::string(rigor) == "DECANT"),
                names[1] + " PV " + rigor + " " + std::to_string(vf) + " " + std::to_string(p));
        }
        for (double t : {50.0, 100.0, 150.0}) {
          const Answer a = Three("TV", t, vf, z, rigor);
          tally(Faults(names, z, a, std::string(rigor) == "DECANT"),
                names[1] + " TV " + rigor + " " + std::to_string(vf) + " " + std::to_string(t));
        }
      }
  }
  for (const Names& names : {Names{"BENZENE", "TOLUENE"}, Names{"ETHANOL", "WATER"}}) {
    rt::List list(names);
    const Vec z = {0.4, 0.6};
    for (double vf : {0.0, 0.2, 0.5, 1.0}) {
      for (double p : {0.2, 1.0, 5.0, 10.0})
        tally(Faults(names, z, Two("PV", p, vf, z), false),
              names[0] + " PV2 " + std::to_string(vf) + " " + std::to_string(p));
      for (double t : {50.0, 100.0, 150.0})
        tally(Faults(names, z, Two("TV", t, vf, z), false),
              names[0] + " TV2 " + std::to_string(vf) + " " + std::to_string(t));
    }
  }
  std::printf("vapour-fraction flashes: %d of %d answers wrong\n", wrong, cases);
}

// On the three-phase plateau of water and toluene (the enthalpy jumps at
// one temperature) the PH flash holds T and moves the vapour fraction
// smoothly under the small steps of feed and enthalpy that differences take;
// decanting and full alike.
TEST_F(FlashEquilibrium, PlateauUnderSmallSteps) {
  rt::List list({"TOLUENE", "WATER"});
  for (const char* rigor : {"DECANT", "FULL"}) {
    SCOPED_TRACE(rigor);
    rt::Call pv(gpp, "JT55IF_gpi3pv", {R(1.01325), R(0.3), A({0.4, 0.6}), S(rigor)}, {0, 2, 2, 2, 0, 0, 0, 0});
    ASSERT_EQ(pv.Run(), 0);
    const double lf2 = pv.Out(4), h = 0.3 * pv.Out(5) + (0.7 - lf2) * pv.Out(6) + lf2 * pv.Out(7);
    for (double dz : {0.0, 1e-6, -1e-6, 1e-4})
      for (double dh : {0.0, 1e-6, -1e-6}) {
        rt::Call ph(gpp, "JT55IF_gpi3ph", {R(1.01325), R(h * (1 + dh)), A({0.4 + dz, 0.6}), S(rigor)},
                    {0, 0, 2, 2, 2, 0, 0, 0, 0});
        ph.SetOut(0, 80.0);
        ASSERT_EQ(ph.Run(), 0) << dz << " " << dh;
        EXPECT_NEAR(ph.Out(0), pv.Out(0), 1e-8);
        EXPECT_NEAR(ph.Out(1), 0.3, 1e-3);
      }
  }
}

// Water, toluene and benzene 0.5/0.3/0.2 at 75 C and 1 bar: two liquids
// and no vapour. A vapour over a water liquid, with the absent organic
// liquid at the water liquid's composition, meets every equation of the
// flash (equal fugacities, the balance, the absent liquid's sum of 1), yet
// an organic liquid would form: a root the equations admit and only a
// stability test refuses. The vapour-water state is solved here by plain
// substitution from the independent model.
TEST_F(FlashEquilibrium, VapourOverWaterIsARootButNotTheAnswer) {
  const Names names = {"WATER", "TOLUENE", "BENZENE"};
  const Vec z = {0.5, 0.3, 0.2};
  const double t = 75.0 + kC, p = 1e5;
  rt::Nrtl m(names);
  Vec x = {0.9999, 0.00005, 0.00005}, y(3);
  double beta = 0.5;
  for (int it = 0; it < 500; ++it) {
    const Vec lg = m.LnGamma(t, x);
    Vec k(3);
    for (std::size_t i = 0; i < 3; ++i) k[i] = std::exp(lg[i] + m.LnPsat(i, t)) / p;
    double lo = 0, hi = 1;  // Rachford-Rice by bisection
    for (int b = 0; b < 200; ++b) {
      beta = 0.5 * (lo + hi);
      double g = 0;
      for (std::size_t i = 0; i < 3; ++i) g += z[i] * (k[i] - 1) / (1 + beta * (k[i] - 1));
      (g > 0 ? lo : hi) = beta;
    }
    double sx = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      x[i] = z[i] / (1 + beta * (k[i] - 1));
      y[i] = k[i] * x[i];
      sx += x[i];
    }
    for (double& v : x) v /= sx;
  }
  EXPECT_NEAR(beta, 0.81, 0.01);
  EXPECT_GT(x[0], 0.999);
  const std::string why =
      rt::EquilibriumFaults(m, t, p, z, {{beta, y, true}, {0.0, x, false}, {1 - beta, x, false}}, -1);
  EXPECT_EQ(why.find("balance"), std::string::npos) << why;
  EXPECT_EQ(why.find("fugacities"), std::string::npos) << why;
  EXPECT_NE(why.find("would form"), std::string::npos) << why;
  // The routine's answer: two liquids, no vapour.
  rt::List list(names);
  const Answer a = Three("TP", 75.0, 1.0, z, "FULL");
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.phases[0].beta, 0.0);
  EXPECT_GT(std::min(a.phases[1].beta, a.phases[2].beta), 0.3);
  EXPECT_EQ(Faults(names, z, a, false), "");
}

}  // namespace

namespace {

// Three-phase flashes where the split is hard: near plait points of
// water with acetone or ethanol and a hydrocarbon, where the accelerated
// substitution ran about without end (or carried the liquids together),
// and at fixed vapour fractions where the search ended on a liquid that
// splits. Each answer passes the independent check.
TEST_F(FlashEquilibrium, ThreePhaseFlashesWhereTheSplitIsHard) {
  struct Case {
    Names names;
    Vec z;
    const char* spec;
    double a, b;
    double guess;  // C for PV, bar for TV
  };
  const Names heptane = {"WATER", "N-HEPTANE", "ACETONE"}, hexane = {"WATER", "N-HEXANE", "ACETONE"},
              benzene = {"WATER", "BENZENE", "ETHANOL"}, toluene = {"WATER", "TOLUENE", "ETHANOL"};
  const Vec acetone = {0.2984, 0.1759, 0.5257};
  const std::vector<Case> cases = {
      {heptane, acetone, "TP", 90.0, 3.0, 0.0},
      {heptane, acetone, "TP", 94.0, 3.0, 0.0},
      {heptane, acetone, "PV", 3.0, 0.1, 25.0},
      {hexane, acetone, "TP", 47.5, 1.0, 0.0},
      {hexane, acetone, "TV", 80.0, 0.0, 1.0},
      {benzene, {0.3, 0.15, 0.55}, "TP", 45.0, 1.0, 0.0},
      {benzene, {0.3, 0.15, 0.55}, "PV", 1.0, 0.08, 25.0},
      {benzene, {0.3, 0.15, 0.55}, "PV", 1.0, 0.1, 60.0},
      {toluene, {0.1, 0.5, 0.4}, "TP", 100.0, 3.0, 0.0},
      {toluene, {0.1, 0.5, 0.4}, "TP", 102.5, 3.0, 0.0},
  };
  for (const Case& c : cases) {
    rt::List list(c.names);
    const Answer a = Three(c.spec, c.a, c.b, c.z, "FULL", c.guess);
    EXPECT_EQ(Faults(c.names, c.z, a, false), "")
        << c.names[1] << " " << c.names[2] << " " << c.spec << " " << c.a << " " << c.b;
  }
  // Its bubble point at 3 bar, 95.158 C by an independent calculation: two
  // liquids and the first bubble.
  rt::List list(heptane);
  const Answer bubble = Three("PV", 3.0, 0.0, acetone, "FULL", 25.0);
  EXPECT_EQ(Faults(heptane, acetone, bubble, false), "");
  ASSERT_TRUE(bubble.ok);
  EXPECT_NEAR(bubble.t, 95.158, 1e-3);
  EXPECT_GT(std::min(bubble.phases[1].beta, bubble.phases[2].beta), 0.2);
}

// Where the three-phase flash cannot split a liquid the stability test
// splits, it fails naming the liquid, the trial and what to try: here a
// search at VF 0.08 started at 0 C, far below the bubble point, where the
// fixed-fraction state's substitution does not converge; started nearer,
// as the message says, it solves.
TEST_F(FlashEquilibrium, AFlashThatCannotSplitSaysWhichLiquidAndWhatToTry) {
  const Names names = {"WATER", "BENZENE", "ETHANOL"};
  const Vec z = {0.3, 0.15, 0.55};
  rt::List list(names);
  QV_Host& host = QV_Host::Instance();
  host.ClearMessages();
  EXPECT_FALSE(Three("PV", 1.0, 0.08, z, "FULL", 0.0).ok);
  ASSERT_GT(host.MessageCount(), 0);
  const std::string why = host.MessageAt(host.MessageCount() - 1);
  for (const char* part : {"did not converge at 278.15 K", "the liquid WATER 0.3", "splits (a trial liquid lies -0.2",
                           "BENZENE 0.9", "try a start of T or P nearer the answer"})
    EXPECT_NE(why.find(part), std::string::npos) << part << " in: " << why;
  host.ClearMessages();
  EXPECT_EQ(Faults(names, z, Three("PV", 1.0, 0.08, z, "FULL", 25.0), false), "");
}

// The decanting flash's dew point is where its first liquid forms: a
// water-rich liquid 1 that dissolves a little of the rest forms just before
// free water does, at the full flash's dew point; an organic liquid, at
// its own. Each answer leaves nothing to form from the vapour, free water's
// kind included.
TEST_F(FlashEquilibrium, DecantingDewPointIsWhereTheFirstLiquidForms) {
  struct Case {
    Names names;
    Vec z;
    const char* spec;
    double a;
    bool waterFirst;
  };
  const std::vector<Case> cases = {
      {{"WATER", "N-HEXANE"}, {0.35, 0.65}, "PV", 1.0, true},
      {{"WATER", "N-HEXANE"}, {0.35, 0.65}, "PV", 6.0, true},
      {{"WATER", "N-HEXANE"}, {0.35, 0.65}, "TV", 80.0, true},
      {{"WATER", "BENZENE"}, {0.35, 0.65}, "PV", 1.0, true},
      {{"WATER", "BENZENE"}, {0.35, 0.65}, "TV", 40.0, true},
      {{"WATER", "TOLUENE", "METHANOL"}, {0.35, 0.325, 0.325}, "TV", 40.0, true},
      {{"WATER", "N-HEXANE"}, {0.1, 0.9}, "PV", 1.0, false},
  };
  for (const Case& c : cases) {
    rt::List list(c.names);
    const double guess = std::string(c.spec) == "PV" ? 25.0 : 1.0;
    const Answer dec = Three(c.spec, c.a, 1.0, c.z, "DECANT", guess),
                 full = Three(c.spec, c.a, 1.0, c.z, "FULL", guess);
    ASSERT_TRUE(dec.ok && full.ok) << c.names[1] << " " << c.spec << " " << c.a;
    const std::string what = c.names[1] + " " + c.spec + " " + std::to_string(c.a);
    EXPECT_EQ(dec.phases[1].x[0] > 0.5, c.waterFirst) << what;
    EXPECT_NEAR(dec.t, full.t, 0.01) << what;
    EXPECT_NEAR(dec.p, full.p, 1e-4 * full.p) << what;
    rt::Nrtl m(c.names);
    EXPECT_EQ(rt::EquilibriumFaults(m, dec.t + kC, dec.p * 1e5, c.z, {{1.0, c.z, true}}, -1), "") << what;
  }
}

}  // namespace
