// The sparse LU for systems with wide rows: backward stable where threshold
// pivoting grew without bound, failures reported, and its fill on a
// reaction chain's Jacobian a small multiple of the nonzeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "LuMatrices.h"
#include "platform/host/lib/WideSplit.h"
#include "qvhost/Case.h"
#include "qvhost/Solver.h"
#include "qvhost/TripletLu.h"
#include "support/Harness.h"
#include "support/ReactionChain.h"

namespace {

using qvtest::Triplets;

// Rows 0..n-2: 0.1 on the diagonal, -1 left of it, 1 in the last column;
// row n-1 over every column. Keeping the 0.1 pivots grows the last column
// elevenfold a step.
Triplets WilkinsonBordered(int n) {
  Triplets a;
  a.n = n;
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = 0; j < i; ++j) a.Add(i, j, -1.0);
    a.Add(i, i, 0.1);
    a.Add(i, n - 1, 1.0);
  }
  for (int j = 0; j < n; ++j) a.Add(n - 1, j, 1.0);
  return a;
}

// Two narrow rows equal to 1e-13 but for the column the matching leaves
// over: taken apart, the narrow block is singular to 1e-13 and its Schur
// complement cancels to 1e-3; the whole matrix is well conditioned.
Triplets NearlySingularNarrowBlock(int n, double apart) {
  Triplets a;
  a.n = n;
  a.Add(0, 0, 1.0);
  a.Add(0, 1, 1.0);
  a.Add(1, 0, 1.0);
  a.Add(1, 1, 1.0 + apart);
  a.Add(1, n - 1, 1.0);
  for (int i = 2; i + 1 < n; ++i) {
    a.Add(i, i - 1, 0.5);
    a.Add(i, i, 1.0);
  }
  for (int j = 0; j < n; ++j) a.Add(n - 1, j, 1.0 + (j % 3));
  return a;
}

// Threshold pivoting kept every 0.1 of the Wilkinson block and returned a
// backward error of 1e-2 at 121 columns and NaN, called a success, at 201.
// Both solves now reach a few units of rounding, and the forward error
// follows the condition.
TEST(WideLu, SolvesAreBackwardStable) {
  const double eps = std::numeric_limits<double>::epsilon();
  struct Row {
    const char* what;
    Triplets a;
    double forward;  // the largest error in x allowed
  };
  const std::vector<Row> table = {
      {"Wilkinson block of 121", WilkinsonBordered(121), 1e-11},
      {"Wilkinson block of 201", WilkinsonBordered(201), 1e-11},
      {"Wilkinson block of 320", WilkinsonBordered(320), 1e-11},
      {"narrow block singular to 1e-13", NearlySingularNarrowBlock(120, 1e-13), 1e-8},
      {"narrow block singular to 1e-15", NearlySingularNarrowBlock(120, 1e-15), 1e-8},
      {"narrow block singular to 4e-16", NearlySingularNarrowBlock(120, 4 * 1.1102230246251565e-16), 1e-8},
      {"narrow block singular", NearlySingularNarrowBlock(120, 0.0), 1e-8},
  };
  for (const Row& row : table) {
    const Triplets& a = row.a;
    std::vector<double> want(static_cast<std::size_t>(a.n));
    for (int j = 0; j < a.n; ++j) want[static_cast<std::size_t>(j)] = std::cos(0.37 * j) + 2.0;
    const qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
    ASSERT_TRUE(lu.Factored()) << row.what;
    for (bool transposed : {false, true}) {
      const std::vector<double> b = a.Times(want, transposed);
      std::vector<double> x;
      ASSERT_TRUE(lu.Solve(b, x, transposed)) << row.what << transposed;
      EXPECT_LE(a.BackwardError(x, b, transposed), 16 * eps) << row.what << transposed;
      double worst = 0.0;
      for (std::size_t j = 0; j < x.size(); ++j) worst = std::max(worst, std::fabs(x[j] - want[j]));
      EXPECT_LE(worst, row.forward) << row.what << transposed;
    }
  }
}

