// The two-liquid equilibrium model through the host: the equations of every
// option, rows worked out by hand, the key-component set, the
// faults it must report, and water-aromatics splits solved on both paths and
// against a Rachford-Rice solution of fixed K-values.
#include <cmath>

#include "Fixture.h"

namespace propstest {
namespace {

const char* const kComponents[] = {"WATER", "TOLUENE", "BENZENE"};

// Water, toluene and benzene at 25 °C and 1 bar. Liquid 1 is the organic
// liquid, liquid 2 the aqueous one. Solved: T, P, Z fixed with what the
// options leave out; otherwise guessed near the split.
json LleSplitCase(const json& set, bool solved) {
  json c = {{"model", "PROPS_LLE"}, {"components", {"WATER", "TOLUENE", "BENZENE"}}, {"set", set}};
  json state = {{"T", 25.0}, {"P", 1.0}, {"Z", {{"WATER", 0.4}, {"TOLUENE", 0.4}, {"BENZENE", 0.2}}}};
  json guess = {{"LF1", 0.6},
                {"LF2", 0.4},
                {"X1", {{"WATER", 0.003}, {"TOLUENE", 0.664}, {"BENZENE", 0.333}}},
                {"X2", {{"WATER", 0.9995}, {"TOLUENE", 0.0001}, {"BENZENE", 0.0004}}},
                {"K", {{"WATER", 300.0}, {"TOLUENE", 1.5e-4}, {"BENZENE", 1.2e-3}}}};
  if (solved) {
    json fix = state;
    const bool rigorous = set.value("PROPMODE", "") == "Rigorous";
    if (rigorous) fix["DSID"] = 1.0;
    if (set.value("FLASHBASIS", "") == "SmoothEquation") fix["ZFACTOR"] = 1.0;
    if (set.value("POLYMERPROP", "No") == "No") fix.update({{"ZMOMC", 0.01}, {"SMOMC", 10.0}});
    c["fix"] = fix;
    c["guess"] = guess;
  } else {
    // Away from the split, where the forward differences of the procedures
    // without derivatives are accurate, and with correlation coefficients
    // that keep K of the order of 1.
    guess.update(state);
    guess.update({{"LOCK1", 0.1},
                  {"LOCK2", 0.05},
                  {"X1", {{"WATER", 0.1}, {"TOLUENE", 0.6}, {"BENZENE", 0.3}}},
                  {"X2", {{"WATER", 0.8}, {"TOLUENE", 0.15}, {"BENZENE", 0.05}}},
                  {"K", {{"WATER", 8.0}, {"TOLUENE", 0.25}, {"BENZENE", 0.17}}}});
    json fix;
    for (const char* comp : kComponents) {
      fix["KLL_A"][comp] = 0.5;
      fix["KLL_B"][comp] = -50.0;
      fix["KLL_C"][comp] = 0.2;
      fix["KLL_D"][comp] = 0.001;
    }
    c["guess"] = guess;
    c["fix"] = fix;
  }
  return c;
}

std::vector<std::string> LleRepeat(const std::string& name, int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n), name);
}
std::vector<std::string> LleConcat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
std::vector<std::string> Elements(const std::string& base, int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) names.push_back(base + "[1_" + std::to_string(i) + "]");
  return names;
}

struct Case {
  json set;
  const char* enclosingBasis;  // a KLLBASIS outside the valid set, or null
  std::vector<std::string> names;
};

