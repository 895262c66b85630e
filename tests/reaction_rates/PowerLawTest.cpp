// The power-law rate model in its reactor: the rate law's worked numbers,
// entry by entry.
#include <cmath>

#include "Reactor.h"

namespace ratetest {
namespace {

using qvtest::ModelSystem;

json Reaction(json extra = json::object()) {
  json r = {{"ACTIVECOMPS", {"A", "B"}},
            {"EXPONENT", {{"A", 1.0}, {"B", 2.0}}},
            {"PRE_EXP", 2.0},
            {"ACT_ENERGY", 0.01},
            {"TEMP_EXP", 0.5}};
  r.update(extra);
  return r;
}

json Configuration(const char* kind, json reaction) {
  return {{"RXNSET", {"R1"}},
          {"NCLS", 1},
          {"NCONCTYPE", 1},
          {"RXNLIST", {{"1", "R1"}}},
          {"ACTIVECLS", {{"1", kind}}},
          {"RXNCLS", {{"R1,1", 1}, {"R1,2", 1}}},
          {"ACTIVECONCTYPE", {{"1,1", "Vapor"}, {"1,2", "Molarity"}}},
          {"CLSCONCTYPE", {{"1", 1}}},
          {"RXNCONCTYPE", {{"R1", 1}}},
          {"RXNPARAM", {{"R1", reaction}}}};
}

json State(json extra = json::object()) {
  json c = {{"components", {"A", "B", "C"}},
            {"fix", {{"T", 100.0}, {"DRVFORCE", {{"1", {{"CONC", {{"A", 2.0}, {"B", 3.0}, {"C", 1.0}}}}}}}}}};
  c.update(extra);
  return c;
}

// K = A·T_K^n·exp(−E·1e6/(R·T_K)), DFT = C_A·C_B², RATE = 3600·K·DFT: the
// rows entry by entry, the CONC(A) entry −C_B² among them.
TEST(PowerLaw, IrreversibleOnReactorVolume) {
  const double tk = 373.15, r = 8.31433, x = std::exp(-0.01e6 / (r * tk)), w = std::sqrt(tk);
  const double k = 2.0 * w * x;
  UseConfiguration(Configuration("PowerLaw", Reaction()));
  ModelSystem s("RX_POWERLAW",
                State({{"guess", {{"K", {{"R1", k}}}, {"DRVFORCETERM", {{"R1", 18.0}}},
                                  {"RATE", {{"R1", 3600.0 * k * 18.0}}}, {"KREV", {{"R1", 0.0}}},
                                  {"DRVFORCETERMREV", {{"R1", 0.0}}}}}}));
  ASSERT_TRUE(s.Ok()) << s.Error();
  EXPECT_EQ(s.EquationNames(),
            (std::vector<std::string>{"QV_Eqn1", "RateConstant", "DFTerm", "QV_Eqn7", "QV_Eqn8", "ReactionRate"}));
  EXPECT_TRUE(qvtest::ProtocolHolds(s));
  // The state computed by hand solves every row.
  for (int row = 1; row < s.Equations(); ++row) EXPECT_NEAR(s.Residual(row), 0.0, 1e-9) << row;

  const double m = x * -(w * 2.0), mr = -((0.01 * -1e6) / (tk * r * tk * r)) * m;
  EXPECT_TRUE(qvtest::RowHolds(s, "RateConstant",
                               {{"K.R1", 1.0},
                                {"-", -(w * x)},
                                {"-", ((w / tk) * 0.5) * (2.0 * -x)},
                                {"-", ((w / tk) * 0.5) * (2.0 * -x)},
                                {"-", std::log(tk) * w * (2.0 * -x)},
                                {"-", -1e6 * (1.0 / (tk * r)) * m},
                                {"-", tk * mr},
                                {"-", r * mr},
                                {"-", r * mr}},
                               1e-10));
  EXPECT_TRUE(qvtest::RowHolds(s, "DFTerm", {{"DRVFORCETERM.R1", 1.0}, {"-", -9.0}, {"-", -2.0 * 9.0 * std::log(2.0)},
                                             {"-", -2.0 * 2.0 * 3.0}, {"-", -18.0 * std::log(3.0)}}));
  EXPECT_TRUE(qvtest::RowHolds(s, "ReactionRate",
                               {{"RATE.R1", 1.0}, {"-", -(k * 18.0)}, {"K.R1", -3600.0 * 18.0},
                                {"DRVFORCETERM.R1", -3600.0 * k}, {"KREV.R1", 0.0}, {"DRVFORCETERMREV.R1", 0.0}},
                               1e-9));
}

}  // namespace
}  // namespace ratetest
