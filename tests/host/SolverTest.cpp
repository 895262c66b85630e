// The host's solver on the example cases from starts far from theirs: the
// symmetric flash start, reaction temperatures moved by 200 K, the last
// step of a solve that ends on a bound; and the Jacobian check at small
// values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LuMatrices.h"
#include "qvhost/Case.h"
#include "qvhost/Determinacy.h"
#include "qvhost/Solver.h"
#include "support/Harness.h"
#include "support/ReactionChain.h"

namespace {

using nlohmann::json;

std::string ExamplesDirectory() { return std::string(QV_SOURCE_DIR) + "/examples"; }

// An example case, changed by a merge patch, set up and built in-process.
struct Case {
  Case(const std::string& name, const json& change = json()) {
    json document = qvhost::ReadCase(ExamplesDirectory() + "/" + name + ".json");
    if (!change.is_null()) document.merge_patch(change);
    system.reset(new qvhost::System(qvtest::Library()));
    qvhost::SetUpCase(*system, document, "", ExamplesDirectory());
    system->Build();
  }
  std::unique_ptr<qvhost::System> system;
};

// X = Y = 1/N with both phase fractions at their start: the phase
// fractions' columns are equal. The message says so and what to change, and
// the solve moves off the point by the damped step and converges.
TEST(Solver, SymmetricFlashStartIsNamedAndLeft) {
  const json change = {{"guess", {{"X", nullptr}, {"Y", nullptr}, {"LF", 0.5}, {"VF", 0.5}}}};
  Case c("flash2-hydrocarbons-tp", change);
  qvhost::System& s = *c.system;
  s.Precall();
  const std::string why = qvhost::SingularJacobian(s, s.JacobianValues());
  EXPECT_NE(why.find("numerically singular"), std::string::npos) << why;
  EXPECT_NE(why.find("LF, VF, VFR, H can change together without changing any residual"), std::string::npos) << why;
  EXPECT_NE(why.find("the columns of LF and VF (equal in 4 of the 5 equations that hold both) are alike"),
            std::string::npos)
      << why;
  EXPECT_NE(why.find("cannot tell these unknowns apart"), std::string::npos) << why;
  EXPECT_NE(why.find("at different values"), std::string::npos) << why;

  const qvhost::NewtonResult r = qvhost::SolveNewton(s);
  ASSERT_TRUE(r.converged) << r.message;
  EXPECT_NEAR(dynamic_cast<QV_VarParam*>(s.Find("VF"))->Real(), 0.5299697561, 1e-8);
}

// The reaction examples from their temperature (fixed or guessed) moved by
// 200 K either way. Concentrations at 270 C is left out: there the liquid's
// fugacity coefficients need more than their upper bound of 5, and the
// solve stalls naming them.
TEST(Solver, ReactionExamplesFromTemperaturesMovedBy200K) {
  struct Row {
    const char* name;
    const char* section;
    double t;
    std::vector<double> moves;
  };
  const std::vector<Row> table = {
      {"reaction-all-classes", "guess", 250.0, {200, -200}},        {"reaction-concentrations", "fix", 70.0, {-200}},
      {"reaction-gas-reactor", "fix", 250.0, {200, -200}},          {"reaction-keq-shift", "fix", 26.85, {200, -200}},
      {"reaction-liquid-equilibrium", "guess", 250.0, {200, -200}},
  };
  for (const Row& row : table)
    for (double move : row.moves) {
      SCOPED_TRACE(std::string(row.name) + " T " + std::to_string(row.t + move));
      Case c(row.name, {{row.section, {{"IRXNMODEL", {{"T", row.t + move}}}}}});
      const qvhost::NewtonResult r = qvhost::SolveNewton(*c.system);
      EXPECT_TRUE(r.converged) << r.stop << ": " << r.message;
    }
}

// The README's reaction 150 times over its three species: each species'
// net rate is a row over every reaction's rate, which partial pivoting let
// fill the whole LU; Newton's factors stay within twice the nonzeros. Solved as the README's single reaction is, each
// rate its PRE_EXP's share of the README's 0.0158301 kmol/hr/m3, each net rate the coefficient times their sum.
TEST(Solver, RatesSharedByEveryReaction) {
  const int reactions = 150;
  qvhost::System system(qvtest::Library());
  qvhost::SetUpCase(system, qvtest::SharedReactionCase(reactions));
  system.Build();
  const qvhost::NewtonResult r = qvhost::SolveNewton(system);
  ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
  EXPECT_LE(r.iterations, 3);
  // Partial pivoting over the whole matrix took the net rates as pivots:
  // 37,772 entries in L+U for 4,835 nonzeros.
  EXPECT_LE(r.factorEntries, 2 * static_cast<std::size_t>(system.NonZeroCount())) << r.factorEntries;
  auto value = [&system](const std::string& path) {
    auto* v = dynamic_cast<QV_VarParam*>(system.Find(path));
    return v != nullptr ? v->Real() : std::nan("");
  };
  double sum = 0.0;
  for (int k = 0; k < reactions; ++k) {
    const double rate = value("IRXNMODEL.RATE." + qvtest::ChainReaction(k));
    EXPECT_NEAR(rate, 0.0158301 * (1.0 + 0.001 * k), 1e-7) << k;
    sum += rate;
  }
  const std::vector<std::pair<const char*, double>> net = {
      {"CARBON-MONOXIDE", -1.0}, {"HYDROGEN", -2.0}, {"METHANOL", 1.0}};
  for (const auto& [species, coefficient] : net)
    EXPECT_NEAR(value(std::string("IRXNMODEL.COMPRATE.Vapor,") + species), coefficient * sum, 1e-9 * std::fabs(sum))
        << species;
}

// A maximum matching where a row over every column is met first: the rows
// after it take their own columns through it, and a row with no column left
// stays unmatched.
TEST(Solver, MatchColumnsThroughADenseRow) {
  struct Row {
    const char* what;
    std::vector<std::vector<int>> columnsOfRow;
    int n;
    int matched;
  };
  const std::vector<Row> table = {
      {"the dense row first", {{0, 1, 2, 3}, {0}, {1}, {2}}, 4, 4},
      {"a path two rows long", {{0, 1}, {0, 2}, {0}}, 3, 3},
      {"two rows for one column", {{0}, {0}, {1, 2}}, 3, 2},
      {"no row for a column", {{0, 1}, {0, 1}}, 3, 2},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    const std::vector<int> match = qvhost::MatchColumns(row.columnsOfRow, row.n);
    int matched = 0;
    std::vector<int> seen(row.columnsOfRow.size(), 0);
    for (int j = 0; j < row.n; ++j) {
      const int i = match[static_cast<std::size_t>(j)];
      if (i < 0) continue;
      ++matched;
      EXPECT_EQ(++seen[static_cast<std::size_t>(i)], 1) << "row " << i << " matched twice";
      const std::vector<int>& columns = row.columnsOfRow[static_cast<std::size_t>(i)];
      EXPECT_NE(std::find(columns.begin(), columns.end(), j), columns.end()) << "row " << i << " has no column " << j;
    }
    EXPECT_EQ(matched, row.matched);
  }
}

// The isentropic three-phase flash ends on a bound: the steps land on it and
// the last one is quadratic (the norm at most a small multiple of the square
// of the one before). Its first steps cross VF's bound from a start with the
// phase entropies at 0; a step cut at the nearest bound took 8 iterations.
TEST(Solver, StepsLandOnBoundsAndEndQuadratically) {
  Case c("flash3-entropy-isentropic");
  const qvhost::NewtonResult r = qvhost::SolveNewton(*c.system);
  ASSERT_TRUE(r.converged) << r.message;
  EXPECT_LE(r.iterations, 7);
  ASSERT_GE(r.history.size(), 3u);
  const double last = r.history.back(), before = r.history[r.history.size() - 2];
  EXPECT_LE(last, 10 * before * before) << before << " then " << last;
}

// Local models fit their parameter sets at each point, and a row may read a
// set before its fit stands for the point: the residuals of one evaluation
// mixed two points' fits, so the merit jumped by a finite amount for any
// step and these solves from a VF guess ran out of iterations. Each
// converges, and the residuals evaluated afresh at its answer pass the test.
TEST(Solver, LocalFitsStandForThePointOfTheResiduals) {
  for (double p : {0.2, 1.0}) {
    SCOPED_TRACE(std::to_string(p) + " bar");
    const json setup = {{"model", "PROPS_FLASH2W"},
                        {"components", {"WATER", "1-BUTANOL"}},
                        {"set", {{"FLASHBASIS", "Equation"}}},
                        {"fix", {{"T", 25.0}, {"P", p}, {"Z", {{"WATER", 0.8}, {"1-BUTANOL", 0.2}}}}},
                        {"guess", {{"VF", 0.5}}}};
    qvtest::ModelSystem s("PROPS_FLASH2W", setup);
    ASSERT_TRUE(s.Ok()) << s.Error();
    const qvhost::NewtonResult r = s.Solve();
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    qvhost::System& h = s.Host();
    h.Residuals();
    const std::vector<double> f = h.Residuals();
    EXPECT_LE(qvhost::ScaledResidualNorm(f, h.Rows(), h.Cols(), h.JacobianValues(), h.Values(), r.rowScales),
              qvhost::NewtonOptions().residualTolerance);
  }
}

// The local paths' Jacobians leave out how the fits move with the point:
// Newton converged linearly (by 0.05 to 0.6 a step) and these took 6, 8 and
// 8 iterations. With that movement learnt from the steps the last steps are
// superlinear.
TEST(Solver, LocalFitsMovementIsLearntFromTheSteps) {
  const std::vector<std::pair<const char*, int>> table = {
      {"flash3-water-butanol-local", 4},
      {"flash3-water-toluene-boiling-local", 6},
      {"props_lwe_water_aromatics-local", 6},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.first);
    Case c(row.first);
    const qvhost::NewtonResult r = qvhost::SolveNewton(*c.system);
    ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
    EXPECT_LE(r.iterations, row.second);
  }
}

