// The equilibrium-constant model where the library places it, under a
// reversible power-law reaction in a reactor's tree: its three methods solved by Newton, the
// Gibbs-energy method over a range of temperatures against the constant
// computed here from the formation data, a correlation fitted to it; and
// what it refuses, with the message that says why.
#include <algorithm>
#include <cmath>

#include "../reaction_rates/Reactor.h"
#include "../routines/ReactionGibbs.h"

namespace keqtest {
namespace {

using qvtest::ModelSystem;
using qvtest::Setting;
using ratetest::json;

constexpr double kR = 8.31433;  // kJ/kmol/K, the models' gas constant

// The water-gas shift CO + H2O = CO2 + H2 in the gas phase; methane stands
// by in the cases that list it.
const std::vector<std::string> kShift = {"CARBON-MONOXIDE", "WATER", "CARBON-DIOXIDE", "HYDROGEN"};
const double kNu[] = {-1.0, -1.0, 1.0, 1.0};

json Shift(const json& more = json::object()) {
  json r = {{"REVERSIBLE", "Yes"},
            {"KEQMETHOD", "Rigorous"},
            {"REACTANTS", {kShift[0], kShift[1]}},
            {"PRODUCTS", {kShift[2], kShift[3]}}};
  r.update(more);
  json stoichiometry;
  for (std::size_t i = 0; i < kShift.size(); ++i)
    stoichiometry["Vapor," + kShift[i]] = {{"ACTIVERXN", {"R1"}}, {"COEF", {{"R1", kNu[i]}}}};
  return ratetest::OneReaction("PowerLaw", r, {{"CSTOICH", stoichiometry}});
}

const std::string kModel = std::string(ratetest::kPowerLaw) + ".EQUILCALC.1";
using ratetest::M;

// A reactor of `components` at T (C), every concentration 1; Newton starts
// from the approach temperature T (the constant is exponential in 1/T).
json At(double t, const std::vector<std::string>& components = kShift) {
  const double n = static_cast<double>(components.size());
  json state = ratetest::Vapour(components, n, std::vector<double>(components.size(), 1.0 / n));
  state["components"] = components;
  state["fix"]["IRXNMODEL"]["T"] = t;
  state["guess"]["IRXNMODEL"]["KEQ"] = {{"R1", 1.0}};
  state["guess"]["IRXNMODEL"]["LNKEQ"] = {{"R1", 0.0}};
  state["guess"][kModel + ".TEQ"] = t;
  return state;
}

QV_CALCKEQ& Model(ModelSystem& s) { return ratetest::ReactionModel(s).RXNDIST("R1").POWERLAW(1).EQUILCALC(1); }

// ln K of the shift at T (K) from the formation data: -sum nu_i G_i / (R T).
double LnShift(double t) {
  double dg = 0.0;
  for (std::size_t i = 0; i < kShift.size(); ++i) dg += kNu[i] * rt::GibbsHelmholtz(rt::Component(kShift[i]), t);
  return -dg / (kR * t);
}

// The rows of the rate model and the equilibrium-constant model it holds
// named `name`.
int Count(ModelSystem& s, const std::string& name) {
  const std::vector<std::string> names = ratetest::NamesOf(s, ratetest::kPowerLaw);
  return static_cast<int>(std::count(names.begin(), names.end(), name));
}

// The three methods, each solved: the correlation's defaults give K = 1 at
// T; one coefficient and an approach give ln K = c2 / (T + DTEQ + 273.15);
// the Gibbs energies give the shift's constant; with ions the electrolyte
// routine's, over stoichiometric coefficients that a spectator holds at 0.
TEST(EquilibriumConstant, Methods) {
  qvtest::ProtocolOptions options;
  options.solve = true;
  qvtest::ExpectTable(
      qvtest::kCaseModel,
      {
          Setting("correlation, defaults", ratetest::Case(Shift({{"KEQMETHOD", "Correlation"}}), At(100.0)), nullptr,
                  [](ModelSystem& s) {
                    EXPECT_DOUBLE_EQ(s.Value(kModel + ".TEQ"), 100.0);
                    EXPECT_NEAR(s.Value(M("LNKEQ.R1")), 0.0, 1e-14);
                    EXPECT_NEAR(s.Value(M("KEQ.R1")), 1.0, 1e-14);
                    EXPECT_EQ(Count(s, "QV_Eqn2") + Count(s, "QV_Eqn3"), 0);
                  }),
          Setting("correlation, one coefficient and an approach",
                  ratetest::Case(
                      Shift({{"KEQMETHOD", "Correlation"}, {"KEQCOEF", {{"1,2", 1000.0}}}, {"DTEQ", {{"1", 5.0}}}}),
                      At(100.0)),
                  nullptr,
                  [](ModelSystem& s) {
                    EXPECT_DOUBLE_EQ(s.Value(kModel + ".TEQ"), 105.0);
                    EXPECT_NEAR(s.Value(M("LNKEQ.R1")), 1000.0 / (105.0 + 273.15), 1e-13);
                    // Entries of ln K's row: TEQ and C_TO_K twice each, as T_K is written three times.
                    const double tk = 378.15;
                    EXPECT_TRUE(qvtest::RowHolds(s, "LnKeqTermCorr",
                                                 {{M("LNKEQ.R1"), 1.0},
                                                  {"-", -1.0},
                                                  {"-", -1.0 / tk},
                                                  {kModel + ".TEQ", 1000.0 / (tk * tk)},
                                                  {"-", 1000.0 / (tk * tk)},
                                                  {"-", -std::log(tk)},
                                                  {kModel + ".TEQ", 0.0},
                                                  {"-", 0.0},
                                                  {"-", -tk},
                                                  {kModel + ".TEQ", 0.0},
                                                  {"-", 0.0}},
                                                 1e-15));
                  }),
          Setting("gibbs energies", ratetest::Case(Shift(), At(400.0)), nullptr,
                  [](ModelSystem& s) {
                    QV_CALCKEQ& m = Model(s);
                    double dg = 0.0;
                    for (std::size_t i = 0; i < kShift.size(); ++i) dg += kNu[i] * m.G_0(kShift[i].c_str()).Real();
                    EXPECT_NEAR(m.DG_0.Real(), dg, 1e-15);
                    EXPECT_NEAR(m.Sigma121903160(), dg, 1e-15);
                    EXPECT_NEAR(s.Value(M("LNKEQ.R1")), LnShift(673.15), 1e-8);
                    // ZEQ only sizes the call: fixed at 1/N.
                    EXPECT_EQ(m.ZEQ("WATER").Real(), 0.25);
                    const int call = ratetest::RowOf(s, kModel, "QV_Eqn4[1_4]");
                    EXPECT_EQ(s.EquationNames()[static_cast<std::size_t>(call + 1)], "QV_Eqn5");
                  }),
          Setting("electrolyte routine, a spectator",
                  ratetest::Case(Shift({{"HASIONS", "Yes"}}),
                                 At(400.0, {kShift[0], kShift[1], "METHANE", kShift[2], kShift[3]})),
                  nullptr,
                  [](ModelSystem& s) {
                    QV_CALCKEQ& m = Model(s);
                    EXPECT_EQ(m.STOIC_COEF("METHANE").Real(), 0.0);
                    EXPECT_EQ(m.STOIC_COEF("WATER").Real(), -1.0);
                    EXPECT_EQ(Count(s, "QV_Eqn7"), 4);
                    EXPECT_EQ(Count(s, "QV_Eqn8"), 1);
                    // methane, third in the list
                    EXPECT_EQ(ratetest::RowOf(s, kModel, "QV_Eqn8"), ratetest::RowOf(s, kModel, "QV_Eqn7") + 2);
                    EXPECT_EQ(ratetest::RowOf(s, kModel, "LnKeqTermRigElec[1]") + 1,
                              ratetest::RowOf(s, kModel, "QV_Eqn10"));
                    // The routine divides by the data's gas constant.
                    EXPECT_NEAR(s.Value(M("LNKEQ.R1")), LnShift(673.15) * kR / rt::kR, 1e-7);
                  }),
      },
      options);
}

// The example: the shift's constant over 300 to 900 K by the Gibbs
// method equals the one computed here from the formation data; a correlation
// fitted to it at four temperatures reproduces it there, and between them to
// the correlation's accuracy.
TEST(EquilibriumConstant, ShiftOverTemperature) {
  const double temperatures[] = {300.0, 500.0, 700.0, 900.0};
  double lnk[4];
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(temperatures[k]);
    ModelSystem s(qvtest::kCaseModel, ratetest::Case(Shift(), At(temperatures[k] - 273.15)));
    ASSERT_TRUE(s.Ok()) << s.Error();
    ASSERT_TRUE(qvtest::Newton(s));
    lnk[k] = s.Value(M("LNKEQ.R1"));
    EXPECT_NEAR(lnk[k], LnShift(temperatures[k]), 1e-8);
    EXPECT_NEAR(s.Value(M("KEQ.R1")), std::exp(lnk[k]), 1e-12 * std::exp(lnk[k]));
  }
  // At 298.15 K the shift's dG is -28.6 kJ/mol: K is about 1e5, falling with T.
  EXPECT_GT(lnk[0], std::log(5e4));
  for (int k = 1; k < 4; ++k) EXPECT_LT(lnk[k], lnk[k - 1]);