// Wilkinson's matrix (1 on the diagonal, -1 below it, 1 in the last
// column) under a wide row of ones: taken apart, its narrow block grows the
// complement twofold a row, and the split's factors solve their own
// system to nothing like rounding. They fail their trial, the whole LU
// (COLAMD's order, which holds no such growth) is taken, and every solve
// holds.
TEST(WideLu, FactorsThatMissTheirTrialGiveWayToTheWholeLu) {
  for (int n : {102, 150}) {
    SCOPED_TRACE(n);
    Triplets a;
    a.n = n;
    for (int i = 0; i + 1 < n; ++i) {
      for (int j = 0; j < i; ++j) a.Add(i, j, -1.0);
      a.Add(i, i, 1.0);
      a.Add(i, n - 1, 1.0);
    }
    for (int j = 0; j < n; ++j) a.Add(n - 1, j, 1.0);
    const qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
    ASSERT_TRUE(lu.Factored());
    EXPECT_FALSE(lu.TookWideRowsApart());
    for (int s = 0; s < 10; ++s)
      for (bool transposed : {false, true}) {
        std::vector<double> b(static_cast<std::size_t>(n)), x;
        for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = std::sin(1.0 + 0.37 * s * i + s);
        ASSERT_TRUE(lu.Solve(b, x, transposed)) << s << transposed;
        EXPECT_LE(a.BackwardError(x, b, transposed), 16 * std::numeric_limits<double>::epsilon()) << s << transposed;
      }
  }
}

// Wide rows whose entries are the largest of every column: partial
// pivoting takes them first and every row it updates fills to their width.
TEST(WideLu, DenseRowsOfLargeEntriesStayApart) {
  const int n = 1000, k = 4;
  const Triplets a = qvtest::Bordered(n, k, 100.0);
  const qvhost::TripletLu lu(n, a.rows, a.cols, a.values);
  ASSERT_TRUE(lu.Factored());
  EXPECT_TRUE(lu.TookWideRowsApart());
  EXPECT_LE(lu.Entries(), 2 * lu.NonZeros());
  std::vector<double> want(n), x;
  for (int j = 0; j < n; ++j) want[static_cast<std::size_t>(j)] = 1.0 + 0.001 * j;
  const std::vector<double> b = a.Times(want);
  ASSERT_TRUE(lu.Solve(b, x));
  EXPECT_LE(a.BackwardError(x, b), 16 * std::numeric_limits<double>::epsilon());
}

// Singular systems with wide rows: the failure is reported by the
// factorisation, and a solve without factors fails, never a NaN called a
// success. Singular to the last bit, a system may be factored, but then
// every solve it calls a success is finite and within rounding.
TEST(WideLu, SingularSystemsAreReported) {
  const int n = 150;
  for (double apart : {0.0, 2.220446049250313e-16, 1e-14}) {
    Triplets a;
    a.n = n;
    for (int i = 0; i + 2 < n; ++i) {
      a.Add(i, i, 2.0 + i % 5);
      a.Add(i, i + 1, -1.0);
    }
    // Two wide rows, the second the first (times 1 + apart in one entry).
    for (int j = 0; j < n; ++j) {
      a.Add(n - 2, j, 1.0 + j % 4);
      a.Add(n - 1, j, (1.0 + j % 4) * (j == 7 ? 1.0 + apart : 1.0));
    }
    const qvhost::TripletLu lu(n, a.rows, a.cols, a.values);
    if (apart == 0.0) {
      EXPECT_FALSE(lu.Factored());
    }
    for (bool transposed : {false, true}) {
      const std::vector<double> b(static_cast<std::size_t>(n), 1.0);
      std::vector<double> x;
      const bool solved = lu.Solve(b, x, transposed);
      if (apart == 0.0) {
        EXPECT_FALSE(solved) << transposed;
      }
      if (solved) {
        EXPECT_LE(a.BackwardError(x, b, transposed), 256 * std::numeric_limits<double>::epsilon());
      }
    }
  }
}

