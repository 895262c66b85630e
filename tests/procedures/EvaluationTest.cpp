// When a procedure calls its routine and what it hands over: the skip rules
// of unchanged inputs, procedures without inputs and those always called,
// pre-calls and post-calls, preset outputs, constants, inputs that are not
// numbers, failures, and the write-back of variable inputs.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Fixture.h"
#include "TestProcedures.h"
#include "orvexp/PropertyContext.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

class Evaluation : public pt::SiteTest {
 protected:
  Evaluation() : SiteTest("S", 11) {}
};

// T and X[0..1] -> out, out = 2 T: the routine runs only when something
// changed or the last call was of another kind.
TEST_F(Evaluation, UnchangedInputsSkipTheRoutine) {
  Site<QVProc_REC_PLAIN>([this](QVProc_REC_PLAIN& p) { pt::Give(p, T, Xs(2), out); });
  rec.Term(0, 0, 2.0);
  pt::Set(T, 3.0);
  pt::Adopt(model, {&T, &X[0], &X[1], &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  std::vector<double> r, j;

  ASSERT_EQ(d.Residuals(r), 1);
  EXPECT_EQ(rec.Calls(), 1);
  EXPECT_DOUBLE_EQ(r[0], -6.0);
  // Same inputs: no call; the residual reads the same slot against the
  // output's current value.
  pt::Set(out, 1.0);
  ASSERT_EQ(d.Residuals(r), 1);
  EXPECT_EQ(rec.Calls(), 1);
  EXPECT_DOUBLE_EQ(r[0], -5.0);
  // The Jacobian's base point is the same call; each free input costs one.
  ASSERT_EQ(d.Jacobian(j), 4);
  EXPECT_EQ(rec.Calls(), 1 + 3);
  EXPECT_NEAR(j[1], -2.0, 1e-8);
  // The last perturbed input is still in its slot: the next residual calls.
  ASSERT_EQ(d.Residuals(r), 1);
  EXPECT_EQ(rec.Calls(), 5);
  EXPECT_DOUBLE_EQ(rec.Last().slots[2], X[1].Real());
  EXPECT_DOUBLE_EQ(r[0], -5.0);
  pt::Set(X[0], 0.25);
  ASSERT_EQ(d.Residuals(r), 1);
  EXPECT_EQ(rec.Calls(), 6);
}

TEST_F(Evaluation, WithoutInputsOrAlwaysCalledTheRoutineRunsEveryTime) {
  Site<QVProc_REC_NOINPUT>([this](QVProc_REC_NOINPUT& p) { pt::Give(p, out); });
  {
    pt::Adopt(model, {&out});
    qvtest::ModelSystem d(model, qvtest::SiteCase());
    ASSERT_TRUE(d.Ok()) << d.Error();
    std::vector<double> r, j;
    for (int i = 1; i <= 3; ++i) {
      ASSERT_EQ(d.Residuals(r), 1);
      EXPECT_EQ(rec.Calls(), i);
    }
    ASSERT_EQ(d.Jacobian(j), 1);
    EXPECT_EQ(rec.Calls(), 4);
    EXPECT_EQ(rec.Last().inputCount, 0);
  }
  rec.Reset();
  Site<QVProc_REC_ALWAYS>([this](QVProc_REC_ALWAYS& p) { pt::Give(p, T, Xs(1), out); });
  pt::Adopt(model, {&T, &X[0], &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  std::vector<double> r, j;
  ASSERT_EQ(d.Residuals(r), 1);
  ASSERT_EQ(d.Residuals(r), 1);
  EXPECT_EQ(rec.Calls(), 2);
  ASSERT_EQ(d.Jacobian(j), 3);
  EXPECT_EQ(rec.Calls(), 2 + 1 + 2);  // base and two perturbed calls
}

// A routine with derivatives is asked for them at the residual evaluation;
// the Jacobian at the same point reuses that call, and the constant input
// never causes a call after its first packing.
TEST_F(Evaluation, DerivativesComeWithTheResidualCall) {
  QV_REALPARAMETER Q;
  Site<QVProc_REC_DERIV>([&](QVProc_REC_DERIV& p) { pt::Give(p, T, 3, Xs(3), Q, out, out2); });
  pt::Adopt(model, {&T, &X[0], &X[1], &X[2], &out, &out2});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  std::vector<double> r, j;
  ASSERT_EQ(d.Residuals(r), 2);
  ASSERT_EQ(d.Residuals(r), 2);
  ASSERT_EQ(d.Jacobian(j), d.NonZeros());
  ASSERT_EQ(rec.Calls(), 1);
  EXPECT_EQ(rec.Last().callType, 4);
  EXPECT_NE(rec.Last().derivatives, nullptr);
  EXPECT_EQ(rec.Last().auxParameter, 2 * 6);  // outputs x input elements
  EXPECT_EQ(rec.Last().inputCount, 6);
}

// Pre-calls and post-calls run unless the host's record shows the same kind
// of call (or, for a post-call, no call yet); a pre-call clears the work array.
TEST_F(Evaluation, PreCallsAndPostCalls) {
  Site<QVProc_REC_NOTIFY>([this](QVProc_REC_NOTIFY& p) { pt::Give(p, T, out); }, 5, 1);
  pt::Set(T, 7.0);
  pt::Set(out, 4.0);
  pt::Adopt(model, {&T, &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  QV_ProcedureType* p = Object(d);
  ASSERT_NE(p, nullptr);
  std::vector<double> r;

  EXPECT_EQ(p->Postcall(true), 0);  // no call made yet
  EXPECT_EQ(rec.Calls(), 0);
  EXPECT_EQ(p->Precall(true), 0);
  ASSERT_EQ(rec.Calls(), 1);
  EXPECT_EQ(rec.Last().callType, 1);
  EXPECT_EQ(rec.Last().slots[1], 4.0);  // the output preset
  EXPECT_EQ(rec.Last().listSize, 2);
  EXPECT_EQ(p->Precall(true), 0);  // the record shows a pre-call
  EXPECT_EQ(rec.Calls(), 1);

  ASSERT_EQ(d.Residuals(r), 1);
  ASSERT_EQ(rec.Calls(), 2);
  EXPECT_EQ(rec.Last().callType, 0);
  EXPECT_EQ(rec.Last().workAtEntry, 42.0);  // only pre-calls clear it

  EXPECT_EQ(p->Precall(false), 0);
  ASSERT_EQ(rec.Calls(), 3);
  EXPECT_EQ(rec.Last().workAtEntry, 0.0);
  EXPECT_EQ(p->Postcall(true), 0);
  ASSERT_EQ(rec.Calls(), 4);
  EXPECT_EQ(rec.Last().callType, 2);
  EXPECT_EQ(rec.Last().workAtEntry, 42.0);
  EXPECT_EQ(p->Postcall(true), 0);
  EXPECT_EQ(rec.Calls(), 4);

  rec.State().failCall[0] = 5;
  rec.State().failCount = 1;
  EXPECT_LT(p->Precall(true), 0);
}

// Preset outputs reach the routine; a skipped call leaves the slots of the
// last real call for the residual.
TEST_F(Evaluation, PresetOutputs) {
  Site<QVProc_REC_PRESET>([this](QVProc_REC_PRESET& p) { pt::Give(p, T, out); });
  rec.State().constant[0] = 5.0;
  pt::Set(out, 7.0);
  pt::Adopt(model, {&T, &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  std::vector<double> r;
  ASSERT_EQ(d.Residuals(r), 1);
  EXPECT_EQ(rec.Last().slots[1], 7.0);
  EXPECT_DOUBLE_EQ(r[0], 2.0);
  pt::Set(out, 9.0);
  ASSERT_EQ(d.Residuals(r), 1);
  EXPECT_EQ(rec.Calls(), 1);
  EXPECT_DOUBLE_EQ(r[0], 4.0);
  pt::Set(T, 1.0);
  ASSERT_EQ(d.Residuals(r), 1);
  EXPECT_EQ(rec.Calls(), 2);
  EXPECT_EQ(rec.Last().slots[1], 9.0);
}

// An input that is not a number fails the evaluation instead of calling with
// the stale slot or reporting the last outputs as the answer; a NaN that a
// routine leaves in an input slot is replaced at the next packing.
TEST_F(Evaluation, InputsThatAreNotNumbers) {
  Site<QVProc_REC_PLAIN>([this](QVProc_REC_PLAIN& p) { pt::Give(p, T, Xs(2), out); });
  rec.Term(0, 0, 1.0);
  pt::Set(T, 2.0);
  pt::Adopt(model, {&T, &X[0], &X[1], &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  std::vector<double> r;
  ASSERT_EQ(d.Residuals(r), 1);
  ASSERT_EQ(rec.Calls(), 1);

  for (QV_REALVARIABLE* v : {&T, &X[1]}) {
    double keep = v->Real();
    pt::Set(*v, kNaN);
    EXPECT_EQ(d.Residuals(r), QV_PROC_BAD_INPUT);
    EXPECT_EQ(rec.Calls(), 1);
    pt::Set(*v, keep);
  }
  // Back to the packed point: nothing changed, no call.
  ASSERT_EQ(d.Residuals(r), 1);
  EXPECT_EQ(rec.Calls(), 1);

  // The routine spoils T's slot; the next evaluation repacks and calls.
  rec.State().pokeSlot[0] = 0;
  rec.State().pokeValue[0] = kNaN;
  rec.State().pokeCount = 1;
  pt::Set(T, 3.0);
  ASSERT_EQ(d.Residuals(r), 1);
  ASSERT_EQ(rec.Calls(), 2);
  rec.State().pokeCount = 0;
  ASSERT_EQ(d.Residuals(r), 1);
  ASSERT_EQ(rec.Calls(), 3);
  EXPECT_EQ(rec.Last().slots[0], 3.0);
  EXPECT_DOUBLE_EQ(r[0], -3.0);
}

// A routine that cannot be found or that fails: negative results, the
// residual position still moved past the call's outputs, and the next
// evaluation tries again.
TEST_F(Evaluation, FailuresMovePastTheOutputs) {
  Site<QVProc_REC_MISSING>([this](QVProc_REC_MISSING& p) { pt::Give(p, T, out); });
  {
    pt::Adopt(model, {&T, &out});
    qvtest::ModelSystem d(model, qvtest::SiteCase());
    ASSERT_TRUE(d.Ok()) << d.Error();
    std::vector<double> r;
    EXPECT_EQ(d.Residuals(r), QV_PROC_NOT_FOUND);
    EXPECT_NE(pt::LastHostMessage().find("QVREC_missing"), std::string::npos);
    double values[2] = {0, 0};
    int pos = 0;
    EXPECT_EQ(Object(d)->Residuals(values, pos), QV_PROC_NOT_FOUND);
    EXPECT_EQ(pos, 1);
  }

  Site<QVProc_REC_FD3>([this](QVProc_REC_FD3& p) { pt::Give(p, T, X[0], X[1], out, out2); });
  pt::Adopt(model, {&T, &X[0], &X[1], &out, &out2});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  rec.State().failCall[0] = 1;
  rec.State().failCount = 1;
  double values[3] = {-1, -1, -1};
  int pos = 0;
  EXPECT_EQ(Object(d)->Residuals(values, pos), QV_PROC_ROUTINE_FAILED);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(values[0], -1.0);
  std::vector<double> r;
  EXPECT_EQ(d.Residuals(r), 2);  // called again though nothing changed
  EXPECT_EQ(rec.Calls(), 2);
}

// Write-back of variable inputs: real inputs marked as variables take the
// routine's slot values; string inputs, inputs not marked and constants are
// left alone, and a user's fixed value is never overwritten.
TEST_F(Evaluation, WriteBackOfVariableInputs) {
  QV_STRINGPARAMETER S;
  QV_REALVARIABLE Q;
  Site<QVProc_REC_POSTSET>([&](QVProc_REC_POSTSET& p) { pt::Give(p, T, 4, Xs(3), S, Q, out); });
  pt::Set(T, 20.0);
  pt::SetUser(X[0], 0.1);  // a user's value on a free variable
  pt::Set(X[1], 0.2);
  pt::SetUser(X[2], 0.3);
  pt::Fix(X[2]);
  pt::SetText(S, "abc");
  pt::Set(Q, 5.0);
  // Slots: T 0, the integer 1, X 2-4, S 5-12, Q 13, out 14.
  rec::State& s = rec.State();
  s.pokeCount = 6;
  const int slots[] = {0, 2, 3, 4, 13, 1};
  const double values[] = {50.0, 0.7, 0.8, 0.9, 99.0, 1e10};
  for (int i = 0; i < 6; ++i) {
    s.pokeSlot[i] = slots[i];
    s.pokeValue[i] = values[i];
  }
  pt::Adopt(model, {&T, &X[0], &X[1], &X[2], &Q, &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  std::vector<double> r;
  ASSERT_EQ(d.Residuals(r), 1);
  EXPECT_EQ(T.Real(), 50.0);
  EXPECT_TRUE(T.IsDefaultAssignment());
  EXPECT_EQ(X[0].Real(), 0.7);
  EXPECT_EQ(X[1].Real(), 0.8);
  EXPECT_EQ(X[2].Real(), 0.3);  // fixed by the user
  EXPECT_EQ(X[2].Source(), QV_SOURCE_USER);
  EXPECT_STREQ(S.String(), "abc");
  EXPECT_EQ(Q.Real(), 5.0);  // not a variable input
}

// A perturbed evaluation writes nothing back: the Jacobian leaves every
// variable where the base evaluation put it.
TEST_F(Evaluation, NoWriteBackDuringPerturbedEvaluations) {
  QV_STRINGPARAMETER S;
  QV_REALVARIABLE Q;
  Site<QVProc_REC_POSTSET>([&](QVProc_REC_POSTSET& p) { pt::Give(p, T, 4, Xs(3), S, Q, out); });
  pt::Set(T, 20.0);
  rec::State& s = rec.State();
  s.pokeCount = 1;
  s.pokeSlot[0] = 2;  // X[0] := T + 1
  s.pokeFrom[0] = 1;
  s.pokeValue[0] = 1.0;
  pt::Adopt(model, {&T, &X[0], &X[1], &X[2], &Q, &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  std::vector<double> r, j;
  ASSERT_EQ(d.Residuals(r), 1);
  ASSERT_EQ(X[0].Real(), 21.0);
  const int before = rec.Calls();
  ASSERT_EQ(d.Jacobian(j), d.NonZeros());
  EXPECT_EQ(rec.Calls(), before + 5);  // T, X[0..2], Q
  EXPECT_EQ(T.Real(), 20.0);
  EXPECT_EQ(X[0].Real(), 21.0);
}

// Brackets nested deeper than the context first makes room for: each level,
// copied or shared, shows its own names, stamp and options again once the
// ones above it are popped.
TEST(PropertyContext, DeepBracketsKeepEveryLevel) {
  constexpr int kDepth = 40;
  std::vector<std::string> names;
  for (int k = 0; k < kDepth; ++k) names.push_back("C" + std::to_string(k));
  std::vector<const char*> pointers;
  for (const std::string& n : names) pointers.push_back(n.c_str());
  const char* const members[] = {"A", "B"};
  const QV_PropertyOption option{"OPT", 2, members};
  std::vector<unsigned long long> stamps;
  for (int k = 0; k < kDepth; ++k) {
    if (k % 3 == 0)
      QV_PropertyContextPushShared(k + 1, pointers.data(), 1, &option, 0);
    else
      QV_PropertyContextPush(k + 1, pointers.data());
    stamps.push_back(QV_PropertyComponentStamp());
  }
  for (int k = kDepth - 1; k >= 0; --k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(QV_PropertyComponentCount(), k + 1);
    EXPECT_STREQ(QV_PropertyComponentName(k), names[static_cast<std::size_t>(k)].c_str());
    EXPECT_EQ(QV_PropertyComponentStamp(), stamps[static_cast<std::size_t>(k)]);
    EXPECT_EQ(QV_PropertyOptionSize("OPT"), k % 3 == 0 ? 2 : 0);
    QV_PropertyContextPop();
  }
  EXPECT_EQ(QV_PropertyComponentCount(), 0);
}

}  // namespace
