// The signal selector: registration, the assignments with their ordinals,
// then through the host: the conditional equation on SELSIG, the sum
// equation, single groups, growing NSIGNAL, and Newton solves.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "Helpers.h"
#include "frame/Faults.h"
#include "identity/ModelExports.h"
#include "ports/SignalSelector.h"
#include "support/Harness.h"

namespace {

using json = nlohmann::json;
using ports_test::Specify;

// A selector made by its factory and driven directly.
class SignalSelector : public testing::Test {
 protected:
  void SetUp() override {
    // The host is one shared instance, so it is reset before the model is made, to keep what an
    // earlier test left there from reaching this one.
    QV_Host::Instance().Reset();
    model = static_cast<QV_SIGNALSELECTOR*>(SIGNALSELECTORFactory());
    ASSERT_NE(model, nullptr);
  }
  // Gives back the single reference that the factory handed out in SetUp.
  void TearDown() override { model->Release(); }
  QV_SIGNALSELECTOR* model = nullptr;
};

TEST_F(SignalSelector, RegistersItsMembersWithEachSetBeforeItsArray) {
  EXPECT_EQ(ports_test::PropertyNames(*model),
            (std::vector<std::string>{"COMPONENTS", "NSIGNAL", "SELSIG", "QV_INPUT__SET1", "INPUT_", "OUTPUT_",
                                      "QV_SIG_SET1", "SIG"}));
  ports_test::ExpectDescription(*model, "NSIGNAL", "Number of input signals");
  ports_test::ExpectDescription(*model, "SELSIG", "Signal selected");
  ports_test::ExpectDescription(*model, "INPUT_", "Input signals");
  ports_test::ExpectDescription(*model, "OUTPUT_", "Output signal");
  for (const char* name : {"SIG", "QV_INPUT__SET1", "QV_SIG_SET1"})
    ports_test::ExpectDescription(*model, name, nullptr);
  EXPECT_TRUE(model->ContainerDerivesFrom("model signalselector"));
  EXPECT_TRUE(model->ContainerDerivesFrom("Model GENERICMODEL"));
  EXPECT_FALSE(model->ContainerDerivesFrom("Model FENNIXFEED"));
  EXPECT_FALSE(model->ContainerDerivesFrom(nullptr));
  // The inner star follows the pointer and the outer one calls the model's own operator*, which
  // must give back the same object.
  EXPECT_EQ(&**model, model);
}

TEST_F(SignalSelector, AssignmentsCarryLevelSecondAndOrdinal) {
  model->SetDims();
  // The fault counter is shared and keeps running, so the test compares it with its value from
  // before the call and not with zero.
  const long faults = qv::FaultCount();
  // The first call raises NSIGNAL after the sets were built from it: the
  // inputs are not there yet for statements 8 and 9, which wait, silently,
  // for the next call.
  model->ExecuteAssignments(3, 7);
  EXPECT_EQ(qv::FaultCount(), faults);
  EXPECT_EQ(model->QV_SIG_SET1.Size(), 2);  // the second pass follows the new NSIGNAL
  EXPECT_NE(model->INPUT_(1).Source(), QV_SOURCE_MODEL);
  model->ExecuteAssignments(3, 7);

  struct Row {
    // A pointer to the common base lets one table hold sets, specifications, bounds and values
    // alike.
    const QV_VarParamProp* property;
    int ordinal;
  };
  // The ordinals are those of the model's nine assignment statements. Both inputs show 8 and 9,
  // because an indexed statement passes one ordinal to every element it sets.
  for (const Row& r : {Row{&model->QV_INPUT__SET1, 1}, Row{&model->QV_SIG_SET1, 2}, Row{&model->NSIGNAL, 3},
                       Row{&model->SELSIG.SPEC(), 4}, Row{&model->SELSIG, 5}, Row{&model->SELSIG.LOWER(), 6},
                       Row{&model->SELSIG.UPPER(), 7}, Row{&model->INPUT_(1).SPEC(), 8},
                       Row{&model->INPUT_(2).SPEC(), 8}, Row{&model->INPUT_(1), 9}, Row{&model->INPUT_(2), 9}}) {
    EXPECT_EQ(r.property->Source(), QV_SOURCE_MODEL) << r.ordinal;
    EXPECT_EQ(r.property->SourceOrdinal(), r.ordinal);
    // Level and second are simply the two arguments given to ExecuteAssignments above, 3 and 7.
    EXPECT_EQ(r.property->SourceLevel(), 3);
    EXPECT_EQ(r.property->SourceSecond(), 7u);
  }
  EXPECT_EQ(model->NSIGNAL.v(), 2);
  EXPECT_EQ(ports_test::Members(model->QV_INPUT__SET1.v()), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(model->SELSIG.CurrSpec(), QV_SPEC_FIXED);
  EXPECT_EQ(model->SELSIG.v(), 1.0);
  EXPECT_EQ(model->SELSIG.QV_LOWERValue(), 1.0);
  // The upper bound follows NSIGNAL, which is 2 here; with four signals the next test finds 4.
  EXPECT_EQ(model->SELSIG.QV_UPPERValue(), 2.0);
  EXPECT_EQ(model->INPUT_(2).CurrSpec(), QV_SPEC_FIXED);
  EXPECT_EQ(model->INPUT_(2).v(), 0.0);
  EXPECT_EQ(model->OUTPUT_.v(), 1.0);  // QV_CONTROL_SIGNAL's default
}

TEST_F(SignalSelector, RaisingNSIGNALGrowsArraysAndEquations) {
  // One round is not enough: the first call raises NSIGNAL, and the inputs that this adds get
  // their specification and value only in the second.
  for (int round = 0; round < 2; ++round) {
    model->ExecuteAssignments(0, 0);
    model->SetDims();
  }
  // One equation for each of the two signals and one for their sum.
  EXPECT_EQ(model->SetUpEquations(), 3);
  // A user's specification outranks the model's own assignment, so the 4 survives the
  // ExecuteAssignments call that would otherwise set 2.
  Specify(model->NSIGNAL, ports_test::Integer(4));
  model->ExecuteAssignments(0, 0);
  model->SetDims();
  EXPECT_EQ(model->INPUT_.ElementCount(), 4);
  EXPECT_EQ(model->SIG.ElementCount(), 4);
  EXPECT_EQ(model->INPUT_(4).CurrSpec(), QV_SPEC_FIXED);  // the user's count holds in both passes
  EXPECT_EQ(model->SELSIG.QV_UPPERValue(), 4.0);
  EXPECT_EQ(model->SetUpEquations(), 5);
  // Each signal takes three entries, two for the first branch and one for the second, and the sum
  // equation takes one per signal plus one for OUTPUT_: 4 * 3 + 5 = 17.
  EXPECT_EQ(model->NonZeros(), 17);
}

// Cases: NSIGNAL and the inputs 10, 20, 30 ...
json Inputs(int n) {
  json inputs = json::object();
  for (int i = 1; i <= n; ++i) inputs[std::to_string(i)] = 10.0 * i;
  return inputs;
}
json Case(int n, double selsig) {
  json c = {{"fix", {{"INPUT_", Inputs(n)}, {"SELSIG", selsig}}}};
  // Two signals are what the model assigns by itself, so for n = 2 the count is left to it.
  if (n != 2) c["set"] = {{"NSIGNAL", n}};
  return c;
}

TEST(SignalSelectorProtocol, HoldsForEveryCount) {
  // 2.3 selects signal 2, 2.5 lies midway between two signals and selects none, and 4.0 picks the
  // last signal.
  qvtest::ExpectProtocol("SIGNALSELECTOR", {json::object(), Case(1, 1.0), Case(3, 2.3), Case(3, 2.5), Case(4, 4.0)});
}

TEST(SignalSelectorProtocol, DefaultsGiveThreeEquationsNamedByTheirSites) {
  qvtest::ModelSystem s("SIGNALSELECTOR");
  ASSERT_TRUE(s.Ok()) << s.Error();
  // A conditional equation carries the names of both its branches, joined by a bar, and there is
  // one such equation per signal. The sum has a plain name.
  EXPECT_EQ(s.EquationNames(), (std::vector<std::string>{"QV_Eqn1|QV_Eqn2", "QV_Eqn1|QV_Eqn2", "QV_Eqn3"}));
  EXPECT_EQ(s.Host().NonZeroCount(), 2 * 3 + 3);
  // Unknowns: SIG(1), SIG(2) and OUTPUT_; SELSIG and the inputs are fixed.
  ASSERT_EQ(s.Host().Unknowns(), 3);
  EXPECT_EQ(s.Value("SELSIG"), 1.0);
  EXPECT_EQ(s.Value("INPUT_.2"), 0.0);

  s.Host().SetValues({0.0, 0.0, 0.0});
  // With both inputs at their default of 0, all unknowns at zero already satisfy the model.
  EXPECT_EQ(s.Residuals(), (std::vector<double>{0.0, 0.0, 0.0}));
  // SIG(1) - INPUT_(1), SIG(2), OUTPUT_ - (SIG(1) + SIG(2)).
  auto* sig1 = dynamic_cast<QV_VarParam*>(s.Find("SIG.1"));
  auto* sig2 = dynamic_cast<QV_VarParam*>(s.Find("SIG.2"));
  auto* out = dynamic_cast<QV_VarParam*>(s.Find("OUTPUT_"));
  ASSERT_TRUE(sig1 && sig2 && out);
  // SELSIG is 1 and the inputs are 0, so the residuals are 1.5 - 0, then 0.25 for the signal not
  // selected, and 3.0 - 1.75 = 1.25. These numbers are exact in binary, which allows a comparison
  // without tolerance.
  sig1->SetCurrentValue(1.5);
  sig2->SetCurrentValue(0.25);
  out->SetCurrentValue(3.0);
  EXPECT_EQ(s.Residuals(), (std::vector<double>{1.5, 0.25, 3.0 - 1.75}));
}

struct Selection {
  int nsignal;
  double selsig;
  int selected;  // 0: none
};

// gtest would otherwise print the raw bytes, padding included.
void PrintTo(const Selection& c, std::ostream* os) {
  *os << "NSIGNAL " << c.nsignal << ", SELSIG " << c.selsig << ", selected " << c.selected;
}

class Selects : public testing::TestWithParam<Selection> {};

TEST_P(Selects, NewtonPassesTheSelectedInputOrZero) {
  const Selection c = GetParam();
  qvtest::ModelSystem s("SIGNALSELECTOR", Case(c.nsignal, 1.0));
  ASSERT_TRUE(s.Ok()) << s.Error();
  // SELSIG is fixed by the model; the user moves it, outside 1 ... NSIGNAL too.
  auto* selsig = dynamic_cast<QV_VarParam*>(s.Find("SELSIG"));
  ASSERT_NE(selsig, nullptr);
  // The bounds are widened before the value is given, because the model sets them to 1 and
  // NSIGNAL, and cases such as 0.8 or 7.0 lie outside that range.
  Specify(selsig->LOWER(), ports_test::Real(0.1));
  Specify(selsig->UPPER(), ports_test::Real(100.0));
  Specify(*selsig, ports_test::Real(c.selsig));
  std::vector<double> start;
  // The start runs -1, 4, 9 and so on. None of these is a multiple of 10, so no unknown begins at
  // its solution.
  for (int k = 0; k < s.Host().Unknowns(); ++k) start.push_back(5.0 * k - 1.0);
  s.Host().SetValues(start);

  qvhost::NewtonResult r = s.Solve();
  ASSERT_TRUE(r.converged) << r.message;
  // Input i is 10 * i, so SELSIG 2.3 with three signals must give 20, and a value that selects
  // nothing must give 0.
  EXPECT_NEAR(s.Value("OUTPUT_"), c.selected == 0 ? 0.0 : 10.0 * c.selected, 1e-12);
  for (int i = 1; i <= c.nsignal; ++i)
    EXPECT_NEAR(s.Value("SIG." + std::to_string(i)), i == c.selected ? 10.0 * i : 0.0, 1e-12) << i;
  EXPECT_TRUE(s.CheckJacobian().passed);
}

// SELSIG need not be a whole number: 3.39 still selects signal 3 and 0.8 selects signal 1, while
// 2.5 and 3.5, half a unit off, select none, nor does 7.0 with two signals.
INSTANTIATE_TEST_SUITE_P(SignalSelector, Selects,
                         testing::Values(Selection{2, 1.0, 1}, Selection{3, 2.3, 2}, Selection{3, 2.5, 0},
                                         Selection{3, 0.8, 1}, Selection{1, 0.8, 1}, Selection{3, 3.39, 3},
                                         Selection{3, 3.5, 0}, Selection{2, 7.0, 0}),
                         [](const testing::TestParamInfo<Selection>& info) {
                           // A decimal point is not allowed in a test name, so SELSIG is written
                           // times 100, 2.3 as 230. Rounding keeps a product that falls just short
                           // of a whole number from losing a unit.
                           return "N" + std::to_string(info.param.nsignal) + "_SELSIG" +
                                  std::to_string(std::lround(info.param.selsig * 100));
                         });

TEST(SignalSelectorProtocol, SingleGroupsWriteTheirOwnRows) {
  qvtest::ModelSystem s("SIGNALSELECTOR", Case(3, 2.0));
  ASSERT_TRUE(s.Ok()) << s.Error();
  ASSERT_EQ(s.Host().Equations(), 4);
  ASSERT_EQ(s.Host().NonZeroCount(), 3 * 3 + 4);
  // SIG becomes 1, 2 and 3, which sum to 6. Against OUTPUT_ = 10 the sum equation is left with a
  // residual of 4.
  for (int i = 1; i <= 3; ++i) dynamic_cast<QV_VarParam&>(*s.Find("SIG." + std::to_string(i))).SetCurrentValue(i);
  dynamic_cast<QV_VarParam&>(*s.Find("OUTPUT_")).SetCurrentValue(10.0);

  // Group 5 alone: the sum equation in row 3, after skipping group 4.
  qvhost::GuardedCall f = s.Host().CallResiduals(0, 5);
  EXPECT_EQ(f.result, -1);
  EXPECT_EQ(f.WrittenEntries(), std::vector<int>{3});
  EXPECT_EQ(f.values[3], 10.0 - 6.0);
  qvhost::GuardedCall j = s.Host().CallJacobian(0, 5);
  EXPECT_EQ(j.result, -1);
  // The three signals own the first 3 * 3 entries, so the sum equation starts at 9: OUTPUT_ with
  // 1, then each SIG with -1.
  EXPECT_EQ(std::vector<double>(j.values.begin() + 9, j.values.end()), (std::vector<double>{1, -1, -1, -1}));

  // Group 4 with signal 2 selected: per signal the first branch (SIG, INPUT_)
  // and the second (SIG); the branches not taken read zero.
  f = s.Host().CallResiduals(0, 4);
  EXPECT_EQ(f.result, -1);
  // Signal 2 is compared with its input, 2 - 20 = -18. Signals 1 and 3 are driven to zero, so
  // their residual is SIG itself.
  EXPECT_EQ(std::vector<double>(f.values.begin(), f.values.begin() + 3), (std::vector<double>{1.0, 2.0 - 20.0, 3.0}));
  j = s.Host().CallJacobian(0, 4);
  EXPECT_EQ(j.result, -1);
  EXPECT_EQ(std::vector<double>(j.values.begin(), j.values.begin() + 9),
            (std::vector<double>{0, 0, 1, 1, -1, 0, 0, 0, 1}));

  // A group the model does not have: its counts, nothing written.
  f = s.Host().CallResiduals(0, 7);
  // Instead of -1 the call returns how many equations it passed, 3 + 1 = 4; the Jacobian call
  // likewise returns the non-zeros, 9 + 4 = 13.
  EXPECT_EQ(f.result, 4);
  EXPECT_TRUE(f.WrittenEntries().empty());
  j = s.Host().CallJacobian(0, 7);
  EXPECT_EQ(j.result, 13);
}

TEST(SignalSelectorProtocol, FourSignalsGiveFiveEquationsAndSeventeenNonZeros) {
  qvtest::ModelSystem s("SIGNALSELECTOR", Case(4, 3.0));
  ASSERT_TRUE(s.Ok()) << s.Error();
  EXPECT_EQ(s.Host().Equations(), 5);
  EXPECT_EQ(s.Host().NonZeroCount(), 17);
  qvhost::NewtonResult r = s.Solve();
  ASSERT_TRUE(r.converged) << r.message;
  // SELSIG 3.0 passes the third input, 30, and here the result has to match exactly.
  EXPECT_EQ(s.Value("OUTPUT_"), 30.0);
}

}  // namespace
