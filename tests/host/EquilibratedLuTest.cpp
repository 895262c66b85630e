// The host's square LU judges a matrix singular to working precision on the
// matrix with its rows and columns equilibrated, from that matrix's own
// factors: held to the equilibrated condition number computed densely, on
// exact dependences hidden by any scaling, on the classic ill-conditioned
// matrices, and on a random suite with and without wide rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "LuMatrices.h"
#include "qvhost/TripletLu.h"
#include "tests/support/SplitMix.h"

namespace {

using qvtest::SplitMix;
using qvtest::Triplets;

const double kEps = std::numeric_limits<double>::epsilon();
// Where the reciprocal condition meets the unit roundoff.
const double kLine = 2.0 / kEps;

// A dense n x n matrix, row-major.
struct Dense {
  int n = 0;
  std::vector<double> a;
  double& operator()(int i, int j) { return a[static_cast<std::size_t>(i) * n + j]; }
  double operator()(int i, int j) const { return a[static_cast<std::size_t>(i) * n + j]; }
  Triplets AsTriplets() const {
    Triplets t;
    t.n = n;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if ((*this)(i, j) != 0.0) t.Add(i, j, (*this)(i, j));
    return t;
  }
};

// kappa_1 of the matrix with its rows, then its columns, scaled to a
// largest entry of 1, from its inverse by Gaussian elimination with
// partial pivoting in extended precision; HUGE_VAL where a pivot is zero.
double EquilibratedCondition(const Dense& m) {
  using Real = long double;
  const int n = m.n;
  std::vector<Real> a(m.a.begin(), m.a.end());
  auto at = [&](int i, int j) -> Real& { return a[static_cast<std::size_t>(i) * n + j]; };
  for (int i = 0; i < n; ++i) {
    Real largest = 0;
    for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(at(i, j)));
    if (largest == 0) return HUGE_VAL;
    for (int j = 0; j < n; ++j) at(i, j) /= largest;
  }
  Real norm = 0;
  for (int j = 0; j < n; ++j) {
    Real largest = 0;
    for (int i = 0; i < n; ++i) largest = std::max(largest, std::fabs(at(i, j)));
    if (largest == 0) return HUGE_VAL;
    Real sum = 0;
    for (int i = 0; i < n; ++i) sum += std::fabs(at(i, j) /= largest);
    norm = std::max(norm, sum);
  }
  // [a | I] to [I | a^-1].
  std::vector<Real> inverse(static_cast<std::size_t>(n) * n, 0);
  auto inv = [&](int i, int j) -> Real& { return inverse[static_cast<std::size_t>(i) * n + j]; };
  for (int i = 0; i < n; ++i) inv(i, i) = 1;
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int i = c + 1; i < n; ++i)
      if (std::fabs(at(i, c)) > std::fabs(at(pivot, c))) pivot = i;
    if (at(pivot, c) == 0) return HUGE_VAL;
    for (int j = 0; j < n; ++j) {
      std::swap(at(c, j), at(pivot, j));
      std::swap(inv(c, j), inv(pivot, j));
    }
    for (int i = 0; i < n; ++i) {
      if (i == c || at(i, c) == 0) continue;
      const Real f = at(i, c) / at(c, c);
      for (int j = c; j < n; ++j) at(i, j) -= f * at(c, j);
      for (int j = 0; j < n; ++j) inv(i, j) -= f * inv(c, j);
    }
  }
  Real inverseNorm = 0;
  for (int j = 0; j < n; ++j) {
    Real sum = 0;
    for (int i = 0; i < n; ++i) sum += std::fabs(inv(i, j) / at(i, i));
    inverseNorm = std::max(inverseNorm, sum);
  }
  return static_cast<double>(norm * inverseNorm);
}

// n columns of small integers: each row a diagonal entry and `perRow` others
// at random, and the last k rows over every column.
Dense IntegerMatrix(int n, int k, int perRow, SplitMix& random) {
  Dense m{n, std::vector<double>(static_cast<std::size_t>(n) * n, 0.0)};
  auto draw = [&random] {
    const int v = random.Below(17) - 8;
    return static_cast<double>(v == 0 ? 9 : v);
  };
  for (int i = 0; i < n - k; ++i) {
    m(i, i) = 10.0 + random.Below(8);
    for (int e = 0; e < perRow; ++e) m(i, random.Below(n)) = draw();
  }
  for (int i = n - k; i < n; ++i)
    for (int j = 0; j < n; ++j) m(i, j) = draw();
  return m;
}

// Column j as alpha times column p plus beta times column q, exactly (small
// integers), and then `off` times a spread of its own entries.
void Combine(Dense& m, int j, int p, int q, double alpha, double beta, double off) {
  for (int i = 0; i < m.n; ++i) {
    const double own = m(i, j);
    m(i, j) = alpha * m(i, p) + beta * m(i, q) + off * own;
  }
}

