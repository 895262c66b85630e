// The liquid property models through the host: each path's equations and
// flags, the mass-density relation, derivatives, groups, and solved liquids
// against known physical values and between the two paths.
#include <cmath>

#include "Fixture.h"

namespace propstest {
namespace {

// A hydrocarbon liquid (or any composition) at T and P. Solved, the inputs
// and the variables the path leaves out are fixed; otherwise only guessed.
json LiquidCase(const std::string& model, const json& composition, const json& set, bool rigorous, bool solved,
                double T = 25.0, double P = 1.0) {
  json components = json::array();
  for (const auto& item : composition.items()) components.push_back(item.key());
  json state = {{"T", T}, {"P", P}, {"X", composition}};
  json rest = {{"ZMOMC", 0.01}, {"SMOMC", 10.0}, {"SFLOWC", {{"SEG1", 10.0}}}};
  if (rigorous) {
    rest["DSID"] = 1.0;
    if (model == "PROPS_LIQ_ENTR") rest["DSID_ENTR"] = 1.0;
  }
  json c = {
      {"model", model}, {"components", components}, {"component_options", {{"SEGMENTS", {"SEG1"}}}}, {"set", set}};
  if (solved) {
    state.update(rest);
    c["fix"] = state;
  } else {
    c["guess"] = state;
  }
  return c;
}

json Hydrocarbons() { return {{"N-HEXANE", 0.3}, {"N-HEPTANE", 0.5}, {"TOLUENE", 0.2}}; }

struct PathCase {
  const char* model;
  json set;
  std::vector<std::string> names;
  std::vector<int> flags;  // -1: explicit
};

TEST(Liquid, EachPathStatesItsEquationsInOrder) {
  const std::vector<PathCase> cases = {
      {"PROPS_LIQUID",
       json::object(),
       {"Loc_Params[1]", "Loc_enth_mol_liq[1]", "Loc_dens_mass_liq[1]", "Loc_molweight[1]", "Loc_dens_mol_liq"},
       {1, 0, 0, 0, -1}},
      {"PROPS_LIQUID",
       {{"PROPMODE", "Rigorous"}},
       {"Rig_enth_mol_liq[1]", "Rig_dens_mol_liq[1]", "Rig_molweight[1]", "Rig_dens_mass_liq"},
       {0, 0, 0, -1}},
      {"PROPS_LIQUID",
       {{"POLYMERPROP", "Yes"}},
       {"QV_Eqn3[1]", "QV_Eqn4[1]", "Rig_molweight[1]", "Rig_dens_mass_liq"},
       {0, 0, 0, -1}},
      {"PROPS_LIQ_ENTR",
       json::object(),
       {"Loc_Params[1]", "Loc_entr_par[1]", "Loc_enth_mol_liq[1]", "Loc_dens_mass_liq[1]", "Loc_molweight[1]",
        "Loc_dens_mol_liq", "Loc_entr_mol_liq[1]"},
       {1, 1, 0, 0, 0, -1, 0}},
      {"PROPS_LIQ_ENTR",
       {{"PROPMODE", "Rigorous"}},
       {"Rig_enth_mol_liq[1]", "Rig_dens_mol_liq[1]", "Rig_entr_mol_liq[1]", "Rig_molweight[1]", "Rig_dens_mass_liq"},
       {0, 0, 0, 0, -1}},
      {"PROPS_LIQ_ENTR",
       {{"POLYMERPROP", "Yes"}},
       {"QV_Eqn4[1]", "QV_Eqn5[1]", "QV_Eqn6[1]", "Rig_molweight[1]", "Rig_dens_mass_liq"},
       {0, 0, 0, 0, -1}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.set.dump());
    ModelSystem run(qvtest::kCaseModel, LiquidCase(c.model, Hydrocarbons(), c.set, false, false));
    EXPECT_EQ(run.Names(), c.names);
    for (int r = 0; r < run.Host().Equations(); ++r) {
      EXPECT_EQ(run.Groups()[static_cast<std::size_t>(r)], 3);
      EXPECT_EQ(run.Flag(r), c.flags[static_cast<std::size_t>(r)]) << c.names[static_cast<std::size_t>(r)];
    }
    ExpectProtocolAndDerivatives(run);
  }
}

// Each local evaluation reads its own set: enthalpy, density and molar
// weight DSID, the entropy DSID_ENTR.
TEST(Liquid, LocalEvaluationsReadTheirOwnSet) {
  ModelSystem run(qvtest::kCaseModel, LiquidCase("PROPS_LIQ_ENTR", Hydrocarbons(), json::object(), false, false));
  EXPECT_EQ(run.Columns(run.Row("Loc_entr_mol_liq[1]")),
            (std::vector<std::string>{"S", "T", "X.N-HEPTANE", "X.N-HEXANE", "X.TOLUENE", "DSID_ENTR"}));
  EXPECT_EQ(run.Columns(run.Row("Loc_enth_mol_liq[1]")),
            (std::vector<std::string>{"H", "T", "X.N-HEPTANE", "X.N-HEXANE", "X.TOLUENE", "DSID"}));
  EXPECT_EQ(run.Columns(run.Row("Loc_dens_mass_liq[1]")), (std::vector<std::string>{"RHOM", "T", "DSID"}));
  EXPECT_EQ(run.Columns(run.Row("Loc_dens_mol_liq")), (std::vector<std::string>{"RHOM", "MW", "RHO"}));
}

// RHOM / MW - RHO with RHOM 1000, MW 50 and RHO 20.
TEST(Liquid, MassDensityRelation) {
  json c = LiquidCase("PROPS_LIQUID", Hydrocarbons(), {{"PROPMODE", "Rigorous"}}, true, true);
  c["guess"] = {{"RHOM", 1000.0}, {"MW", 50.0}, {"RHO", 20.0}};
  ModelSystem run(qvtest::kCaseModel, c);
  const int row = run.Row("Rig_dens_mass_liq");
  EXPECT_EQ(run.Residual(row), 0.0);
  EXPECT_EQ(run.JacobianRow(row), (std::vector<double>{0.02, -0.4, -1.0}));
}

// Pure water at 25 °C: 997 kg/m3, liquid formation enthalpy -285.8 kJ/mol,
// standard entropy 70 J/mol/K; pure toluene 862 kg/m3.
TEST(Liquid, SolvedLiquidsHaveTheirKnownProperties) {
  for (bool rigorous : {true, false}) {
    SCOPED_TRACE(rigorous ? "rigorous" : "local");
    const json set = rigorous ? json{{"PROPMODE", "Rigorous"}} : json::object();
    ModelSystem water(qvtest::kCaseModel, LiquidCase("PROPS_LIQ_ENTR", {{"WATER", 1.0}}, set, rigorous, true));
    Solve(water);
    EXPECT_NEAR(water.Value("RHOM"), 997.0, 0.005 * 997.0);
    EXPECT_NEAR(water.Value("MW"), 18.015, 1e-9);
    EXPECT_NEAR(water.Value("RHO") * water.Value("MW"), water.Value("RHOM"), 1e-9);
    EXPECT_NEAR(water.Value("H"), -0.2858, 0.005 * 0.2858);
    EXPECT_NEAR(water.Value("S"), 70.0, 0.01 * 70.0);
    ModelSystem toluene(qvtest::kCaseModel, LiquidCase("PROPS_LIQUID", {{"TOLUENE", 1.0}}, set, rigorous, true));
    Solve(toluene);
    EXPECT_NEAR(toluene.Value("RHOM"), 862.0, 0.01 * 862.0);
  }
}

// A hydrocarbon mixture at 60 °C and 5 bar by both paths: the same values;
// the molar weight is the mole-fraction average.
TEST(Liquid, BothPathsAgreeOnAHydrocarbonMixture) {
  const char* const names[] = {"H", "RHO", "MW", "RHOM", "S"};
  double values[2][5];
  for (int path = 0; path < 2; ++path) {
    const bool rigorous = path == 0;
    ModelSystem run(qvtest::kCaseModel,
                    LiquidCase("PROPS_LIQ_ENTR", Hydrocarbons(),
                               rigorous ? json{{"PROPMODE", "Rigorous"}} : json::object(), rigorous, true, 60.0, 5.0));
    Solve(run);
    for (int k = 0; k < 5; ++k) values[path][k] = run.Value(names[k]);
    EXPECT_TRUE(qvtest::DerivativesMatch(run, Differencing()));
  }
  EXPECT_NEAR(values[0][2], 0.3 * 86.178 + 0.5 * 100.205 + 0.2 * 92.141, 1e-9);
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(values[1][k], values[0][k], 1e-9 * std::max(1.0, std::fabs(values[0][k]))) << names[k];
}

// Neither liquid class answers for the other; the identifiers ignore case.
TEST(Liquid, ClassesKeepTheirOwnIdentifiers) {
  ModelSystem liquid(qvtest::kCaseModel, {{"model", "PROPS_LIQ_ENTR"}, {"components", {"TOLUENE"}}}, When::Later);
  EXPECT_TRUE(liquid.Model().ContainerDerivesFrom("model props_liq_entr"));
  EXPECT_FALSE(liquid.Model().ContainerDerivesFrom("Model PROPS_LIQUID"));
  EXPECT_STREQ(liquid.Model().QV_DefaultDESCRIPTION(), "Model PROPS_LIQ_ENTR");
}

}  // namespace
}  // namespace propstest
