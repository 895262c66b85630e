// What the SmoothEquation forms of the free-water and three-phase flashes
// report, held to their answers: one liquid held as two is solved again
// with the other liquid absent where the tangent plane has a point apart
// to hold it at, and said to have no such answer only where it has none;
// a warning that two liquids are one agrees with the answer beside it; an
// answer whose phase amounts lie off the stable state (the Equation
// form's answer) by more than the smoothing says so, and one within it
// does not, blaming the smoothing only where a tighter smoothing and the
// Equation form show it the cause; and a VF fixed at 0 or 1, which no
// state of the form meets, is answered with the VFR that states the
// point, as that case gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/routines/common/Components.h"
#include "platform/routines/common/Mixture.h"
#include "platform/routines/common/Stability.h"
#include "qvhost/SolveCase.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;

// Z and T, P of a flash, SmoothEquation or another form, rigorous.
json Flash(const std::string& model, const json& z, double t, double p, const std::string& basis = "SmoothEquation") {
  json components = json::array();
  for (auto it = z.begin(); it != z.end(); ++it) components.push_back(it.key());
  return {{"model", model},
          {"components", components},
          {"set", {{"FLASHBASIS", basis}, {"PROPMODE", "Rigorous"}}},
          {"fix", {{"T", t}, {"P", p}, {"Z", z}}}};
}

std::string Warnings(const qvtest::ModelSystem& s) {
  std::string all;
  for (const std::string& w : s.LastSolve().warnings) all += w + "\n";
  return all;
}

bool Warned(const qvtest::ModelSystem& s, const std::string& part) {
  return Warnings(s).find(part) != std::string::npos;
}

// A trial liquid's substitution stopped short (near a plait point its
// steps shrink slowly) settles where it leads: water and ethyl acetate at
// 88 C, whose liquid of 0.55 water has no other stationary point, back at
// that liquid; water and toluene, which split, at the toluene liquid.
TEST(SmoothAnswers, ATrialStoppedShortSettlesWhereItLeads) {
  const struct {
    const char* other;
    std::vector<double> x;
    double t;
    bool apart;  // the tangent plane has a stationary point apart from x
  } cases[] = {
      {"ETHYL-ACETATE", {0.55132, 0.44868}, 88.017, false},
      {"TOLUENE", {0.5, 0.5}, 25.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.other);
    const qvr::Mixture mixture({qvr::FindComponent("WATER"), qvr::FindComponent(c.other)});
    const double t = c.t + 273.15;
    qvr::LiquidTrial trial = qvr::LeastTrial(mixture, t, c.x, true);
    ASSERT_TRUE(std::isfinite(trial.tm));
    // The search's 500 steps end apart from the liquid either way.
    EXPECT_GT(std::max(std::fabs(trial.x[0] - c.x[0]), std::fabs(trial.x[1] - c.x[1])), 1e-2);
    const std::vector<double> d = qvr::LiquidPotentials(mixture, t, c.x);
    ASSERT_TRUE(qvr::SettledTrial(mixture, t, d, trial, 10000));
    const double apart = std::max(std::fabs(trial.x[0] - c.x[0]), std::fabs(trial.x[1] - c.x[1]));
    EXPECT_EQ(apart > 1e-4, c.apart) << trial.x[0] << " against " << c.x[0];
    // Where it settled is stationary: one more step does not move it.
    qvr::LiquidTrial again = trial;
    ASSERT_TRUE(qvr::SettledTrial(mixture, t, d, again, 1));
    EXPECT_NEAR(again.x[0], trial.x[0], 1e-10);
  }
}

