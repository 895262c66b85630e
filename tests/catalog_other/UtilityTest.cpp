// The utility declarations of modeler through the host: each routine's value
// against its formula, the protocol, and what the call options do: pre-calls
// and the work array, preset outputs, derivatives from the routine, calls
// skipped at unchanged inputs and made every time without inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Site.h"
#include "procedures/catalog-other/CatalogOtherProcedures.h"

namespace {

using cot::Built;
using cot::Layout;
using cot::Peek;
using cot::SiteModel;
using nlohmann::json;

const json kUtilityNoList = json::object();

double LogMean(double a, double b) { return (a - b) / std::log(a / b); }

// Every utility at one point, one site each, in this order:
//   0 PDBAND  1 PLIMIT (variable limits)  2 PLIMIT (constant limits)
//   3 PLMTD counter-current  4 PLMTD co-current  5 PMANW  6 PPRBS
//   7 PCOPY1  8 PCOPYZ  9 PGAUSS  10 PINT  11 PSOLMODE  12 PSPRMOD
Layout All() {
  Layout l;
  l.Var("U", 3.0).Var("W", 1.0).Var("G", 2.0).Var("B", 0.5).Var("S", 0.1).Var("YDB", 0);
  l.Var("LU", 3.0).Var("LLO", 1.0).Var("LHI", 4.0).Var("YL", 0).Var("LU2", 5.0).Var("YL2", 0);
  l.Var("THI", 150).Var("THO", 90).Var("TCI", 30).Var("TCO", 70).Text("COUNTER", "Counter").Var("LMTD", 60);
  l.Var("LMTD2", 60);
  l.Text("MODE", "AUTO").Text("ACTION", "REVERSE").Var("PV", 40).Var("SP", 50).Var("OPMAN", 30).Var("KC", 1.5);
  l.Var("BIAS", 45).Var("OPLO", 0).Var("OPHI", 100).Var("PVLO", 0).Var("PVHI", 200);
  l.Var("OP", 0).Var("ERR", 0).Var("AUTO", 0);
  l.Text("PRBS", "ON").Var("PB", 1.0).Var("PA", 0.5).Var("TIME", 12.5).Var("PERIOD", 1.0).Var("YP", 0);
  l.Var("XC", 2.5).Var("YC", 0).Vars("XZ", {1, 2, 3}).Vars("YZ", {0, 0, 0, 0});
  l.Var("XG", 0.3).Var("YG", 0).Var("XI", -2.7).Var("YI", 0).Var("SOL", 0).Var("RUN", 0);
  l.sites = [](qv::Walker& w, SiteModel& m) {
    m.Call<QVProc_PDBAND>(w, qv::CallRow(1, "DB", 1), m["U"], m["W"], m["G"], m["B"], m["S"], m["YDB"]);
    m.Call<QVProc_PLIMIT>(w, qv::CallRow(2, "LIM", 2), m["LU"], m["LLO"], m["LHI"], m["YL"]);
    m.Call<Peek<QVProc_PLIMIT>>(w, qv::CallRow(3, "LIM2", 3), m["LU2"], 1.0, 4.0, m["YL2"]);
    m.Call<QVProc_PLMTD>(w, qv::CallRow(4, "LMTD", 4), m["THI"], m["THO"], m["TCI"], m["TCO"], m["COUNTER"], m["LMTD"]);
    m.Call<QVProc_PLMTD>(w, qv::CallRow(5, "LMTD2", 5), m["THI"], m["THO"], m["TCI"], m["TCO"], "co", m["LMTD2"]);
    m.Call<QVProc_PMANW>(w, qv::CallRow(6, "MANW", 6), m["MODE"], m["ACTION"], m["PV"], m["SP"], m["OPMAN"], m["KC"],
                         m["BIAS"], m["OPLO"], m["OPHI"], m["PVLO"], m["PVHI"], "FC101", m["OP"], m["ERR"], m["AUTO"]);
    m.Call<QVProc_PPRBS>(w, qv::CallRow(7, "PRBS", 7), m["PRBS"], m["PB"], m["PA"], m["TIME"], m["PERIOD"], 1.0,
                         m["YP"]);
    m.Call<QVProc_PCOPY1>(w, qv::CallRow(8, "COPY", 8), m["XC"], m["YC"]);
    m.Call<QVProc_PCOPYZ>(w, qv::CallRow(9, "COPYZ", 9), m.V("XZ", 3), m.V("YZ", 4));
    m.Call<QVProc_PGAUSS>(w, qv::CallRow(10, "GAUSS", 10), m["XG"], m["YG"]);
    m.Call<QVProc_PINT>(w, qv::CallRow(11, "INT", 11), m["XI"], m["YI"]);
    m.Call<QVProc_PSOLMODE>(w, qv::CallRow(12, "SOLMODE", 12).Mode(25), m["SOL"]);
    m.Call<QVProc_PSPRMOD>(w, qv::CallRow(13, "RUNMODE", 13), m["RUN"]);
  };
  return l;
}

// The 7-bit register's low bit after k clocks from the seed.
int Bit(int seed, int k) {
  int s = seed;
  for (int i = 0; i < k; ++i) s = ((s << 1) | (((s >> 6) ^ (s >> 5)) & 1)) & 0x7f;
  return s & 1;
}

class UtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    routines.Reset();
    routines.SetRunMode(3);
  }
  void TearDown() override { routines.SetRunMode(0); }
  cot::Routines routines;
};