  // ln K = c1 + c2/T + c3 ln T + c4 T through the four points.
  double a[4][5];
  for (int k = 0; k < 4; ++k) {
    const double t = temperatures[k];
    const double row[5] = {1.0, 1.0 / t, std::log(t), t, lnk[k]};
    std::copy(row, row + 5, a[k]);
  }
  for (int p = 0; p < 4; ++p)
    for (int r = p + 1; r < 4; ++r) {
      const double f = a[r][p] / a[p][p];
      for (int c = p; c < 5; ++c) a[r][c] -= f * a[p][c];
    }
  double c[4];
  for (int p = 3; p >= 0; --p) {
    c[p] = a[p][4];
    for (int q = p + 1; q < 4; ++q) c[p] -= a[p][q] * c[q];
    c[p] /= a[p][p];
  }
  const json coefficients = {{"1,1", c[0]}, {"1,2", c[1]}, {"1,3", c[2]}, {"1,4", c[3]}};
  for (double t : {300.0, 400.0, 600.0, 900.0}) {
    SCOPED_TRACE(t);
    ModelSystem s(qvtest::kCaseModel,
                  ratetest::Case(Shift({{"KEQMETHOD", "Correlation"}, {"KEQCOEF", coefficients}}), At(t - 273.15)));
    ASSERT_TRUE(s.Ok()) << s.Error();
    ASSERT_TRUE(qvtest::Newton(s));
    const bool fitted = t == 300.0 || t == 900.0;
    EXPECT_NEAR(s.Value(M("LNKEQ.R1")), LnShift(t), fitted ? 1e-6 : 5e-3);
  }
}

// What the model cannot compute from says so: a participant outside the
// component list; a reaction whose reverse data became user-specified (it
// has no temperature approach to read). Ethyl acetate, once without
// formation data, now has them: its esterification evaluates.
TEST(EquilibriumConstant, RefusalsNameTheirCause) {
  // (The reactor knows methanol; the equilibrium-constant model's own list
  // does not.)
  json stray = Shift({{"PRODUCTS", {kShift[2], kShift[3], "METHANOL"}}});
  stray["CSTOICH"]["Vapor,METHANOL"] = {{"ACTIVERXN", {"R1"}}, {"COEF", {{"R1", 1.0}}}};
  json state = At(400.0, {kShift[0], kShift[1], kShift[2], kShift[3], "METHANOL"});
  state["component_lists"] = {{"SHIFT", kShift}};
  state["set"] = {{kModel + ".COMPONENTS", "SHIFT"}};
  ModelSystem outside(qvtest::kCaseModel, ratetest::Case(stray, state));
  EXPECT_FALSE(outside.Ok());
  EXPECT_NE(outside.Error().find("participant METHANOL of reaction R1 is not in the component list"), std::string::npos)
      << outside.Error();

  ModelSystem changed(qvtest::kCaseModel, ratetest::Case(Shift(), At(400.0)));
  ASSERT_TRUE(changed.Ok()) << changed.Error();
  ratetest::Write(ratetest::Parameters().REVPARAMCALC, "User-Specified");
  EXPECT_THROW(changed.Residuals(), qvhost::HostError);
  EXPECT_TRUE(changed.HasMessage("holds no temperature approach DTEQ(1): its reverse data are user-specified"));

  const std::vector<std::string> ester = {"ACETIC-ACID", "ETHANOL", "ETHYL-ACETATE", "WATER"};
  json esterification = {{"REVERSIBLE", "Yes"},
                         {"KEQMETHOD", "Rigorous"},
                         {"REACTANTS", {ester[0], ester[1]}},
                         {"PRODUCTS", {ester[2], ester[3]}}};
  json stoichiometry;
  for (std::size_t i = 0; i < ester.size(); ++i)
    stoichiometry["Vapor," + ester[i]] = {{"ACTIVERXN", {"R1"}}, {"COEF", {{"R1", i < 2 ? -1.0 : 1.0}}}};
  ModelSystem none(qvtest::kCaseModel,
                   ratetest::Case(ratetest::OneReaction("PowerLaw", esterification, {{"CSTOICH", stoichiometry}}),
                                  At(100.0, ester)));
  ASSERT_TRUE(none.Ok()) << none.Error();
  EXPECT_NO_THROW(none.Residuals());
  EXPECT_FALSE(none.HasMessage("ETHYL-ACETATE has no Gibbs energy of formation in the component data"));
}

// A constant from Gibbs energies (1 bar) under the "Partial pressure" basis
// (N/m2): a warning names the reaction, the basis and the factor
// (1e5)^Σν; the shift, with Σν = 0, is not warned of.
TEST(EquilibriumConstant, WarnsOfABasisInOtherUnits) {
  const json pressures = {{"1,1", "Vapor"}, {"1,2", "Partial pressure"}};
  const std::string warning = "warning: reaction R1: KEQ from Gibbs energies (1 bar)";
  const std::vector<std::string> methanol = {"CARBON-MONOXIDE", "HYDROGEN", "METHANOL"};
  const double nu[] = {-1.0, -2.0, 1.0};
  json stoichiometry;
  for (std::size_t i = 0; i < methanol.size(); ++i)
    stoichiometry["Vapor," + methanol[i]] = {{"ACTIVERXN", {"R1"}}, {"COEF", {{"R1", nu[i]}}}};
  const json synthesis = {{"REVERSIBLE", "Yes"},
                          {"KEQMETHOD", "Rigorous"},
                          {"REACTANTS", {methanol[0], methanol[1]}},
                          {"PRODUCTS", {methanol[2]}}};
  ModelSystem s(qvtest::kCaseModel,
                ratetest::Case(ratetest::OneReaction("PowerLaw", synthesis,
                                                     {{"CSTOICH", stoichiometry}, {"ACTIVECONCTYPE", pressures}}),
                               At(250.0, methanol)));
  ASSERT_TRUE(s.Ok()) << s.Error();
  EXPECT_TRUE(
      s.HasMessage(warning + " meets the basis \"Partial pressure\" (N/m2), off by the factor (1e5)^-2 = 1e-10"))
      << ::testing::PrintToString(s.Messages());
  // Molarity: the factor moves with T, so it is named, not computed.
  ModelSystem molar(qvtest::kCaseModel,
                    ratetest::Case(ratetest::OneReaction("PowerLaw", synthesis,
                                                         {{"CSTOICH", stoichiometry},
                                                          {"ACTIVECONCTYPE", {{"1,1", "Vapor"}, {"1,2", "Molarity"}}}}),
                                   At(250.0, methanol)));
  ASSERT_TRUE(molar.Ok()) << molar.Error();
  EXPECT_TRUE(molar.HasMessage(warning + " meets the basis \"Molarity\" (kmol/m3), off by the factor (1 bar/(R T))^-2"))
      << ::testing::PrintToString(molar.Messages());
  json shift = Shift();
  shift["ACTIVECONCTYPE"] = pressures;
  ModelSystem balanced(qvtest::kCaseModel, ratetest::Case(shift, At(250.0)));
  ASSERT_TRUE(balanced.Ok()) << balanced.Error();
  EXPECT_FALSE(balanced.HasMessage(warning));
}

// With ions, KEQ = exp(LNKEQ) out of range refuses the residuals with a
// message that says which start values are needed.
TEST(EquilibriumConstant, ElectrolyteConstantOutOfRangeSaysWhichStartHelps) {
  json state = At(400.0);
  state["guess"]["IRXNMODEL"]["LNKEQ"] = {{"R1", 1000.0}};
  ModelSystem s(qvtest::kCaseModel, ratetest::Case(Shift({{"HASIONS", "Yes"}}), state));
  ASSERT_TRUE(s.Ok()) << s.Error();
  bool refused = false;
  try {
    s.Residuals();
  } catch (const std::exception&) {
    refused = true;
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(s.HasMessage("reaction R1 has HASIONS \"Yes\" and KEQ")) << ::testing::PrintToString(s.Messages());
  EXPECT_TRUE(s.HasMessage("start each STOIC_COEF(i) of a participant at its coefficient"))
      << ::testing::PrintToString(s.Messages());
}

}  // namespace
}  // namespace keqtest
