// The vapour property models through the host: the equations of each path,
// their groups and flags, derivatives against central differences, the
// single-group protocol, and solved cases against the ideal gas.
#include <cmath>

#include "Fixture.h"

namespace propstest {
namespace {

// Air at 25 °C and 1 bar. Solved, T, P and Y are fixed and so are the
// variables no equation of the path computes, so that the system is square;
// for the derivatives, every input stays free.
json AirCase(const std::string& model, const json& set, bool rigorous, bool solved = true) {
  json state = {{"T", 25.0}, {"P", 1.0}, {"Y", {{"NITROGEN", 0.79}, {"OXYGEN", 0.21}}}};
  json rest = {{"ZMOMC", 0.01}, {"SMOMC", 10.0}, {"SFLOWC", {{"SEG1", 10.0}, {"SEG2", 10.0}}}};
  if (rigorous) {
    rest["DSID"] = 1.0;
    if (model == "PROPS_VAP_ENTR") rest["DSID_ENTR"] = 1.0;
  }
  json c = {{"model", model},
            {"components", {"NITROGEN", "OXYGEN"}},
            {"component_options", {{"SEGMENTS", {"SEG1", "SEG2"}}}},
            {"set", set}};
  if (solved) {
    state.update(rest);
    c["fix"] = state;
  } else {
    c["guess"] = state;
  }
  return c;
}

struct VaporPathCase {
  const char* model;
  json set;
  const char* propmode;  // from an enclosing model, or null
  std::vector<std::string> names;
  std::vector<int> groups;
};

// The equations of every path, in order, with their groups: the local path
// fits first; the molar weight is always the rigorous one, in group 4; the
// entropy of the second class follows in group 1.
TEST(Vapour, EachPathStatesItsCallsInOrder) {
  const std::vector<VaporPathCase> cases = {
      {"PROPS_VAPOR",
       json::object(),
       nullptr,
       {"Loc_vapor_par[1]", "Loc_enth_mol_vap[1]", "Loc_dens_mol_vap[1]", "Rig_molweight[1]"},
       {3, 3, 3, 4}},
      {"PROPS_VAPOR",
       {{"PROPMODE", "Rigorous"}},
       nullptr,
       {"Rig_enth_mol_vap[1]", "Rig_dens_mol_vap[1]", "Rig_molweight[1]"},
       {3, 3, 4}},
      // Polymer properties are rigorous: the assignments make PROPMODE so.
      {"PROPS_VAPOR", {{"POLYMERPROP", "Yes"}}, nullptr, {"QV_Eqn3[1]", "QV_Eqn4[1]", "Rig_molweight[1]"}, {3, 3, 4}},
      // ...unless PROPMODE is given: then the local path, polymer or not.
      {"PROPS_VAPOR",
       {{"POLYMERPROP", "Yes"}},
       "Local",
       {"Loc_vapor_par[1]", "Loc_enth_mol_vap[1]", "Loc_dens_mol_vap[1]", "Rig_molweight[1]"},
       {3, 3, 3, 4}},
      {"PROPS_VAPOR",
       json::object(),
       "Anything",
       {"Loc_vapor_par[1]", "Loc_enth_mol_vap[1]", "Loc_dens_mol_vap[1]", "Rig_molweight[1]"},
       {3, 3, 3, 4}},
      {"PROPS_VAP_ENTR",
       json::object(),
       nullptr,
       {"Loc_vapor_par[1]", "Loc_enth_mol_vap[1]", "Loc_dens_mol_vap[1]", "Rig_molweight[1]", "Loc_entr_par[1]",
        "Loc_entr_mol_vap[1]"},
       {3, 3, 3, 4, 1, 1}},
      {"PROPS_VAP_ENTR",
       {{"PROPMODE", "Rigorous"}},
       nullptr,
       {"Rig_enth_mol_vap[1]", "Rig_dens_mol_vap[1]", "Rig_molweight[1]", "Rig_entr_mol_vap[1]"},
       {3, 3, 4, 1}},
      // The entropy does not consult POLYMERPROP.
      {"PROPS_VAP_ENTR",
       {{"POLYMERPROP", "Yes"}},
       nullptr,
       {"QV_Eqn3[1]", "QV_Eqn4[1]", "Rig_molweight[1]", "Rig_entr_mol_vap[1]"},
       {3, 3, 4, 1}},
  };
  for (const VaporPathCase& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.set.dump());
    ModelSystem run(qvtest::kCaseModel, AirCase(c.model, c.set, false, false), When::Later);
    if (c.propmode != nullptr) run.Enclosing("PROPMODE", c.propmode);
    run.Build();
    EXPECT_EQ(run.Names(), c.names);
    EXPECT_EQ(run.Groups(), c.groups);
    for (int r = 0; r < run.Host().Equations(); ++r) {
      const std::string& name = c.names[static_cast<std::size_t>(r)];
      const bool fit = name.find("_par[") != std::string::npos;
      EXPECT_EQ(run.Flag(r), fit ? 1 : 0) << name;
    }
    ExpectProtocolAndDerivatives(run);
  }
}

// The rigorous path solves to the ideal gas; the local path, fitted where it
// is evaluated, to the same values.
TEST(Vapour, SolvesToTheIdealGasOnBothPaths) {
  const double s0N2 = 191.6, s0O2 = 205.2, R = 8.314462618;
  const double mixing = -R * (0.79 * std::log(0.79) + 0.21 * std::log(0.21));
  double local[4] = {0, 0, 0, 0};
  for (bool rigorous : {true, false}) {
    SCOPED_TRACE(rigorous ? "rigorous" : "local");
    ModelSystem run(qvtest::kCaseModel,
                    AirCase("PROPS_VAP_ENTR", rigorous ? json{{"PROPMODE", "Rigorous"}} : json::object(), rigorous));
    Solve(run);
    EXPECT_NEAR(run.Value("RHO"), IdealGasDensity(25.0, 1.0), 1e-12);
    EXPECT_NEAR(run.Value("MW"), 0.79 * 28.014 + 0.21 * 31.998, 1e-9);
    // Formation enthalpies of N2 and O2 are 0 at 25 °C.
    EXPECT_NEAR(run.Value("H"), 0.0, 1e-9);
    EXPECT_NEAR(run.Value("S"), 0.79 * s0N2 + 0.21 * s0O2 + mixing, 1e-6);
    EXPECT_TRUE(qvtest::DerivativesMatch(run, Differencing()));
    if (!rigorous) {
      local[0] = run.Value("H");
      local[1] = run.Value("RHO");
      local[2] = run.Value("S");
      local[3] = run.Value("MW");
      EXPECT_EQ(run.Value("DSID"), std::floor(run.Value("DSID")));
      EXPECT_NE(run.Value("DSID"), run.Value("DSID_ENTR"));
    }
  }
  EXPECT_NE(local[3], 0.0);
}

// A hot, compressed gas, solved from the default start: the local path,
// refitted where it is evaluated, agrees with the rigorous one.
TEST(Vapour, LocalPathAgreesWithRigorousAtAHotCompressedState) {
  double values[2][3];
  for (int path = 0; path < 2; ++path) {
    json c = AirCase("PROPS_VAP_ENTR", path == 0 ? json{{"PROPMODE", "Rigorous"}} : json::object(), path == 0);
    c["fix"]["T"] = 180.0;
    c["fix"]["P"] = 12.5;
    ModelSystem run(qvtest::kCaseModel, c);
    Solve(run);
    values[path][0] = run.Value("H");
    values[path][1] = run.Value("RHO");
    values[path][2] = run.Value("S");
  }
  EXPECT_NEAR(values[0][1], IdealGasDensity(180.0, 12.5), 1e-12);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(values[1][k], values[0][k], 1e-9 * std::max(1.0, std::fabs(values[0][k])));
}

// Statements 1 to 6 of the assignments, with their levels: the derived class
// runs the vapour model's statements one level down.
TEST(Vapour, AssignmentsFollowTheGlobalAndTheComponentList) {
  for (const char* model : {"PROPS_VAPOR", "PROPS_VAP_ENTR"}) {
    SCOPED_TRACE(model);
    json c = {{"model", model},
              {"components", {"NITROGEN", "OXYGEN", "METHANE", "CARBON-DIOXIDE"}},
              {"component_options", {{"SEGMENTS", {"A", "B", "C"}}}}};
    ModelSystem run(qvtest::kCaseModel, c, When::Later);
    const int level = std::string(model) == "PROPS_VAPOR" ? 0 : -1;
    QV_VarParam& y = run.Var("Y.METHANE");
    EXPECT_EQ(y.Real(), 0.25);
    EXPECT_EQ(y.SourceOrdinal(), 3);
    EXPECT_EQ(y.SourceLevel(), level);
    EXPECT_STREQ(run.Var("PROPMODE").String(), "Local");
    EXPECT_EQ(run.Var("PROPMODE").SourceOrdinal(), 2);
    EXPECT_STREQ(run.Host().FindGlobal("GLOBALPROPMODE")->Value().String(), "Local");
    EXPECT_STREQ(run.Var("POLYMERPROP").String(), "No");
    auto& segments = dynamic_cast<QV_Set&>(run.Var("SEGMENTS"));
    EXPECT_EQ(segments.Size(), 3);
    EXPECT_EQ(segments.SourceOrdinal(), 5);
    // SFLOWC follows SEGMENTS.
    EXPECT_NE(run.Host().Find("SFLOWC.B"), nullptr);
  }
}

// With no components every call still states its one equation, over arrays
// of size 0.
TEST(Vapour, AnEmptyComponentListKeepsOneEquationPerCall) {
  json c = {{"model", "PROPS_VAPOR"}, {"components", json::array()}};
  ModelSystem run(qvtest::kCaseModel, c);
  EXPECT_EQ(run.Names(), (std::vector<std::string>{"Loc_vapor_par[1]", "Loc_enth_mol_vap[1]", "Loc_dens_mol_vap[1]",
                                                   "Rig_molweight[1]"}));
}

}  // namespace
}  // namespace propstest