TEST_F(UtilityTest, ValuesAndProtocol) {
  qvtest::ProtocolOptions options;
  options.jacobian.tolerance = 1e-4;
  EXPECT_TRUE(cot::ProtocolHolds(All(), kUtilityNoList, options));

  Built b(All(), kUtilityNoList);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  const std::vector<double> r = b.Residuals();
  const std::vector<std::string> names = b.system.EquationNames();
  ASSERT_EQ(names.size(), 18u);
  auto at = [&](const std::string& name, const char* var) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return b[var].Real() - r[i];
    ADD_FAILURE() << "no equation " << name;
    return 0.0;
  };
  // The pre-call before the first evaluation centred the band on U.
  EXPECT_NEAR(at("DB[1]", "YDB"), 0.5 + 2.0 * 3.0, 1e-12);
  EXPECT_EQ(at("LIM[1]", "YL"), 3.0);
  EXPECT_EQ(at("LIM2[1]", "YL2"), 4.0);
  EXPECT_NEAR(at("LMTD[1]", "LMTD"), LogMean(150 - 70, 90 - 30), 1e-12);
  EXPECT_NEAR(at("LMTD2[1]", "LMTD2"), LogMean(150 - 30, 90 - 70), 1e-12);
  EXPECT_NEAR(at("MANW[1]", "OP"), 45 + 1.5 * 5.0, 1e-12);
  EXPECT_NEAR(at("MANW[2]", "ERR"), 5.0, 1e-12);
  EXPECT_EQ(at("MANW[3]", "AUTO"), 1.0);
  EXPECT_EQ(at("PRBS[1]", "YP"), 1.0 + 0.5 * (Bit(1, 12) ? 1 : -1));
  EXPECT_EQ(at("COPY[1]", "YC"), 2.5);
  EXPECT_EQ(at("COPYZ[1_3]", "YZ3"), 3.0);
  EXPECT_EQ(at("COPYZ[1_4]", "YZ4"), 0.0);
  EXPECT_NEAR(at("GAUSS[1]", "YG"), std::exp(-0.045) / std::sqrt(2 * 3.14159265358979323846), 1e-15);
  EXPECT_EQ(at("INT[1]", "YI"), -2.0);
  EXPECT_EQ(at("SOLMODE[1]", "SOL"), 25.0) << "the mode the model gave";
  EXPECT_EQ(at("RUNMODE[1]", "RUN"), 3.0) << "the run mode the host set";

  // Derivatives from the routine: the limiter's row is 1 and minus its slope
  // in U; with constant limits only U has a column, and the derivative array
  // still has an entry per input.
  const std::vector<std::vector<double>> j = b.Dense();
  EXPECT_EQ(j[1][static_cast<std::size_t>(b.Column("LU"))], -1.0);
  EXPECT_EQ(j[1][static_cast<std::size_t>(b.Column("LHI"))], 0.0);
  EXPECT_EQ(j[2][static_cast<std::size_t>(b.Column("LU2"))], 0.0);
  auto* lim2 = b.As<Peek<QVProc_PLIMIT>>(2);
  ASSERT_NE(lim2, nullptr);
  EXPECT_EQ(lim2->DerivativeLength(), 3);
  EXPECT_EQ(lim2->freeInputCount, 1);
  EXPECT_EQ(b.model.Record().procedures.at(2).nonZeros, 2);
  // The log-mean's row: its four temperatures, the flow text skipped.
  const double a = 80, c = 60, t = std::log(a / c);
  const double la = (t - 1 + c / a) / (t * t), lc = (a / c - 1 - t) / (t * t);
  EXPECT_NEAR(j[3][static_cast<std::size_t>(b.Column("THI"))], -la, 1e-12);
  EXPECT_NEAR(j[3][static_cast<std::size_t>(b.Column("THO"))], -lc, 1e-12);
  EXPECT_NEAR(j[3][static_cast<std::size_t>(b.Column("TCI"))], lc, 1e-12);
  EXPECT_NEAR(j[3][static_cast<std::size_t>(b.Column("TCO"))], la, 1e-12);
  EXPECT_EQ(b.model.Record().procedures.at(3).nonZeros, 5);
  // One perturbed call of the station fills its column in all three rows.
  const int pv = b.Column("PV");
  EXPECT_NEAR(j[5][static_cast<std::size_t>(pv)], 1.5 * 100 / 200, 1e-6);
  EXPECT_NEAR(j[6][static_cast<std::size_t>(pv)], 100.0 / 200, 1e-6);
  EXPECT_EQ(j[7][static_cast<std::size_t>(pv)], 0.0);
}

