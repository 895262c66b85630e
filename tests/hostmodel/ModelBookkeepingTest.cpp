// The host's model bookkeeping, driven by a small hand-written model: counts,
// the pattern (rows, columns, names), cursors over skipped groups, the
// conditional zero-fill, procedure lookups and the refusal of writes past the
// host's arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "orvexp/Memory.h"
#include "orvexp/ModelRecord.h"
#include "orvexp/orvexp.h"

namespace {

// Counts destructor runs across the whole process, so a test sets it to zero before relying on it.
int g_stubsReleased = 0;

// A procedure object of one equation: residual 10 + id, every non-zero id.
class StubProc : public QV_ProcedureType_F {
 public:
  StubProc(int id, int nonZeros) : id_(id), nonZeros_(nonZeros) {}
  ~StubProc() override { ++g_stubsReleased; }
  const char* ProcedureName() const override { return "stub"; }
  const char* DLLName() const override { return "none"; }
  // Writes at the caller's cursor and moves it on by one, so the model's next residual lands in
  // the following row.
  int Residuals(double* values, int& position) override {
    values[position++] = 10.0 + id_;
    return 0;
  }
  int Jacobian(double* values, int& position) override {
    for (int k = 0; k < nonZeros_; ++k) values[position++] = id_;
    return 0;
  }

 private:
  int id_;
  int nonZeros_;
};

// JacPattern registers P and Q under these keys and Residuals looks them up again by row and key,
// so both places must use the same constant.
const int kCallP = 501;     // group 2: z from x
const int kCallNone = 600;  // group 3: a call without outputs
const int kCallQ = 502;     // group 3: w from z

// Groups: 1 "A": x - 1. 2: the conditional equation "C1": y - x | "C2": y,
// then procedure call P. 3: a call without outputs, procedure call Q, "B": w - z.
class HandModel : public QV_ModelType {
 public:
  QV_REALVARIABLE x, y, z, w;
  // May change between evaluations without a new pattern, since the pattern holds the non-zeros of
  // both branches.
  bool takeFirst = true;

  HandModel() {
    x.SetColumn(0);
    y.SetColumn(1);
    z.SetColumn(2);
    w.SetColumn(3);
  }

  // The counting pass, which must agree with JacPattern. Equations: A, the conditional, P, Q and B
  // make 5. Non-zeros by the same order: 1 + 3 + 2 + 2 + 2 = 10.
  int SetUpEquations() override {
    int count = QV_ModelType::SetUpEquations();
    SetGroupLimits(1);
    ++count;
    AddNonZero(x);
    SetGroupLimits(2);
    // The conditional raises the count once although it has two branches: one row, with y and x
    // from the first branch and y from the second.
    ++count;
    AddNonZero(y);
    AddNonZero(x);
    AddConditional();
    AddNonZero(y);
    AddConditional();
    SetGroupLimits(2);
    ++count;
    AddNonZeroCount(2);
    SetGroupLimits(3);
    AddNonZeroCount(0);
    SetGroupLimits(3);
    ++count;
    AddNonZeroCount(2);
    SetGroupLimits(3);
    ++count;
    AddNonZero(w);
    AddNonZero(z);
    return SetLocalEqnCount(count);
  }

  // Declares equations before their non-zeros: AddEquation moves index past the new row, and
  // AddNonZero then writes the row just declared. The two list pointers advance with each non-zero
  // written.
  int JacPattern(int*& rows, int*& cols, QV_EquationType** equations) override {
    int index = QV_ModelType::JacPattern(rows, cols, equations);
    SetGroupLimits(1);
    AddEquation("A", index, 1);
    AddNonZero(x, rows, cols, index);
    SetGroupLimits(2);
    int saved = index;
    AddEquation("C1", index, 2);
    AddNonZero(y, rows, cols, index);
    AddNonZero(x, rows, cols, index);
    AddConditional();
    // Back to the row of C1, so that C2 shares row 101 instead of opening a new one. Without this,
    // every later row would be one too high and the end would no longer match the count.
    index = saved;
    AddEquation("C2", index, 2);
    AddNonZero(y, rows, cols, index);
    AddConditional();
    Call(1, kCallP, "P", z, x, 2, rows, cols, index);
    SetGroupLimits(3);
    // The call without outputs has no row but still takes a slot, which keeps the slots in step
    // with the one lookup per call made in Jacobian.
    AddProcCall(nullptr);
    Call(2, kCallQ, "Q", w, z, 3, rows, cols, index);
    AddEquation("B", index, 3);
    AddNonZero(w, rows, cols, index);
    AddNonZero(z, rows, cols, index);
    return index;
  }