// Wide rows with integer entries over a well-conditioned narrow block, the
// last a combination of two others: the Schur complement cancels to what
// rounding in forming it leaves. Judged against the sizes of the terms that
// formed it, its pivot is a zero, and the factorisation fails as the whole
// matrix's LU would; it "solved" with |x| near 1e15 when the pivot was
// judged alone. A combination one part in a million off (in an entry that
// reaches the complement) is factored.
TEST(WideLu, SingularComplementIsAFailure) {
  struct Row {
    const char* what;
    int n, k;
    double first, second, off;  // the last wide row: first r0 + second r1, one entry off
    bool factored;
  };
  const std::vector<Row> table = {
      {"the sum of two, n 2000, 3 wide", 2000, 3, 1.0, 1.0, 0.0, false},
      {"the sum of two, n 300, 20 wide", 300, 20, 1.0, 1.0, 0.0, false},
      {"0.3 r0 + 0.7 r1, rounded", 2000, 3, 0.3, 0.7, 0.0, false},
      {"the sum of two, one entry 1e-6 off", 2000, 3, 1.0, 1.0, 1e-6, true},
  };
  for (const Row& row : table) {
    Triplets a;
    a.n = row.n;
    for (int i = 0; i < row.n - row.k; ++i) {
      if (i > 0) a.Add(i, i - 1, -1.0);
      a.Add(i, i, 4.0);
      a.Add(i, i + 1, -1.0);
    }
    std::vector<std::vector<double>> wide(static_cast<std::size_t>(row.k), std::vector<double>(row.n));
    for (int r = 0; r < row.k; ++r)
      for (int j = 0; j < row.n; ++j)
        wide[r][j] = r + 1 < row.k
                         ? 1.0 + (7 * j + 3 * r * r + j / 11) % 9
                         : row.first * wide[0][j] + row.second * wide[1][j] + (j + 1 == row.n ? row.off : 0.0);
    for (int r = 0; r < row.k; ++r)
      for (int j = 0; j < row.n; ++j) a.Add(row.n - row.k + r, j, wide[r][j]);
    const qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
    EXPECT_EQ(lu.Factored(), row.factored) << row.what;
    std::vector<double> x;
    const std::vector<double> b(static_cast<std::size_t>(a.n), 1.0);
    EXPECT_EQ(lu.Solve(b, x), row.factored) << row.what;
    if (row.factored) {
      EXPECT_TRUE(lu.TookWideRowsApart()) << row.what;
      EXPECT_LE(a.BackwardError(x, b), 16 * std::numeric_limits<double>::epsilon()) << row.what;
    }
  }
}

// The plan, chosen once per pattern by its work counted. Where the split's
// dense k x k block is no larger than the matrix (300 rows over a fifth of
// 4,000 columns: partial pivoting on them fills L+U five times over), or S
// is dense (wide rows spread among a band's rows meet every column left to
// them), the wide rows are taken apart and the whole LU is never tried:
// over a band it can fill to a triangle, a minute's work at 16,000 columns.
// Where the block outweighs the matrix and S is sparse (wide rows on
// columns of their own), the whole LU is tried once, unless the split's
// work is already under the least the whole LU counts; the cheaper plan is
// kept.
TEST(WideLu, TheSplitIsChosenByItsCost) {
  struct Row {
    const char* what;
    int k, narrow, every;  // wide rows over every `every`-th column; every 0: on 101 columns of their own
    bool weighed, apart;
  };
  const std::vector<Row> table = {
      {"300 wide rows, the block under the matrix", 300, 4000, 5, false, true},
      {"500 wide rows of their own", 500, 101 * 500, 0, true, false},
      {"140 wide rows over 500, the split under the least whole LU", 140, 500, 4, false, true},
  };
  for (const Row& row : table) {
    Triplets a;
    a.n = row.narrow + row.k;
    for (int i = 0; i < row.narrow; ++i) {
      if (i > 0) a.Add(i, i - 1, -1.0);
      a.Add(i, i, 4.0);
      a.Add(i, i + 1, -1.0);
    }
    for (int r = 0; r < row.k; ++r) {
      const int w = row.narrow + r;
      a.Add(w, w, 10.0);
      if (row.every > 0) {
        for (int j = r % row.every; j < row.narrow; j += row.every) a.Add(w, j, 1.0 + std::cos(0.7 * j + r));
      } else {
        for (int j = 101 * r; j < 101 * r + 101; ++j) a.Add(w, j, 1.0 + std::cos(0.7 * j + r));
      }
    }
    const qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
    ASSERT_TRUE(lu.Factored()) << row.what;
    EXPECT_EQ(lu.WeighedBothPlans(), row.weighed) << row.what;
    EXPECT_EQ(lu.TookWideRowsApart(), row.apart) << row.what;
    const double k2 = static_cast<double>(row.k) * row.k;
    if (row.apart) {
      EXPECT_LE(static_cast<double>(lu.Entries()), k2 + 2.0 * lu.NonZeros()) << row.what << ": " << lu.Entries();
    } else {
      // Under what the split holds at least: k^2 and the narrow block.
      EXPECT_LT(static_cast<double>(lu.Entries()), k2 + 3.0 * row.narrow) << row.what << ": " << lu.Entries();
    }
    std::vector<double> want(static_cast<std::size_t>(a.n)), x;
    for (int j = 0; j < a.n; ++j) want[static_cast<std::size_t>(j)] = 1.0 + 0.001 * (j % 1000);
    const std::vector<double> b = a.Times(want);
    ASSERT_TRUE(lu.Solve(b, x)) << row.what;
    EXPECT_LE(a.BackwardError(x, b), 16 * std::numeric_limits<double>::epsilon()) << row.what;
  }
  // Sparse wide rows spread among a band's rows: their block outweighs the
  // matrix, but S is dense, and the whole LU is not tried.
  const Triplets band = qvtest::BandWithWideRows(2500, 1, 200, qvtest::WideAt::kAmong, 1.0, 20);
  ASSERT_GT(200.0 * 200.0, static_cast<double>(band.values.size()));
  const qvhost::TripletLu lu(band.n, band.rows, band.cols, band.values);
  ASSERT_TRUE(lu.Factored());
  EXPECT_FALSE(lu.WeighedBothPlans());
  EXPECT_TRUE(lu.TookWideRowsApart());
}