// One liquid held as two: where the tangent plane has a stationary point
// apart from it (in a free-water model, apart from the free water's kind),
// the run solves again with the duplicate absent there and reports that
// answer, the one the Equation form gives; where the form's own limit
// keeps it from that answer, the stop names the limit, and the answer is
// there past it; where there is no such point, the stop says the form has
// no answer.
TEST(SmoothAnswers, OneLiquidHeldAsTwoIsSolvedWhereAPointApartHoldsTheOther) {
  // Water and n-heptane: free water beside a vapour, the n-heptane
  // liquid's point 0.08 above the plane.
  const json heptane = Flash("PROPS_FLASH2W", {{"WATER", 0.606}, {"N-HEPTANE", 0.394}}, 152.416, 8.693);
  qvtest::ModelSystem smooth("PROPS_FLASH2W", heptane);
  ASSERT_TRUE(smooth.Ok()) << smooth.Error();
  const qvhost::NewtonResult r = smooth.Solve();
  ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
  json exactCase = heptane;
  exactCase["set"]["FLASHBASIS"] = "Equation";
  qvtest::ModelSystem exact("PROPS_FLASH2W", exactCase);
  ASSERT_TRUE(exact.Solve().converged);
  EXPECT_NEAR(smooth.Value("VF"), exact.Value("VF"), 1e-4);
  EXPECT_NEAR(smooth.Value("LF2"), exact.Value("LF1") + exact.Value("LF2"), 1e-4);
  EXPECT_LT(smooth.Value("LF1"), 1e-5);
  EXPECT_GT(smooth.Value("X1.N-HEPTANE"), 0.9);
  EXPECT_TRUE(smooth.LastSolve().verification.Stable());
  EXPECT_EQ(Warnings(smooth), "free water and liquid 1 are one liquid: reported as free water, with liquid 1 absent\n");

  // Water and n-hexane, mostly water: the free water's X2.WATER would pass
  // its bound there (the smoothed equations put every phase's composition
  // sum 3/4 FLASHSMOOTHTOL above 1): the stop says so, and with the bound
  // widened the run reaches the Equation form's state.
  json hexane = Flash("PROPS_FLASH2W", {{"WATER", 0.923}, {"N-HEXANE", 0.077}}, 118.0, 5.423);
  qvtest::ModelSystem held("PROPS_FLASH2W", hexane);
  ASSERT_TRUE(held.Ok()) << held.Error();
  const qvhost::NewtonResult stopped = held.Solve();
  EXPECT_EQ(stopped.stop, qvhost::Stop::kAlike);
  EXPECT_EQ(stopped.message.find("no answer"), std::string::npos) << stopped.message;
  EXPECT_NE(stopped.message.find("was not reached from there (solved again from one liquid, the solve stopped: \""),
            std::string::npos)
      << stopped.message;
  EXPECT_NE(stopped.message.find("X2.WATER is held at its upper bound 1 with free water present"), std::string::npos)
      << stopped.message;
  hexane["bounds"] = {{"X2.WATER", {nullptr, 2.0}}};
  qvtest::ModelSystem past("PROPS_FLASH2W", hexane);
  ASSERT_TRUE(past.Solve().converged);
  hexane["set"]["FLASHBASIS"] = "Equation";
  qvtest::ModelSystem hexaneExact("PROPS_FLASH2W", hexane);
  ASSERT_TRUE(hexaneExact.Solve().converged);
  EXPECT_NEAR(past.Value("VF"), hexaneExact.Value("VF"), 1e-4);
  EXPECT_GT(past.Value("X2.WATER"), 1.0);
  EXPECT_LE(past.Value("X2.WATER") - 1, 0.75e-6 + 1e-12);

  // Water and ethyl acetate near their plait point: the trials crawl back
  // to the liquid itself (after some 1,500 steps), and no point lies apart.
  qvtest::ModelSystem plait("PROPS_FLASH3",
                            Flash("PROPS_FLASH3", {{"WATER", 0.545}, {"ETHYL-ACETATE", 0.455}}, 88.017, 1.841));
  ASSERT_TRUE(plait.Ok()) << plait.Error();
  const qvhost::NewtonResult none = plait.Solve();
  EXPECT_EQ(none.stop, qvhost::Stop::kAlike);
  EXPECT_NE(none.message.find("with no answer where either is absent (the tangent plane has no other stationary "
                              "point to hold one at)"),
            std::string::npos)
      << none.message;
}