// The log-mean for nearly equal differences (the series branch) and its
// failures: no positive differences, an unknown flow direction.
TEST_F(UtilityTest, LogMeanEdges) {
  Layout l = All();
  Built b(l, json{{"fix", {{"THO", 90.0}, {"TCI", 20.0 + 1e-7}, {"TCO", 80.0}, {"THI", 150}}}});
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  const std::vector<double> r = b.Residuals();
  EXPECT_NEAR(b["LMTD"].Real() - r[3], 70.0 - 0.5e-7, 1e-9);

  cot::SetText(b["COUNTER"], "SIDEWAYS");
  EXPECT_LT(b.system.Host().CallResiduals(0, 0).result, 0);
}

// Without inputs the routine runs at every request; a constant input is in
// slot 0 and counts one element; an unchanged input calls nothing more,
// and a Jacobian then calls once per free input.
TEST_F(UtilityTest, WhenTheRoutinesRun) {
  Layout l;
  l.Var("SOL", 0).Var("XC", 2.5).Var("YC", 0).Var("YI", 0);
  l.Vars("XZ", {1, 2, 3}).Vars("YZ", {0, 0, 0, 0});
  l.sites = [](qv::Walker& w, SiteModel& m) {
    m.Call<QVProc_PSOLMODE>(w, qv::CallRow(1, "SOLMODE", 1).Mode(25), m["SOL"]);
    m.Call<QVProc_PCOPY1>(w, qv::CallRow(2, "COPY", 2), m["XC"], m["YC"]);
    m.Call<Peek<QVProc_PINT>>(w, qv::CallRow(3, "INT", 3), -2.7, m["YI"]);
    m.Call<QVProc_PCOPYZ>(w, qv::CallRow(4, "COPYZ", 4), m.V("XZ", 3), m.V("YZ", 4));
  };
  Built b(l, json{{"fix", {{"XZ2", 2.0}}}});
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  EXPECT_EQ(b.system.EquationNames(), (std::vector<std::string>{"SOLMODE[1]", "COPY[1]", "INT[1]", "COPYZ[1_1]",
                                                                "COPYZ[1_2]", "COPYZ[1_3]", "COPYZ[1_4]"}));
  const auto& calls = b.model.Record().procedures;
  EXPECT_EQ(calls.at(0).nonZeros, 1);
  EXPECT_EQ(calls.at(1).nonZeros, 2);
  EXPECT_EQ(calls.at(2).nonZeros, 1);
  EXPECT_EQ(calls.at(3).nonZeros, 12);

  b.Residuals();
  b.Residuals();
  EXPECT_EQ(routines.Calls("JT55IF_spsolmod"), 2);
  EXPECT_EQ(routines.Calls("JT55IF_spcopy1"), 1);
  EXPECT_EQ(routines.Calls("JT55IF_spint"), 1);
  EXPECT_EQ(routines.Calls("JT55IF_spcopyz"), 1);
  auto* pint = b.As<Peek<QVProc_PINT>>(2);
  ASSERT_NE(pint, nullptr);
  EXPECT_EQ(pint->ArgumentBlock()[0], -2.7);
  EXPECT_EQ(pint->inputElementCount, 1);

  b["XC"].SetCurrentValue(3.5);
  b["XZ1"].SetCurrentValue(1.5);
  b.Residuals();
  const std::vector<std::vector<double>> j = b.Dense();
  EXPECT_EQ(routines.Calls("JT55IF_spsolmod"), 4);
  EXPECT_EQ(routines.Calls("JT55IF_spcopy1"), 3) << "the evaluation and the perturbed one";
  EXPECT_EQ(routines.Calls("JT55IF_spint"), 1);
  EXPECT_EQ(routines.Calls("JT55IF_spcopyz"), 2 + 2) << "the evaluation and one per free element";
  EXPECT_EQ(j[0][static_cast<std::size_t>(b.Column("SOL"))], 1.0);
  EXPECT_EQ(j[2][static_cast<std::size_t>(b.Column("YI"))], 1.0);
  EXPECT_NEAR(j[3][static_cast<std::size_t>(b.Column("XZ1"))], -1.0, 1e-9);
  EXPECT_NEAR(j[5][static_cast<std::size_t>(b.Column("XZ3"))], -1.0, 1e-9);
  EXPECT_EQ(j[6][static_cast<std::size_t>(b.Column("XZ3"))], 0.0);
}

