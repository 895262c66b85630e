// The example cases solved by Newton from the models' defaults and the cases'
// guesses, each against a result found another way: the three-phase flash
// routine of the property library ("DECANT": liquid 2 is free water), and
// the rigorous path for the local one.
#include <cmath>
#include <string>
#include <vector>

#include "Cases.h"

namespace flash2wtest {
namespace {

// Both the phases and every composition.
const Names kScalars = {"T", "P", "VF", "LF1", "LF2", "H"}, kPhases = {"Y", "X1", "X2"};

// Water, n-hexane and n-heptane at 72 °C and 1 bar: a vapour over an alkane
// liquid and free water. The equation forms, rigorous and local, and the
// procedure form find what the routine's flash finds; so does the equation
// form at the enthalpy of that solution. The water's vapour is that of pure
// water: its mole fraction is K2W.
TEST(FreeWaterSolve, FreeWaterIsDecantedAsByTheRoutine) {
  const json tp = Example("flash2w-water-alkanes-tp");
  Solved routine(ByRoutine(tp, "Procedure"));
  EXPECT_GT(routine("LF2"), 0.1);
  EXPECT_GT(routine("VF"), 0.1);
  EXPECT_GT(routine("LF1"), 0.1);
  {
    Solved procedure(Example("flash2w-water-alkanes-procedure"));
    ExpectSameFlash(procedure, routine, kScalars, kPhases, 1e-12);
  }
  for (const char* name : {"flash2w-water-alkanes-tp", "flash2w-water-alkanes-tp-local"}) {
    SCOPED_TRACE(name);
    Solved eq(Example(name));
    EXPECT_LE(eq.result.iterations, 10);
    ExpectSameFlash(eq, routine, kScalars, kPhases, 1e-8);
    EXPECT_NEAR(eq("Y.WATER"), eq("K2W"), 1e-10);
    EXPECT_NEAR(eq("X2.WATER"), 1.0, 1e-12);
  }

  const json ph = Example("flash2w-water-alkanes-ph");
  Solved eq(ph);
  EXPECT_LE(eq.result.iterations, 10);
  Solved byRoutine(ByRoutine(ph, "ProcedurePH"));
  ExpectSameFlash(eq, byRoutine, kScalars, kPhases, 1e-7);
}

// Less water at 76 °C: all of it boils or dissolves, there is no free water.
// The free water's factor carries the absent phase, whose one member stays
// below pure water (its vapour lies below the vapour pressure of water). The
// flash is then the vapour-liquid flash of the same feed, by the two-phase
// flash routine. (The procedure form of the free-water flash cannot tell:
// with a phase absent the phase-factor routine gives its factor no
// derivative.)
TEST(FreeWaterSolve, WithoutFreeWaterTheFactorCarriesTheAbsentPhase) {
  const json c = Example("flash2w-water-boils");
  Solved eq(c);
  EXPECT_LE(eq.result.iterations, 10);
  EXPECT_NEAR(eq("LF2"), 0.0, 1e-12);
  EXPECT_GT(eq("L2FACTOR"), 0.05);
  EXPECT_NEAR(eq("X2.WATER") + eq("L2FACTOR"), 1.0, 1e-10);
  EXPECT_LT(eq("Y.WATER"), eq("K2W"));
  Solved vle(VapourLiquidFlash(c, "Procedure", {{"VF", 0.85}, {"LF", 0.15}}));
  EXPECT_NEAR(eq("VF"), vle("VF"), 1e-8);
  EXPECT_NEAR(eq("LF1"), vle("LF"), 1e-8);
  for (const std::string& comp : eq.components) {
    EXPECT_NEAR(eq("Y." + comp), vle("Y." + comp), 1e-8) << comp;
    EXPECT_NEAR(eq("X1." + comp), vle("X." + comp), 1e-8) << comp;
  }
}

// The flash with entropies finds the same flash; its local path, with the
// entropies of its local sets, the same phase and mixture entropies as the
// rigorous one.
TEST(FreeWaterSolve, EntropiesOfTheLocalPathAreTheRigorousOnes) {
  json c = Example("flash2w-water-alkanes-tp");
  c["model"] = "PROPS_FLASH2W_ENTR";
  Solved rigorous(c);
  json l = Example("flash2w-water-alkanes-tp-local");
  l["model"] = "PROPS_FLASH2W_ENTR";
  Solved local(l);
  EXPECT_LE(local.result.iterations, 10);
  for (const char* v : {"VF", "LF1", "LF2", "H", "S", "SV", "SL1", "SL2"})
    EXPECT_NEAR(local(v), rigorous(v), 1e-8 * (1 + std::fabs(rigorous(v)))) << v;
  EXPECT_NEAR(rigorous("S"),
              rigorous("VF") * rigorous("SV") + rigorous("LF1") * rigorous("SL1") + rigorous("LF2") * rigorous("SL2"),
              1e-9);
}

}  // namespace
}  // namespace flash2wtest