TEST(LiquidLiquid, EquationsFollowTheOptions) {
  const int n = 3;
  const auto head = LleConcat({LleRepeat("Comp_constraint", n), {"Enth_constraint", "Phase_fractions"}});
  const auto mole = LleConcat({LleRepeat("Equilibrium1", n), {"Equilibrium2"}});
  const auto factors = std::vector<std::string>{"Equilibrium3[1]", "Equilibrium4[1]", "Equilibrium5"};
  const auto smooth = std::vector<std::string>{"Equilibrium3", "Equilibrium4"};
  const auto fit = std::vector<std::string>{"Loc_lle_par[1]", "Loc_lle_par[2]", "Loc_lle_par[3]"};
  const auto noLocks = std::vector<std::string>{"QV_Eqn14", "QV_Eqn15"};
  const auto rigCommon =
      std::vector<std::string>{"Rig_mole_dens_liq1", "Rig_mole_dens_liq2", "Rig_molweight1[1]", "Rig_molweight2[1]"};
  const auto rigLiquids = std::vector<std::string>{"Rig_enth_mol_liq1[1]", "Rig_dens_mol_liq1[1]",
                                                   "Rig_enth_mol_liq2[1]", "Rig_dens_mol_liq2[1]"};
  const auto polymer =
      LleConcat({Elements("QV_Eqn26", n), {"QV_Eqn27[1]", "QV_Eqn28[1]", "QV_Eqn29[1]", "QV_Eqn30[1]"}});
  const auto locLiquids = std::vector<std::string>{
      "Loc_enth_mol_liq1[1]", "Loc_dens_mass_liq1[1]", "Loc_molewt_liq1[1]", "Loc_mole_dens_liq1",
      "Loc_enth_mol_liq2[1]", "Loc_dens_mass_liq2[1]", "Loc_molewt_liq2[1]", "Loc_mole_dens_liq2"};
  const std::string rig = "Rigorous";
  const std::vector<Case> cases = {
      {{{"PROPMODE", rig}},
       nullptr,
       LleConcat({head, mole, factors, noLocks, rigCommon, rigLiquids, Elements("Rig_kllvalues", n)})},
      {{{"PROPMODE", rig}, {"LLSTABILITYCHECK", "On"}},
       nullptr,
       LleConcat({head, mole, factors, fit, rigCommon, rigLiquids, Elements("Rig_kllvalues", n)})},
      {{{"PROPMODE", rig}, {"KLLSPEC", "KLL correlation"}, {"FLASHBASIS", "SmoothEquation"}},
       nullptr,
       LleConcat({head, mole, smooth, noLocks, rigCommon, rigLiquids, LleRepeat("Poly_kllvalues", n)})},
      {{{"PROPMODE", rig}, {"KLLSPEC", "Property method, rigorous"}, {"KLLBASIS", "Mass"}},
       nullptr,
       LleConcat({head, mole, factors, noLocks, rigCommon, rigLiquids, Elements("Rig_kllvalues", n)})},
      // Polymer: the stability check and KLLSPEC have no effect.
      {{{"POLYMERPROP", "Yes"}, {"LLSTABILITYCHECK", "On"}, {"KLLSPEC", "KLL correlation"}},
       nullptr,
       LleConcat({head, mole, factors, noLocks, rigCommon, polymer})},
      // Local: the fit always, whatever LLSTABILITYCHECK holds.
      {{{"KLLBASIS", "StdVol"}},
       nullptr,
       LleConcat({head, mole, factors, fit, locLiquids, Elements("Loc_kllvalues", n)})},
      {{{"KLLSPEC", "Property method, rigorous"}, {"FLASHBASIS", "SmoothEquation"}},
       nullptr,
       LleConcat({head, mole, smooth, fit, locLiquids, Elements("Rig_kllvalues", n)})},
      {{{"KLLSPEC", "KLL correlation"}, {"LLSTABILITYCHECK", "On"}},
       nullptr,
       LleConcat({head, mole, factors, fit, locLiquids, LleRepeat("Poly_kllvalues", n)})},
      // A basis outside the valid set: no Equilibrium1 at all.
      {{{"PROPMODE", rig}},
       "Volume",
       LleConcat({head, {"Equilibrium2"}, factors, noLocks, rigCommon, rigLiquids, Elements("Rig_kllvalues", n)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set.dump());
    ModelSystem run(qvtest::kCaseModel, LleSplitCase(c.set, false), When::Later);
    if (c.enclosingBasis != nullptr) run.Enclosing("KLLBASIS", c.enclosingBasis);
    // Free what the assignments fix, so that its derivatives are checked too.
    for (const char* comp : kComponents)
      for (const char* a : {"EFF", "KLL_A", "KLL_B", "KLL_C", "KLL_D", "MWC", "VLSTDC"})
        run.Free(std::string(a) + "." + comp);
    run.Build();
    EXPECT_EQ(run.Names(), c.names);
    // Groups 21 to 27 in order; the counts of group 26 and 27.
    std::vector<int> groups = run.Groups();
    EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end()));
    const bool smooth = c.set.value("FLASHBASIS", "") == "SmoothEquation";
    EXPECT_EQ(std::count(groups.begin(), groups.end(), 26), smooth ? 2 : 3);
    const bool polymer = c.set.value("POLYMERPROP", "No") != "No";
    const bool rigorous = polymer || c.set.value("PROPMODE", "") == rig;
    const bool fits = !rigorous || (c.set.value("LLSTABILITYCHECK", "") == "On" && !polymer);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), 27), fits ? 11 + n : 10 + n);
    for (int r = 0; r < run.Host().Equations(); ++r) {
      if (run.Names()[static_cast<std::size_t>(r)].rfind("Loc_lle_par", 0) == 0) {
        EXPECT_EQ(run.Flag(r), 1);
      }
    }
    // Each Equilibrium1 row of the mass and volume bases: 4n + 8 entries.
    const std::string basis = c.set.value("KLLBASIS", "Mole");
    const int eq1 = run.Row("Equilibrium1");
    if (eq1 >= 0) {
      EXPECT_EQ(run.Columns(eq1).size(), basis == "Mole" ? 6u : 4u * n + 8u);
    }
    ExpectProtocolAndDerivatives(run);
    if (c.enclosingBasis != nullptr) {
      EXPECT_TRUE(run.HasMessage("KLLBASIS \"Volume\"")) << ::testing::PrintToString(run.Messages());
      qvhost::GuardedCall alone = run.Host().CallResiduals(0, 24);
      EXPECT_EQ(alone.result, -1);
      EXPECT_TRUE(alone.WrittenEntries().empty());
    }
  }
}

