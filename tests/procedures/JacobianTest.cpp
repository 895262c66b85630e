// Jacobian rows of a procedure call: derivatives copied from the routine
// (fixed variables, parameters and constants moving the index), forward
// differences with their steps, bounds and clamp, failing perturbed
// evaluations, and inputs that name a parameter set.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Fixture.h"
#include "TestProcedures.h"

namespace {

const double kBound = 1.79769313486231e308;

class Jacobian : public pt::SiteTest {
 protected:
  Jacobian() : SiteTest("J", 12) {}
};

// T, the constant 3, X[0..2] with X[1] fixed, a parameter Q; two outputs.
// The derivative index runs over every input element and both outputs.
TEST_F(Jacobian, CopiedDerivativesSkipFixedVariablesParametersAndConstants) {
  QV_REALPARAMETER Q;
  Site<QVProc_REC_DERIV>([&](QVProc_REC_DERIV& p) { pt::Give(p, T, 3, Xs(3), Q, out, out2); });
  pt::Fix(X[1]);
  for (int o = 0; o < 2; ++o)
    for (int m = 0; m < 6; ++m) rec.State().derivative[o][m] = 10.0 * (o + 1) + m;
  pt::Adopt(model, {&T, &X[0], &X[1], &X[2], &out, &out2});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  ASSERT_EQ(d.NonZeros(), 8);
  std::vector<double> j;
  ASSERT_EQ(d.Jacobian(j), 8);
  // The routine's derivatives, negated by the host: T is element 0, X[0]
  // element 2, X[2] element 4.
  const double expected[] = {1, -10, -12, -14, 1, -20, -22, -24};
  for (int p = 0; p < 8; ++p) EXPECT_EQ(j[p], expected[p]) << p;
  EXPECT_EQ(rec.Calls(), 1);
}

// Which elements are solver variables is asked at every Jacobian: fixing
// X[1] after a Jacobian drops its entries from the next rows, copied or
// differenced, and freeing it brings them back, with nothing else written
// in between. (A differenced row keeps the length its pattern gave it.)
struct SpecCase {
  QV_SpecType x1;
  std::vector<double> row;
  int advance;  // how far the position moves
};

void ExpectRowsFollowSpecs(QV_ProcedureType* object, QV_VarParam& x1, const std::vector<SpecCase>& cases) {
  for (const SpecCase& c : cases) {
    pt::SetSpec(x1, c.x1);
    double values[16];
    int pos = 0;
    ASSERT_EQ(object->Jacobian(values, pos), 0);
    ASSERT_EQ(pos, c.advance) << c.x1;
    for (int k = 0; k < static_cast<int>(c.row.size()); ++k)
      EXPECT_NEAR(values[k], c.row[static_cast<std::size_t>(k)], 1e-6) << c.x1 << " " << k;
  }
}

TEST_F(Jacobian, CopiedRowsFollowInputsFixedAndFreedBetweenJacobians) {
  QV_REALPARAMETER Q;
  Site<QVProc_REC_DERIV>([&](QVProc_REC_DERIV& p) { pt::Give(p, T, 3, Xs(3), Q, out, out2); });
  for (int o = 0; o < 2; ++o)
    for (int m = 0; m < 6; ++m) rec.State().derivative[o][m] = 10.0 * (o + 1) + m;
  pt::Adopt(model, {&T, &X[0], &X[1], &X[2], &out, &out2});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  const std::vector<double> all = {1, -10, -12, -13, -14, 1, -20, -22, -23, -24};
  ExpectRowsFollowSpecs(
      Object(d), X[1],
      {{QV_SPEC_FREE, all, 10}, {QV_SPEC_FIXED, {1, -10, -12, -14, 1, -20, -22, -24}, 8}, {QV_SPEC_FREE, all, 10}});
}

// A single row is copied as it asks which inputs are free, over the runs of
// arguments that follow each other: X and V make one run, which the
// constant before them splits from T.
TEST_F(Jacobian, SingleCopiedRowFollowsInputsAcrossArguments) {
  QV_REALVARIABLE V;
  pt::Set(V, 1.0);
  Site<QVProc_REC_DERIV1>([&](QVProc_REC_DERIV1& p) { pt::Give(p, T, 3, Xs(2), V, out); });
  for (int m = 0; m < 5; ++m) rec.State().derivative[0][m] = 10.0 + m;
  pt::Adopt(model, {&T, &X[0], &X[1], &V, &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  // T is entry 0, the constant 1, X[0] and X[1] 2 and 3, V 4.
  ExpectRowsFollowSpecs(Object(d), X[1],
                        {{QV_SPEC_FREE, {1, -10, -12, -13, -14}, 5}, {QV_SPEC_FIXED, {1, -10, -12, -14}, 4}});
}

TEST_F(Jacobian, DifferencedRowsFollowInputsFixedAndFreedBetweenJacobians) {
  Site<QVProc_REC_PLAIN>([this](QVProc_REC_PLAIN& p) { pt::Give(p, T, Xs(3), out); });
  for (int slot = 0; slot < 4; ++slot) rec.Term(0, slot, 1.0 + slot);
  pt::Adopt(model, {&T, &X[0], &X[1], &X[2], &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  const std::vector<double> all = {1, -1, -2, -3, -4};
  ExpectRowsFollowSpecs(Object(d), X[1],
                        {{QV_SPEC_FREE, all, 5}, {QV_SPEC_FIXED, {1, -1, -2, -4}, 5}, {QV_SPEC_FREE, all, 5}});
}

// The host negates the routine's derivatives as it judges them. One that is
// not finite fails the call and leaves the array as the routine wrote it,
// though the entries before it were judged (and negated) first; the next
// call, with finite derivatives, has them all negated once.
TEST_F(Jacobian, DerivativeThatIsNotFiniteLeavesTheArrayAsWritten) {
  QV_REALPARAMETER Q;
  Site<QVProc_REC_DERIV>([&](QVProc_REC_DERIV& p) { pt::Give(p, T, 3, Xs(3), Q, out, out2); });
  for (int o = 0; o < 2; ++o)
    for (int m = 0; m < 6; ++m) rec.State().derivative[o][m] = 10.0 * (o + 1) + m;
  rec.State().derivative[1][3] = std::numeric_limits<double>::infinity();  // entry 9 of 12
  pt::Adopt(model, {&T, &X[0], &X[1], &X[2], &out, &out2});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  double values[10];
  int pos = 0;
  EXPECT_EQ(Object(d)->Jacobian(values, pos), QV_PROC_NOT_FINITE);
  const double* written = Object(d)->DerivativeArray();
  ASSERT_NE(written, nullptr);
  for (int k = 0; k < 12; ++k)
    if (k != 9) {
      EXPECT_EQ(written[k], 10.0 * (k / 6 + 1) + k % 6) << k;
    }
  rec.State().derivative[1][3] = 23.0;
  pos = 0;
  EXPECT_EQ(Object(d)->Jacobian(values, pos), 0);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(written[k], -(10.0 * (k / 6 + 1) + k % 6)) << k;
  EXPECT_EQ(rec.Calls(), 2);
}

// Derivatives as large as a double holds are finite, though their sum
// overflows: the call passes and each entry is negated once, whichever way
// the judgement reads them.
TEST_F(Jacobian, LargestFiniteDerivativesPassNegatedOnce) {
  const double big = std::numeric_limits<double>::max();
  QV_REALPARAMETER Q;
  Site<QVProc_REC_DERIV>([&](QVProc_REC_DERIV& p) { pt::Give(p, T, 3, Xs(3), Q, out, out2); });
  for (int o = 0; o < 2; ++o)
    for (int m = 0; m < 6; ++m) rec.State().derivative[o][m] = (o == 0 && m == 5) ? -big : big;
  pt::Adopt(model, {&T, &X[0], &X[1], &X[2], &out, &out2});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  double values[10];
  int pos = 0;
  EXPECT_EQ(Object(d)->Jacobian(values, pos), 0);
  EXPECT_EQ(pos, 10);
  const double* written = Object(d)->DerivativeArray();
  ASSERT_NE(written, nullptr);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(written[k], k == 5 ? big : -big) << k;
  EXPECT_EQ(values[1], -big);
  EXPECT_EQ(rec.Calls(), 1);
}

// A failed base evaluation gives the copied rows: 1 and, without a
// derivative array, 0 for every free input; the failure is returned.
TEST_F(Jacobian, FailedBaseEvaluationWritesOnesAndZeros) {
  Site<QVProc_REC_PLAIN>([this](QVProc_REC_PLAIN& p) { pt::Give(p, T, Xs(2), out); });
  rec.State().failCall[0] = 1;
  rec.State().failCount = 1;
  pt::Adopt(model, {&T, &X[0], &X[1], &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  double values[5] = {-1, -1, -1, -1, -1};
  int pos = 0;
  EXPECT_EQ(Object(d)->Jacobian(values, pos), QV_PROC_ROUTINE_FAILED);
  EXPECT_EQ(pos, 4);
  const double expected[] = {1, 0, 0, 0, -1};
  for (int p = 0; p < 5; ++p) EXPECT_EQ(values[p], expected[p]) << p;
  EXPECT_EQ(rec.Calls(), 1);
}

struct StepCase {
  const char* what;
  double x, lower, upper;
  double perturbed;  // the value the routine must see
  bool user;         // the value is the user's rather than a default
};

// out = 3 x: the step, its direction within the bounds, the value the routine
// sees, the quotient, and the variable restored exactly and the same way.
TEST_F(Jacobian, ForwardDifferenceStepsAndBounds) {
  const StepCase cases[] = {
      {"small value: absolute step", 0.5, -1e37, 1e37, 0.5 + 1e-6, false},
      {"large value: relative step upward", -2000.0, -1e37, 1e37, -2000.0 + 2000.0 * 1e-6, false},
      {"at the upper bound: downward", 10.0, 0.0, 10.0, 10.0 - 10.0 * 1e-6, false},
      {"trial point on the bound is inside", 0.5, 0.0, 0.5 + 1e-6, 0.5 + 1e-6, false},
      {"both bounds near: the farther, upper", 1.0, 1.0 - 2e-7, 1.0 + 5e-7, 1.0 + 5e-7, false},
      {"both bounds near: the farther, lower", 1.0, 1.0 - 5e-7, 1.0 + 2e-7, 1.0 - 5e-7, false},
      {"a user's value", 4.0, -1e37, 1e37, 4.0 + 4.0 * 1e-6, true},
  };
  QV_REALVARIABLE x;
  Site<QVProc_REC_ONE>([&](QVProc_REC_ONE& p) { pt::Give(p, x, out); });
  rec.Term(0, 0, 3.0);
  pt::Adopt(model, {&x, &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    pt::SetBounds(x, c.lower, c.upper);
    if (c.user)
      pt::SetUser(x, c.x);
    else
      pt::Set(x, c.x);
    std::vector<double> r, j;
    ASSERT_EQ(d.Residuals(r), 1);
    const int before = rec.Calls();
    // The step moves the number in the block, not the variable: its value
    // is not written, so nothing that watches it sees a change.
    const unsigned long long stamp = x.Value().ContentStamp();
    ASSERT_EQ(d.Jacobian(j), 2);
    ASSERT_EQ(rec.Calls(), before + 1);
    EXPECT_EQ(x.Value().ContentStamp(), stamp);
    EXPECT_EQ(rec.Last().slots[0], c.perturbed);
    EXPECT_NEAR(j[1], -3.0, 1e-8);
    EXPECT_EQ(j[0], 1.0);
    EXPECT_EQ(x.Real(), c.x);
    EXPECT_EQ(x.Source(), c.user ? QV_SOURCE_USER : QV_SOURCE_TYPE);
  }
}

// Bounds that pin the variable leave nothing to vary: a zero column and no
// call, instead of a quotient divided by zero.
TEST_F(Jacobian, PinnedVariableGetsAZeroColumnWithoutACall) {
  QV_REALVARIABLE x;
  Site<QVProc_REC_ONE>([&](QVProc_REC_ONE& p) { pt::Give(p, x, out); });
  rec.Term(0, 0, 3.0);
  pt::SetBounds(x, 3.0, 3.0);
  pt::Set(x, 3.0);
  pt::Adopt(model, {&x, &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  std::vector<double> r, j;
  ASSERT_EQ(d.Residuals(r), 1);
  ASSERT_EQ(d.Jacobian(j), 2);
  EXPECT_EQ(rec.Calls(), 1);
  EXPECT_EQ(j[1], 0.0);
}

// Quotients beyond the largest double written with 15 digits are clamped
// with the quotient's sign when the step is at most 1; a larger step divides.
TEST_F(Jacobian, HugeQuotientsAreClamped) {
  struct Case {
    double x, upper, jump, expected;
  };
  const Case cases[] = {
      {0.5, 1e37, 1e304, -kBound},        // h > 0, diff > 0
      {0.5, 1e37, -1e304, kBound},        // h > 0, diff < 0
      {0.5, 0.5, 1e304, kBound},          // h < 0, diff > 0
      {0.5, 0.5, -1e304, -kBound},        // h < 0, diff < 0
      {-2e6, 1e37, 1e304, -1e304 / 2.0},  // h = 2: no clamp
  };
  QV_REALVARIABLE x;
  Site<QVProc_REC_ONE>([&](QVProc_REC_ONE& p) { pt::Give(p, x, out); });
  pt::Adopt(model, {&x, &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jump);
    pt::SetBounds(x, -1e37, c.upper);
    pt::Set(x, c.x);
    rec::State& s = rec.State();
    s.sequence[0] = 0.0;
    s.sequence[1] = c.jump;
    s.sequenceLength = 2;
    s.sequencePosition = 0;
    std::vector<double> r, j;
    ASSERT_EQ(d.Residuals(r), 1);
    ASSERT_EQ(d.Jacobian(j), 2);
    EXPECT_EQ(j[1], c.expected);
    pt::Set(x, c.x + 1.0);  // the next case starts with a call
  }
}

// Each perturbed call sees the base point with only its own element moved:
// the element perturbed before it is back at its value (a fixed element in
// between is skipped), and the next evaluation calls again at the base point.
TEST_F(Jacobian, EachPerturbedCallSeesTheBasePointWithOneElementMoved) {
  Site<QVProc_REC_PLAIN>([this](QVProc_REC_PLAIN& p) { pt::Give(p, T, Xs(4), out); });
  for (int slot = 0; slot < 5; ++slot) rec.Term(0, slot, 1.0 + slot);
  const double base[] = {300.0, 0.1, 0.2, 0.3, 0.4};  // T, X[0..3]: slots 0 to 4
  pt::Set(T, base[0]);
  for (int i = 0; i < 4; ++i) pt::Set(X[i], base[1 + i]);
  pt::Fix(X[1]);
  pt::Adopt(model, {&T, &X[0], &X[1], &X[2], &X[3], &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  std::vector<double> r, j;
  ASSERT_EQ(d.Residuals(r), 1);
  const int before = rec.Calls();
  ASSERT_EQ(d.Jacobian(j), 5);
  const int moved[] = {0, 1, 3, 4};  // the free elements' slots
  ASSERT_EQ(rec.Calls(), before + 4);
  for (int k = 0; k < 4; ++k)
    for (int slot = 0; slot < 5; ++slot) {
      const double seen = rec.Call(before + k).slots[slot];
      if (slot == moved[k])
        EXPECT_GT(seen, base[slot]) << k << " " << slot;
      else
        EXPECT_EQ(seen, base[slot]) << k << " " << slot;
    }
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(j[1 + k], -(1.0 + moved[k]), 1e-6) << k;
  ASSERT_EQ(d.Residuals(r), 1);
  ASSERT_EQ(rec.Calls(), before + 5);
  for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(rec.Last().slots[slot], base[slot]) << slot;
}

// The steps over an array that holds X[0] twice and a pinned X[1]: each
// step moves its own occurrence only (the other stays at the base point),
// so the columns of X[0] sum to its derivative; the pinned one gets a zero
// column and no call; every step sees the component list. A step that fails
// (the last here) leaves its column, and the next evaluation calls again at
// the base point.
TEST_F(Jacobian, StepsMoveOneOccurrenceUnderTheList) {
  const pt::Vec array = {&X[0], &X[1], &X[0], &X[2]};
  Site<QVProc_REC_PLAIN>([&](QVProc_REC_PLAIN& p) { pt::Give(p, T, array, out); });
  double base[] = {300.0, 0.1, 0.2, 0.1, 0.3};  // T and the array: slots 0 to 4
  pt::Set(X[0], base[1]);
  pt::SetBounds(X[1], base[2], base[2]);
  pt::Set(X[1], base[2]);
  pt::Set(X[2], base[4]);
  pt::Adopt(model, {&T, &X[0], &X[1], &X[2], &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  for (bool lastFails : {false, true}) {
    SCOPED_TRACE(lastFails ? "the last step fails" : "every step succeeds");
    rec.Reset();
    for (int slot = 0; slot < 5; ++slot) rec.Term(0, slot, 1.0 + slot);
    rec.State().failCall[0] = 5;  // the Residuals' call, then the steps
    rec.State().failCount = lastFails ? 1 : 0;
    base[0] = lastFails ? 301.0 : 300.0;  // a new point: the Residuals call
    pt::Set(T, base[0]);
    std::vector<double> r, r2;
    ASSERT_EQ(d.Residuals(r), 1);
    double values[6];
    int pos = 0;
    EXPECT_EQ(Object(d)->Jacobian(values, pos), lastFails ? QV_PROC_ROUTINE_FAILED : 0);
    ASSERT_EQ(rec.Calls(), 5);
    const int moved[] = {0, 1, 3, 4};
    for (int k = 0; k < 4; ++k) {
      const rec::Call& step = rec.Call(1 + k);
      EXPECT_EQ(step.listSize, 2) << k;
      for (int slot = 0; slot < 5; ++slot) {
        if (slot == moved[k]) {
          EXPECT_GT(step.slots[slot], base[slot]) << k << " " << slot;
        } else {
          EXPECT_EQ(step.slots[slot], base[slot]) << k << " " << slot;
        }
      }
    }
    EXPECT_NEAR(values[1], -1.0, 1e-6);
    EXPECT_NEAR(values[2], -2.0, 1e-6);
    EXPECT_EQ(values[3], 0.0);
    EXPECT_NEAR(values[4], -4.0, 1e-6);
    if (!lastFails) {
      EXPECT_NEAR(values[5], -5.0, 1e-6);
    }
    EXPECT_EQ(X[0].Real(), base[1]);
    EXPECT_EQ(X[2].Real(), base[4]);
    ASSERT_EQ(d.Residuals(r2), 1);
    ASSERT_EQ(rec.Calls(), 6);
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(rec.Last().slots[slot], base[slot]) << slot;
    EXPECT_EQ(r2, r);
  }
}

// Three free inputs and two outputs: entries 1, three quotients, 1, three
// quotients. A failed perturbed evaluation leaves its column as it was, the
// others are written, and the first failure is returned.
TEST_F(Jacobian, FailingPerturbedEvaluationsLeaveTheirColumns) {
  Site<QVProc_REC_FD3>([this](QVProc_REC_FD3& p) { pt::Give(p, T, X[0], X[1], out, out2); });
  for (int m = 0; m < 3; ++m) {
    rec.Term(0, m, 1.0 + m);
    rec.Term(1, m, 4.0 + m);
  }
  pt::Adopt(model, {&T, &X[0], &X[1], &out, &out2});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  struct Case {
    const char* what;
    int failCall, nanCall, expected;
  };
  const Case cases[] = {
      {"all succeed", 0, 0, 0},
      {"the second fails", 3, 0, QV_PROC_ROUTINE_FAILED},
      {"the second and third fail", 3, 4, QV_PROC_ROUTINE_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec.Reset();
    for (int m = 0; m < 3; ++m) {
      rec.Term(0, m, 1.0 + m);
      rec.Term(1, m, 4.0 + m);
    }
    rec.State().failCall[0] = c.failCall;
    rec.State().failCount = c.failCall != 0 ? 1 : 0;
    rec.State().nanCall = c.nanCall;
    pt::Set(T, T.Real() + 1.0);
    std::vector<double> r;
    ASSERT_EQ(d.Residuals(r), 2);  // call 1
    double values[9];
    for (double& v : values) v = -7.0;
    int pos = 0;
    EXPECT_EQ(Object(d)->Jacobian(values, pos), c.expected);
    EXPECT_EQ(pos, 8);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[4], 1.0);
    EXPECT_EQ(values[8], -7.0);
    for (int m = 0; m < 3; ++m) {
      bool failed = (m == 1 && c.failCall == 3) || (m == 2 && c.nanCall == 4);
      for (int o = 0; o < 2; ++o) {
        double v = values[1 + m + o * 4];
        if (failed)
          EXPECT_EQ(v, -7.0) << m << " " << o;
        else
          EXPECT_NEAR(v, -(1.0 + 3.0 * o + m), 1e-8) << m << " " << o;
      }
    }
  }
}

// An input that names a parameter set is never differentiated: no
// perturbed call, and a zero where the routine gives a derivative.
TEST_F(Jacobian, IdentifierInputsAreNeverDifferentiated) {
  QV_REALVARIABLE id;
  pt::Set(id, 3.0);
  pt::Set(T, 2.0);
  rec.Term(0, 0, 5.0);
  rec.Term(0, 1, 1.0);
  Site<QVProc_REC_IDENT>([&](QVProc_REC_IDENT& p) { pt::Give(p, T, id, out); });
  {
    pt::Adopt(model, {&T, &id, &out});
    qvtest::ModelSystem d(model, qvtest::SiteCase());
    ASSERT_TRUE(d.Ok()) << d.Error();
    std::vector<double> r, j;
    ASSERT_EQ(d.Residuals(r), 1);
    ASSERT_EQ(d.Jacobian(j), 3);
    EXPECT_EQ(rec.Calls(), 2);  // the base and T only
    EXPECT_NEAR(j[1], -5.0, 1e-8);
    EXPECT_EQ(j[2], 0.0);
    EXPECT_EQ(id.Real(), 3.0);
  }
  rec.Reset();
  rec.State().derivative[0][0] = 5.0;
  rec.State().derivative[0][1] = 7.0;
  Site<QVProc_REC_IDENT_DERIV>([&](QVProc_REC_IDENT_DERIV& p) { pt::Give(p, T, id, out); });
  pt::Adopt(model, {&T, &id, &out});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  std::vector<double> j;
  ASSERT_EQ(d.Jacobian(j), 3);
  EXPECT_EQ(j[1], -5.0);
  EXPECT_EQ(j[2], 0.0);
}

// Rows copied from the routine's derivatives over T, an identifier and
// X[0]: each row has its 1, T's entry, a zero for the identifier and X[0]'s
// entry, however the free entries fall into runs.
TEST_F(Jacobian, CopiedRowsKeepTheIdentifiersZero) {
  QV_REALVARIABLE id;
  pt::Set(id, 3.0);
  pt::Set(T, 2.0);
  pt::Set(X[0], 0.5);
  for (int o = 0; o < 2; ++o)
    for (int m = 0; m < 3; ++m) rec.State().derivative[o][m] = 1.0 + 3.0 * o + m;
  Site<QVProc_REC_IDENT_ROWS>([&](QVProc_REC_IDENT_ROWS& p) { pt::Give(p, T, id, X[0], out, out2); });
  pt::Adopt(model, {&T, &id, &X[0], &out, &out2});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  std::vector<double> j;
  ASSERT_EQ(d.Jacobian(j), 8);
  const double expected[] = {1.0, -1.0, 0.0, -3.0, 1.0, -4.0, 0.0, -6.0};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(j[static_cast<std::size_t>(k)], expected[k]) << k;
}

}  // namespace