// Dense wide rows over a band, at the end (the band's rows meet few of the
// columns left to the wide rows, and the complement is formed from those
// few), spread among the band's rows (every column meets the band: formed
// from the wide rows' side) and first; their entries smaller and larger
// than the band's. Partial pivoting over the whole matrix fills its LU to
// a triangle here; taken apart, the factors stay near the nonzeros and
// every solve, either way, is backward stable, its error within the
// condition's.
TEST(WideLu, WideRowsOverABandAreTakenApartAndSolved) {
  using qvtest::WideAt;
  struct Row {
    const char* what;
    int n, half, k;
    WideAt at;
    double scale;
    int every;
  };
  const std::vector<Row> table = {
      {"at the end", 900, 3, 30, WideAt::kEnd, 1.0, 1},
      {"at the end, entries of 1e-3", 900, 6, 30, WideAt::kEnd, 1e-3, 1},
      {"40 among the band's rows", 900, 3, 40, WideAt::kAmong, 1.0, 1},
      {"40 among, over every eighth column", 900, 3, 40, WideAt::kAmong, 1.0, 8},
      {"among, entries of 1e3 over every third column", 900, 6, 30, WideAt::kAmong, 1e3, 3},
      {"first", 900, 3, 30, WideAt::kStart, 1.0, 1},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    const Triplets a = qvtest::BandWithWideRows(row.n, row.half, row.k, row.at, row.scale, row.every);
    const qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
    ASSERT_TRUE(lu.Factored());
    EXPECT_TRUE(lu.TookWideRowsApart());
    EXPECT_LE(lu.Entries(), static_cast<std::size_t>(row.k * row.k) + 2 * lu.NonZeros());
    std::vector<double> want(static_cast<std::size_t>(a.n)), x;
    for (int j = 0; j < a.n; ++j) want[static_cast<std::size_t>(j)] = std::cos(0.37 * j) + 2.0;
    for (bool transposed : {false, true}) {
      const std::vector<double> b = a.Times(want, transposed);
      ASSERT_TRUE(lu.Solve(b, x, transposed)) << transposed;
      EXPECT_LE(a.BackwardError(x, b, transposed), 16 * std::numeric_limits<double>::epsilon()) << transposed;
      double error = 0.0;
      for (int j = 0; j < a.n; ++j)
        error = std::max(error, std::fabs(x[static_cast<std::size_t>(j)] - want[static_cast<std::size_t>(j)]));
      // |x| is under 3: the error follows the condition.
      EXPECT_LE(error, 3.0 * 64 * std::numeric_limits<double>::epsilon() * lu.ConditionEstimate()) << transposed;
    }
  }
}