// Rows and columns each times 10^U(-e, e).
void Grade(Dense& m, double e, SplitMix& random) {
  std::vector<double> column(static_cast<std::size_t>(m.n));
  for (double& c : column) c = std::pow(10.0, random.Uniform(-e, e));
  for (int i = 0; i < m.n; ++i) {
    const double row = std::pow(10.0, random.Uniform(-e, e));
    for (int j = 0; j < m.n; ++j) m(i, j) = m(i, j) * row * column[static_cast<std::size_t>(j)];
  }
}

std::vector<double> Spread(int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) v[static_cast<std::size_t>(j)] = std::cos(0.37 * j) + 2.0;
  return v;
}

// Each solve, forward and transposed, reaches the rule (256 units of
// rounding), as the test measures it.
void ExpectSolved(const qvhost::TripletLu& lu, const Triplets& a, const std::string& what) {
  const std::vector<double> b = Spread(a.n);
  for (bool transposed : {false, true}) {
    std::vector<double> x;
    ASSERT_TRUE(lu.Solve(b, x, transposed)) << what << (transposed ? ", transposed" : "");
    EXPECT_LE(a.BackwardError(x, b, transposed), 256 * kEps) << what << (transposed ? ", transposed" : "");
  }
}

// A column an exact combination of two others over every row, the rows and
// columns then scaled at random by up to 10^3 to 10^12: rounded, the
// matrix is singular to working precision (its equilibrated condition 7e16
// and more). Its own LU's condition estimate is exact for its factors, but
// they stand for a neighbour of it, of condition near 2e15; with the
// factors of the equilibrated matrix, every one is refused, with dense rows
// or without, by either plan. Unscaled, the same matrices with the column
// one part in a million off are regular, and are solved.
TEST(EquilibratedLu, ExactDependencesUnderAnyScalingAreRefused) {
  struct Shape {
    int n, k;
  };
  const std::vector<Shape> shapes = {{20, 0}, {20, 3}, {60, 0}, {60, 3}, {150, 0}, {150, 3}, {300, 2}};
  int refused = 0, cases = 0;
  SplitMix random{87};
  for (const Shape& shape : shapes)
    for (double e : {0.0, 3.0, 6.0, 12.0})
      for (int draw = 0; draw < 6; ++draw) {
        Dense m = IntegerMatrix(shape.n, shape.k, 3, random);
        const int j = random.Below(shape.n);
        const int p = (j + 1 + random.Below(shape.n - 1)) % shape.n;
        int q = random.Below(shape.n);
        while (q == j || q == p) q = random.Below(shape.n);
        const double alpha = 1 + random.Below(3), beta = -1 - random.Below(3);
        Dense near = m;
        Combine(m, j, p, q, alpha, beta, 0.0);
        Combine(near, j, p, q, alpha, beta, 1e-6);
        SplitMix grading = random;
        Grade(m, e, grading);
        grading = random;
        Grade(near, e, grading);
        random.Next();
        const std::string what = std::to_string(shape.n) + " columns, " + std::to_string(shape.k) +
                                 " dense rows, graded 10^" + std::to_string(static_cast<int>(e)) + ", draw " +
                                 std::to_string(draw);
        const Triplets a = m.AsTriplets();
        const qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
        ++cases;
        if (!lu.Factored()) ++refused;
        EXPECT_FALSE(lu.Factored()) << what << ": condition estimate " << lu.ConditionEstimate();
        if (shape.n <= 60) {
          EXPECT_GT(EquilibratedCondition(m), kLine) << what;
        }
        // Graded, the column one part in a million off may be as near
        // singular as the exact one: the suite below holds those to the
        // reference.
        if (e > 0.0) continue;
        const Triplets b = near.AsTriplets();
        const qvhost::TripletLu regular(b.n, b.rows, b.cols, b.values);
        ASSERT_TRUE(regular.Factored()) << what << ", 1e-6 off";
        ExpectSolved(regular, b, what + ", 1e-6 off");
      }
  EXPECT_EQ(refused, cases);
}

