// The host's one square LU, with and without wide rows: failures reported
// by the factorisation and by every solve after it, solves held to their
// backward error, and a condition estimate within its promised factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "LuMatrices.h"
#include "qvhost/TripletLu.h"

namespace {

using qvtest::Triplets;

const double kEps = std::numeric_limits<double>::epsilon();

using qvtest::Bordered;

std::vector<double> Spread(int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) v[static_cast<std::size_t>(j)] = std::cos(0.37 * j) + 2.0;
  return v;
}

// Every failure, on both paths: the factorisation says so, and every solve
// after it fails with NaN, also after factors of the same pattern were
// good (no stale factors).
TEST(SquareLu, FailuresAreReportedAndNoSolveOutlivesThem) {
  struct Row {
    const char* what;
    Triplets a;
    int row;       // the row made singular or not finite
    double value;  // what its entries become
  };
  const std::vector<Row> table = {
      {"narrow, a zero row", Bordered(40, 1), 5, 0.0},
      {"narrow, an infinite entry", Bordered(40, 1), 5, HUGE_VAL},
      {"narrow, a NaN", Bordered(40, 1), 5, std::numeric_limits<double>::quiet_NaN()},
      {"wide, a zero narrow row", Bordered(300, 3), 5, 0.0},
      {"wide, a zero wide row", Bordered(300, 3), 298, 0.0},
      {"wide, a NaN in a wide row", Bordered(300, 3), 299, std::numeric_limits<double>::quiet_NaN()},
  };
  for (const Row& row : table) {
    qvhost::TripletLu lu(row.a.n, row.a.rows, row.a.cols, row.a.values);
    ASSERT_TRUE(lu.Factored()) << row.what;
    std::vector<double> bad = row.a.values;
    for (std::size_t k = 0; k < bad.size(); ++k)
      if (row.a.rows[k] == row.row) bad[k] = row.value;
    EXPECT_FALSE(lu.Refactor(bad)) << row.what;
    EXPECT_FALSE(lu.Factored()) << row.what;
    EXPECT_EQ(lu.Entries(), 0u) << row.what;
    for (bool transposed : {false, true}) {
      std::vector<double> x;
      EXPECT_FALSE(lu.Solve(std::vector<double>(static_cast<std::size_t>(row.a.n), 1.0), x, transposed)) << row.what;
      ASSERT_EQ(x.size(), static_cast<std::size_t>(row.a.n));
      EXPECT_TRUE(std::isnan(x[0])) << row.what;
      EXPECT_EQ(lu.BackwardError(), HUGE_VAL) << row.what;
    }
    EXPECT_EQ(lu.ConditionEstimate(), HUGE_VAL) << row.what;
    // The good values again.
    EXPECT_TRUE(lu.Refactor(row.a.values)) << row.what;
  }
}

// Each solve, forward and transposed, on both paths, reaches its backward
// error, and BackwardError reports it as measured here; a right-hand side
// of the wrong size fails.
TEST(SquareLu, SolvesReachTheirBackwardError) {
  struct Row {
    const char* what;
    Triplets a;
    bool wide;
  };
  const std::vector<Row> table = {
      {"narrow", Bordered(60, 2), false},
      {"wide", Bordered(400, 5), true},
  };
  for (const Row& row : table) {
    const Triplets& a = row.a;
    const qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
    ASSERT_TRUE(lu.Factored()) << row.what;
    EXPECT_EQ(lu.TookWideRowsApart(), row.wide) << row.what;
    const std::vector<double> want = Spread(a.n);
    for (bool transposed : {false, true}) {
      const std::vector<double> b = a.Times(want, transposed);
      std::vector<double> x;
      ASSERT_TRUE(lu.Solve(b, x, transposed)) << row.what << transposed;
      const double error = a.BackwardError(x, b, transposed);
      EXPECT_LE(error, 16 * kEps) << row.what << transposed;
      EXPECT_NEAR(lu.BackwardError(), error, 4 * kEps) << row.what << transposed;
      for (std::size_t j = 0; j < x.size(); ++j) ASSERT_NEAR(x[j], want[j], 1e-9) << row.what << transposed << j;
      EXPECT_FALSE(lu.Solve(std::vector<double>(b.begin(), b.end() - 1), x, transposed)) << row.what;
    }
  }
}

