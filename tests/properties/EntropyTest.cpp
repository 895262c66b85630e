// The stream entropy model through the host: every phase case on both
// paths, the mixing equation, an unknown case, and a solved two-phase
// stream against its phases' entropies.
#include <cmath>

#include "Fixture.h"

namespace propstest {
namespace {

// A water-methanol stream at 80 °C and 1.5 bar with its phase fractions.
json StreamCase(const char* phases, bool rigorous, bool solved) {
  json state = {{"T", 80.0},
                {"P", 1.5},
                {"Y", {{"WATER", 0.4}, {"METHANOL", 0.6}}},
                {"X", {{"WATER", 0.8}, {"METHANOL", 0.2}}},
                {"X1", {{"WATER", 0.7}, {"METHANOL", 0.3}}},
                {"X2", {{"WATER", 0.95}, {"METHANOL", 0.05}}},
                {"VF", 0.3},
                {"LF", 0.7},
                {"LF1", 0.5},
                {"LF2", 0.2}};
  json c = {{"model", "PROPS_ENTR"}, {"components", {"WATER", "METHANOL"}}, {"set", {{"VALIDPHASES", phases}}}};
  if (rigorous) c["set"]["PROPMODE"] = "Rigorous";
  c[solved ? "fix" : "guess"] = state;
  return c;
}

struct PhaseCase {
  const char* phases;
  bool rigorous;
  std::vector<std::string> names;
  std::vector<std::string> outputs;  // the first column of each row
};

TEST(Entropy, EachCaseStatesItsCallsAndTheMixture) {
  const std::vector<PhaseCase> cases = {
      {"Vapor-Only", true, {"Rig_entr_mol_vap[1]"}, {"S"}},
      {"Vapor-Only", false, {"Local_Property_Params[1]", "Local_Entropy[1]"}, {"DSIDV", "S"}},
      {"Liquid-Only", true, {"Rig_entr_mol_liq[1]"}, {"S"}},
      {"Liquid-Only", false, {"Local_Property_Params[1]", "Local_Entropy[1]"}, {"DSIDL1", "S"}},
      {"Vapor-Liquid", true, {"Rig_entr_mol_vap[1]", "Rig_entr_mol_liq[1]", "Molar_Entropy"}, {"SV", "SL", "S"}},
      {"Vapor-Liquid",
       false,
       {"Local_Property_Params_v[1]", "Local_Entropy_v[1]", "Local_Property_Params_l[1]", "Local_Entropy_l[1]",
        "Molar_Entropy"},
       {"DSIDV", "SV", "DSIDL1", "SL", "S"}},
      {"Vapor-Liquid-FreeWater",
       true,
       {"Rig_entr_mol_vap[1]", "Rig_entr_mol_liq1[1]", "Rig_entr_mol_liq2[1]", "Molar_Entropy"},
       {"SV", "SL1", "SL2", "S"}},
      {"Vapor-Liquid-FreeWater",
       false,
       {"Local_Property_Params_v[1]", "Local_Entropy_v[1]", "Local_Property_Params_l1[1]", "Local_Entropy_l1[1]",
        "Local_Property_Params_l2[1]", "Local_Entropy_l2[1]", "Molar_Entropy"},
       {"DSIDV", "SV", "DSIDL1", "SL1", "DSIDL2", "SL2", "S"}},
      {"Vapor-Liquid-Liquid",
       true,
       {"Rig_entr_mol_vap[1]", "Rig_entr_mol_liq1[1]", "Rig_entr_mol_liq2[1]", "Molar_Entropy"},
       {"SV", "SL1", "SL2", "S"}},
      {"Vapor-Liquid-Liquid",
       false,
       {"Local_Property_Params_v[1]", "Local_Entropy_v[1]", "Local_Property_Params_l1[1]", "Local_Entropy_l1[1]",
        "Local_Property_Params_l2[1]", "Local_Entropy_l2[1]", "Molar_Entropy"},
       {"DSIDV", "SV", "DSIDL1", "SL1", "DSIDL2", "SL2", "S"}},
  };
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(std::string(c.phases) + (c.rigorous ? " rigorous" : " local"));
    ModelSystem run(qvtest::kCaseModel, StreamCase(c.phases, c.rigorous, false));
    EXPECT_EQ(run.Names(), c.names);
    for (int r = 0; r < run.Host().Equations(); ++r) {
      const std::string& name = c.names[static_cast<std::size_t>(r)];
      EXPECT_EQ(run.Groups()[static_cast<std::size_t>(r)], 5);
      EXPECT_EQ(run.Columns(r).front(), c.outputs[static_cast<std::size_t>(r)]) << name;
      EXPECT_EQ(run.Flag(r), name == "Molar_Entropy" ? -1 : name.find("Params") != std::string::npos ? 1 : 0) << name;
    }
    ExpectProtocolAndDerivatives(run);
  }
}

// The free water is water at T and P: neither X2 nor a composition enters;
// the local liquid entropy takes no pressure.
TEST(Entropy, FreeWaterTakesTemperatureAndPressureOnly) {
  ModelSystem rigorous(qvtest::kCaseModel, StreamCase("Vapor-Liquid-FreeWater", true, false));
  EXPECT_EQ(rigorous.Columns(rigorous.Row("Rig_entr_mol_liq2[1]")), (std::vector<std::string>{"SL2", "T", "P"}));
  ModelSystem local(qvtest::kCaseModel, StreamCase("Vapor-Liquid-FreeWater", false, false));
  EXPECT_EQ(local.Columns(local.Row("Local_Entropy_l2[1]")), (std::vector<std::string>{"SL2", "T", "DSIDL2"}));
  EXPECT_EQ(local.Columns(local.Row("Local_Entropy_l1[1]")),
            (std::vector<std::string>{"SL1", "T", "X1.WATER", "X1.METHANOL", "DSIDL1"}));
}

// S - (VF·SV + LF·SL) with VF 0.4, SV -10, LF 0.6, SL -50.
TEST(Entropy, MixingRow) {
  json c = StreamCase("Vapor-Liquid", true, false);
  c["guess"]["VF"] = 0.4;
  c["guess"]["LF"] = 0.6;
  c["guess"]["SV"] = -10.0;
  c["guess"]["SL"] = -50.0;
  c["guess"]["S"] = 5.0;
  ModelSystem run(qvtest::kCaseModel, c);
  const int row = run.Row("Molar_Entropy");
  EXPECT_DOUBLE_EQ(run.Residual(row), 5.0 + 34.0);
  EXPECT_EQ(run.Columns(row), (std::vector<std::string>{"S", "VF", "SV", "LF", "SL"}));
  EXPECT_EQ(run.JacobianRow(row), (std::vector<double>{1.0, 10.0, -0.4, 50.0, -0.6}));
}

// A VALIDPHASES the model does not know leaves it without equations: it
// says so rather than stay silent.
TEST(Entropy, UnknownPhasesGiveNoEquationsAndAMessage) {
  for (const char* phases : {"Vapour-Only", ""}) {
    SCOPED_TRACE(phases);
    ModelSystem run(qvtest::kCaseModel, StreamCase(phases, false, false));
    EXPECT_EQ(run.Host().Equations(), 0);
    EXPECT_EQ(run.Host().NonZeroCount(), 0);
    EXPECT_TRUE(run.HasMessage("VALIDPHASES")) << ::testing::PrintToString(run.Messages());
  }
}

// Assignments: GLOBALPROPMODE "Local" into PROPMODE, every composition 1/N.
TEST(Entropy, AssignmentsGiveUniformCompositions) {
  ModelSystem run(qvtest::kCaseModel,
                  {{"model", "PROPS_ENTR"}, {"components", {"WATER", "METHANOL", "ETHANOL", "ACETONE"}}}, When::Later);
  for (const char* x : {"Y", "X", "X1", "X2"}) EXPECT_EQ(run.Value(std::string(x) + ".ETHANOL"), 0.25) << x;
  EXPECT_STREQ(run.Var("PROPMODE").String(), "Local");
  EXPECT_EQ(run.Var("X2.WATER").SourceOrdinal(), 6);
}

// A two-phase stream solved on both paths: its entropy is the mixture of the
// phase entropies of the vapour and liquid models at the same state, and the
// vapour's is that of an ideal gas.
TEST(Entropy, TwoPhaseStreamMixesItsPhases) {
  double s[2];
  for (int path = 0; path < 2; ++path) {
    const bool rigorous = path == 0;
    SCOPED_TRACE(rigorous ? "rigorous" : "local");
    json c = StreamCase("Vapor-Liquid", rigorous, true);
    if (rigorous) c["fix"].update({{"DSIDV", 1.0}, {"DSIDL1", 1.0}, {"DSIDL2", 1.0}});
    c["fix"].update({{"X1", {{"WATER", 0.5}, {"METHANOL", 0.5}}}, {"X2", {{"WATER", 0.5}, {"METHANOL", 0.5}}}});
    c["fix"].update({{"LF1", 0.5}, {"LF2", 0.5}, {"SL1", 0.0}, {"SL2", 0.0}});
    if (!rigorous) c["fix"]["DSIDL2"] = 1.0;
    ModelSystem run(qvtest::kCaseModel, c);
    Solve(run);
    s[path] = run.Value("S");
    EXPECT_NEAR(s[path], 0.3 * run.Value("SV") + 0.7 * run.Value("SL"), 1e-9);

    json vapour = {{"model", "PROPS_VAP_ENTR"},
                   {"components", {"WATER", "METHANOL"}},
                   {"set", {{"PROPMODE", "Rigorous"}}},
                   {"fix",
                    {{"T", 80.0},
                     {"P", 1.5},
                     {"Y", {{"WATER", 0.4}, {"METHANOL", 0.6}}},
                     {"DSID", 1.0},
                     {"DSID_ENTR", 1.0},
                     {"ZMOMC", 0.01},
                     {"SMOMC", 10.0}}}};
    ModelSystem gas(qvtest::kCaseModel, vapour);
    Solve(gas);
    EXPECT_NEAR(run.Value("SV"), gas.Value("S"), 1e-9);
    EXPECT_TRUE(qvtest::DerivativesMatch(run, Differencing()));
  }
  EXPECT_NEAR(s[1], s[0], 1e-9 * std::fabs(s[0]));
}

}  // namespace
}  // namespace propstest