// The rows worked out by hand: Equilibrium1 "Mole" with the locks at 0,
// EFF 1, K 2, X1 0.1, X2 0.2; Poly_kllvalues with zero coefficients at
// T 24 and UCF12 1; the smooth Equilibrium3 with tolerance 0 at L1FACTOR 0.3
// and LF1 0.1.
TEST(LiquidLiquid, RowsByHand) {
  json c = LleSplitCase({{"PROPMODE", "Rigorous"},
                         {"KLLSPEC", "KLL correlation"},
                         {"FLASHBASIS", "SmoothEquation"},
                         {"FLASHSMOOTHTOL", 0.0}},
                        false);
  c["guess"].update({{"LOCK1", 0.0}, {"LOCK2", 0.0}, {"T", 24.0}, {"L1FACTOR", 0.3}, {"LF1", 0.1}});
  c["guess"]["K"]["WATER"] = 2.0;
  c["guess"]["X1"]["WATER"] = 0.1;
  c["guess"]["X2"]["WATER"] = 0.2;
  for (const char* a : {"KLL_A", "KLL_B", "KLL_C", "KLL_D"}) c["fix"][a]["WATER"] = 0.0;
  ModelSystem run(qvtest::kCaseModel, c);

  // WATER comes first in the list.
  EXPECT_NEAR(run.Residual(run.Row("Equilibrium1")), 0.0, 1e-15);
  EXPECT_TRUE(qvtest::RowHolds(
      run, "Equilibrium1",
      {{"X2.WATER", 1.0}, {"LOCK2", 0.2}, {"LOCK1", -0.2}, {"-", -0.2}, {"K.WATER", -0.1}, {"X1.WATER", -2.0}}));

  EXPECT_NEAR(run.Residual(run.Row("Poly_kllvalues")), 2.0 - 1.0, 1e-15);
  EXPECT_TRUE(qvtest::RowHolds(run, "Poly_kllvalues",
                               {{"K.WATER", 1},
                                {"-", -1},
                                {"-", -0.04},
                                {"T", 0},
                                {"-", 0},
                                {"-", -std::log(25.0)},
                                {"T", 0},
                                {"-", 0},
                                {"-", -25},
                                {"T", 0},
                                {"-", 0}}));

  // min(L1FACTOR, LF1) in the limit.
  EXPECT_NEAR(run.Residual(run.Row("Equilibrium3")), 0.3 - 0.2, 1e-15);
  EXPECT_TRUE(qvtest::RowHolds(
      run, "Equilibrium3",
      {{"L1FACTOR", 1.0}, {"L1FACTOR", -0.5}, {"LF1", 0.5}, {"L1FACTOR", -0.5}, {"LF1", 0.5}, {"-", -1.25}}));
}