// Narrow rows with an entry of zero (a derivative that vanishes at the
// point) before their real one: a matching that takes the first column it
// finds pairs each row with its zero, leaves the column the real entries
// need to the wide row, and makes the narrow block singular, so the whole
// LU is taken. Offered their larger entries first, the rows keep the block
// regular, and the wide row stays apart.
TEST(WideLu, TheMatchingOffersTheLargerEntriesFirst) {
  const int n = 400;
  Triplets a;
  a.n = n;
  for (int i = 0; i + 1 < n; ++i) {
    a.Add(i, i, 0.0);
    a.Add(i, i + 1, 1.0 + 0.01 * (i % 7));
  }
  for (int j = 0; j < n; ++j) a.Add(n - 1, j, 1.0 + (j % 5));
  const qvhost::TripletLu lu(n, a.rows, a.cols, a.values);
  ASSERT_TRUE(lu.Factored());
  EXPECT_TRUE(lu.TookWideRowsApart());
  std::vector<double> want(static_cast<std::size_t>(n)), x;
  for (int j = 0; j < n; ++j) want[static_cast<std::size_t>(j)] = std::cos(0.1 * j);
  const std::vector<double> b = a.Times(want);
  ASSERT_TRUE(lu.Solve(b, x));
  EXPECT_LE(a.BackwardError(x, b), 16 * std::numeric_limits<double>::epsilon());
}

// The reversible power-law chain of 1,000 reactions, solved by Newton, and
// its Jacobian at the answer: each component's net rate is a row over a
// fifth of the reactions. Threshold pivoting inside the minimum-degree plan
// filled L+U to 2.4 M entries (a hundred times the 24 k nonzeros); with the
// wide rows taken apart the factors hold under twice the nonzeros, and
// solve to rounding.
TEST(WideLu, ReversibleChainFillFollowsTheNonzeros) {
  nlohmann::json document = qvtest::ReactionChainCase(1000);
  qvtest::MakeChainReversible(document);
  qvhost::System system(qvtest::Library());
  qvhost::SetUpCase(system, document);
  system.Build();
  const qvhost::NewtonResult r = qvhost::SolveNewton(system);
  ASSERT_TRUE(r.converged) << r.stop << ": " << r.message;
  Triplets a;
  a.n = system.Equations();
  const std::vector<double> values = system.JacobianValues();
  for (std::size_t k = 0; k < values.size(); ++k)
    if (system.Cols()[k] >= 0) a.Add(system.Rows()[k], system.Cols()[k], values[k]);
  const qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
  ASSERT_TRUE(lu.Factored());
  EXPECT_TRUE(lu.TookWideRowsApart());
  EXPECT_LE(lu.Entries(), 2 * lu.NonZeros()) << lu.Entries() << " entries in L+U for " << lu.NonZeros();
  // Newton's own factorisations of its scaled steps: 122 k entries under
  // partial pivoting over the whole matrix.
  EXPECT_LE(r.factorEntries, 2 * lu.NonZeros()) << r.factorEntries;
  std::vector<double> b(static_cast<std::size_t>(a.n)), x;
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::sin(0.1 * static_cast<double>(i));
  ASSERT_TRUE(lu.Solve(b, x));
  EXPECT_LE(a.BackwardError(x, b), 16 * std::numeric_limits<double>::epsilon());
}