// A warning that two liquids are one names the liquid reported and the one
// absent: where the solve from one liquid ends with both present, apart,
// it says that instead. Water, n-hexane and ethanol from Raoult's law:
// the first solve held one liquid as two, and the second ended at the
// three-phase state with the n-hexane liquid in liquid 2.
TEST(SmoothAnswers, AWarningThatTwoLiquidsAreOneAgreesWithTheAnswer) {
  const json z = {{"WATER", 0.3}, {"N-HEXANE", 0.18}, {"ETHANOL", 0.52}};
  json c = Flash("PROPS_FLASH3", z, 56.479, 1.0);
  // Raoult's law at VF = LF1 = 1/2.
  c["guess"] = {{"VF", 0.5},
                {"LF1", 0.5},
                {"X1", {{"WATER", 0.349161}, {"N-HEXANE", 0.145795}, {"ETHANOL", 0.505043}}},
                {"Y", {{"WATER", 0.163699}, {"N-HEXANE", 0.274833}, {"ETHANOL", 0.561468}}}};
  qvtest::ModelSystem s("PROPS_FLASH3", c);
  ASSERT_TRUE(s.Ok()) << s.Error();
  const qvhost::NewtonResult r = s.Solve();
  ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
  const double lf1 = s.Value("LF1"), lf2 = s.Value("LF2");
  ASSERT_GT(std::min(lf1, lf2), 1e-3);
  EXPECT_GT(std::fabs(s.Value("X1.N-HEXANE") - s.Value("X2.N-HEXANE")), 0.5);
  EXPECT_FALSE(Warned(s, "absent")) << Warnings(s);
  char text[120];
  std::snprintf(text, sizeof text, "LF%d %.6g beside LF%d %.6g, two liquids of their own", lf2 < lf1 ? 2 : 1,
                std::min(lf1, lf2), lf2 < lf1 ? 1 : 2, std::max(lf1, lf2));
  EXPECT_TRUE(Warned(s, "the solve reached liquid 1 and liquid 2 as one liquid; solved again from liquid 1 alone, "))
      << Warnings(s);
  EXPECT_TRUE(Warned(s, text)) << text << "\n" << Warnings(s);
}

