// The liquid-free-water split through the host: its equations under every
// option, the smooth phase-existence rows, a water component missing from
// the list, the smooth form where it has no derivative, and a water-aromatics
// liquid solved on both paths.
#include <cmath>

#include "Fixture.h"

namespace propstest {
namespace {

const json kFeed = {{"WATER", 0.3}, {"TOLUENE", 0.5}, {"BENZENE", 0.2}};

// Water, toluene and benzene at 25 °C and 1 bar. Solved: T, P and Z fixed
// (EFF is fixed by the model), and what the options leave out. Otherwise
// only guessed, near the split.
json SplitCase(const json& set, bool solved) {
  json c = {{"model", "PROPS_LWE"}, {"components", {"WATER", "TOLUENE", "BENZENE"}}, {"set", set}};
  json state = {{"T", 25.0}, {"P", 1.0}, {"Z", kFeed}};
  json guess = {{"LF1", 0.7},
                {"LF2", 0.3},
                {"X1", {{"WATER", 0.003}, {"TOLUENE", 0.7}, {"BENZENE", 0.297}}},
                {"X2", {{"WATER", 1.0}, {"TOLUENE", 0.0}, {"BENZENE", 0.0}}},
                {"KLW", 300.0}};
  if (solved) {
    json fix = state;
    const bool rigorous = set.value("PROPMODE", "") == "Rigorous";
    const bool smooth = set.value("FLASHBASIS", "") == "SmoothEquation";
    if (rigorous) fix["DSID"] = 1.0;
    if (smooth) fix["ZFACTOR"] = 1.0;
    if (set.value("POLYMERPROP", "No") == "No") fix.update({{"ZMOMC", 0.01}, {"SMOMC", 10.0}});
    c["fix"] = fix;
    c["guess"] = guess;
  } else {
    guess.update(state);
    c["guess"] = guess;
  }
  return c;
}

std::vector<std::string> Repeat(const std::string& name, int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n), name);
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(FreeWaterSplit, EquationsFollowTheOptions) {
  const std::vector<std::string> head =
      Concat({{"QV_Eqn1"},
              Repeat("Comp_constraint", 3),
              {"Enth_constraint", "Phase_fractions", "Equilibrium1", "Equilibrium2"}});
  const std::vector<std::string> factors = {"Equilibrium3[1]", "Equilibrium4[1]", "Equilibrium5"};
  const std::vector<std::string> smooth = {"Equilibrium3", "Equilibrium4"};
  const std::vector<std::string> fw = Repeat("FW_constraint", 2);
  const std::vector<std::string> rigorous = {"Rig_enth_mol_liq2[1]", "Rig_dens_mol_liq2[1]", "Rig_molweight1[1]",
                                             "Rig_mole_dens_liq1",   "Rig_mole_dens_liq2",   "Rig_enth_mol_liq1[1]",
                                             "Rig_dens_mol_liq1[1]", "Rig_klwvalues[1]"};
  const std::vector<std::string> polymer = {"Rig_enth_mol_liq2[1]", "Rig_dens_mol_liq2[1]", "Rig_molweight1[1]",
                                            "Rig_mole_dens_liq1",   "Rig_mole_dens_liq2",   "QV_Eqn21[1]",
                                            "QV_Eqn22[1]",          "QV_Eqn23[1]"};
  const std::vector<std::string> local = {"Loc_lwe_par[1]",        "Loc_enth_mol_liq1[1]", "Loc_dens_mass_liq1[1]",
                                          "Loc_molewt_liq1[1]",    "Loc_mole_dens_liq1",   "Loc_enth_mol_liq2[1]",
                                          "Loc_dens_mass_liq2[1]", "Loc_mole_dens_liq2",   "Loc_klwvalues[1]"};
  struct Case {
    json set;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {{{"PROPMODE", "Rigorous"}}, Concat({head, factors, fw, rigorous})},
      {{{"PROPMODE", "Rigorous"}, {"FLASHBASIS", "SmoothEquation"}}, Concat({head, smooth, fw, rigorous})},
      {{{"POLYMERPROP", "Yes"}}, Concat({head, factors, fw, polymer})},
      {json::object(), Concat({head, factors, fw, local})},
      {{{"FLASHBASIS", "SmoothEquation"}}, Concat({head, smooth, fw, local})},
      {{{"FLASHBASIS", "ProcedurePH"}}, Concat({head, factors, fw, local})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set.dump());
    ModelSystem run(qvtest::kCaseModel, SplitCase(c.set, false), When::Later);
    run.Free("EFF");
    run.Build();
    EXPECT_EQ(run.Names(), c.names);
    // Groups 5 to 13, in order; one Equilibrium2 row of 2n + 2 non-zeros.
    std::vector<int> groups = run.Groups();
    EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end()));
    EXPECT_EQ(groups.front(), 5);
    EXPECT_EQ(groups.back(), 13);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), 6), 3);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), 12), 2);
    EXPECT_EQ(run.Columns(run.Row("Equilibrium2")).size(), 8u);
    EXPECT_EQ(run.Columns(run.Row("Equilibrium1")), (std::vector<std::string>{"X2.WATER", "KLW", "EFF", "X1.WATER"}));
    if (run.Row("Loc_lwe_par[1]") >= 0) {
      EXPECT_EQ(run.Flag(run.Row("Loc_lwe_par[1]")), 1);
    }
    ExpectProtocolAndDerivatives(run);
  }
}

