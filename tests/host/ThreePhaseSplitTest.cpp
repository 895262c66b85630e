// Flashes whose split is hard, through the host as qvhost run solves them:
// PROPS_FLASH3 near the plait point of water, n-heptane and acetone, in
// the procedure form and in the equation form started from it; and the dew
// point of PROPS_FLASH2W where a water-rich liquid forms just before free
// water, at PROPS_FLASH3's dew point.
#include <gtest/gtest.h>

#include <string>

#include "support/Harness.h"

namespace {

using nlohmann::json;

json Case(const char* model, const json& components, const json& set, const json& fix) {
  return {{"model", model}, {"components", components}, {"set", set}, {"fix", fix}};
}

struct Solved {
  bool converged = false, stable = false;
  std::string from;  // what started the equation form
  double t = 0, vf = 0, lf2 = 0;
};

Solved SolveCase(const json& c) {
  qvtest::ModelSystem s(qvtest::kCaseModel, c);
  EXPECT_TRUE(s.Ok()) << s.Error();
  Solved r;
  if (!s.Ok()) return r;
  const qvhost::NewtonResult n = s.Solve();
  EXPECT_TRUE(n.converged) << n.stop << ": " << n.message;
  r.converged = n.converged;
  r.stable = s.LastSolve().verification.checked && s.LastSolve().verification.Stable();
  r.from = s.LastSolve().start.used ? s.LastSolve().start.from : "";
  r.t = s.Value("T");
  r.vf = s.Value("VF");
  r.lf2 = s.Value("LF2");
  return r;
}

// Water, n-heptane and acetone at 3 bar: two liquids from 80 C up to the
// bubble point, 95.158 C by an independent calculation. The T-P flash
// failed at 90 to 95 C and the bubble point failed; now both forms solve
// each, stable, the equation form from the procedure form's answer.
TEST(ThreePhaseSplit, NearThePlaitPointEveryFormSolves) {
  const json components = {"WATER", "N-HEPTANE", "ACETONE"};
  const json z = {{"WATER", 0.2984}, {"N-HEPTANE", 0.1759}, {"ACETONE", 0.5257}};
  for (double t : {90.0, 94.0}) {
    SCOPED_TRACE(t);
    const json fix = {{"T", t}, {"P", 3.0}, {"Z", z}};
    const Solved proc = SolveCase(Case("PROPS_FLASH3", components, {{"FLASHBASIS", "Procedure"}}, fix));
    const Solved eq = SolveCase(Case("PROPS_FLASH3", components, json::object(), fix));
    EXPECT_TRUE(proc.stable && eq.stable);
    EXPECT_EQ(eq.from, "Procedure");
    EXPECT_EQ(proc.vf, 0.0);
    EXPECT_GT(proc.lf2, 0.2);
    EXPECT_NEAR(eq.lf2, proc.lf2, 1e-7);
  }
  const json fix = {{"VF", 0.0}, {"P", 3.0}, {"Z", z}};
  const Solved proc = SolveCase(Case("PROPS_FLASH3", components, {{"FLASHBASIS", "ProcedurePV"}}, fix));
  const Solved eq = SolveCase(Case("PROPS_FLASH3", components, {{"FLASHBASIS", "Equation"}}, fix));
  EXPECT_TRUE(proc.stable && eq.stable);
  EXPECT_EQ(eq.from, "ProcedurePV");
  EXPECT_NEAR(proc.t, 95.158, 1e-3);
  EXPECT_NEAR(eq.t, proc.t, 1e-7);
}

// Water and n-hexane 0.35 / 0.65 at 1 bar: a liquid of water holding 5e-6
// n-hexane forms at 72.697889 C, 1.2e-4 K before free water. PROPS_FLASH2W's
// dew point is there, as PROPS_FLASH3's, in both forms; they stopped
// "unstable" at free water's.
TEST(ThreePhaseSplit, FreeWaterDewPointIsWhereTheFirstLiquidForms) {
  const json components = {"WATER", "N-HEXANE"};
  const json fix = {{"VF", 1.0}, {"P", 1.0}, {"Z", {{"WATER", 0.35}, {"N-HEXANE", 0.65}}}};
  const json set = {{"FLASHBASIS", "ProcedurePV"}, {"PROPMODE", "Rigorous"}};
  const Solved three = SolveCase(Case("PROPS_FLASH3", components, set, fix));
  const Solved water = SolveCase(Case("PROPS_FLASH2W", components, set, fix));
  EXPECT_TRUE(three.stable);
  EXPECT_TRUE(water.stable);
  EXPECT_NEAR(three.t, 72.697889, 1e-5);
  EXPECT_NEAR(water.t, three.t, 0.01);
  // The equation form, at VFR 1, solved again to the procedure form's.
  json at = fix;
  at.erase("VF");
  at["VFR"] = 1.0;
  const Solved eq =
      SolveCase(Case("PROPS_FLASH2W", components, {{"FLASHBASIS", "Equation"}, {"PROPMODE", "Rigorous"}}, at));
  EXPECT_TRUE(eq.stable);
  EXPECT_EQ(eq.from, "ProcedurePV");
  EXPECT_NEAR(eq.t, water.t, 1e-7);
}

}  // namespace