// The triplets' duplicates add up, and NonZeros counts places, not
// triplets: each entry of a bordered matrix given as two halves factors and
// solves as the whole. Refactor takes new values at the same places: twice
// the values give half the solution; values that make it singular fail,
// and every solve with them; the first values again factor.
TEST(WideLu, TripletsAddUpAndRefactorWithNewValues) {
  const int n = 300, k = 2;
  const Triplets whole = qvtest::Bordered(n, k);
  Triplets halves;
  halves.n = n;
  for (std::size_t e = 0; e < whole.values.size(); ++e)
    for (int twice = 0; twice < 2; ++twice) halves.Add(whole.rows[e], whole.cols[e], 0.5 * whole.values[e]);
  qvhost::TripletLu lu(n, halves.rows, halves.cols, halves.values);
  ASSERT_TRUE(lu.Factored());
  EXPECT_TRUE(lu.TookWideRowsApart());
  EXPECT_EQ(lu.NonZeros(), whole.values.size());
  std::vector<double> want(static_cast<std::size_t>(n)), x;
  for (int j = 0; j < n; ++j) want[static_cast<std::size_t>(j)] = 1.0 + std::sin(0.2 * j);
  const std::vector<double> b = whole.Times(want);
  ASSERT_TRUE(lu.Solve(b, x));
  EXPECT_LE(whole.BackwardError(x, b), 16 * std::numeric_limits<double>::epsilon());

  std::vector<double> doubled = halves.values, singular = halves.values;
  for (double& v : doubled) v *= 2.0;
  // The last wide row as the one before it: singular.
  for (std::size_t e = 0; e < singular.size(); ++e)
    if (halves.rows[e] == n - 1) singular[e] = 0.5 * (2.0 + std::cos(0.3 * halves.cols[e]));
  ASSERT_TRUE(lu.Refactor(doubled));
  ASSERT_TRUE(lu.Solve(b, x));
  for (int j = 0; j < n; j += 37)
    EXPECT_NEAR(x[static_cast<std::size_t>(j)], 0.5 * want[static_cast<std::size_t>(j)], 1e-12) << j;
  EXPECT_FALSE(lu.Refactor(singular));
  EXPECT_FALSE(lu.Factored());
  EXPECT_FALSE(lu.Solve(b, x));
  ASSERT_TRUE(lu.Refactor(halves.values));
  ASSERT_TRUE(lu.Solve(b, x));
  for (int j = 0; j < n; j += 37)
    EXPECT_NEAR(x[static_cast<std::size_t>(j)], want[static_cast<std::size_t>(j)], 1e-12) << j;
}

