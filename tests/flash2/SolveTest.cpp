// The example cases solved by Newton from the models' defaults and the cases'
// guesses, each against a result found another way: the external flash
// routine with a Rachford-Rice solution of its K-values, a flash at vapour
// fraction 0 or 1 for the bubble and dew points, the rigorous path for the
// local one.
#include <cmath>
#include <string>
#include <vector>

#include "Cases.h"

namespace flash2test {
namespace {

// Σ z(K - 1) / (1 + V(K - 1)) = 0 for V in [0, 1] by bisection; 0 or 1 where
// the mixture is all liquid or all vapour.
double RachfordRice(const std::vector<double>& z, const std::vector<double>& k) {
  auto f = [&](double v) {
    double sum = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) sum += z[i] * (k[i] - 1) / (1 + v * (k[i] - 1));
    return sum;
  };
  if (f(0.0) <= 0.0) return 0.0;
  if (f(1.0) >= 0.0) return 1.0;
  double lo = 0.0, hi = 1.0;
  for (int it = 0; it < 200; ++it) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) > 0.0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// Given T and P: the equation form agrees with the routine's flash, whose
// K-values give the same vapour fraction and compositions by Rachford-Rice.
TEST(Flash2Solve, FlashesAtTemperatureAndPressureAgreeWithRachfordRice) {
  struct Case {
    const char* example;
    double tolerance;  // the smooth form is off by its tolerance's share
  };
  for (const Case& k : {Case{"flash2-hydrocarbons-tp", 1e-8}, Case{"flash2-hydrocarbons-tp-local", 1e-8},
                        Case{"flash2-hydrocarbons-smooth", 1e-5}, Case{"flash2-methanol-water", 1e-8},
                        Case{"flash2-hydrocarbons-procedure", 1e-8}}) {
    SCOPED_TRACE(k.example);
    const json c = Example(k.example);
    Solved eq(c);
    EXPECT_LE(eq.result.iterations, 10);
    Solved routine(ByRoutine(c, "Procedure"));
    const Names& components = eq.components;
    std::vector<double> z, kv;
    for (const std::string& comp : components) {
      z.push_back(c["fix"]["Z"][comp]);
      kv.push_back(routine("K." + comp));
    }
    const double v = RachfordRice(z, kv);
    EXPECT_NEAR(eq("VF"), v, k.tolerance);
    EXPECT_NEAR(routine("VF"), v, 1e-8);
    for (std::size_t i = 0; i < z.size(); ++i) {
      const std::string& comp = components[i];
      const double x = z[i] / (1 + v * (kv[i] - 1));
      if (v < 1.0) {
        EXPECT_NEAR(eq("X." + comp), x, k.tolerance) << comp;
      }
      if (v > 0.0) {
        EXPECT_NEAR(eq("Y." + comp), kv[i] * x, k.tolerance) << comp;
      }
    }
  }
}

// Below the bubble point the flash is all liquid, above the dew point all
// vapour: the phase factors carry the absent phase, whose incipient
// composition sums below 1.
TEST(Flash2Solve, SinglePhaseFlashesLieOutsideTheBubbleAndDewPoints) {
  Solved bubble(Example("bub2-hydrocarbons"));
  Solved dew(Example("dew2-hydrocarbons"));
  struct Case {
    const char* example;
    bool liquid;
  };
  for (const Case& k : {Case{"flash2-subcooled-liquid", true}, Case{"flash2-superheated-vapour", false}}) {
    SCOPED_TRACE(k.example);
    const json c = Example(k.example);
    Solved eq(c);
    EXPECT_LE(eq.result.iterations, 10);
    const double t = c["fix"]["T"];
    if (k.liquid) {
      EXPECT_LT(t, bubble("T"));
    } else {
      EXPECT_GT(t, dew("T"));
    }
    EXPECT_NEAR(eq("VF"), k.liquid ? 0.0 : 1.0, 1e-9);
    const std::string present = k.liquid ? "X." : "Y.", absent = k.liquid ? "Y." : "X.";
    double incipient = 0.0;
    for (const std::string& comp : eq.components) {
      EXPECT_NEAR(eq(present + comp), c["fix"]["Z"][comp].get<double>(), 1e-9) << comp;
      incipient += eq(absent + comp);
    }
    EXPECT_GT(eq(k.liquid ? "VFACTOR" : "LFACTOR"), 0.0);
    EXPECT_NEAR(incipient + eq(k.liquid ? "VFACTOR" : "LFACTOR"), 1.0, 1e-9);
  }
}

// Given enthalpy, or a vapour fraction with pressure or temperature: the
// equation form finds what the routine's flash finds.
TEST(Flash2Solve, FlashesAtEnthalpyOrVapourFractionAgreeWithTheRoutine) {
  struct Case {
    const char* example;
    const char* basis;
    const char* found;  // what the flash finds in place of T or P
  };
  for (const Case& k :
       {Case{"flash2-hydrocarbons-ph", "ProcedurePH", "T"}, Case{"flash2-hydrocarbons-pv", "ProcedurePV", "T"},
        Case{"flash2-hydrocarbons-tv", "ProcedureTV", "P"}}) {
    SCOPED_TRACE(k.example);
    const json c = Example(k.example);
    Solved eq(c);
    EXPECT_LE(eq.result.iterations, 10);
    Solved routine(ByRoutine(c, k.basis));
    EXPECT_NEAR(eq(k.found), routine(k.found), 1e-7);
    ExpectSameFlash(eq, routine, {"VF"}, {"X", "Y"}, 1e-8);
  }
}

// Murphree efficiency: a stage of efficiency 1 is the equilibrium flash,
// whatever vapour enters it; a lower efficiency leaves the vapour nearer the
// entering one.
TEST(Flash2Solve, MurphreeStageOfFullEfficiencyIsTheEquilibriumFlash) {
  json c = Example("flash2-hydrocarbons-murphree");
  Solved stage(c);
  EXPECT_LE(stage.result.iterations, 10);
  for (auto& e : c["fix"]["EFF"].items()) e.value() = 1.0;
  Solved full(c);
  Solved equilibrium(Example("flash2-hydrocarbons-tp"));
  EXPECT_NEAR(full("VF"), equilibrium("VF"), 1e-9);
  double nearer = 0.0, further = 0.0;
  for (const std::string& comp : full.components) {
    EXPECT_NEAR(full("Y." + comp), equilibrium("Y." + comp), 1e-9) << comp;
    const double yin = c["fix"]["YIN"][comp];
    nearer += std::fabs(stage("Y." + comp) - yin);
    further += std::fabs(full("Y." + comp) - yin);
  }
  EXPECT_LT(nearer, further);
}

// Bubble and dew points: the temperatures at which the routine's flash at
// the same pressure gives vapour fraction 0 and 1; the local path finds the
// rigorous answer.
TEST(Flash2Solve, BubbleAndDewPointsAreTheFlashesEnds) {
  for (const char* kind : {"bub2", "dew2"}) {
    const bool bubble = std::string(kind) == "bub2";
    SCOPED_TRACE(kind);
    const json c = Example(std::string(kind) + "-hydrocarbons");
    Solved point(c);
    EXPECT_LE(point.result.iterations, 10);
    Solved local(Example(std::string(kind) + "-hydrocarbons-local"));
    EXPECT_LE(local.result.iterations, 10);
    EXPECT_NEAR(local("T"), point("T"), 1e-6);

    json f = Example("flash2-hydrocarbons-pv");
    f["fix"]["Z"] = c["fix"][bubble ? "X" : "Y"];
    f["fix"]["VF"] = bubble ? 0.0 : 1.0;
    f["guess"]["T"] = point("T");
    Solved flash(ByRoutine(f, "ProcedurePV"));
    EXPECT_NEAR(flash("T"), point("T"), 1e-6);
    for (const std::string& comp : point.components) {
      const std::string incipient = bubble ? "Y." : "X.";
      EXPECT_NEAR(flash(incipient + comp), point(incipient + comp), 1e-6) << comp;
    }
  }
}

}  // namespace
}  // namespace flash2test
