// The LHHW rate model in a reactor's tree: its table of options, the configuration's defaults
// giving the power-law rate, the adsorption rows entry by entry, and the
// adsorption expression's zero-base message.
#include <cfloat>
#include <cmath>

#include "Reactor.h"

namespace ratetest {
namespace {

using qvtest::ModelSystem;
using qvtest::Setting;

const double kTk = 373.15;
// K = PRE_EXP·T_K^TEMP_EXP·exp(−ACT_ENERGY·1e6/(R·T_K)) with 2, 0.5 and 0.01: 2 · 19.32 · 0.0398,
// about 1.54.
const double kK = 2.0 * std::sqrt(kTk) * std::exp(-0.01e6 / (8.31433 * kTk));

QV_LHHWRXNRATE& Law(ModelSystem& s) { return ReactionModel(s).RXNDIST("R1").LHHW(1); }

// The power law's worked state, with the defaults' adsorption values.
json PowerLawState() {
  // The driving force is C_A·C_B² = 2 · 3² = 18. The reverse values are 0 because the reaction is
  // irreversible, and adsorption values of 1 leave the rate unchanged.
  return {{"guess",
           {{"IRXNMODEL",
             {{"K", {{"R1", kK}}},
              {"DRVFORCETERM", {{"R1", 18.0}}},
              {"RATE", {{"R1", 3600.0 * kK * 18.0}}},
              {"KREV", {{"R1", 0.0}}},
              {"DRVFORCETERMREV", {{"R1", 0.0}}}}},
            {kLhhw, {{"LNKADS", {{"1", 0.0}}}, {"KADS", {{"1", 1.0}}}, {"ADSEXPRESS", 1.0}, {"DFC", 1.0}}}}}};
}

TEST(Lhhw, Options) {
  // KEQ is fixed here because user-specified reverse data brings no equilibrium-constant model to
  // calculate it.
  const json catalyst = {{"IRXNMODEL", {{"HOLDUP", {{"Vapor", 0.5}}}, {"KEQ", {{"R1", 2.0}}}}},
                         {"IRXNCFGMODEL", {{"1", {{"BEDVOIDAGE", 0.4}, {"CATDENSITY", 1200.0}}}}}};
  qvtest::ExpectTable(
      qvtest::kCaseModel,
      {
          // The configuration's defaults: LNKADS 0, KADS 1, ADSEXPRESS 1, DFC 1,
          // so the rate is the power-law rate.
          Setting("defaults, irreversible, volume", Case(OneReaction("LHHW", WorkedReaction()), PowerLawState()),
                  nullptr,
                  [](ModelSystem& s) {
                    // Each adsorption term brings two rows, LnKadsTerm and KadsTerm. The defaults
                    // have one term, and eight rows do not depend on the terms, which makes 10.
                    EXPECT_EQ(RowsOf(s, kLhhw).size(), 2u * 1u + 8u);
                    // The RATE row works with values near 1e5, where rounding alone is of the
                    // order of 1e-11, so an exact 0 cannot be asked for.
                    for (int row : RowsOf(s, kLhhw)) EXPECT_NEAR(s.Residual(row), 0.0, 1e-9) << row;
                  }),
          // KREV = K and DFCREV = exp(AR) = exp(-10) with the defaults.
          Setting("user-specified, catalyst",
                  Case(OneReaction("LHHW", WorkedReaction({{"REVERSIBLE", "Yes"}, {"REVPARAMCALC", "User-Specified"},
                                                           {"RBASIS", "Cat-Wt"}})),
                       {{"fix", catalyst},
                        {"guess", {{kLhhw, {{"DFCREV", std::exp(-10.0)}}},
                                   {"IRXNMODEL", {{"KREV", {{"R1", kK}}}, {"K", {{"R1", kK}}}}}}}}),
                  nullptr,
                  [](ModelSystem& s) {
                    // DFCREV is about 4.5e-5, so the tolerance has to be this small to mean
                    // anything; it still leaves room for rounding in the last digits.
                    EXPECT_NEAR(s.Residual(s.Row("DFConstRev")), 0.0, 1e-18);
                    EXPECT_EQ(s.Residual(s.Row("RateConstantRev")), 0.0);
                    EXPECT_EQ(Law(s).QV_EQUILCALC_SET1.fv().SetSize(), 0);
                  }),
          Setting("automatic, reference",
                  Case(OneReaction("LHHW", WorkedReaction({{"REVERSIBLE", "Yes"}, {"KMETHOD", "Reference"},
                                                           {"KEQCOEF", {{"1,1", std::log(2.0)}}}})),
                       {{"guess", {{"IRXNMODEL", {{"KEQ", {{"R1", 2.0}}}, {"LNKEQ", {{"R1", std::log(2.0)}}}}}}}}),
                  nullptr,
                  [](ModelSystem& s) {
                    const std::string law = kLhhw;
                    // A single entry means that nothing else enters the row: DFCREV is held at a
                    // constant when the reverse rate comes from KEQ.
                    EXPECT_TRUE(qvtest::RowHolds(s, RowOf(s, law, "QV_Eqn11"), {{law + ".DFCREV", 1.0}}));
                    // One equilibrium-constant model must exist before EQUILCALC(1) is read below.
                    EXPECT_EQ(Law(s).QV_EQUILCALC_SET1.fv().SetSize(), 1);
                    EXPECT_STREQ(Law(s).EQUILCALC(1).IRXNCFG.fv(), "IRXNCFG");
                    // The row is KREV·KEQ − K, so its entries are KEQ = 2 for KREV, KREV itself
                    // for KEQ, and −1 for K.
                    EXPECT_TRUE(qvtest::RowHolds(
                        s, RowOf(s, law, "QV_Eqn12"),
                        {{M("KREV.R1"), 2.0}, {M("KEQ.R1"), s.Value(M("KREV.R1"))}, {M("K.R1"), -1.0}}));
                  }),
          Setting("other method, off", Case(OneReaction("LHHW", WorkedReaction({{"STATUS", "Off"}}))),
                  [](ModelSystem&) { Write(Parameters().KMETHOD, "Arrhenius"); }),
      });
}

// One term over C with exponent 1, KADSCOEF(1, 1) 0.5, ADS_POWER 1: the
// adsorption rows entry by entry.
TEST(Lhhw, AdsorptionRows) {
  const json lhhw = {{"1",
                      {{"KADSCOEF", {{"1,1", 0.5}}},
                       {"ADS_POWER", 1.0},
                       {"ADSPARAM", {{"1", {{"ACTIVECOMPS", {"C"}}, {"EXPONENT", {{"C", 1.0}}}}}}}}}};
  // C_C is 8 · 0.5 = 4, so Σ = KADS·C_C = 4 · 1.6487, about 6.59. With ADS_POWER 1 this is also
  // ADSEXPRESS.
  const double kads = std::exp(0.5), sigma = 4.0 * kads;
  ModelSystem s(qvtest::kCaseModel, Case(OneReaction("LHHW", WorkedReaction({{"LHHW", lhhw}})), [&] {
                  json state = Vapour({"A", "B", "C"}, 8.0, {0.25, 0.375, 0.5});
                  // The guess is the solution worked by hand, which is why the residuals below
                  // must vanish.
                  state["guess"][kLhhw] = {{"LNKADS", {{"1", 0.5}}}, {"KADS", {{"1", kads}}}, {"ADSEXPRESS", sigma}};
                  return state;
                }()));
  ASSERT_TRUE(s.Ok()) << s.Error();
  const std::string law = kLhhw;
  for (const char* row : {"LnKadsTerm", "KadsTerm", "AdsExpressTerm"}) EXPECT_NEAR(s.Residual(s.Row(row)), 0.0, 1e-12);
  // LNKADS is a sum of four coefficients times 1, 1/T_K, ln T_K and T_K. Each of the last three is
  // followed by two zeros, the temperature entries, which vanish because only the first
  // coefficient is nonzero.
  EXPECT_TRUE(qvtest::RowHolds(s, "LnKadsTerm",
                               {{law + ".LNKADS.1", 1.0},
                                {"-", -1.0},
                                {"-", -1.0 / kTk},
                                {"-", 0.0},
                                {"-", 0.0},
                                {"-", -std::log(kTk)},
                                {"-", 0.0},
                                {"-", 0.0},
                                {"-", -kTk},
                                {"-", 0.0},
                                {"-", 0.0}}));
  // KADS = exp(LNKADS), so the LNKADS entry is minus KADS itself.
  EXPECT_TRUE(qvtest::RowHolds(s, "KadsTerm", {{law + ".KADS.1", 1.0}, {law + ".LNKADS.1", -kads}}));
  // The row is ADSEXPRESS − Σ^ADS_POWER. After KADS and C_C come the exponent's entry,
  // −KADS·C_C·ln C_C, about −9.14, and the power's, −Σ·ln Σ, about −12.44.
  EXPECT_TRUE(qvtest::RowHolds(s, "AdsExpressTerm",
                               {{law + ".ADSEXPRESS", 1.0},
                                {law + ".KADS.1", -4.0},
                                {Conc("C"), -kads},
                                {"-", std::log(4.0) * 4.0 * -kads},
                                {"-", -(std::log(sigma) * sigma)}}));
  QV_LHHWRXNRATE& model = Law(s);
  EXPECT_NEAR(model.Sigma121948960(), sigma, 1e-15);
  // The iterator stands on a term only after Next(), so this has to succeed before the products
  // are asked for.
  QV_IntegerSetIter term(model.ADSTERMSET.fv());
  ASSERT_TRUE(term.Next());
  // With −1 the product takes every factor, here C_C^1 = 4. An index from 0 leaves that factor
  // out, as the derivative by its concentration needs; without its only factor the product is the
  // empty one, 1.
  EXPECT_EQ(model.Prod121949368(term, -1), 4.0);
  EXPECT_EQ(model.Prod121949368(term, 0), 1.0);
}

// No adsorption terms and ADS_POWER −1: D at Σ = 0 says "must not be zero"
// once per Jacobian evaluation though no entry lies below Σ, and the
// ADS_POWER entry is the largest double; with ADS_POWER 0 (Σ > 0) that entry
// is −ln Σ.
TEST(Lhhw, AdsorptionPowerAtItsLimits) {
  // Without terms Σ is an empty sum, 0, so ADS_POWER −1 asks for 0^−1.
  const json none = {{"1", {{"NADSTERM", 0}, {"ADS_POWER", -1.0}}}};
  ModelSystem s(qvtest::kCaseModel, Case(OneReaction("LHHW", WorkedReaction({{"LHHW", none}}))));
  ASSERT_TRUE(s.Ok()) << s.Error();
  const std::string text = "Calculating analytic derivative: left of 'raise to power of' must not be zero";
  // The second round shows that the message is repeated for each evaluation and not given just
  // once per system.
  for (int evaluation = 0; evaluation < 2; ++evaluation) {
    const std::vector<std::string> said = MessagesOf(s, [&] { s.Jacobian(); });
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(text), std::string::npos) << said[0];
  }
  // With no terms there are no KADS or concentration columns, which leaves ADSEXPRESS and
  // ADS_POWER.
  EXPECT_EQ(s.JacobianRow(s.Row("AdsExpressTerm")), (std::vector<double>{1.0, DBL_MAX}));
  // Row gives −1 for an equation the model does not have.
  EXPECT_EQ(s.Row("LnKadsTerm"), -1);
  // The residual 0^-1 is refused, after the message that names its cause.
  bool refused = false;
  // The exception is caught inside the lambda; if it left MessagesOf, the messages collected so
  // far would be lost.
  const std::vector<std::string> said = MessagesOf(s, [&] {
    try {
      s.Residuals();
    } catch (const std::exception&) {
      refused = true;
    }
  });
  EXPECT_TRUE(refused);
  // Two messages are needed before said[0] and said[1] can be read; their order matters, and
  // further ones are allowed.
  ASSERT_GE(said.size(), 2u) << ::testing::PrintToString(said);
  EXPECT_NE(said[0].find(text), std::string::npos) << said[0];
  EXPECT_NE(said[1].find("the residual of AdsExpressTerm is not a finite number"), std::string::npos) << said[1];
}

}  // namespace
}  // namespace ratetest