// Equilibrium3 in the smooth form, at L1FACTOR = LF1 = 0 with the default
// tolerance 1e-6: residual -0.5·sqrt(1e-6), values 1, -0.5, 0.5, 0, 0, -250.
// Equilibrium1 at X1(w) = 0.2, EFF = 1, KLW = 5: X2(w) - 1.
TEST(FreeWaterSplit, SmoothExistenceAndWaterEquilibriumRows) {
  json c = SplitCase({{"FLASHBASIS", "SmoothEquation"}, {"PROPMODE", "Rigorous"}}, false);
  c["guess"].update({{"L1FACTOR", 0.0}, {"LF1", 0.0}, {"KLW", 5.0}});
  c["guess"]["X1"]["WATER"] = 0.2;
  c["guess"]["X2"]["WATER"] = 0.7;
  ModelSystem run(qvtest::kCaseModel, c);
  const int eq3 = run.Row("Equilibrium3");
  EXPECT_DOUBLE_EQ(run.Residual(eq3), -0.5 * std::sqrt(1e-6));
  EXPECT_TRUE(qvtest::RowHolds(
      run, eq3, {{"L1FACTOR", 1.0}, {"L1FACTOR", -0.5}, {"LF1", 0.5}, {"L1FACTOR", 0.0}, {"LF1", 0.0}, {"-", -250.0}},
      1e-9));
  EXPECT_NEAR(run.Residual(run.Row("Equilibrium1")), 0.7 - 1.0, 1e-12);
}

// FLASHSMOOTHTOL 0 with a phase factor equal to its fraction: the residual
// exists, the derivative does not; the Jacobian fails with a message rather
// than hand the solver an infinity.
TEST(FreeWaterSplit, SmoothFormWithoutToleranceFailsWhereItHasNoDerivative) {
  json c = SplitCase({{"FLASHBASIS", "SmoothEquation"}, {"PROPMODE", "Rigorous"}, {"FLASHSMOOTHTOL", 0.0}}, false);
  c["guess"].update({{"L1FACTOR", 0.25}, {"LF1", 0.25}});
  ModelSystem run(qvtest::kCaseModel, c);
  EXPECT_NO_THROW(run.Host().Residuals());
  qvhost::GuardedCall j = run.Host().CallJacobian(0, 0);
  EXPECT_LT(j.result, 0);
  for (double v : j.values) EXPECT_FALSE(std::isinf(v) || std::isnan(v));
  EXPECT_TRUE(run.HasMessage("FLASHSMOOTHTOL is 0")) << ::testing::PrintToString(run.Messages());
  // Group 11 alone fails the same way; another group alone is unaffected.
  EXPECT_LT(run.Host().CallJacobian(0, 11).result, 0);
  EXPECT_EQ(run.Host().CallJacobian(0, 9).result, -1);
}

// WATERID must name a component of the list: otherwise the model has no
// equations to offer and says so, and nothing is looked up blindly.
TEST(FreeWaterSplit, WaterIdOutsideTheListFailsWithAMessage) {
  json c = SplitCase({{"PROPMODE", "Rigorous"}}, false);
  c["globals"] = {{"WATERID", "H2O"}};
  ModelSystem run(qvtest::kCaseModel, c, When::Later);
  run.Build();
  EXPECT_FALSE(run.Ok());
  EXPECT_TRUE(run.HasMessage("WATERID \"H2O\"")) << ::testing::PrintToString(run.Messages());
}