// A stall names the unknowns held at bounds and the largest scaled
// residuals: F^2 = 9 with F at most 2.
TEST(Solver, AStallNamesBoundsAndResiduals) {
  qvtest::ModelSystem held("HOSTTREE", R"({"set": {"N": 0}, "guess": {"P.F": 1.0}})"_json);
  ASSERT_TRUE(held.Ok()) << held.Error();
  auto* f = dynamic_cast<QV_VarParam*>(held.Find("P.F"));
  ASSERT_NE(f, nullptr);
  JTValue two;
  two.SetReal(2.0);
  ASSERT_EQ(f->UPPER().AssignUser(two), 0);
  const qvhost::NewtonResult r = held.Solve();
  EXPECT_FALSE(r.converged);
  EXPECT_EQ(r.stop, qvhost::Stop::kStalled);
  EXPECT_NE(r.message.find("held at bounds: P.F at its upper bound 2.000e+00"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("largest scaled residuals: PORTF (row 0)"), std::string::npos) << r.message;
  EXPECT_DOUBLE_EQ(held.Value("P.F"), 2.0);  // on the bound, not short of it
}

// The check steps relative to the value: a concentration of 1e-5 is not
// stepped across a tenth of itself, so an exact derivative passes.
TEST(Solver, JacobianCheckStepsWithTheValue) {
  for (double conc : {1e-5, 1e-3, 4.2}) {
    SCOPED_TRACE(conc);
    const json c = {{"ACETIC-ACID", conc}, {"ETHANOL", conc}, {"ETHYL-ACETATE", conc}, {"WATER", conc}};
    Case ex("reaction-concentrations",
            {{"guess", {{"IRXNMODEL", {{"DRVFORCE", {{"2", {{"CONC", c}}}, {"5", {{"CONC", c}}}}}}}}}});
    const qvhost::JacobianCheck check = qvhost::CheckJacobian(*ex.system);
    EXPECT_TRUE(check.passed) << check.worstError;
  }
}

}  // namespace