// The split's solves eliminate through the narrow block, which may be
// nearly singular where the whole matrix is not: a tridiagonal block of 299
// rows with its least eigenvalue delta under a wide row (the whole's
// condition about 1e5). Its first solve misses the rule by about
// 1e-16 / delta; one step of refinement brings it under, and the split is
// kept (without it the whole matrix's LU is taken).
TEST(SquareLu, ANearlySingularNarrowBlockIsRefinedNotGivenUp) {
  const int m = 299;
  const double pi = std::acos(-1.0);
  for (double delta : {1e-6, 1e-10}) {
    SCOPED_TRACE(delta);
    Triplets a = Bordered(m + 1, 1);
    qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
    ASSERT_TRUE(lu.TookWideRowsApart());
    // The narrow rows as tridiag(-1, d, -1), whose least eigenvalue is
    // d - 2 cos(pi / (m + 1)).
    const double d = 2.0 * std::cos(pi / (m + 1)) + delta;
    for (std::size_t k = 0; k < a.values.size(); ++k)
      if (a.rows[k] < m) a.values[k] = a.rows[k] == a.cols[k] ? d : -1.0;
    ASSERT_TRUE(lu.Refactor(a.values));
    EXPECT_TRUE(lu.TookWideRowsApart());
    const std::vector<double> want = Spread(a.n);
    for (bool transposed : {false, true}) {
      const std::vector<double> b = a.Times(want, transposed);
      std::vector<double> x;
      ASSERT_TRUE(lu.Solve(b, x, transposed)) << transposed;
      EXPECT_LE(a.BackwardError(x, b, transposed), 256 * kEps) << transposed;
      for (std::size_t j = 0; j < x.size(); ++j) ASSERT_NEAR(x[j], want[j], 1e-9) << transposed << " " << j;
    }
  }
}

// The estimate of |A|_1 |A^-1|_1 against the value from A^-1 itself: a lower
// bound, within a factor of three.
TEST(SquareLu, ConditionEstimateIsWithinAFactorOfThree) {
  struct Row {
    const char* what;
    Triplets a;
  };
  Triplets graded;
  graded.n = 30;
  for (int i = 0; i < graded.n; ++i) {
    graded.Add(i, i, std::pow(10.0, -0.25 * i));
    if (i + 1 < graded.n) graded.Add(i, i + 1, 0.5 * std::pow(10.0, -0.25 * i));
  }
  Triplets hilbert;
  hilbert.n = 8;
  for (int i = 0; i < hilbert.n; ++i)
    for (int j = 0; j < hilbert.n; ++j) hilbert.Add(i, j, 1.0 / (i + j + 1));
  // A 3 x 3 whose inverse Hager's corners alone underestimate 3.5 times
  // (found by search); Higham's vector brings it within 1.25.
  Triplets corners;
  corners.n = 3;
  const double cornerValues[3][3] = {
      {-0.343519, -1.94228, 1.95217}, {-2.31771, -0.873269, -0.308801}, {-2.85339, -0.0846115, -9.78e-05}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) corners.Add(i, j, cornerValues[i][j]);
  const std::vector<Row> table = {
      {"graded bidiagonal", graded},       {"Hilbert", hilbert},
      {"Hager's corners miss", corners},   {"narrow bordered", Bordered(50, 2)},
      {"wide bordered", Bordered(150, 3)},
  };
  for (const Row& row : table) {
    const Triplets& a = row.a;
    const qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
    ASSERT_TRUE(lu.Factored()) << row.what;
    // |A^-1|_1: its largest column sum, column by column.
    double inverse = 0.0;
    for (int j = 0; j < a.n; ++j) {
      std::vector<double> e(static_cast<std::size_t>(a.n), 0.0), x;
      e[static_cast<std::size_t>(j)] = 1.0;
      ASSERT_TRUE(lu.Solve(e, x)) << row.what;
      double sum = 0.0;
      for (double v : x) sum += std::fabs(v);
      inverse = std::max(inverse, sum);
    }
    std::vector<double> columnSums(static_cast<std::size_t>(a.n), 0.0);
    for (std::size_t k = 0; k < a.values.size(); ++k)
      columnSums[static_cast<std::size_t>(a.cols[k])] += std::fabs(a.values[k]);
    const double condition = *std::max_element(columnSums.begin(), columnSums.end()) * inverse;
    const double estimate = lu.ConditionEstimate();
    EXPECT_LE(estimate, condition * (1 + 1e-6)) << row.what;
    EXPECT_GE(estimate, condition / 3) << row.what;
  }
}

// Rows 10^e times a bordered matrix's, e from -8 to 8 down the rows.
Triplets RowsScaled(Triplets a) {
  for (std::size_t k = 0; k < a.values.size(); ++k) a.values[k] *= std::pow(10.0, -8.0 + 16.0 * a.rows[k] / (a.n - 1));
  return a;
}