// The correlation has no value where T + UCF12 is not above 0: the
// evaluation fails with a message instead of a NaN.
TEST(LiquidLiquid, CorrelationBelowItsRangeFailsWithAMessage) {
  json c = LleSplitCase({{"PROPMODE", "Rigorous"}, {"KLLSPEC", "KLL correlation"}}, false);
  c["guess"]["T"] = -10.0;
  ModelSystem run(qvtest::kCaseModel, c);
  qvhost::GuardedCall r = run.Host().CallResiduals(0, 0);
  EXPECT_LT(r.result, 0);
  EXPECT_TRUE(run.HasMessage("T + UCF12")) << ::testing::PrintToString(run.Messages());
  EXPECT_LT(run.Host().CallJacobian(0, 27).result, 0);
}

// QV_KEYCOMPSA_SET1 is {"0"} and KEYCOMPS; the stability call reads the key
// array over the set as it stands. A key component given after the
// assignments has no element: the pattern fails with a message.
TEST(LiquidLiquid, KeyComponents) {
  {
    ModelSystem run(qvtest::kCaseModel, {{"model", "PROPS_LLE"}, {"components", {"WATER", "TOLUENE"}}}, When::Later);
    EXPECT_EQ(dynamic_cast<QV_Set&>(run.Var("QV_KEYCOMPSA_SET1")).Size(), 1);
    EXPECT_EQ(run.Model().PropertyCount(), 51);  // COMPONENTS and the model's 50
    EXPECT_STREQ(run.Model().PropertyAt(13)->Name(), "QV_KEYCOMPSA_SET1");
    EXPECT_STREQ(run.Model().PropertyAt(14)->Name(), "KEYCOMPSA");
  }
  {
    json c = LleSplitCase({{"KEYCOMPS", {"WATER", "TOLUENE"}}}, false);
    ModelSystem run(qvtest::kCaseModel, c);
    auto& set = dynamic_cast<QV_Set&>(run.Var("QV_KEYCOMPSA_SET1"));
    EXPECT_EQ(set.Size(), 3);
    EXPECT_STREQ(run.Var("KEYCOMPSA.TOLUENE").String(), "TOLUENE");
    EXPECT_EQ(run.Row("Loc_lle_par[1]"), 2 * 3 + 3 + 3);
  }
  {
    ModelSystem run(qvtest::kCaseModel, LleSplitCase(json::object(), false), When::Later);
    JTValue keys;
    keys.SetEmptySet(true);
    keys += "BENZENE";
    ASSERT_EQ(run.Var("KEYCOMPS").AssignUser(keys), 0);
    run.Build();
    EXPECT_FALSE(run.Ok());
    EXPECT_TRUE(run.HasMessage("KEYCOMPSA")) << ::testing::PrintToString(run.Messages());
  }
}

// Fixed K-values from the correlation (K = exp(KLL_A)): the split must be
// the Rachford-Rice solution of those K-values, on the mole basis.
TEST(LiquidLiquid, CorrelationSplitIsTheRachfordRiceSolution) {
  const double K[] = {50.0, 0.02, 0.1};
  const double Z[] = {0.4, 0.4, 0.2};
  json c = LleSplitCase({{"PROPMODE", "Rigorous"}, {"KLLSPEC", "KLL correlation"}}, true);
  for (int i = 0; i < 3; ++i) {
    c["fix"]["KLL_A"][kComponents[i]] = std::log(K[i]);
    for (const char* a : {"KLL_B", "KLL_C", "KLL_D"}) c["fix"][a][kComponents[i]] = 0.0;
  }
  c["guess"]["K"] = {{"WATER", 50.0}, {"TOLUENE", 0.02}, {"BENZENE", 0.1}};
  ModelSystem run(qvtest::kCaseModel, c);
  Solve(run);
  // Σ z (K - 1) / (1 + β (K - 1)) = 0 for the fraction β of liquid 2.
  double lo = 0.0, hi = 1.0;
  for (int it = 0; it < 200; ++it) {
    double beta = 0.5 * (lo + hi), f = 0.0;
    for (int i = 0; i < 3; ++i) f += Z[i] * (K[i] - 1.0) / (1.0 + beta * (K[i] - 1.0));
    (f > 0 ? lo : hi) = beta;
  }
  const double beta = 0.5 * (lo + hi);
  EXPECT_NEAR(run.Value("LF2"), beta, 1e-9);
  for (int i = 0; i < 3; ++i) {
    const double x1 = Z[i] / (1.0 + beta * (K[i] - 1.0));
    EXPECT_NEAR(run.Value(std::string("X1.") + kComponents[i]), x1, 1e-9) << kComponents[i];
    EXPECT_NEAR(run.Value(std::string("X2.") + kComponents[i]), K[i] * x1, 1e-9) << kComponents[i];
  }
  EXPECT_TRUE(qvtest::DerivativesMatch(run, Differencing()));
}