// Without their start values the reaction examples begin where a rate's
// derivatives all vanish (a zero column): the damped step leaves the point
// and the solve converges.
TEST(Solver, ReactionExamplesWithoutTheirGuess) {
  for (const char* name : {"reaction-gas-reactor", "reaction-all-classes"}) {
    SCOPED_TRACE(name);
    Case c(name, {{"guess", nullptr}});
    const qvhost::NewtonResult r = qvhost::SolveNewton(*c.system);
    EXPECT_TRUE(r.converged) << r.stop << ": " << r.message;
  }
}

// Every example, and cases whose answers once passed a test that scaled rows
// at the current point, solved and then evaluated afresh: a new system set
// up from the case, given the answer before its pre-call, must pass the same
// test against the solve's fixed row scales. And where a converged answer can
// be judged by hand, it is right.
TEST(Solver, ConvergedAnswersHoldWhenEvaluatedAfresh) {
  std::vector<std::pair<std::string, json>> cases;
  for (const auto& entry : std::filesystem::directory_iterator(ExamplesDirectory()))
    if (entry.path().extension() == ".json") cases.emplace_back(entry.path().stem().string(), json());
  // The dew pressure of methanol/water 0.3/0.7 at 85 C from P 1 bar: the
  // old test passed P 1e-27, where the K rows' derivatives grow without
  // bound.
  const json dew = {
      {"components", {"METHANOL", "WATER"}},
      {"fix",
       {{"P", nullptr},
        {"T", 85.0},
        {"Y", {{"BENZENE", nullptr}, {"TOLUENE", nullptr}, {"N-HEXANE", nullptr}, {"METHANOL", 0.3}, {"WATER", 0.7}}}}},
      {"guess", {{"T", nullptr}, {"X", nullptr}, {"P", 1.0}}}};
  cases.emplace_back("dew2-hydrocarbons", dew);
  // The shift reaction at 100 C: K / KREV passed 37% off KEQ.
  cases.emplace_back("reaction-gas-reactor", json{{"fix", {{"IRXNMODEL", {{"T", 100.0}}}}}});
  std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  int converged = 0;
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name + " " + change.dump());
    Case c(name, change);
    qvhost::System& s = *c.system;
    const qvhost::NewtonResult r = qvhost::SolveNewton(s);
    if (!r.converged) continue;
    ++converged;
    std::vector<double> answer = s.Values();
    Case again(name, change);
    qvhost::System& t = *again.system;
    ASSERT_EQ(t.Unknowns(), s.Unknowns());
    t.SetValues(answer);
    t.Precall();
    const std::vector<double> f = t.Residuals();
    const double norm = qvhost::ScaledResidualNorm(f, t.Rows(), t.Cols(), t.JacobianValues(), t.Values(), r.rowScales);
    EXPECT_LE(norm, qvhost::NewtonOptions().residualTolerance);
    t.Postcall();
    auto value = [&](const char* path) { return dynamic_cast<QV_VarParam*>(s.Find(path))->Real(); };
    if (name == "dew2-hydrocarbons" && !change.is_null()) {
      EXPECT_NEAR(value("P"), 0.784, 0.005);
    }
    if (name == "reaction-gas-reactor" && !change.is_null()) {
      EXPECT_NEAR(value("IRXNMODEL.KREV.WGS") * value("IRXNMODEL.KEQ.WGS") / value("IRXNMODEL.K.WGS"), 1.0, 1e-6);
    }
  }
  EXPECT_GE(converged, static_cast<int>(cases.size()) - 2);
}