// A matrix singular to working precision (its rows and columns equilibrated,
// the reciprocal of its estimated condition under the unit roundoff) is a
// failure, whichever plan factors it; partial pivoting is backward stable
// on it, so no backward error shows it. Judged equilibrated, rows of sizes
// 1e-8 to 1e8 are no singularity.
TEST(SquareLu, SingularToWorkingPrecisionIsAFailureOnEitherPath) {
  // Narrow row 250 of a tridiagonal as 0.3 and 0.7 of its neighbours (the
  // kappa_1 estimate 2.4e17; solved before), and the same 1e-9 off.
  auto combined = [](double off) {
    Triplets a = Bordered(500, 0);
    for (std::size_t k = 0; k < a.values.size(); ++k) {
      if (a.rows[k] == 250) a.values[k] = 0.0;
    }
    for (int j = 248; j <= 252; ++j) {
      const double value = (j >= 248 && j <= 250 ? 0.3 * (j == 249 ? 4.0 : -1.0) : 0.0) +
                           (j >= 250 && j <= 252 ? 0.7 * (j == 251 ? 4.0 : -1.0) : 0.0);
      a.Add(250, j, j == 250 ? value * (1.0 + off) : value);
    }
    return a;
  };
  // Upper bidiagonal, 10^(-i/4) on the diagonal and 1 beside it: its
  // inverse grows past 1e100.
  Triplets graded;
  graded.n = 30;
  for (int i = 0; i < graded.n; ++i) {
    graded.Add(i, i, std::pow(10.0, -0.25 * i));
    if (i + 1 < graded.n) graded.Add(i, i + 1, 1.0);
  }
  struct Row {
    const char* what;
    Triplets a;
    bool factored, apart;
  };
  const std::vector<Row> table = {
      {"a narrow row a combination of two", combined(0.0), false, false},
      {"that row 1e-9 off", combined(1e-9), true, false},
      {"a graded bidiagonal", graded, false, false},
      {"narrow, rows scaled 1e-8 to 1e8", RowsScaled(Bordered(60, 2)), true, false},
      {"wide, rows scaled 1e-8 to 1e8", RowsScaled(Bordered(400, 5)), true, true},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    const Triplets& a = row.a;
    const qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
    EXPECT_EQ(lu.Factored(), row.factored);
    EXPECT_EQ(lu.TookWideRowsApart(), row.apart);
    const std::vector<double> want = Spread(a.n);
    for (bool transposed : {false, true}) {
      const std::vector<double> b = a.Times(want, transposed);
      std::vector<double> x;
      ASSERT_EQ(lu.Solve(b, x, transposed), row.factored) << transposed;
      if (row.factored) {
        EXPECT_LE(a.BackwardError(x, b, transposed), 16 * kEps) << transposed;
      }
    }
  }
}

// What is not an n x n matrix's triplets is refused, as LooseColumns
// refuses it: no index outside the matrix is written, no size is cut.
TEST(SquareLu, BadTripletsAreRefused) {
  const Triplets a = Bordered(10, 1);
  struct Row {
    const char* what;
    int n;
    std::vector<int> rows, cols;
    std::vector<double> values;
  };
  auto with = [&a](int k, int row, int col) {
    Row r{"", a.n, a.rows, a.cols, a.values};
    r.rows[static_cast<std::size_t>(k)] = row;
    r.cols[static_cast<std::size_t>(k)] = col;
    return r;
  };
  std::vector<Row> table = {
      {"no rows", 0, {}, {}, {}},
      {"a negative size", -3, {}, {}, {}},
      {"fewer values", a.n, a.rows, a.cols, std::vector<double>(a.values.begin(), a.values.end() - 1)},
      {"fewer rows", a.n, std::vector<int>(a.rows.begin(), a.rows.end() - 1), a.cols, a.values},
  };
  table.push_back(with(3, a.n, 0));
  table.back().what = "a row past n";
  table.push_back(with(4, 0, -1));
  table.back().what = "a negative column";
  table.push_back(with(5, 1 << 30, 1 << 30));
  table.back().what = "both far past n";
  for (const Row& row : table)
    EXPECT_THROW(qvhost::TripletLu(row.n, row.rows, row.cols, row.values), std::invalid_argument) << row.what;
  qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
  ASSERT_TRUE(lu.Factored());
  EXPECT_THROW(lu.Refactor(std::vector<double>(a.values.size() + 1, 1.0)), std::invalid_argument);
  EXPECT_TRUE(lu.Factored());
}

// An entry that is not a finite number is no misuse of the triplets: the
// matrix is not factored (as a singular one), nothing is thrown, and every
// solve fails; finite values at the same places then factor.
TEST(SquareLu, EntriesThatAreNotFiniteAreNotFactoredAndNotThrown) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL}) {
    for (int n : {10, 300}) {
      Triplets a = Bordered(n, n > 100 ? 2 : 0);
      std::vector<double> values = a.values;
      values[values.size() / 2] = bad;
      std::unique_ptr<qvhost::TripletLu> lu;
      ASSERT_NO_THROW(lu.reset(new qvhost::TripletLu(a.n, a.rows, a.cols, values))) << bad << " " << n;
      EXPECT_FALSE(lu->Factored()) << bad << " " << n;
      std::vector<double> x;
      EXPECT_FALSE(lu->Solve(std::vector<double>(static_cast<std::size_t>(n), 1.0), x)) << bad << " " << n;
      EXPECT_NO_THROW(EXPECT_FALSE(lu->Refactor(values))) << bad << " " << n;
      EXPECT_TRUE(lu->Refactor(a.values)) << bad << " " << n;
    }
  }
}

}  // namespace