// The triplets' order is free: given row by row or in any order (rows out
// of order, a duplicate's halves apart), the matrix laid is the same one,
// and its factors solve bit for bit alike, either way round.
TEST(WideLu, TripletsInAnyOrderLayTheSameMatrix) {
  const int n = 300;
  const Triplets whole = qvtest::Bordered(n, 2);
  Triplets halves, spread;
  halves.n = spread.n = n;
  for (int twice = 0; twice < 2; ++twice)
    for (std::size_t e = 0; e < whole.values.size(); ++e)
      halves.Add(whole.rows[e], whole.cols[e], 0.5 * whole.values[e]);
  const std::size_t m = halves.values.size();
  std::size_t stride = 7919;
  while (std::gcd(stride, m) != 1) ++stride;
  for (std::size_t q = 0; q < m; ++q) {
    const std::size_t e = q * stride % m;
    spread.Add(halves.rows[e], halves.cols[e], halves.values[e]);
  }
  ASSERT_FALSE(std::is_sorted(spread.rows.begin(), spread.rows.end()));
  std::vector<double> b(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = 1.0 + std::sin(0.2 * i);
  qvhost::TripletLu inOrder(n, whole.rows, whole.cols, whole.values);
  for (const Triplets* given : {&halves, &spread}) {
    qvhost::TripletLu lu(n, given->rows, given->cols, given->values);
    ASSERT_TRUE(lu.Factored());
    EXPECT_EQ(lu.NonZeros(), inOrder.NonZeros());
    EXPECT_EQ(lu.Entries(), inOrder.Entries());
    for (bool transposed : {false, true}) {
      std::vector<double> x, want;
      ASSERT_TRUE(lu.Solve(b, x, transposed));
      ASSERT_TRUE(inOrder.Solve(b, want, transposed));
      EXPECT_EQ(x, want) << (given == &spread ? "spread" : "halves") << (transposed ? ", transposed" : "");
    }
  }
}

// A row's width counts its explicit zeros: the pattern, not the point's
// values, says which rows are wide (a net rate whose terms vanish at the
// start stays wide through the solve). A wide row with three entries in
// four zero is still taken apart; a matrix whose every row is wide is not split.
TEST(WideLu, WidthsArePatternsAndEveryRowWideIsWhole) {
  const int n = 300;
  Triplets a = qvtest::Bordered(n, 1);
  for (std::size_t e = 0; e < a.values.size(); ++e)
    if (a.rows[e] == n - 1 && a.cols[e] % 4 != 0 && a.cols[e] != n - 1) a.values[e] = 0.0;
  Triplets dense;
  dense.n = 120;
  for (int i = 0; i < dense.n; ++i)
    for (int j = 0; j < dense.n; ++j) dense.Add(i, j, i == j ? 200.0 : std::cos(0.1 * i * j));
  struct Row {
    const char* what;
    const Triplets& a;
    bool apart;
  };
  for (const Row& row :
       {Row{"a wide row of 76 nonzeros and 224 zeros", a, true}, Row{"every row wide", dense, false}}) {
    SCOPED_TRACE(row.what);
    const qvhost::TripletLu lu(row.a.n, row.a.rows, row.a.cols, row.a.values);
    ASSERT_TRUE(lu.Factored());
    EXPECT_EQ(lu.TookWideRowsApart(), row.apart);
    std::vector<double> want(static_cast<std::size_t>(row.a.n), 1.0), x;
    const std::vector<double> b = row.a.Times(want);
    ASSERT_TRUE(lu.Solve(b, x));
    EXPECT_LE(row.a.BackwardError(x, b), 16 * std::numeric_limits<double>::epsilon());
  }
}

// Two narrow rows over column 0 alone, the rest a diagonal, and a wide row
// over every column: the narrow rows cannot all be matched, and the matrix
// is singular by its pattern. The factorisation fails, and every solve.
TEST(WideLu, NarrowRowsLeftUnmatchedAreSingular) {
  const int n = 150;
  Triplets a;
  a.n = n;
  a.Add(0, 0, 1.0);
  a.Add(1, 0, 2.0);
  for (int i = 2; i + 1 < n; ++i) a.Add(i, i, 3.0);
  for (int j = 0; j < n; ++j) a.Add(n - 1, j, 1.0 + j % 4);
  const qvhost::TripletLu lu(n, a.rows, a.cols, a.values);
  EXPECT_FALSE(lu.Factored());
  std::vector<double> x;
  EXPECT_FALSE(lu.Solve(std::vector<double>(static_cast<std::size_t>(n), 1.0), x));
}

// A wide row far smaller or larger than the rest: the complement's pivots
// are judged against the terms each entry was formed from, so a row of
// 1e-20s is no zero, and the matrix is taken apart and solved.
TEST(WideLu, WideRowsOfAnySizeAreNoZeros) {
  for (double size : {1e-20, 1e20}) {
    SCOPED_TRACE(size);
    const int n = 300;
    Triplets a = qvtest::Bordered(n, 2);
    for (std::size_t e = 0; e < a.values.size(); ++e)
      if (a.rows[e] == n - 1) a.values[e] *= size;
    const qvhost::TripletLu lu(n, a.rows, a.cols, a.values);
    ASSERT_TRUE(lu.Factored());
    EXPECT_TRUE(lu.TookWideRowsApart());
    std::vector<double> want(static_cast<std::size_t>(n), 1.0), x;
    const std::vector<double> b = a.Times(want);
    ASSERT_TRUE(lu.Solve(b, x));
    EXPECT_LE(a.BackwardError(x, b), 16 * std::numeric_limits<double>::epsilon());
  }
}

// Taken apart, the factors hold A11's L and U and the complement's k^2
// entries: Entries counts both (at least U's diagonal and the k^2).
TEST(WideLu, EntriesCountTheComplement) {
  const int n = 400, k = 40;
  const Triplets a = qvtest::Bordered(n, k);
  const qvhost::TripletLu lu(n, a.rows, a.cols, a.values);
  ASSERT_TRUE(lu.Factored());
  ASSERT_TRUE(lu.TookWideRowsApart());
  EXPECT_GE(lu.Entries(), static_cast<std::size_t>(k * k + (n - k)));
  EXPECT_LE(lu.Entries(), static_cast<std::size_t>(k * k) + 2 * lu.NonZeros());
}

// Wide rows with columns of their own (no narrow row reaches the columns
// paired with them) leave the matrix block triangular: each solve, either
// way, takes one solve with the narrow block, not two, and is backward
// stable. Where a narrow row reaches such a column, two are needed.
TEST(WideLu, ColumnsOfTheWideRowsOwnTakeOneNarrowSolve) {
  using Split = qvhost::WideSplit;
  const int n = 600, k = 6;
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "columns of their own" : "a narrow row reaches one");
    Triplets t = qvtest::Bordered(n, k);
    if (own) {
      // The last narrow row's entry in the first wide column dropped.
      const auto at = std::find_if(t.rows.begin(), t.rows.end(), [&](int i) { return i == n - k - 1; });
      const std::size_t p = static_cast<std::size_t>(at - t.rows.begin()) + 2;
      ASSERT_EQ(t.cols[p], n - k);
      t.values[p] = 0.0;
    }
    std::vector<Eigen::Triplet<double>> entries;
    for (std::size_t p = 0; p < t.values.size(); ++p)
      if (t.values[p] != 0.0) entries.emplace_back(t.rows[p], t.cols[p], t.values[p]);
    Split::Matrix a(n, n);
    a.setFromTriplets(entries.begin(), entries.end());
    a.makeCompressed();
    Split split;
    ASSERT_TRUE(split.Analyze(a, qvhost::RowWidths(a)));
    ASSERT_EQ(split.Factorize(a), Split::Outcome::kFactored);
    std::vector<double> want(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) want[static_cast<std::size_t>(j)] = std::cos(0.37 * j) + 2.0;
    int solves = 0;
    const long before = split.NarrowSolves();
    for (bool transposed : {false, true}) {
      const std::vector<double> b = t.Times(want, transposed);
      const Eigen::VectorXd x = split.Solve(Eigen::Map<const Eigen::VectorXd>(b.data(), n), transposed);
      ++solves;
      const std::vector<double> got(x.data(), x.data() + n);
      EXPECT_LE(t.BackwardError(got, b, transposed), 16 * std::numeric_limits<double>::epsilon()) << transposed;
    }
    EXPECT_EQ(split.NarrowSolves() - before, (own ? 1 : 2) * solves);
  }
}

