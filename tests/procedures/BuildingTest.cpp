// Building a procedure object from a model's arguments: the argument block's
// slots and offsets under both bindings, the dimension table, what the
// routine is handed, equation names, running numbers and the non-zero order,
// empty arrays and calls without outputs, and calls whose arguments do not
// keep the contract.
#include <cstring>
#include <string>
#include <type_traits>

#include "Fixture.h"
#include "TestProcedures.h"
#include "frame/Faults.h"
#include "orvexp/Memory.h"

namespace {

static_assert(!std::is_copy_constructible<QVProc_REC_PLAIN>::value, "procedure objects are not copyable");
static_assert(!std::is_copy_assignable<QVProc_REC_PLAIN>::value, "procedure objects are not copyable");

class Building : public pt::RecordingTest {};

// T, the integer 7, a 2 x 3 real array X (X[4] fixed), the text "abc", a
// string array S of two parameters; outputs A and B[3].
template <class P>
struct LayoutCase {
  QV_REALVARIABLE T, X[6], A, B[3];
  QV_STRINGPARAMETER S[2];

  void Give(P& p) {
    p.Argument(T);
    p.Argument(7);
    p.Argument();
    p.SetDimensionSize(2);
    p.SetDimensionSize(3);
    for (auto& x : X) p.Element(x);
    p.Argument("abc");
    p.Argument();
    p.SetDimensionSize(2);
    p.Element(S[0]);
    p.Element(S[1]);
    p.Argument(A);
    p.Argument();
    p.SetDimensionSize(3);
    for (auto& b : B) p.Element(b);
  }
  std::vector<QV_VarParam*> Variables() {
    std::vector<QV_VarParam*> v{&T, &A};
    for (auto& x : X) v.push_back(&x);
    for (auto& b : B) v.push_back(&b);
    return v;
  }
};

template <class P>
void CheckLayout(pt::SiteModel& model, QV_COMPONENTLISTNAME& list, pt::Recorder& rec, bool fortran) {
  LayoutCase<P> c;
  pt::Set(c.T, 31.5);
  for (int i = 0; i < 6; ++i) pt::Set(c.X[i], 0.1 * (i + 1));
  pt::Fix(c.X[4]);
  pt::SetText(c.S[0], "first");
  pt::SetText(c.S[1], "second");
  pt::Set(c.A, 1.5);
  for (int i = 0; i < 3; ++i) pt::Set(c.B[i], 10.0 + i);
  model.groups = [&](qv::Walker& w) {
    w.Group(2, [&] { w.Procedure<P>(qv::CallRow(1, "Rec", 777).Mode(5).Fit(), &list, [&](P& p) { c.Give(p); }); });
  };

  rec::State& s = rec.State();
  s.copySlots = 40;
  s.copyInputArgs = 5;
  s.copyOutputArgs = 2;
  s.baseIndex = fortran ? 1 : 0;
  for (int o = 0; o < 4; ++o) s.constant[o] = 0.5 + o;

  pt::Adopt(model, c.Variables());
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  EXPECT_EQ(d.Equations(), 4);
  EXPECT_EQ(d.NonZeros(), 4 * 7);  // T and five free elements of X

  // Names, running numbers, call key and flag.
  const char* names[] = {"Rec[1]", "Rec[2_1]", "Rec[2_2]", "Rec[2_3]"};
  for (int e = 0; e < 4; ++e) {
    EXPECT_EQ(d.Host().EquationName(e), names[e]);
    const QV_ProcedureEquationType* eq = pt::EquationOf(d, e);
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->Number(), e + 1);
    EXPECT_EQ(eq->CallKey(), 777);
    EXPECT_EQ(eq->Flag(), 1);
    EXPECT_EQ(eq->Group(), 2);
  }
  // Each equation: its output, then the free inputs in argument order.
  const int outputs[] = {c.A.Column(), c.B[0].Column(), c.B[1].Column(), c.B[2].Column()};
  const int inputs[] = {c.T.Column(),    c.X[0].Column(), c.X[1].Column(),
                        c.X[2].Column(), c.X[3].Column(), c.X[5].Column()};
  for (int e = 0; e < 4; ++e) {
    EXPECT_EQ(d.Host().Rows()[e * 7], e);
    EXPECT_EQ(d.Host().Cols()[e * 7], outputs[e]);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.Host().Cols()[e * 7 + 1 + i], inputs[i]) << e << " " << i;
  }

  std::vector<double> r;
  ASSERT_EQ(d.Residuals(r), 4);
  ASSERT_EQ(rec.Calls(), 1);
  const rec::Call& call = rec.Last();
  EXPECT_EQ(call.callType, 0);
  EXPECT_EQ(call.outputCount, 4);
  EXPECT_EQ(call.inputCount, 11);  // 1 + 1 + 6 + 1 + 2
  EXPECT_EQ(call.auxInteger, 5);   // the host passes the mode
  EXPECT_EQ(call.ifailAtEntry, 1);
  EXPECT_EQ(call.listSize, 2);  // bracketed with the model's list
  EXPECT_EQ(call.block, call.block2);
  EXPECT_EQ(call.outputDims, call.dims + 3);
  const int dims[] = {2, 3, 2, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(call.dimsCopy[i], dims[i]);

  // Slots: T, the integer, X, the text; the string array (after its pointer
  // table under the C binding), then A and B.
  const int base = fortran ? 1 : 0;
  const int table = fortran ? 0 : (static_cast<int>(sizeof(char*)) * 2 + 7) / 8;
  const int in[] = {0, 1, 2, 8, 16};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(call.inputOffsetsCopy[i], in[i] + base) << i;
  const int firstOut = 16 + table + 16;
  EXPECT_EQ(call.outputOffsetsCopy[0], firstOut + base);
  EXPECT_EQ(call.outputOffsetsCopy[1], firstOut + 1 + base);
  EXPECT_EQ(call.inputOffsets + 5, call.outputOffsets);

  EXPECT_EQ(call.slots[0], 31.5);
  int packed = 0;
  std::memcpy(&packed, &call.slots[1], sizeof packed);
  EXPECT_EQ(packed, 7);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(call.slots[2 + i], 0.1 * (i + 1));
  const char* text = reinterpret_cast<const char*>(&call.slots[8]);
  EXPECT_EQ(std::string(text, 3), "abc");
  EXPECT_EQ(text[3], fortran ? ' ' : '\0');
  const char* strings = reinterpret_cast<const char*>(&call.slots[16 + table]);
  EXPECT_EQ(std::string(strings, 5), "first");
  EXPECT_EQ(std::string(strings + 64, 6), "second");

  // Residuals: output minus the routine's value, in output order.
  EXPECT_DOUBLE_EQ(r[0], 1.5 - 0.5);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(r[1 + i], 10.0 + i - (1.5 + i));
}