// The dead band holds the position of the pre-call: within the band the
// output stays, beyond it the output follows. A pre-call right after a
// pre-call does nothing and leaves the work array; the post-call reaches the
// host's own operation and no routine.
TEST_F(UtilityTest, DeadBandPrecall) {
  Layout l = All();
  json sharp = {{"fix", {{"S", 0.0}}}};
  Built b(l, sharp);
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  QV_ProcedureType* p = b.Procedure(0);
  EXPECT_GE(p->Precall(true), 0);
  EXPECT_EQ(p->WorkArray()[1], 3.0);
  EXPECT_EQ(routines.Calls("JT55IF_spdband"), 1);
  EXPECT_EQ(p->Precall(true), 0);
  EXPECT_EQ(p->WorkArray()[1], 3.0);
  EXPECT_EQ(routines.Calls("JT55IF_spdband"), 1);
  EXPECT_EQ(p->Postcall(true), 0);
  EXPECT_EQ(routines.Calls("JT55IF_spdband"), 1);

  auto y = [&] { return b["YDB"].Real() - b.Residuals()[0]; };
  b["U"].SetCurrentValue(3.6);
  EXPECT_EQ(y(), 0.5 + 2.0 * 3.0) << "within the band";
  b["U"].SetCurrentValue(4.5);
  EXPECT_EQ(y(), 0.5 + 2.0 * 3.5) << "beyond it, less the half-width";
  b["U"].SetCurrentValue(1.5);
  EXPECT_EQ(y(), 0.5 + 2.0 * 2.5);
}

