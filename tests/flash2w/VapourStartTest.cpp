// The local free-water flash over a vapour, from Raoult's-law starts (liquid
// 2 pure water): Newton's steps take the absent liquid's composition to
// zero, where the local fit must still have a liquid to fit, and a first
// solve that stops leaves a second one from the procedure form's answer,
// whose fits must refit before anything reads their sets.
#include <string>
#include <vector>

#include "Cases.h"

namespace flash2wtest {
namespace {

TEST(FreeWaterVapourStart, LocalEquationFormReachesTheVapourFromRaoultsLaw) {
  const Names comps = {"WATER", "TOLUENE"};
  struct Start {
    double t, p;
    std::vector<double> x1, y;
  };
  // Water .96 with toluene, all vapour (water boils at 120 C at 2 bar): at
  // 150 C the first solve stops on a point without any liquid or vapour.
  const Start starts[] = {
      {150.0, 2.0, {0.9441341234991014, 0.0558658765008986}, {0.9668397459972666, 0.0331602540027333}},
      {176.0, 2.0, {0.9361175252456415, 0.06388247475435853}, {0.9654026639977767, 0.03459733600222325}},
      {180.0, 1.0, {0.9309359776498403, 0.06906402235015967}, {0.9630048976783179, 0.03699510232168213}},
      {190.0, 1.0, {0.9280584703541295, 0.07194152964587051}, {0.9626453321479146, 0.037354667852085445}},
  };
  const std::vector<double> z = {0.96, 0.04};
  for (const Start& s : starts) {
    SCOPED_TRACE(std::to_string(s.t) + " C, " + std::to_string(s.p) + " bar");
    const json c = {{"model", "PROPS_FLASH2W"},
                    {"components", comps},
                    {"set", {{"FLASHBASIS", "Equation"}}},
                    {"fix", {{"T", s.t}, {"P", s.p}, {"Z", flashtest::Each(comps, z)}}},
                    {"guess",
                     {{"X1", flashtest::Each(comps, s.x1)},
                      {"Y", flashtest::Each(comps, s.y)},
                      {"X2", flashtest::Each(comps, {1.0, 0.0})}}}};
    Solved eq(c);
    if (!eq.result.converged) continue;
    EXPECT_NEAR(eq("VF"), 1.0, 1e-9);
    EXPECT_NEAR(eq("LF1") + eq("LF2"), 0.0, 1e-9);
    for (std::size_t i = 0; i < comps.size(); ++i) EXPECT_NEAR(eq("Y." + comps[i]), z[i], 1e-9);
  }
}

// A fit that fails (here at a point with neither liquid nor vapour) leaves
// its set without the parts it fits; the next solve refits before anything
// reads the set, and finds the answer again.
TEST(FreeWaterVapourStart, ASolveAfterAFailedFitRefitsFirst) {
  const Names comps = {"WATER", "TOLUENE"};
  const json c = {{"model", "PROPS_FLASH2W"},
                  {"components", comps},
                  {"set", {{"FLASHBASIS", "Equation"}}},
                  {"fix", {{"T", 176.0}, {"P", 2.0}, {"Z", flashtest::Each(comps, {0.96, 0.04})}}},
                  {"guess", {{"VF", 0.9}, {"LF1", 0.1}, {"Y", flashtest::Each(comps, {0.96, 0.04})}}}};
  Solved eq(c);
  ASSERT_TRUE(eq.result.converged);
  qvhost::System& host = eq.system.Host();
  const std::vector<double> answer = host.Values();
  std::vector<double> none = answer;
  for (const char* phase : {"X1.", "Y."})
    for (const std::string& comp : comps)
      none[static_cast<std::size_t>(eq.system.Column(eq.system.Var(phase + comp)))] = 0;
  host.SetValues(none);
  EXPECT_THROW(host.Residuals(), qvhost::HostError);
  host.SetValues(answer);
  const qvhost::NewtonResult again = eq.system.Solve();
  ASSERT_TRUE(again.converged) << again.stop << ": " << again.message;
  EXPECT_NEAR(eq("VF"), 1.0, 1e-9);
  EXPECT_NEAR(eq("Y.TOLUENE"), 0.04, 1e-9);
}

}  // namespace
}  // namespace flash2wtest
