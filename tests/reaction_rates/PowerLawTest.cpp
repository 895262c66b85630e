// The power-law rate model in a reactor's tree: its table of options, the
// rate law's worked rows entry by entry, the concentration floor, and the
// guarded power rule's messages.
#include <cfloat>
#include <cmath>
#include <functional>

#include "Reactor.h"

namespace ratetest {
namespace {

using qvtest::ModelSystem;
using qvtest::Setting;

constexpr double kR = 8.31433;

const json kCatalyst = {{"IRXNMODEL", {{"HOLDUP", {{"Vapor", 0.5}}}}},
                        {"IRXNCFGMODEL", {{"1", {{"BEDVOIDAGE", 0.4}, {"CATDENSITY", 1200.0}}}}}};

QV_POWERLAWRXNRATE& PowerLaw(ModelSystem& s) { return ReactionModel(s).RXNDIST("R1").POWERLAW(1); }

// The forms of the rate constant, reversibility, and the rate's status and
// basis: every row of the table is reached, and each setting's protocol
// holds; where a value can be worked by hand, the row or the residual shows it.
TEST(PowerLaw, Options) {
  const json reversible =
      WorkedReaction({{"REVERSIBLE", "Yes"}, {"REVPARAMCALC", "User-Specified"}, {"ACTIVECOMPSREV", {"C"}}});
  qvtest::ExpectTable(
      qvtest::kCaseModel,
      {
          Setting("standard, irreversible, volume", Case(OneReaction("PowerLaw", WorkedReaction()))),
          // TREF = T: K = PRE_EXP; KREV = K / KEQ, KEQ = 2 from its correlation
          // (ln K = KEQCOEF(1, 1)) in the reaction's equilibrium-constant model.
          Setting("reference at T, reversible, catalyst",
                  Case(OneReaction("PowerLaw",
                                   WorkedReaction({{"KMETHOD", "Reference"}, {"TREF", 100.0}, {"REVERSIBLE", "Yes"},
                                                   {"RBASIS", "Cat-Wt"}, {"KEQCOEF", {{"1,1", std::log(2.0)}}}})),
                       {{"fix", kCatalyst},
                        {"guess", {{"IRXNMODEL", {{"K", {{"R1", 2.0}}}, {"KREV", {{"R1", 1.0}}}, {"KEQ", {{"R1", 2.0}}},
                                                  {"LNKEQ", {{"R1", std::log(2.0)}}}}}}}}),
                  nullptr,
                  [](ModelSystem& s) {
                    QV_POWERLAWRXNRATE& law = PowerLaw(s);
                    EXPECT_STREQ(law.QV_EQUILCALC_SET1.fv().ToText(), "{1}");
                    EXPECT_STREQ(law.EQUILCALC(1).IRXNCFG.fv(), "IRXNCFG");
                    EXPECT_NEAR(s.Residual(s.Row("KeqTermCorr")), 0.0, 1e-15);
                    const int first = RowsOf(s, kPowerLaw).front();
                    EXPECT_EQ(s.EquationNames()[static_cast<std::size_t>(first)], "RateConstant");
                    EXPECT_NEAR(s.Residual(first), 0.0, 1e-15);
                    EXPECT_EQ(s.Residual(RowOf(s, kPowerLaw, "QV_Eqn5")), 0.0);
                    // Cat-Wt with G = CATEFF·CATDENSITY·(1 − BEDVOIDAGE), F = 3600·G.
                    const double rate = s.Value(M("RATE.R1")), k = 2.0, dft = s.Value(M("DRVFORCETERM.R1"));
                    const double krev = 1.0, dftr = s.Value(M("DRVFORCETERMREV.R1")), net = dft * k - dftr * krev;
                    const double g = 1.0 * (1200.0 * 0.6), f = 3600.0 * g;
                    EXPECT_TRUE(qvtest::RowHolds(s, "ReactionRate",
                                                 {{M("RATE.R1"), 0.5},
                                                  {"-", rate},
                                                  {"-", 1200.0 * 1.0 * 3600.0 * net},
                                                  {"-", -0.6 * 1.0 * 3600.0 * net},
                                                  {"-", -1200.0 * 0.6 * 3600.0 * net},
                                                  {"-", -g * net},
                                                  {M("K.R1"), -f * dft},
                                                  {M("DRVFORCETERM.R1"), -f * k},
                                                  {M("KREV.R1"), f * dftr},
                                                  {M("DRVFORCETERMREV.R1"), f * krev}},
                                                 1e-9));
                  }),
          // User-specified reverse data: no equilibrium-constant model, KEQ is given.
          Setting("reversible, user-specified", Case(OneReaction("PowerLaw", reversible),
                                                     {{"fix", {{"IRXNMODEL", {{"KEQ", {{"R1", 4.0}}}}}}}}),
                  nullptr, [](ModelSystem& s) { EXPECT_EQ(PowerLaw(s).QV_EQUILCALC_SET1.fv().SetSize(), 0); }),
          // A method outside the valid set gives K = 0; a status of "Off" the rate 0.
          Setting("other method, reaction off", Case(OneReaction("PowerLaw", WorkedReaction({{"STATUS", "Off"}}))),
                  [](ModelSystem&) { Write(Parameters().KMETHOD, "Arrhenius"); },
                  [](ModelSystem& s) {
                    EXPECT_TRUE(qvtest::RowHolds(s, "RateConstant", {{M("K.R1"), 1.0}}));
                    EXPECT_TRUE(qvtest::RowHolds(s, "ReactionRate", {{M("RATE.R1"), 1.0}}));
                  }),
          Setting("configuration's status off",
                  Case(OneReaction("PowerLaw", WorkedReaction()),
                       {{"set", {{"IRXNCFGMODEL", {{"1", {{"RXNSTATUS", {{"R1", "Off"}}}}}}}}}}),
                  nullptr, [](ModelSystem& s) { EXPECT_EQ(s.Columns(s.Row("ReactionRate")).size(), 1u); }),
      });
}

// A status outside "On" and "Off", or a basis outside the two, leaves the
// model without a rate equation: four equations.
TEST(PowerLaw, NoRateEquationOutsideTheValidValues) {
  for (const char* option : {"STATUS", "RBASIS"}) {
    SCOPED_TRACE(option);
    ModelSystem s(qvtest::kCaseModel, Case(OneReaction("PowerLaw", WorkedReaction())), qvtest::When::Later);
    ASSERT_TRUE(s.Ok()) << s.Error();
    QV_KORRXNPARAMUNION& p = Parameters();
    Write(std::string(option) == "STATUS" ? static_cast<QV_VarParamProp&>(p.STATUS) : p.RBASIS, "Maybe");
    s.Build();
    ASSERT_TRUE(s.Ok()) << s.Error();
    EXPECT_EQ(s.Row("ReactionRate"), -1);
    EXPECT_EQ(RowsOf(s, kPowerLaw).size(), 4u);
  }
}

// K = A·T_K^n·exp(−E·1e6/(R·T_K)), DFT = C_A·C_B², RATE = 3600·K·DFT: the
// state computed by hand solves every row, and the rows hold entry by entry
// (the CONC(A) entry −C_B² among them).
TEST(PowerLaw, WorkedRows) {
  const double tk = 373.15, x = std::exp(-0.01e6 / (kR * tk)), w = std::sqrt(tk);
  const double k = 2.0 * w * x;
  ModelSystem s(qvtest::kCaseModel,
                Case(OneReaction("PowerLaw", WorkedReaction()), {{"guess",
                                                                  {{"IRXNMODEL",
                                                                    {{"K", {{"R1", k}}},
                                                                     {"DRVFORCETERM", {{"R1", 18.0}}},
                                                                     {"RATE", {{"R1", 3600.0 * k * 18.0}}},
                                                                     {"KREV", {{"R1", 0.0}}},
                                                                     {"DRVFORCETERMREV", {{"R1", 0.0}}}}}}}}));
  ASSERT_TRUE(s.Ok()) << s.Error();
  EXPECT_EQ(NamesOf(s, kPowerLaw),
            (std::vector<std::string>{"RateConstant", "DFTerm", "QV_Eqn7", "QV_Eqn8", "ReactionRate"}));
  for (int row : RowsOf(s, kPowerLaw)) EXPECT_NEAR(s.Residual(row), 0.0, 1e-9) << row;

  const double m = x * -(w * 2.0), mr = -((0.01 * -1e6) / (tk * kR * tk * kR)) * m;
  EXPECT_TRUE(qvtest::RowHolds(s, "RateConstant",
                               {{M("K.R1"), 1.0},
                                {"-", -(w * x)},
                                {"-", ((w / tk) * 0.5) * (2.0 * -x)},
                                {"-", ((w / tk) * 0.5) * (2.0 * -x)},
                                {"-", std::log(tk) * w * (2.0 * -x)},
                                {"-", -1e6 * (1.0 / (tk * kR)) * m},
                                {"-", tk * mr},
                                {"-", kR * mr},
                                {"-", kR * mr}},
                               1e-10));
  EXPECT_TRUE(qvtest::RowHolds(s, "DFTerm",
                               {{M("DRVFORCETERM.R1"), 1.0},
                                {Conc("A"), -9.0},
                                {"-", -2.0 * 9.0 * std::log(2.0)},
                                {Conc("B"), -2.0 * 2.0 * 3.0},
                                {"-", -18.0 * std::log(3.0)}}));
  EXPECT_TRUE(qvtest::RowHolds(s, "ReactionRate",
                               {{M("RATE.R1"), 1.0},
                                {"-", -(k * 18.0)},
                                {M("K.R1"), -3600.0 * 18.0},
                                {M("DRVFORCETERM.R1"), -3600.0 * k},
                                {M("KREV.R1"), 0.0},
                                {M("DRVFORCETERMREV.R1"), 0.0}},
                               1e-9));
  QV_POWERLAWRXNRATE& law = PowerLaw(s);
  EXPECT_EQ(law.Prod121922712(-1), 18.0);
  EXPECT_EQ(law.Prod121922712(0), 9.0);
  QV_StringSetIter j(Parameters().ACTIVECOMPS.fv());
  ASSERT_TRUE(j.Next());
  EXPECT_EQ(law.Max121922944(j, -1, 0.0), 2.0);
  EXPECT_EQ(law.Max121922944(j, 0, 2.0), 1.0);
  EXPECT_EQ(law.Max121922944(j, 0, 3.0), 0.0);
  EXPECT_EQ(law.Max121922944(j, 1, 2.0), -DBL_MAX);
}

// Below the floor a concentration enters as 1e-35 and its entry is 0; at the
// floor it keeps its entry. An empty ACTIVECOMPS gives DFT = 1.
TEST(PowerLaw, ConcentrationFloor) {
  ModelSystem s(qvtest::kCaseModel, Case(OneReaction("PowerLaw", WorkedReaction()), [] {
                  json state = Vapour({"A", "B", "C"}, 1.0, {0.0, 1e-35, 1.0});
                  state["guess"]["IRXNMODEL"]["DRVFORCETERM"] = {{"R1", 1e-105}};
                  return state;
                }()));
  ASSERT_TRUE(s.Ok()) << s.Error();
  const double b2 = 1e-35 * 1e-35, s0 = -b2, s1 = -1e-35;
  EXPECT_TRUE(qvtest::RowHolds(s, "DFTerm",
                               {{M("DRVFORCETERM.R1"), 1.0},
                                {Conc("A"), 0.0},
                                {"-", std::log(1e-35) * 1e-35 * s0},
                                {Conc("B"), ((b2 / 1e-35) * 2.0) * s1},
                                {"-", std::log(1e-35) * b2 * s1}},
                               1e-9));

  ModelSystem none(
      qvtest::kCaseModel,
      Case(OneReaction("PowerLaw", WorkedReaction({{"ACTIVECOMPS", json::array()}, {"EXPONENT", json::object()}})),
           {{"guess", {{"IRXNMODEL", {{"DRVFORCETERM", {{"R1", 1.0}}}}}}}}));
  ASSERT_TRUE(none.Ok()) << none.Error();
  EXPECT_EQ(none.Residual(none.Row("DFTerm")), 0.0);
  EXPECT_EQ(none.Columns(none.Row("DFTerm")).size(), 1u);
}

// The power rule's messages come from the Jacobian only, once per entry and
// evaluation: a negative T_K (C_TO_K given as 100, T −200) with TEMP_EXP 2
// and ACT_ENERGY 0 leaves the TEMP_EXP entry 0 with one "must not be
// negative" per evaluation.
TEST(PowerLaw, NegativeBaseMessage) {
  ModelSystem s(qvtest::kCaseModel,
                Case(OneReaction("PowerLaw", WorkedReaction({{"TEMP_EXP", 2.0}, {"ACT_ENERGY", 0.0}})),
                     {{"globals", {{"C_TO_K", 100.0}}}, {"fix", {{"IRXNMODEL", {{"T", -200.0}}}}}}));
  ASSERT_TRUE(s.Ok()) << s.Error();
  EXPECT_TRUE(MessagesOf(s, [&] { s.Residuals(); }).empty());
  const std::string text = "Calculating analytic derivative: left of 'raise to power of' must not be negative";
  for (int evaluation = 0; evaluation < 2; ++evaluation) {
    const std::vector<std::string> said = MessagesOf(s, [&] { s.Jacobian(); });
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(text), std::string::npos) << said[0];
  }
  const std::vector<double> row = s.JacobianRow(s.Row("RateConstant"));
  ASSERT_EQ(row.size(), 9u);
  EXPECT_EQ(row[4], 0.0);
  EXPECT_EQ(row[2], ((10000.0 / -100.0) * 2.0) * (2.0 * -1.0));
}

// T_K = 0 with TEMP_EXP < 0 and ACT_ENERGY < 0: the T and C_TO_K entries of
// the power give 0.0 and say "must not be zero", in both passes, before the
// host is refused the residual or entry that is not finite (PRE_EXP's comes
// first in the row).
TEST(PowerLaw, ZeroBaseMessagesComeBeforeTheRefusal) {
  ModelSystem s(qvtest::kCaseModel,
                Case(OneReaction("PowerLaw", WorkedReaction({{"TEMP_EXP", -1.0}, {"ACT_ENERGY", -1.0}})),
                     {{"globals", {{"C_TO_K", 100.0}}}, {"fix", {{"IRXNMODEL", {{"T", -100.0}}}}}}));
  ASSERT_TRUE(s.Ok()) << s.Error();
  const std::string zero = "left of 'raise to power of' must not be zero";
  struct Pass {
    const char* what;
    std::function<void()> run;
    const char* refusal;
  };
  const std::vector<Pass> passes = {
      {"residuals", [&] { s.Residuals(); }, "the residual of RateConstant is not a finite number"},
      {"Jacobian", [&] { s.Jacobian(); }, "a derivative with respect to PRE_EXP is not a finite number"},
  };
  for (const Pass& pass : passes) {
    SCOPED_TRACE(pass.what);
    bool refused = false;
    const std::vector<std::string> said = MessagesOf(s, [&] {
      try {
        pass.run();
      } catch (const std::exception&) {
        refused = true;
      }
    });
    EXPECT_TRUE(refused);
    ASSERT_GE(said.size(), 3u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find(zero), std::string::npos) << said[0];
    EXPECT_NE(said[1].find(zero), std::string::npos) << said[1];
    EXPECT_NE(said[2].find(pass.refusal), std::string::npos) << said[2];
  }
}

// What a rate model found by name, and its options' tests, stand until the
// structure is set up again: after ACTIVECOMPS loses B and STATUS turns
// "Off", the model's next counting pass finds the one factor left and the
// rate switched off, and its residuals follow (DFT − C_A, not
// DFT − C_A·C_B²; RATE alone).
TEST(PowerLaw, KeptLookupsFollowTheNextStructure) {
  ModelSystem s(qvtest::kCaseModel,
                Case(OneReaction("PowerLaw", WorkedReaction()),
                     {{"guess", {{"IRXNMODEL", {{"DRVFORCETERM", {{"R1", 18.0}}}, {"RATE", {{"R1", 7.0}}}}}}}}));
  ASSERT_TRUE(s.Ok()) << s.Error();
  EXPECT_EQ(s.Residual(s.Row("DFTerm")), 0.0);
  EXPECT_NE(s.Residual(s.Row("ReactionRate")), 7.0);
  ASSERT_EQ(Parameters().ACTIVECOMPS.AssignUser(QV_StrSetValue("A")), 0);
  JTValue off;
  off.SetText("Off");
  ASSERT_EQ(Parameters().STATUS.AssignUser(off), 0);

  QV_POWERLAWRXNRATE& law = PowerLaw(s);
  ASSERT_EQ(law.SetUpEquations(), 5);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<double> residuals(5, 0.0);
    ASSERT_EQ(law.Residuals(residuals.data(), 0, 0), 5);
    EXPECT_EQ(residuals[1], 18.0 - 2.0) << pass;
    EXPECT_EQ(residuals[4], 7.0) << pass;
  }
}
}  // namespace
}  // namespace ratetest