// The split lays its blocks out to the sizes it counted from the rows'
// widths, which its caller counts: widths that are not the matrix's (a
// row's one more or one fewer, a narrow row counted wide, too few rows),
// rows chosen apart that are not one a row, and a matrix not compressed
// are refused, and nothing is written past a block; the matrix's own are
// laid out and factored.
TEST(WideLu, TheSplitRefusesWidthsThatAreNotTheMatrixs) {
  using Split = qvhost::WideSplit;
  const int n = 300;
  const Triplets t = qvtest::Bordered(n, 3);
  std::vector<Eigen::Triplet<double>> entries;
  for (std::size_t k = 0; k < t.values.size(); ++k) entries.emplace_back(t.rows[k], t.cols[k], t.values[k]);
  Split::Matrix a(n, n);
  a.setFromTriplets(entries.begin(), entries.end());
  a.makeCompressed();
  const std::vector<std::size_t> width = qvhost::RowWidths(a);
  Split split;
  ASSERT_TRUE(split.Analyze(a, width));
  ASSERT_EQ(split.Factorize(a), Split::Outcome::kFactored);
  struct Row {
    const char* what;
    std::size_t row;
    long change;
  };
  const std::vector<Row> table = {
      {"a narrow row one more", 5, 1},   {"a narrow row one fewer", 5, -1},     {"a wide row one more", 298, 1},
      {"a wide row one fewer", 298, -1}, {"a narrow row counted wide", 7, 150},
  };
  for (const Row& row : table) {
    std::vector<std::size_t> bad = width;
    bad[row.row] = static_cast<std::size_t>(static_cast<long>(bad[row.row]) + row.change);
    EXPECT_FALSE(split.Analyze(a, bad)) << row.what;
    EXPECT_EQ(split.Factorize(a), Split::Outcome::kUnsure) << row.what;
  }
  EXPECT_FALSE(split.Analyze(a, std::vector<std::size_t>(width.begin(), width.end() - 1)));
  Split::Matrix loose = a;
  loose.uncompress();
  EXPECT_FALSE(split.Analyze(loose, width));
  ASSERT_TRUE(split.Analyze(a, width));
  EXPECT_EQ(split.Factorize(a), Split::Outcome::kFactored);
  std::vector<char> apart(width.size(), 0);
  for (std::size_t i = 0; i < width.size(); ++i) apart[i] = width[i] > qvhost::kWideRow;
  const std::vector<char> shorter(apart.begin(), apart.end() - 1);
  EXPECT_FALSE(split.Analyze(a, width, &shorter));
  EXPECT_EQ(split.Factorize(a), Split::Outcome::kUnsure);
  ASSERT_TRUE(split.Analyze(a, width, &apart));
  EXPECT_EQ(split.Factorize(a), Split::Outcome::kFactored);
}

}  // namespace