// An answer whose phase amounts lie off the Equation form's by more than the
// root of FLASHSMOOTHTOL says so, naming each amount and the stable
// state's; within it, or where the amounts at that T and P are a line of
// answers (a binary's three-phase point, where each form may end anywhere
// on it), none is said.
TEST(SmoothAnswers, AnAnswerOffTheStableStateSaysSo) {
  const struct {
    const char* name;
    const char* model;
    json z;
    double t, p;
    const char* said;      // the part naming what lies off; empty: nothing said
    json guess = nullptr;  // the case's start, where it gives one
  } cases[] = {
      {"a vapour beside two liquids at their bubble point",
       "PROPS_FLASH3",
       {{"WATER", 0.2984}, {"BENZENE", 0.1759}, {"ACETONE", 0.5257}},
       91.09,
       3.0,
       " (the vapour) where the Procedure form's has none"},
      {"a second liquid where the stable state has one",
       "PROPS_FLASH3",
       {{"WATER", 0.7255}, {"1-BUTANOL", 0.2745}},
       157.41,
       7.458,
       " (liquid 2) where the Procedure form's has none"},
      {"water and toluene boiling beside one liquid",
       "PROPS_FLASH3",
       {{"WATER", 0.37}, {"TOLUENE", 0.63}},
       212.0,
       20.0,
       ""},
      {"free water where the Equation form has an aqueous liquid 1",
       "PROPS_FLASH2W",
       {{"WATER", 0.606}, {"N-HEPTANE", 0.394}},
       152.416,
       8.693,
       ""},
      {"water and toluene at their three-phase point",
       "PROPS_FLASH3",
       {{"WATER", 0.5}, {"TOLUENE", 0.5}},
       84.06806727794407,
       1.0,
       ""},
      // The smooth form at the far end of that line from the procedure
      // form's bubble point: one liquid beside the vapour.
      {"water and n-hexane at their three-phase point from Raoult's law",
       "PROPS_FLASH3",
       {{"WATER", 0.3}, {"N-HEXANE", 0.7}},
       81.74514241001958,
       2.0,
       "",
       {{"VF", 0.5},
        {"LF1", 0.5},
        {"X1", {{"WATER", 0.373804}, {"N-HEXANE", 0.626196}}},
        {"Y", {{"WATER", 0.168813}, {"N-HEXANE", 0.831187}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json smoothCase = Flash(c.model, c.z, c.t, c.p);
    if (!c.guess.is_null()) smoothCase["guess"] = c.guess;
    qvtest::ModelSystem smooth(c.model, smoothCase);
    ASSERT_TRUE(smooth.Ok()) << smooth.Error();
    const qvhost::NewtonResult r = smooth.Solve();
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    qvtest::ModelSystem exact(c.model, Flash(c.model, c.z, c.t, c.p, "Equation"));
    ASSERT_TRUE(exact.Solve().converged);
    const bool said = Warned(smooth, "the SmoothEquation form's answer lies off the stable state");
    EXPECT_EQ(said, *c.said != '\0') << Warnings(smooth);
    if (!said) continue;
    EXPECT_TRUE(Warned(smooth, c.said)) << Warnings(smooth);
    // The smoothing is the cause: the Equation form, tried, gives the stable
    // state (as the exact case above does).
    EXPECT_TRUE(Warned(smooth, "; the Equation form, tried from the case's own start, gives the stable state"))
        << Warnings(smooth);
    // Each amount named is the answer's, and lies off the exact one's.
    for (const char* fraction : {"VF", "LF1", "LF2"}) {
      char named[60];
      std::snprintf(named, sizeof named, "%s %.6g ", fraction, smooth.Value(fraction));
      const bool off = std::fabs(smooth.Value(fraction) - exact.Value(fraction)) > 1e-3;
      EXPECT_EQ(Warned(smooth, named), off) << named << " against " << exact.Value(fraction) << "\n"
                                            << Warnings(smooth);
    }
    // How near a hundredth of FLASHSMOOTHTOL comes, as said, is how near
    // the same case at that tolerance comes.
    const std::string all = Warnings(smooth);
    const std::string tried = "at FLASHSMOOTHTOL 1e-08, solved again from this answer, its phase amounts lie within ";
    const std::size_t at = all.find(tried);
    ASSERT_NE(at, std::string::npos) << all;
    const double within = std::atof(all.c_str() + at + tried.size());
    json tighter = Flash(c.model, c.z, c.t, c.p);
    tighter["set"]["FLASHSMOOTHTOL"] = 1e-8;
    qvtest::ModelSystem nearer(c.model, tighter);
    ASSERT_TRUE(nearer.Ok()) << nearer.Error();
    // Solved again from this answer, as said: from the case's own start a
    // dew point's incipient liquid may end as two halves.
    std::vector<double> x = nearer.Host().Values();
    for (int j = 0; j < nearer.Unknowns(); ++j)
      x[static_cast<std::size_t>(j)] = smooth.Value(nearer.Host().UnknownName(j));
    nearer.Host().SetValues(x);
    ASSERT_TRUE(qvhost::SolveNewton(nearer.Host()).converged);
    double most = 0;
    for (const char* fraction : {"VF", "LF1", "LF2"})
      most = std::max(most, std::fabs(nearer.Value(fraction) - exact.Value(fraction)));
    EXPECT_NEAR(within, most, 1e-6) << all;
    EXPECT_LT(within, 1e-3);
  }
}

// At a binary's dew point the procedure form holds both absent liquids at
// the incipient one's composition, on the tangent plane: one liquid, not
// two phases more than the components, so the smooth form's liquid there
// (water and n-hexane 0.01 / 0.99 at 67.9925 C and 1 bar: LF1 0.005 where
// the procedure form's vapour holds 0.999996) is said to lie off it. What
// the Equation form gives exactly at the point (converged, or
// "undetermined") turns on the math library's last bits; the warning says
// which.
TEST(SmoothAnswers, ALiquidOffADewPointIsSaidToLieOff) {
  const json z = {{"WATER", 0.01}, {"N-HEXANE", 0.99}};
  qvtest::ModelSystem smooth("PROPS_FLASH3", Flash("PROPS_FLASH3", z, 67.9925, 1.0));
  ASSERT_TRUE(smooth.Ok()) << smooth.Error();
  ASSERT_TRUE(smooth.Solve().converged);
  qvtest::ModelSystem procedure("PROPS_FLASH3", Flash("PROPS_FLASH3", z, 67.9925, 1.0, "Procedure"));
  ASSERT_TRUE(procedure.Solve().converged);
  ASSERT_GT(procedure.Value("VF"), 0.99999);
  const double liquid = smooth.Value("LF1") + smooth.Value("LF2");
  ASSERT_GT(liquid, 2e-3);
  char named[120];
  std::snprintf(named, sizeof named, "LF%d %.6g (liquid %d) where the Procedure form's has none",
                smooth.Value("LF1") > smooth.Value("LF2") ? 1 : 2, std::max(smooth.Value("LF1"), smooth.Value("LF2")),
                smooth.Value("LF1") > smooth.Value("LF2") ? 1 : 2);
  EXPECT_TRUE(Warned(smooth, "the SmoothEquation form's answer lies off the")) << Warnings(smooth);
  EXPECT_TRUE(Warned(smooth, named)) << named << "\n" << Warnings(smooth);
}

// Where the answer lies off the stable state, the smoothing is named the
// cause only where it is: water, ethanol, benzene and n-hexane at 15 bar,
// just below where the stable split changes from an organic liquid beside
// free water to a vapour beside an aqueous liquid (their Gibbs energies
// alike to 1e-5 RT 0.007 K below, 1e-9 RT 1e-6 K below), started as a
// vapour: the smooth form reaches the vapour's split and keeps it at a
// hundredth of FLASHSMOOTHTOL; the Equation form from the same start
// leaves it for the procedure form's where that lies lower by more than
// its margin, and keeps it nearer. At a three-phase bubble point the
// smoothing is the cause, as said above.
TEST(SmoothAnswers, TheSmoothingIsBlamedOnlyWhereItIsTheCause) {
  const json z = {{"WATER", 0.9}, {"ETHANOL", 0.05348}, {"BENZENE", 0.02019}, {"N-HEXANE", 0.02633}};
  const struct {
    double t;
    bool exactKeepsIt;  // the Equation form from the same start keeps the vapour's split
  } cases[] = {{91.19, false}, {91.196523, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    json smoothCase = Flash("PROPS_FLASH2W", z, c.t, 15.0);
    smoothCase["guess"] = {{"VF", 1.0}};
    qvtest::ModelSystem smooth("PROPS_FLASH2W", smoothCase);
    ASSERT_TRUE(smooth.Ok()) << smooth.Error();
    const qvhost::NewtonResult r = smooth.Solve();
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    ASSERT_GT(smooth.Value("VF"), 0.03);
    const std::string all = Warnings(smooth);
    EXPECT_FALSE(Warned(smooth, "lies off the stable state")) << all;
    EXPECT_TRUE(Warned(smooth,
                       "the SmoothEquation form's answer splits the feed otherwise than the Procedure form's "
                       "answer (both checked stable): VF "))
        << all;
    // As said: the tighter smoothing stays at this answer's split.
    const std::string within =
        "; not by its smoothing: at FLASHSMOOTHTOL 1e-08, solved again from this answer, its "
        "phase amounts lie within ";
    ASSERT_NE(all.find(within), std::string::npos) << all;
    EXPECT_GT(std::atof(all.c_str() + all.find(within) + within.size()), 0.5) << all;
    // And the Equation form from the case's own start, as said.
    json exactCase = smoothCase;
    exactCase["set"]["FLASHBASIS"] = "Equation";
    qvtest::ModelSystem exact("PROPS_FLASH2W", exactCase);
    ASSERT_TRUE(exact.Solve().converged);
    EXPECT_EQ(exact.Value("VF") > 0.03, c.exactKeepsIt) << exact.Value("VF");
    EXPECT_TRUE(Warned(smooth, std::string("; the Equation form, tried from the case's own start, gives ") +
                                   (c.exactKeepsIt ? "this answer's state" : "the Procedure form's state")))
        << all;
    json procedureCase = smoothCase;
    procedureCase["set"]["FLASHBASIS"] = "Procedure";
    procedureCase.erase("guess");
    qvtest::ModelSystem procedure("PROPS_FLASH2W", procedureCase);
    ASSERT_TRUE(procedure.Solve().converged);
    EXPECT_LT(procedure.Value("VF"), 1e-6);
    EXPECT_GT(procedure.Value("LF2"), 0.8);
  }
}

// VF fixed at 0 or 1 in the SmoothEquation form: no state meets it (each
// phase's fraction times its factor is held at FLASHSMOOTHTOL/4), so every
// such solve stops. The stop says so and gives VFR in VF's place, as that
// case gives it (tried), not a cause in what the case fixes; that case
// ends at the procedure form's point within the smoothing. Where it stops
// too (free water above its bound), that stop says what the Equation form
// gives, which is what it gives.
TEST(SmoothAnswers, AVfAtZeroOrOneIsAnsweredWithTheVfrThatStatesThePoint) {
  const struct {
    const char* name;
    const char* model;
    json z;
    double vf, p;
    bool converges;  // the VFR case
  } cases[] = {
      {"a three-phase bubble point",
       "PROPS_FLASH3",
       {{"WATER", 0.14294}, {"N-HEPTANE", 0.3739}, {"ETHYL-ACETATE", 0.48316}},
       0.0,
       0.6336,
       true},
      {"a dew point", "PROPS_FLASH3", {{"WATER", 0.96447}, {"METHANOL", 0.03553}}, 1.0, 6.0777, true},
      {"a free-water bubble point past the form's bound",
       "PROPS_FLASH2W",
       {{"WATER", 0.9}, {"ETHANOL", 0.05348}, {"BENZENE", 0.02019}, {"N-HEXANE", 0.02633}},
       0.0,
       15.0,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json components = json::array();
    for (auto it = c.z.begin(); it != c.z.end(); ++it) components.push_back(it.key());
    auto at = [&](const std::string& basis, const char* spec) {
      return json{{"model", c.model},
                  {"components", components},
                  {"set", {{"FLASHBASIS", basis}, {"PROPMODE", "Rigorous"}}},
                  {"fix", {{"P", c.p}, {spec, c.vf}, {"Z", c.z}}}};
    };
    qvtest::ModelSystem smooth(c.model, at("SmoothEquation", "VF"));
    ASSERT_TRUE(smooth.Ok()) << smooth.Error();
    const qvhost::NewtonResult r = smooth.Solve();
    ASSERT_FALSE(r.converged);
    const std::string point =
        c.vf == 0.0 ? "0 in place of VF for the bubble point" : "1 in place of VF for the dew point";
    const std::string advice =
        "which no state of the SmoothEquation form meets: its smoothed phase existence holds "
        "each phase's fraction times its factor at FLASHSMOOTHTOL/4, above 0; fix VFR " +
        point + " (tried: with it the case ";
    const std::size_t tried = r.message.find(advice);
    ASSERT_NE(tried, std::string::npos) << r.message;
    EXPECT_EQ(r.message.find("another unit"), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find("held at bounds"), std::string::npos) << r.message;
    // The advice followed: what it gave, as said.
    qvtest::ModelSystem followed(c.model, at("SmoothEquation", "VFR"));
    ASSERT_TRUE(followed.Ok()) << followed.Error();
    const qvhost::NewtonResult f = followed.Solve();
    ASSERT_EQ(f.converged, c.converges) << f.stop << ": " << f.message;
    const std::string gave = r.message.substr(tried + advice.size());
    if (c.converges) {
      char state[80];
      std::snprintf(state, sizeof state, "converges: T %.6g C, VF %.6g", followed.Value("T"), followed.Value("VF"));
      EXPECT_EQ(gave.rfind(state, 0), 0u) << state << "\n" << r.message;
      qvtest::ModelSystem exact(c.model, at("ProcedurePV", "VF"));
      ASSERT_TRUE(exact.Solve().converged);
      EXPECT_NEAR(followed.Value("T"), exact.Value("T"), 0.05);
      continue;
    }
    EXPECT_EQ(gave.rfind("stops (\"" + std::string(qvhost::StopName(f.stop)) + "\": ", 0), 0u) << r.message;
    qvtest::ModelSystem exact(c.model, at("Equation", "VFR"));
    ASSERT_TRUE(exact.Solve().converged);
    char state[160];
    std::snprintf(state, sizeof state,
                  "the Equation form (the case with FLASHBASIS \"Equation\", tried) converges: T %.6g C",
                  exact.Value("T"));
    EXPECT_NE(gave.find(state), std::string::npos) << state << "\n" << r.message;
  }
}

}  // namespace