// The station: a pre-call that goes ahead zeroes the work array before the
// routine runs in pre-call mode; a run started in manual and switched to
// automatic continues from the manual output.
TEST_F(UtilityTest, StationBumplessTransfer) {
  Layout l = All();
  Built b(l, json{{"set", {{"MODE", "MANUAL"}}}});
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  QV_ProcedureType* p = b.Procedure(5);
  EXPECT_GE(p->Precall(true), 0);
  const double* work = p->WorkArray();
  EXPECT_EQ(work[0], 1.0);
  EXPECT_EQ(work[1], 0.0) << "manual at the pre-call";
  EXPECT_EQ(work[2], 5.0);
  EXPECT_EQ(work[3], 30.0);
  std::vector<double> r = b.Residuals();
  EXPECT_EQ(b["OP"].Real() - r[5], 30.0);
  EXPECT_EQ(b["AUTO"].Real() - r[7], 0.0);

  cot::SetText(b["MODE"], "Auto");
  r = b.Residuals();
  EXPECT_EQ(b["OP"].Real() - r[5], 30.0) << "no bump";
  b["PV"].SetCurrentValue(30.0);
  r = b.Residuals();
  EXPECT_NEAR(b["OP"].Real() - r[5], 30.0 + 1.5 * 5.0, 1e-12);

  // The next run starts in automatic: the plain law.
  EXPECT_GE(p->Precall(true), 0);
  EXPECT_EQ(work[1], 1.0);
  b["SP"].SetCurrentValue(51.0);
  r = b.Residuals();
  EXPECT_NEAR(b["OP"].Real() - r[5], 45 + 1.5 * 10.5, 1e-12);
}

// The sequence: after a recorded pre-call the next evaluation calls with
// the outputs preset, so HOLD keeps whatever the output variable holds; ON
// runs through a maximal sequence of period 127.
TEST_F(UtilityTest, BinarySequence) {
  int ones = 0;
  for (int k = 0; k < 127; ++k) ones += Bit(1, k);
  EXPECT_EQ(ones, 64);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(Bit(1, k), Bit(1, k + 127));
  for (int period = 1; period < 127; ++period) {
    bool same = true;
    for (int k = 0; k < 127 && same; ++k) same = Bit(1, k) == Bit(1, k + period);
    EXPECT_FALSE(same) << period;
  }

  Built b(All(), json{{"set", {{"PRBS", "HOLD"}}}});
  ASSERT_TRUE(b.Ok()) << b.system.Error();
  QV_ProcedureType* p = b.Procedure(6);
  std::vector<double> r = b.Residuals();
  EXPECT_EQ(r[8], 0.0);
  const int calls = routines.Calls("JT55IF_spprbs");
  b["YP"].SetCurrentValue(7.0);
  EXPECT_GE(p->Precall(true), 0);
  EXPECT_EQ(routines.Calls("JT55IF_spprbs"), calls + 1);
  b["YP"].SetCurrentValue(8.0);
  r = b.Residuals();
  EXPECT_EQ(routines.Calls("JT55IF_spprbs"), calls + 2) << "unchanged inputs, but a pre-call came between";
  EXPECT_EQ(r[8], 0.0) << "the output was preset";

  cot::SetText(b["PRBS"], "ON");
  for (int k = 0; k < 130; k += 7) {
    b["TIME"].SetCurrentValue(k + 0.5);
    r = b.Residuals();
    EXPECT_EQ(b["YP"].Real() - r[8], 1.0 + 0.5 * (Bit(1, k % 127) ? 1 : -1)) << k;
  }
}

}  // namespace