// A specification the equations leave loose is no answer: all vapour (VF 1)
// holds at every temperature above the dew point, the liquid's factor taking
// up the slack, and a solve started there stops anywhere on that line. It
// stops "undetermined" and names the unknowns that move together; the dew
// point itself, stated with VFR 1, is an answer.
TEST(Solver, ALineOfAnswersIsUndetermined) {
  const json vapour = {{"BENZENE", 0.4}, {"TOLUENE", 0.4}, {"N-HEXANE", 0.2}};
  const json line = {
      {"fix", {{"VF", 1.0}}},
      {"guess",
       {{"T", 130.0}, {"LF", 0.0}, {"Y", vapour}, {"X", {{"BENZENE", 0.3}, {"TOLUENE", 0.6}, {"N-HEXANE", 0.1}}}}}};
  Case loose("flash2-hydrocarbons-pv", line);
  const qvhost::NewtonResult r = qvhost::SolveNewton(*loose.system);
  EXPECT_FALSE(r.converged);
  EXPECT_EQ(r.stop, qvhost::Stop::kUndetermined) << r.message;
  EXPECT_NE(r.message.find("T"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("LFACTOR"), std::string::npos) << r.message;

  Case dew("flash2-hydrocarbons-pv", {{"fix", {{"VF", nullptr}, {"VFR", 1.0}}}, {"guess", line["guess"]}});
  const qvhost::NewtonResult d = qvhost::SolveNewton(*dew.system);
  ASSERT_TRUE(d.converged) << d.message;
  EXPECT_NEAR(dynamic_cast<QV_VarParam*>(dew.system->Find("VF"))->Real(), 1.0, 1e-9);
  EXPECT_LT(dynamic_cast<QV_VarParam*>(dew.system->Find("T"))->Real(), 100.0);
}

namespace {

// A matrix as LooseColumns takes it: rows, columns (n) and triplets.
struct LooseMatrix : qvtest::Rectangular {
  std::vector<int> Loose(std::size_t denseBlock) const {
    return qvhost::LooseColumns(rows, n, rowOf, colOf, values, denseBlock);
  }
};

// n columns, column j holding 1 in row j and 0.5 in row j + 1 (full rank,
// well conditioned), but for column `d` (when given), which is the sum of
// columns a and b plus `off` in row d: off 0 makes d depend on a and b.
LooseMatrix Chain(int n, int d = -1, int a = 0, int b = 0, double off = 0.0) {
  LooseMatrix m;
  m.rows = m.n = n;
  auto column = [&](int j, int at) {
    m.Add(j, at, 1.0);
    if (j + 1 < n) m.Add(j + 1, at, 0.5);
  };
  for (int j = 0; j < n; ++j) {
    if (j != d) {
      column(j, j);
      continue;
    }
    column(a, j);
    column(b, j);
    if (off != 0.0) m.Add(j, j, off);
  }
  return m;
}

}  // namespace

// The determinacy test finds the columns of the directions the matrix
// leaves free, whatever the size, alike where the columns it touches are
// decomposed densely (the default), where every candidate is judged by
// itself (denseBlock 0) and, for small matrices, where the whole matrix is
// decomposed.
TEST(Solver, LooseColumnsAtAnySize) {
  struct Row {
    const char* what;
    LooseMatrix matrix;
    std::vector<int> loose;
  };
  const LooseMatrix chain = Chain(60);
  LooseMatrix empty;  // column 7: no entry
  empty.rows = empty.n = 60;
  for (std::size_t k = 0; k < chain.values.size(); ++k)
    if (chain.colOf[k] != 7) empty.Add(chain.rowOf[k], chain.colOf[k], chain.values[k]);
  LooseMatrix wide;  // two equations, three unknowns: x0 + x2, x1 + x2
  wide.rows = 2;
  wide.n = 3;
  wide.Add(0, 0, 1.0);
  wide.Add(0, 2, 1.0);
  wide.Add(1, 1, 1.0);
  wide.Add(1, 2, 1.0);
  LooseMatrix twice = Chain(2100, 2099, 10, 2000);  // and column 1500 as twice column 40
  for (std::size_t k = 0; k < twice.colOf.size(); ++k)
    if (twice.colOf[k] == 1500) twice.values[k] = 0.0;
  twice.Add(40, 1500, 2.0);
  twice.Add(41, 1500, 1.0);
  const std::vector<Row> table = {
      {"a chain past 2,000 columns", Chain(2100), {}},
      {"a column the sum of two others, past 2,000 columns", Chain(2100, 2099, 10, 2000), {10, 2000, 2099}},
      {"the same, the sum first in the order", Chain(2100, 5, 700, 2050), {5, 700, 2050}},
      {"off the sum by rounding", Chain(2100, 2099, 10, 2000, 1e-17), {10, 2000, 2099}},
      {"off the sum by 1e-10: nearly loose, determined", Chain(2100, 2099, 10, 2000, 1e-10), {}},
      {"off the sum by 1e-4", Chain(2100, 2099, 10, 2000, 1e-4), {}},
      {"two lines", twice, {10, 40, 1500, 2000, 2099}},
      {"a small matrix", Chain(50, 30, 3, 20), {3, 20, 30}},
      {"a small matrix nearly loose", Chain(50, 30, 3, 20, 1e-10), {}},
      {"a column with no entry", empty, {7}},
      {"fewer equations than unknowns", wide, {0, 1, 2}},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.matrix.Loose(400), row.loose);
    EXPECT_EQ(row.matrix.Loose(0), row.loose);
    if (row.matrix.n <= 100) {
      EXPECT_EQ(row.matrix.Loose(1000), row.loose);
    }
  }
}