  // Group 0 writes all residuals and returns the offset after the last. Another group writes its
  // own rows and returns -1, after AddEqnsInGroup has moved the offset over the groups before it.
  int Residuals(double* values, int group, int offset) override {
    if (!ContainsGroup(group)) return EqnCount() + offset;
    offset = QV_ModelType::Residuals(values, group, offset);
    if (group != 0 && group != 1) {
      AddEqnsInGroup(1, offset);
    } else {
      values[offset++] = x.Real() - 1.0;
      if (group != 0) return -1;
    }
    if (group != 0 && group != 2) {
      AddEqnsInGroup(2, offset);
    } else {
      values[offset++] = takeFirst ? y.Real() - x.Real() : y.Real();
      // The lookup takes a row number one above the offset. With the first row at 100, P sits at
      // offset 102 and is asked for as 103.
      if (QV_ProcedureType* p = ProcedureEquation(offset + 1, kCallP)) p->Residuals(values, offset);
      if (group != 0) return -1;
    }
    if (group != 0 && group != 3) {
      AddEqnsInGroup(3, offset);
    } else {
      // No equation is registered under this key, so the lookup gives null and the offset stays
      // where Q's row begins.
      if (QV_ProcedureType* p = ProcedureEquation(offset + 1, kCallNone)) p->Residuals(values, offset);
      if (QV_ProcedureType* p = ProcedureEquation(offset + 1, kCallQ)) p->Residuals(values, offset);
      values[offset++] = w.Real() - z.Real();
      if (group != 0) return -1;
    }
    return offset;
  }

  int Jacobian(double* values, int group, int position) override {
    if (!ContainsGroup(group)) return NonZeros() + position;
    // Must come before any slot lookup: the base call starts a new pass, so the (0, 0) lookups
    // below begin again at the first slot.
    position = QV_ModelType::Jacobian(values, group, position);
    if (group != 0 && group != 1) {
      AddNZsInGroup(1, position);
    } else {
      values[position++] = 1.0;
      if (group != 0) return -1;
    }
    if (group != 0 && group != 2) {
      AddNZsInGroup(2, position);
    } else {
      if (takeFirst) {
        values[position++] = 1.0;
        values[position++] = -1.0;
      }
      // Closes the first branch at its mark, filling with zeros whatever was not written. From
      // position 1, the taken branch leaves 1, -1 and the untaken one 0, 0; either way the second
      // branch starts at position 3.
      SetConditionalNZCount(values, position);
      if (!takeFirst) values[position++] = 1.0;
      SetConditionalNZCount(values, position);
      if (QV_ProcedureType* p = ProcedureEquation(0, 0)) p->Jacobian(values, position);
      if (group != 0) return -1;
    }
    if (group != 0 && group != 3) {
      AddNZsInGroup(3, position);
    } else {
      // Two lookups in a row: the first uses up the null slot of the call without outputs, the
      // second yields Q. With one fewer, Q's non-zeros would not be written and B's would land in
      // their place.
      if (QV_ProcedureType* p = ProcedureEquation(0, 0)) p->Jacobian(values, position);
      if (QV_ProcedureType* p = ProcedureEquation(0, 0)) p->Jacobian(values, position);
      values[position++] = 1.0;
      values[position++] = -1.0;
      if (group != 0) return -1;
    }
    return position;
  }

  // Not owned here. The procedures are released along with the bookkeeping's equations, so an
  // entry must not be used after a later JacPattern.
  std::vector<StubProc*> procs;

