// The equilibrium rate model in the reaction model's tree: its options
// (activities from concentrations, from vapour or liquid fugacities, from
// activity coefficients; off by either switch) with their counts, the
// driving forces entry by entry at a zero concentration, and a Jacobian
// whose branch names a call the host holds no object for.
#include <cmath>

#include "Tree.h"

namespace treetest {
namespace {

using qvtest::ModelSystem;
using qvtest::Setting;

const std::vector<std::string> kGas = {"CARBON-MONOXIDE", "WATER", "CARBON-DIOXIDE", "HYDROGEN"};

// The water-gas shift held at equilibrium twice: W1 in the vapour, W2 in
// the liquid, each on the mole fractions of its own phase.
json ShiftEquilibria() {
  const json shift = {{"REACTANTS", {"CARBON-MONOXIDE", "WATER"}}, {"PRODUCTS", {"CARBON-DIOXIDE", "HYDROGEN"}}};
  json w1 = shift, w2 = shift;
  w2["PHASE"] = "Liquid";
  json cstoich = json::object();
  for (const char* phase : {"Vapor", "Liquid"}) {
    const char* r = std::string(phase) == "Vapor" ? "W1" : "W2";
    cstoich[std::string(phase) + ",CARBON-MONOXIDE"] = {{"ACTIVERXN", {r}}, {"COEF", {{r, -1.0}}}};
    cstoich[std::string(phase) + ",WATER"] = {{"ACTIVERXN", {r}}, {"COEF", {{r, -1.0}}}};
    cstoich[std::string(phase) + ",CARBON-DIOXIDE"] = {{"ACTIVERXN", {r}}, {"COEF", {{r, 1.0}}}};
    cstoich[std::string(phase) + ",HYDROGEN"] = {{"ACTIVERXN", {r}}, {"COEF", {{r, 1.0}}}};
  }
  return {{"RXNSET", {"W1", "W2"}},
          {"NCLS", 1},
          {"NCONCTYPE", 2},
          {"RXNLIST", {{"1", "W1"}, {"2", "W2"}}},
          {"ACTIVECLS", {{"1", "Equil"}}},
          {"RXNCLS", {{"W1,1", 1}, {"W1,2", 1}, {"W2,1", 1}, {"W2,2", 1}}},
          {"ACTIVECONCTYPE", {{"1,1", "Vapor"}, {"1,2", "Mole fraction"}, {"2,1", "Liquid"}, {"2,2", "Mole fraction"}}},
          {"CLSCONCTYPE", {{"1", 1}}},
          {"RXNCONCTYPE", {{"W1", 1}, {"W2", 2}}},
          {"RXNPARAM", {{"W1", w1}, {"W2", w2}}},
          {"CSTOICH", cstoich}};
}

// Compositions, densities and molar weights of both phases.
json ShiftState(const json& vapour = {
                    {"CARBON-MONOXIDE", 0.2}, {"WATER", 0.3}, {"CARBON-DIOXIDE", 0.1}, {"HYDROGEN", 0.4}}) {
  json z = json::object();
  for (const auto& item : vapour.items()) {
    z["Vapor," + item.key()] = item.value();
    z["Liquid," + item.key()] = 0.25;
  }
  // Start values off the floor: the concentrations (mole fractions) and the
  // activities.
  json conc1 = json::object(), conc2 = json::object(), activities = json::object();
  for (const auto& item : vapour.items()) {
    conc1[item.key()] = item.value();
    conc2[item.key()] = 0.25;
    activities[item.key()] = 0.5;
  }
  const json a = {{"EQUIL", {{"1", {{"A", activities}}}}}};
  return {
      {"guess",
       {{"IRXNMODEL",
         {{"DRVFORCE", {{"1", {{"CONC", conc1}}}, {"2", {{"CONC", conc2}}}}}, {"RXNDIST", {{"W1", a}, {"W2", a}}}}}}},
      {"fix",
       {{"IRXNMODEL",
         {{"T", 200.0},
          {"P", 10.0},
          {"Z", z},
          {"RHO", {{"Vapor", 0.25}, {"Liquid", 40.0}}},
          {"HOLDUP", {{"Vapor", 1.0}, {"Liquid", 1.0}}}}},
        {"IRXNCFGMODEL",
         {{"1",
           {{"MWS",
             {{"CARBON-MONOXIDE", 28.01}, {"WATER", 18.015}, {"CARBON-DIOXIDE", 44.01}, {"HYDROGEN", 2.016}}}}}}}}}};
}

// The host's configuration, changed in place, and the host's settle over it
// and the tree: what a setting changes before its build.
void Reconfigure(ModelSystem& s, const char* reaction, const char* option, const char* value) {
  QV_KORRXNPARAMUNION& p = Parameters(reaction);
  Write(*dynamic_cast<QV_VarParamProp*>(p.FindProperty(option)), value);
  s.Host().Settle();
}

// The equations of one reaction's rate model, by name.
int Count(ModelSystem& s, const std::string& name) {
  int n = 0;
  for (const std::string& e : s.EquationNames()) n += e == name;
  return n;
}

TEST(Equilibrium, Options) {
  UseConfiguration(ShiftEquilibria());
  const int n = 4, u = 4;
  auto options = [](std::vector<std::pair<const char*, const char*>> w1,
                    std::vector<std::pair<const char*, const char*>> w2) {
    return [w1, w2](ModelSystem& s) {
      for (const auto& o : w1) Reconfigure(s, "W1", o.first, o.second);
      for (const auto& o : w2) Reconfigure(s, "W2", o.first, o.second);
    };
  };
  qvtest::ExpectTable(kTree,
                      {
                          // Both on concentrations: 3 equations each.
                          Setting("correlation", Case(kGas, ShiftState()), nullptr,
                                  [](ModelSystem& s) {
                                    EXPECT_EQ(Count(s, "DrvForceFwdTerm"), 2);
                                    EXPECT_EQ(Count(s, "EquilEqn"), 2);
                                    EXPECT_EQ(Count(s, "ReactionRate"), 0);
                                  }),
                          // Vapour fugacities for W1, liquid for W2: 2N + U + 3 each.
                          Setting("rigorous, no ions", Case(kGas, ShiftState()),
                                  options({{"KEQMETHOD", "Rigorous"}}, {{"KEQMETHOD", "Rigorous"}}),
                                  [&](ModelSystem& s) {
                                    EXPECT_EQ(Count(s, "QV_Eqn3"), 2 * n + 2);  // and the distributor's two
                                    EXPECT_EQ(Count(s, "VapAct"), u);
                                    EXPECT_EQ(Count(s, "LiqAct"), u);
                                    EXPECT_EQ(Count(s, "VapFugCoef[1_1]") + Count(s, "LiqFugCoef[1_1]"), 2);
                                    EXPECT_EQ(Count(s, "DrvForceFwdTermRig"), 2);
                                  }),
                          // Ions: activity coefficients in either phase; W2 off by its status.
                          Setting("rigorous ions, off", Case(kGas, ShiftState()),
                                  options({{"KEQMETHOD", "Rigorous"}, {"HASIONS", "Yes"}}, {{"STATUS", "Off"}}),
                                  [&](ModelSystem& s) {
                                    EXPECT_EQ(Count(s, "ElecAct"), u);
                                    EXPECT_EQ(Count(s, "ReactionRate"), 1);
                                    EXPECT_TRUE(qvtest::RowHolds(s, "ReactionRate", {{"IRXNMODEL.RATE.W2", 1.0}}));
                                  }),
                          // The configuration model's switch alone turns W1 off; a method
                          // outside the two leaves W2 only its equilibrium equation.
                          Setting("configuration off, other method",
                                  Case(kGas,
                                       [] {
                                         json c = ShiftState();
                                         c["set"] = {{"IRXNCFGMODEL", {{"1", {{"RXNSTATUS", {{"W1", "Off"}}}}}}}};
                                         return c;
                                       }()),
                                  options({}, {{"KEQMETHOD", "Tabulated"}}),
                                  [](ModelSystem& s) {
                                    EXPECT_EQ(Count(s, "ReactionRate"), 1);
                                    EXPECT_EQ(Count(s, "EquilEqn"), 1);
                                    EXPECT_EQ(Count(s, "DrvForceFwdTerm"), 0);
                                  }),
                      });
}

// A reactant without concentration enters as 1e-35: its concentration entry
// is 0 and its coefficient's ln 1e-35; the others (1/C)·COEF and ln C.
// EquilEqn is ln K + (FWD − REV) with entries 1, 1, −1.
TEST(Equilibrium, DrivingForcesAtAZeroConcentration) {
  UseConfiguration(ShiftEquilibria());
  ModelSystem s(
      kTree,
      Case(kGas, ShiftState({{"CARBON-MONOXIDE", 0.0}, {"WATER", 0.5}, {"CARBON-DIOXIDE", 0.1}, {"HYDROGEN", 0.4}})));
  ASSERT_TRUE(s.Ok()) << s.Error();
  const int fwd = s.Row("DrvForceFwdTerm");
  ASSERT_GE(fwd, 0);
  const std::vector<std::string> columns = s.Columns(fwd);
  ASSERT_EQ(columns.size(), 5u);
  EXPECT_TRUE(qvtest::RowHolds(
      s, fwd,
      {{columns[0], 1.0}, {columns[1], 0.0}, {"-", std::log(1e-35)}, {columns[3], -1.0 / 0.5}, {"-", std::log(0.5)}}));
  const std::vector<std::string> reverse = s.Columns(s.Row("DrvForceRevTerm"));
  EXPECT_TRUE(qvtest::RowHolds(s, "DrvForceRevTerm",
                               {{reverse[0], 1.0},
                                {reverse[1], -1.0 / 0.1},
                                {"-", -std::log(0.1)},
                                {reverse[3], -1.0 / 0.4},
                                {"-", -std::log(0.4)}}));
  const std::vector<std::string> equilibrium = s.Columns(s.Row("EquilEqn"));
  EXPECT_TRUE(qvtest::RowHolds(s, "EquilEqn", {{equilibrium[0], 1.0}, {equilibrium[1], 1.0}, {equilibrium[2], -1.0}}));
  EXPECT_EQ(equilibrium[0], "IRXNMODEL.LNKEQ.W1");
}

// The branch a Jacobian takes names a call JacPattern made no object for
// (the method changed after the pattern): the operation fails with a
// message, and nothing is called through a missing object.
TEST(Equilibrium, CallWithoutAnObject) {
  UseConfiguration(ShiftEquilibria());
  ModelSystem s(kTree, Case(kGas, ShiftState()));
  ASSERT_TRUE(s.Ok()) << s.Error();
  Write(Parameters("W1").KEQMETHOD, "Rigorous");
  QV_EQUILRXNRATE& rate = ReactionModel(s).RXNDIST("W1").EQUIL(1);
  std::vector<double> values(static_cast<std::size_t>(s.NonZeros()) + 64, 0.0);
  int result = 0;
  const std::vector<std::string> said = MessagesOf(s, [&] { result = rate.Jacobian(values.data(), 0, 0); });
  EXPECT_LT(result, 0);
  ASSERT_FALSE(said.empty());
  EXPECT_NE(said[0].find("no procedure object for site 4 (call 122022024)"), std::string::npos) << said[0];
}

}  // namespace
}  // namespace treetest