TEST_F(Building, LayoutUnderTheFortranBinding) { CheckLayout<QVProc_REC_LAYOUT_F>(model, list, rec, true); }

TEST_F(Building, LayoutUnderTheCBindingWithPointerSizedStringTable) {
  rec.State().stringTableSlot = 16;
  CheckLayout<QVProc_REC_LAYOUT_C>(model, list, rec, false);
  // The table's entries are pointers to the strings, whatever their size.
  EXPECT_STREQ(rec.Last().strings[0], "first");
  EXPECT_STREQ(rec.Last().strings[1], "second");
}

TEST_F(Building, CountingObjectMatchesThePattern) {
  QV_REALVARIABLE t, x[3], out;
  pt::Fix(x[1]);
  QVProc_REC_PLAIN counting(true, 0, &list);
  counting.Argument(t);
  counting.Argument();
  counting.SetDimensionSize(3);
  for (auto& v : x) counting.Element(v);
  counting.Argument(out);
  int equations = 4;
  EXPECT_EQ(counting.NZAndEqnContribution(&model, 6, equations), 1 * (3 + 1));
  EXPECT_EQ(equations, 5);
  EXPECT_TRUE(counting.Counting());
  EXPECT_EQ(counting.ComponentListName(), &list);
  EXPECT_EQ(QVProc_REC_PLAIN::InputArgs(), 2);
  EXPECT_EQ(QVProc_REC_PLAIN::OutputArgs(), 1);
  EXPECT_EQ(QVProc_REC_PLAIN::TotalArgs(), 3);
}

TEST_F(Building, TwoDimensionalOutputNamesSixEquations) {
  QV_REALVARIABLE t, out[6];
  model.groups = [&](qv::Walker& w) {
    w.Group(1, [&] {
      w.Procedure<QVProc_REC_OUT2D>(qv::CallRow(3, qv::kUnnamed, 5), &list, [&](QVProc_REC_OUT2D& p) {
        p.Argument(t);
        p.Argument();
        p.SetDimensionSize(2);
        p.SetDimensionSize(3);
        for (auto& o : out) p.Element(o);
      });
    });
  };
  std::vector<QV_VarParam*> vars{&t};
  for (auto& o : out) vars.push_back(&o);
  pt::Adopt(model, vars);
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  ASSERT_EQ(d.Equations(), 6);
  for (int e = 0; e < 6; ++e) {
    EXPECT_EQ(d.Host().EquationName(e), "QV_Eqn3[1_" + std::to_string(e + 1) + "]");
    EXPECT_EQ(pt::EquationOf(d, e)->Number(), e + 1);
  }
  std::vector<double> r;
  ASSERT_EQ(d.Residuals(r), 6);
  EXPECT_EQ(rec.Last().outputDims, rec.Last().dims);
  EXPECT_EQ(rec.Last().dimsCopy[0], 2);
  EXPECT_EQ(rec.Last().dimsCopy[1], 3);
  EXPECT_EQ(rec.Last().outputCount, 6);
}