// The mass basis with the same K-values: liquid 2's mass fractions are K
// times liquid 1's.
TEST(LiquidLiquid, MassBasisSplitsByMassFractions) {
  const double K[] = {50.0, 0.02, 0.1};
  json c = LleSplitCase({{"PROPMODE", "Rigorous"}, {"KLLSPEC", "KLL correlation"}, {"KLLBASIS", "Mass"}}, true);
  const double mw[] = {18.015, 92.141, 78.114};
  for (int i = 0; i < 3; ++i) {
    c["fix"]["KLL_A"][kComponents[i]] = std::log(K[i]);
    for (const char* a : {"KLL_B", "KLL_C", "KLL_D"}) c["fix"][a][kComponents[i]] = 0.0;
    c["fix"]["MWC"][kComponents[i]] = mw[i];
  }
  ModelSystem run(qvtest::kCaseModel, c);
  Solve(run);
  double s1 = 0, s2 = 0;
  for (int i = 0; i < 3; ++i) {
    s1 += run.Value(std::string("X1.") + kComponents[i]) * mw[i];
    s2 += run.Value(std::string("X2.") + kComponents[i]) * mw[i];
  }
  for (int i = 0; i < 3; ++i) {
    const double w1 = run.Value(std::string("X1.") + kComponents[i]) * mw[i] / s1;
    const double w2 = run.Value(std::string("X2.") + kComponents[i]) * mw[i] / s2;
    EXPECT_NEAR(w2, K[i] * w1, 1e-9) << kComponents[i];
  }
  EXPECT_NEAR(run.Value("LF1") + run.Value("LF2"), 1.0, 1e-12);
}

// Water, toluene and benzene by the property routines, rigorous and local:
// the aqueous liquid holds the little toluene and benzene their activity
// allows, the organic liquid a few thousandths of water, and both paths
// agree.
TEST(LiquidLiquid, SolvesAWaterAromaticsSplitOnBothPaths) {
  double lf2[2];
  for (int path = 0; path < 2; ++path) {
    const bool rigorous = path == 0;
    SCOPED_TRACE(rigorous ? "rigorous" : "local");
    ModelSystem run(qvtest::kCaseModel, LleSplitCase(rigorous ? json{{"PROPMODE", "Rigorous"}} : json::object(), true));
    Solve(run);
    EXPECT_GT(run.Value("X1.WATER"), 1e-3);
    EXPECT_LT(run.Value("X1.WATER"), 1e-2);
    EXPECT_GT(run.Value("X2.TOLUENE"), 1e-5);
    EXPECT_LT(run.Value("X2.TOLUENE"), 1e-3);
    EXPECT_NEAR(run.Value("X2.WATER") / run.Value("X1.WATER"), run.Value("K.WATER"), 1e-6 * run.Value("K.WATER"));
    EXPECT_NEAR(run.Value("LOCK1"), 0.0, 1e-15);
    EXPECT_NEAR(run.Value("RHOML2"), 997.0, 5.0);
    lf2[path] = run.Value("LF2");
    EXPECT_TRUE(qvtest::DerivativesMatch(run, Differencing()));
  }
  EXPECT_NEAR(lf2[1], lf2[0], 1e-7);
}

}  // namespace
}  // namespace propstest