// WATERID naming another component of the list: liquid 2 holds it, with
// water's properties, and the model says so on either path; water itself,
// in any case, draws nothing.
TEST(FreeWaterSplit, WaterIdThatIsNotWaterIsNamed) {
  for (const json& set : {json{{"PROPMODE", "Rigorous"}}, json::object()})
    for (const char* id : {"TOLUENE", "water"}) {
      SCOPED_TRACE(set.dump() + " " + id);
      json c = SplitCase(set, false);
      c["globals"] = {{"WATERID", id}};
      ModelSystem run(qvtest::kCaseModel, c);
      EXPECT_TRUE(run.Ok()) << run.Error();
      EXPECT_EQ(run.HasMessage("WATERID \"TOLUENE\" is not water; liquid 2 holds it with water's properties"),
                std::string(id) == "TOLUENE")
          << ::testing::PrintToString(run.Messages());
    }
}

// Assignments: the globals first, the options from them, MWL2 from MWW, EFF
// fixed at 1, compositions 1/N.
TEST(FreeWaterSplit, Assignments) {
  ModelSystem run(qvtest::kCaseModel,
                  {{"model", "PROPS_LWE"}, {"components", {"WATER", "TOLUENE", "BENZENE", "N-HEXANE"}}}, When::Later);
  EXPECT_STREQ(run.Host().FindGlobal("WATERID")->Value().String(), "Water");
  EXPECT_STREQ(run.Var("FLASHBASIS").String(), "Equation");
  EXPECT_STREQ(run.Var("PROPMODE").String(), "Local");
  EXPECT_EQ(run.Value("FLASHSMOOTHTOL"), 1e-6);
  EXPECT_EQ(run.Value("MWL2"), 18.01528);
  EXPECT_EQ(run.Var("MWL2").SourceOrdinal(), 12);
  EXPECT_TRUE(run.Var("EFF").IsFixed());
  EXPECT_EQ(run.Value("EFF"), 1.0);
  for (const char* x : {"X1", "X2", "Z"}) EXPECT_EQ(run.Value(std::string(x) + ".N-HEXANE"), 0.25) << x;
  EXPECT_EQ(run.Model().PropertyCount(), 36);  // COMPONENTS and the model's 35
}

// Water with toluene and benzene, solved in both phase-existence forms and
// on both paths: liquid 2 is pure water with water's properties, the organic
// liquid holds the little water its activity allows, and the paths agree.
TEST(FreeWaterSplit, SolvesAWaterAromaticsLiquid) {
  double lf2[2] = {0, 0};
  for (const char* basis : {"Equation", "SmoothEquation"}) {
    for (int path = 0; path < 2; ++path) {
      const bool rigorous = path == 0;
      SCOPED_TRACE(std::string(basis) + (rigorous ? " rigorous" : " local"));
      json set = {{"FLASHBASIS", basis}};
      if (rigorous) set["PROPMODE"] = "Rigorous";
      ModelSystem run(qvtest::kCaseModel, SplitCase(set, true));
      Solve(run);
      const double x1w = run.Value("X1.WATER");
      // The smooth form holds each factor within about TOL / (4 · fraction)
      // of its fraction's minimum.
      EXPECT_NEAR(run.Value("X2.WATER"), 1.0, 1e-6);
      EXPECT_NEAR(run.Value("X2.TOLUENE"), 0.0, 1e-12);
      EXPECT_GT(x1w, 1e-3);
      EXPECT_LT(x1w, 1e-2);
      EXPECT_NEAR(x1w * run.Value("KLW"), run.Value("X2.WATER"), 1e-8);
      EXPECT_NEAR(run.Value("LF1") + run.Value("LF2"), 1.0, 1e-12);
      EXPECT_NEAR(run.Value("LF1") * run.Value("X1.TOLUENE"), 0.5, 1e-9);
      EXPECT_NEAR(run.Value("MWL2"), 18.01528, 1e-12);
      EXPECT_NEAR(run.Value("RHOML2"), 997.0, 5.0);
      EXPECT_NEAR(run.Value("HL2"), -0.2858, 0.002);
      if (std::string(basis) == "Equation") {
        EXPECT_NEAR(run.Value("ZFACTOR"), 1.0, 1e-9);
      }
      lf2[path] = run.Value("LF2");
      EXPECT_TRUE(qvtest::DerivativesMatch(run, Differencing()));
    }
    EXPECT_NEAR(lf2[1], lf2[0], 1e-7);
  }
}

}  // namespace
}  // namespace propstest