 private:
  void Call(int id, int key, const char* name, QV_REALVARIABLE& out, QV_REALVARIABLE& in, int group, int*& rows,
            int*& cols, int& index) {
    auto* proc = new StubProc(id, 2);
    procs.push_back(proc);
    // Built while index is still this call's own row, 102 for P with the first row at 100;
    // AddEquation moves it on. The bookkeeping takes over the equation and, through it, the
    // procedure.
    auto* equation = new QV_ProcedureEquationType(proc, 1, key, this, name, index, 0, "[1]");
    AddEquation(equation, index, group);
    AddNonZero(out, rows, cols, index);
    AddNonZero(in, rows, cols, index);
    AddProcCall(proc);
  }
};

// Counts and patterns a model with its first row at `firstRow`.
struct Patterned {
  // The first row is set and the equations counted before the pattern is asked for. JacPattern
  // advances the pointers it is given, so it gets copies, and their distance from the start is the
  // number of entries written. The -7 filler shows any cell left untouched.
  explicit Patterned(int firstRow) {
    model.Record().firstRow = firstRow;
    counted = model.SetUpEquations();
    rows.assign(16, -7);
    cols.assign(16, -7);
    int* r = rows.data();
    int* c = cols.data();
    end = model.JacPattern(r, c, nullptr);
    written = static_cast<int>(r - rows.data());
  }
  HandModel model;
  int counted = 0;
  int end = 0;
  int written = 0;
  std::vector<int> rows, cols;
};

TEST(ModelBookkeeping, CountsAndPatternWithConditionalRow) {
  Patterned p(100);
  HandModel& m = p.model;
  const QV_ModelRecord& r = m.Record();

  EXPECT_EQ(p.counted, 5);
  EXPECT_EQ(m.EqnCount(), 5);
  EXPECT_EQ(m.NonZeros(), 10);
  EXPECT_EQ(m.NonZeroTally(), 10);
  EXPECT_EQ(r.groups, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(m.ContainsGroup(0));
  EXPECT_TRUE(m.ContainsGroup(3));
  EXPECT_FALSE(m.ContainsGroup(4));

  // The conditional equation is one row with both branches' names and both
  // branches' non-zeros.
  EXPECT_EQ(p.end, 105);
  ASSERT_EQ(r.equations.size(), 5u);
  const std::vector<std::vector<std::string>> names = {{"A"}, {"C1", "C2"}, {"P[1]"}, {"Q[1]"}, {"B"}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(r.equations[i].row, 100 + i);
    EXPECT_EQ(r.equations[i].names, names[i]);
  }
  EXPECT_EQ(p.written, 10);
  EXPECT_EQ(std::vector<int>(p.rows.begin(), p.rows.begin() + 11),
            (std::vector<int>{100, 101, 101, 101, 102, 102, 103, 103, 104, 104, -7}));
  EXPECT_EQ(std::vector<int>(p.cols.begin(), p.cols.begin() + 11),
            (std::vector<int>{0, 1, 0, 1, 2, 0, 3, 2, 3, 2, -7}));
  // Group 2 has the conditional row and P: 2 equations, and 3 + 2 non-zeros.
  EXPECT_EQ(r.EquationsInGroup(2), 2);
  EXPECT_EQ(r.NonZerosInGroup(2), 5);
  EXPECT_EQ(r.NonZerosInGroup(3), 4);

  ASSERT_EQ(r.conditionals.size(), 2u);
  // The marks count from the model's first non-zero, not the group's: A's 1 plus the first
  // branch's 2 gives 3, and the second branch's y makes 4.
  EXPECT_EQ(r.conditionals[0].nzEnd, 3);
  EXPECT_EQ(r.conditionals[1].nzEnd, 4);

  ASSERT_EQ(r.procedures.size(), 3u);
  EXPECT_EQ(r.procedures[0].procedure, m.procs[0]);
  EXPECT_EQ(r.procedures[0].group, 2);
  EXPECT_EQ(r.procedures[0].firstRow, 102);
  EXPECT_EQ(r.procedures[0].callKey, kCallP);
  EXPECT_EQ(r.procedures[0].nonZeros, 2);
  EXPECT_EQ(r.procedures[1].procedure, nullptr);
  EXPECT_EQ(r.procedures[1].group, 3);
  EXPECT_EQ(r.procedures[1].firstRow, -1);
  EXPECT_EQ(r.procedures[2].firstRow, 103);

  // The equation objects know their place.
  ASSERT_NE(r.equations[2].equation, nullptr);
  EXPECT_EQ(r.equations[2].equation->Group(), 2);
  EXPECT_EQ(r.equations[2].equation->Index(), 102);
  EXPECT_EQ(r.equations[2].equation->Model(), &m);
  EXPECT_TRUE(r.errors.empty());
}

// One group alone lands where it lands when all groups are asked for; the
// cursors pass the procedure slots and marks of the skipped groups.
TEST(ModelBookkeeping, OneGroupWritesWhereAllGroupsDo) {
  Patterned p(100);
  HandModel& m = p.model;
  std::vector<double> all(120, 7.0), one(120, 7.0);

  EXPECT_EQ(m.Residuals(all.data(), 0, 100), 105);
  // Groups 1 and 2 hold 1 + 2 rows, so group 3 alone must start at 103. The filler 7.0 reveals a
  // write anywhere else.
  EXPECT_EQ(m.Residuals(one.data(), 3, 100), -1);
  for (int i = 0; i < 120; ++i) {
    if (i >= 103 && i <= 104) {
      EXPECT_EQ(one[i], all[i]) << i;
    } else {
      EXPECT_EQ(one[i], 7.0) << i;
    }
  }
  EXPECT_EQ(all[102], 11.0);  // procedure P, found by its row and call number
  EXPECT_EQ(all[103], 12.0);

  std::fill(all.begin(), all.end(), 7.0);
  std::fill(one.begin(), one.end(), 7.0);
  EXPECT_EQ(m.Jacobian(all.data(), 0, 50), 60);
  EXPECT_EQ(m.Jacobian(one.data(), 3, 50), -1);
  // In order: A; the first branch 1, -1 and the zero of the untaken second; P's pair of 1s; Q's
  // pair of 2s; then B. Group 3 therefore begins at 50 + 6 = 56.
  EXPECT_EQ(std::vector<double>(all.begin() + 50, all.begin() + 60),
            (std::vector<double>{1, 1, -1, 0, 1, 1, 2, 2, 1, -1}));
  for (int i = 0; i < 120; ++i) {
    if (i >= 56 && i < 60) {
      EXPECT_EQ(one[i], all[i]) << i;
    } else {
      EXPECT_EQ(one[i], 7.0) << i;
    }
  }

  // A group the model does not hold: only the counts.
  EXPECT_EQ(m.Residuals(one.data(), 9, 20), 25);
  EXPECT_EQ(m.Jacobian(one.data(), 9, 20), 30);
  EXPECT_TRUE(m.Record().errors.empty());
}

TEST(ModelBookkeeping, UntakenBranchIsZeroFilled) {
  struct Case {
    bool takeFirst;
    std::vector<double> group2;
  };
  // Five values for group 2: three places for the conditional, whichever branch is taken, then P's
  // two. The cells on either side belong to groups 1 and 3 and must keep the filler.
  const Case cases[] = {{true, {1, -1, 0, 1, 1}}, {false, {0, 0, 1, 1, 1}}};
  for (const Case& c : cases) {
    Patterned p(0);
    p.model.takeFirst = c.takeFirst;
    std::vector<double> values(12, 7.0);
    EXPECT_EQ(p.model.Jacobian(values.data(), 2, 0), -1);
    EXPECT_EQ(values[0], 7.0);
    EXPECT_EQ(std::vector<double>(values.begin() + 1, values.begin() + 6), c.group2) << c.takeFirst;
    EXPECT_EQ(values[6], 7.0);
  }
}

TEST(ModelBookkeeping, ProcedureLookups) {
  Patterned p(100);
  HandModel& m = p.model;
  EXPECT_EQ(m.ProcedureEquation(103, kCallP), m.procs[0]);
  EXPECT_EQ(m.ProcedureEquation(104, kCallQ), m.procs[1]);
  EXPECT_EQ(m.ProcedureEquation(103, kCallQ), nullptr);  // right row, other call
  EXPECT_EQ(m.ProcedureEquation(102, kCallP), nullptr);
  EXPECT_EQ(m.ProcedureEquation(0, kCallNone), nullptr);

  // (0, 0) hands the slots out in pattern order, the null slot included.
  std::vector<double> values(20);
  // The qualified call runs the base version alone, which rewinds the slots without HandModel's
  // own Jacobian using them up.
  m.QV_ModelType::Jacobian(values.data(), 0, 0);  // a new pass
  EXPECT_EQ(m.ProcedureEquation(0, 0), m.procs[0]);
  EXPECT_EQ(m.ProcedureEquation(0, 0), nullptr);
  EXPECT_EQ(m.ProcedureEquation(0, 0), m.procs[1]);
  EXPECT_TRUE(m.Record().errors.empty());
  EXPECT_EQ(m.ProcedureEquation(0, 0), nullptr);  // past the end: a protocol error
  EXPECT_EQ(m.Record().errors.size(), 1u);
}

TEST(ModelBookkeeping, NewPatternAndModelReleaseHandedOverObjects) {
  { HandModel warm; }  // first-use statics of the types
  long blocks = orvexp::LiveBlocks();
  g_stubsReleased = 0;
  {
    Patterned p(0);
    int* r = p.rows.data();
    int* c = p.cols.data();
    // Patterning again over the same lists must release the first pattern's two procedures at
    // once; the other two go with the model at the end of the scope.
    p.model.JacPattern(r, c, nullptr);
    EXPECT_EQ(g_stubsReleased, 2);
    EXPECT_TRUE(p.model.Record().errors.empty());
  }
  EXPECT_EQ(g_stubsReleased, 4);
  EXPECT_EQ(orvexp::LiveBlocks(), blocks);
}

// Declares more than it counted, and one row past its rows.
class OverModel : public QV_ModelType {
 public:
  QV_REALVARIABLE x;
  bool nullEquation = false;
  int SetUpEquations() override {
    QV_ModelType::SetUpEquations();
    SetGroupLimits(1);
    AddNonZero(x);
    // Counts one equation and one non-zero, while JacPattern below offers two equations and three
    // non-zeros.
    return SetLocalEqnCount(1);
  }
  int JacPattern(int*& rows, int*& cols, QV_EquationType** equations) override {
    int index = QV_ModelType::JacPattern(rows, cols, equations);
    AddEquation("E1", index, 1);
    for (int k = 0; k < 3; ++k) AddNonZero(x, rows, cols, index);
    if (nullEquation) {
      AddEquation(static_cast<QV_EquationType*>(nullptr), index, 1);  // the library's allocation failed
    } else {
      AddEquation("E2", index, 1);
    }
    return index;
  }
};

TEST(ModelBookkeeping, WritesPastTheHostsListsAreRefused) {
  struct Case {
    int nzCapacity;  // 0: the counted non-zeros
    int written;
    bool nullEquation;
  };
  const Case cases[] = {{0, 1, false}, {2, 2, false}, {0, 1, true}};
  for (const Case& c : cases) {
    OverModel m;
    m.x.SetColumn(4);
    m.nullEquation = c.nullEquation;
    std::vector<int> rows(6, -7), cols(6, -7);
    QV_ModelRecord& r = m.Record();
    r.firstRow = 10;
    m.SetUpEquations();
    // With capacity 0 the list bases stay null and the limit is the single counted non-zero; with
    // capacity 2 the given limit applies and two are written.
    r.rowsBase = c.nzCapacity > 0 ? rows.data() : nullptr;
    r.colsBase = c.nzCapacity > 0 ? cols.data() : nullptr;
    r.nzCapacity = c.nzCapacity;
    int* rp = rows.data();
    int* cp = cols.data();
    EXPECT_EQ(m.JacPattern(rp, cp, nullptr), 12);  // the index still advances
    // A refused non-zero leaves the pointers where they are, so they show how many were accepted.
    EXPECT_EQ(rp - rows.data(), c.written);
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(rows[k], k < c.written ? 10 : -7) << k;
      EXPECT_EQ(cols[k], k < c.written ? 4 : -7) << k;
    }
    // The refused non-zeros and the second row (or its missing object).
    EXPECT_EQ(r.errors.size(), static_cast<std::size_t>(3 - c.written + 1)) << c.nzCapacity;
    EXPECT_EQ(r.equations.size(), 1u);
  }
}

}  // namespace