// Kahan's, Hilbert's and Wilkinson's matrices, whose conditions run up to
// 1e15, and the same with their rows and columns graded from 1e-12 to
// 1e12: the equilibrated condition is under the line, and each is factored
// and solved to a backward error of a few units of rounding.
TEST(EquilibratedLu, IllConditionedRegularMatricesAreSolved) {
  auto kahan = [](int n, double theta) {
    Dense m{n, std::vector<double>(static_cast<std::size_t>(n) * n, 0.0)};
    const double s = std::sin(theta), c = std::cos(theta);
    for (int i = 0; i < n; ++i) {
      const double row = std::pow(s, i);
      m(i, i) = row;
      for (int j = i + 1; j < n; ++j) m(i, j) = -c * row;
    }
    return m;
  };
  auto hilbert = [](int n) {
    Dense m{n, std::vector<double>(static_cast<std::size_t>(n) * n, 0.0)};
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) m(i, j) = 1.0 / (i + j + 1);
    return m;
  };
  // 1 on the diagonal, -1 below it, 1 in the last column: partial pivoting
  // in its own order doubles the last column a row.
  auto wilkinson = [](int n) {
    Triplets a;
    a.n = n;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < i; ++j) a.Add(i, j, -1.0);
      if (i + 1 < n) a.Add(i, i, 1.0);
      a.Add(i, n - 1, 1.0);
    }
    return a;
  };
  // Rows from 1e-12 to 1e12 down the matrix, columns from 1e12 to 1e-12.
  auto graded = [](Triplets a) {
    for (std::size_t k = 0; k < a.values.size(); ++k)
      a.values[k] *=
          std::pow(10.0, -12.0 + 24.0 * a.rows[k] / (a.n - 1)) * std::pow(10.0, 12.0 - 24.0 * a.cols[k] / (a.n - 1));
    return a;
  };
  struct Row {
    std::string what;
    Triplets a;
    double condition;  // the equilibrated condition, densely; 0 where not computed
  };
  std::vector<Row> table;
  for (const auto& named : {std::make_pair(std::string("Kahan 60"), kahan(60, 1.1)),
                            std::make_pair(std::string("Kahan 90"), kahan(90, 1.25)),
                            std::make_pair(std::string("Hilbert 11"), hilbert(11))})
    table.push_back({named.first, named.second.AsTriplets(), EquilibratedCondition(named.second)});
  for (int n : {100, 600}) table.push_back({"Wilkinson " + std::to_string(n), wilkinson(n), 0.0});
  const std::size_t plain = table.size();
  table.push_back({"Wilkinson 2000", wilkinson(2000), 0.0});
  for (std::size_t r = 0; r < plain; ++r) table.push_back({table[r].what + ", graded", graded(table[r].a), 0.0});
  double largest = 0.0;
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    if (row.condition > 0.0) {
      EXPECT_LT(row.condition, kLine / 8);
      largest = std::max(largest, row.condition);
    }
    const qvhost::TripletLu lu(row.a.n, row.a.rows, row.a.cols, row.a.values);
    ASSERT_TRUE(lu.Factored());
    ExpectSolved(lu, row.a, row.what);
  }
  // The table reaches the conditions that matter.
  EXPECT_GT(largest, 1e14);
}

// A random suite held to the dense reference: matrices of 10 to 160
// columns, without and with dense rows (wide past 100 entries: taken apart),
// a column an exact or a near combination of two others (1e-4 to 1e-15 off)
// or none, rows and columns graded up to 10^±9. Whatever the equilibrated
// condition is past ten times the line is refused; whatever it is under a
// tenth of it is factored and solved; between, either, and a solve is held
// to the rule.
TEST(EquilibratedLu, VerdictsFollowTheDenseReference) {
  SplitMix random{2026};
  int refused = 0, solved = 0, apart = 0;
  for (int draw = 0; draw < 96; ++draw) {
    const bool large = draw % 4 == 3;
    const int n = large ? 110 + random.Below(50) : 10 + random.Below(51);
    const int k = draw % 2 == 1 ? 1 + random.Below(4) : 0;
    Dense m = IntegerMatrix(n, k, 2 + random.Below(3), random);
    const int kind = random.Below(3);
    if (kind > 0) {
      const int j = random.Below(n), p = (j + 1) % n, q = (j + 2) % n;
      const double off = kind == 1 ? 0.0 : std::pow(10.0, -random.Uniform(4.0, 15.0));
      // Drawn apart, in the order gcc took them: a call's arguments are
      // evaluated in no set order, and clang built other matrices.
      const double second = -1.0 - random.Below(3), first = 1.0 + random.Below(3);
      Combine(m, j, p, q, first, second, off);
    }
    Grade(m, random.Uniform(0.0, 9.0), random);
    const double condition = EquilibratedCondition(m);
    const Triplets a = m.AsTriplets();
    const qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
    const std::string what = "draw " + std::to_string(draw) + ", " + std::to_string(n) + " columns, " +
                             std::to_string(k) + " dense rows, condition " + std::to_string(condition);
    if (condition > 10 * kLine) {
      EXPECT_FALSE(lu.Factored()) << what << ": estimate " << lu.ConditionEstimate();
    } else if (condition < kLine / 10) {
      EXPECT_TRUE(lu.Factored()) << what;
    }
    if (lu.Factored()) {
      ExpectSolved(lu, a, what);
      ++solved;
      if (lu.TookWideRowsApart()) ++apart;
    } else {
      ++refused;
    }
  }
  // Both verdicts are met, many times.
  EXPECT_GT(refused, 20);
  EXPECT_GT(solved, 40);
  EXPECT_GT(apart, 5);
}

}  // namespace