// An empty input array reserves no slot; an empty output array gives no
// equation, and a call without any output element deletes its object.
TEST_F(Building, EmptyArraysAndCallsWithoutOutputs) {
  QV_REALVARIABLE out[2];
  int outputs = 2;
  model.groups = [&](qv::Walker& w) {
    w.Group(1, [&] {
      w.Procedure<QVProc_REC_EMPTY>(qv::CallRow(1, "E", 9), &list, [&](QVProc_REC_EMPTY& p) {
        p.Argument();
        p.SetDimensionSize(0);
        p.Argument();
        p.SetDimensionSize(outputs);
        for (int i = 0; i < outputs; ++i) p.Element(out[i]);
      });
    });
  };
  {
    pt::Adopt(model, {&out[0], &out[1]});
    qvtest::ModelSystem d(model, qvtest::SiteCase());
    ASSERT_TRUE(d.Ok()) << d.Error();
    EXPECT_EQ(d.Equations(), 2);
    EXPECT_EQ(d.NonZeros(), 2);
    std::vector<double> r;
    ASSERT_EQ(d.Residuals(r), 2);
    EXPECT_EQ(rec.Last().inputCount, 0);
    EXPECT_EQ(rec.Last().outputOffsetsCopy[0], 1);  // the output takes slot 0
    EXPECT_EQ(d.Host().EquationName(1), "E[1_2]");
  }

  outputs = 0;
  rec.Reset();
  long live = orvexp::LiveBlocks();
  pt::Adopt(model, {&out[0], &out[1]});
  qvtest::ModelSystem d(model, qvtest::SiteCase());
  ASSERT_TRUE(d.Ok()) << d.Error();
  ASSERT_EQ(d.Equations(), 0);
  EXPECT_EQ(d.NonZeros(), 0);
  ASSERT_EQ(d.Record().procedures.size(), 1u);
  EXPECT_EQ(d.Record().procedures[0].procedure, nullptr);
  EXPECT_LE(orvexp::LiveBlocks(), live);  // the object is gone
  std::vector<double> v;
  EXPECT_EQ(d.Residuals(v), 0);
  EXPECT_EQ(d.Jacobian(v), 0);
  EXPECT_EQ(rec.Calls(), 0);
  EXPECT_EQ(d.Record().errorCount, 0) << pt::Errors(d);
}

// Arguments that break the contract: the object is not registered, the
// fault is reported and the model's pattern fails, instead of writing past
// the object's tables.
TEST_F(Building, ArgumentsThatBreakTheContractFailThePattern) {
  QV_REALVARIABLE t, x[3], out[3];
  enum Fault { kFewerSecond, kMoreSecond, kOutputShort, kInputShort };
  for (Fault fault : {kFewerSecond, kMoreSecond, kOutputShort, kInputShort}) {
    SCOPED_TRACE(fault);
    int pass = 0;
    model.groups = [&](qv::Walker& w) {
      w.Group(1, [&] {
        w.Procedure<QVProc_REC_EMPTY>(qv::CallRow(1, "Bad", 4), &list, [&](QVProc_REC_EMPTY& p) {
          ++pass;  // 1 counting, 2 and 3 the pattern's passes
          int inputs = 3, outputs = 3;
          if (fault == kFewerSecond && pass == 3) inputs = 2;
          if (fault == kMoreSecond && pass == 3) outputs = 4;
          if (fault == kOutputShort) outputs = 2;
          if (fault == kInputShort) inputs = 2;
          p.Argument();
          p.SetDimensionSize(3);
          for (int i = 0; i < inputs; ++i) p.Element(x[i]);
          p.Argument();
          p.SetDimensionSize(3);
          for (int i = 0; i < outputs; ++i) p.Element(out[i % 3]);
        });
      });
    };
    long faults = qv::FaultCount();
    pt::Adopt(model, {&t, &x[0], &x[1], &x[2], &out[0], &out[1], &out[2]});
    qvtest::ModelSystem d(model, qvtest::SiteCase());
    // The pattern fails, and the host says so.
    EXPECT_FALSE(d.Ok());
    EXPECT_GT(qv::FaultCount(), faults);
    ASSERT_EQ(d.Record().procedures.size(), 1u);
    EXPECT_EQ(d.Record().procedures[0].procedure, nullptr);
    EXPECT_NE(pt::LastHostMessage().find("cannot be evaluated"), std::string::npos) << pt::LastHostMessage();
  }
  EXPECT_EQ(rec.Calls(), 0);
}

}  // namespace
