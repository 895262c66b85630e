// The determinacy check's random suite: band matrices of any shape with
// loose or nearly loose directions planted, graded and shuffled, and what a
// dense singular value decomposition says of them. The test holds the
// check to it on the smaller members, the benchmark times the large ones.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <eigen3/Eigen/Dense>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/LuMatrices.h"
#include "tests/support/SplitMix.h"

namespace qvtest {

// What is planted: nothing; columns each replaced by an integer combination
// of two others (exact); or by such a combination plus `size` on a row of
// their own (near); or 2x2 blocks [1 1; 1 1 + size] standing alone
// (pairs, each with a least singular value of about size / 2).
enum class Plant { kNothing, kExact, kNear, kPairs };

struct SuiteCase {
  int n = 10;          // columns
  int extraRows = 0;   // rows past the columns (tall)
  int half = 2;        // the band's half-width
  int denseRows = 0;   // band rows replaced by rows over every column
  double grade = 0.0;  // rows and columns scaled by 10^U(-grade, grade)
  Plant plant = Plant::kNothing;
  int count = 0;      // dependences or pairs planted
  double size = 0.0;  // near dependences' and pairs' d
  std::uint64_t seed = 1;
  // Tied into one part (Tie) before the shuffle: the pairs stand apart.
  bool tied = false;
  std::string Name() const {
    const char* plants[] = {"nothing", "exact", "near", "pairs"};
    char text[200];
    std::snprintf(text, sizeof text,
                  "%d columns, %d rows more, half-width %d, %d dense rows, graded 1e%g, %d %s at %g, seed %llu", n,
                  extraRows, half, denseRows, grade, count, plants[static_cast<int>(plant)], size,
                  static_cast<unsigned long long>(seed));
    return text;
  }
};

// m's columns tied into one part by an entry of 1e-20 each, on a row of
// the next column: no singular value moves by more than 1e-19, and the
// check takes the matrix whole, as it does a matrix that entries join.
// Before a shuffle, so that the ties are local and fill nothing in.
inline void Tie(Rectangular& m) {
  std::vector<int> rowIn(static_cast<std::size_t>(m.n), -1);
  for (std::size_t k = 0; k < m.values.size(); ++k) rowIn[static_cast<std::size_t>(m.colOf[k])] = m.rowOf[k];
  for (int j = 0; j + 1 < m.n; ++j)
    if (rowIn[static_cast<std::size_t>(j + 1)] >= 0) m.Add(rowIn[static_cast<std::size_t>(j + 1)], j, 1e-20);
}

// The case's matrix, rows and columns shuffled. Each band column is
// diagonally dominant on its own row, so that what is loose is what was
// planted (and what the grading makes small).
// `planted`, where given, gets the columns of the exact dependences'
// directions (sorted, as shuffled).
inline Rectangular SuiteMatrix(const SuiteCase& c, std::vector<int>* planted = nullptr) {
  SplitMix random{c.seed};
  const int n = c.n, m = n + c.extraRows;
  std::vector<std::vector<std::pair<int, double>>> columns(static_cast<std::size_t>(n));
  std::vector<char> alone(static_cast<std::size_t>(m), 0);
  const int pairs = c.plant == Plant::kPairs ? c.count : 0;
  const int stride = pairs > 0 ? std::max(2, n / pairs / 2 * 2) : 0;
  for (int k = 0; k < pairs; ++k)
    alone[static_cast<std::size_t>(k * stride)] = alone[static_cast<std::size_t>(k * stride + 1)] = 1;
  for (int j = 0; j < n; ++j) {
    auto& column = columns[static_cast<std::size_t>(j)];
    if (alone[static_cast<std::size_t>(j)]) continue;
    const double own = random.Uniform(2.0 * c.half + 1.0, 2.0 * c.half + 2.0);
    column.emplace_back(j, random.Below(2) ? own : -own);
    for (int i = std::max(0, j - c.half); i <= std::min(m - 1, j + c.half); ++i)
      if (i != j && !alone[static_cast<std::size_t>(i)]) column.emplace_back(i, random.Uniform(-1.0, 1.0));
    // A tall matrix's rows past the columns: an entry in each column that
    // reaches them at random.
    // The value drawn before the row: a call's arguments are evaluated in
    // no set order, and gcc and clang built different matrices from one seed.
    if (c.extraRows > 0 && random.Below(4) == 0) {
      const double value = random.Uniform(-1.0, 1.0);
      column.emplace_back(n + random.Below(c.extraRows), value);
    }
  }
  for (int k = 0; k < pairs; ++k) {
    const int a = k * stride;
    columns[static_cast<std::size_t>(a)] = {{a, 1.0}, {a + 1, 1.0}};
    columns[static_cast<std::size_t>(a + 1)] = {{a, 1.0}, {a + 1, 1.0 + c.size}};
  }
  // Dense rows: band rows (none of a pair's) given an entry in every column.
  std::vector<int> denseAt;
  for (int r = 0; r < c.denseRows; ++r) {
    int i = static_cast<int>((static_cast<long long>(r) * n) / std::max(1, c.denseRows)) + 1;
    while (i < n && alone[static_cast<std::size_t>(i)]) ++i;
    if (i < n) denseAt.push_back(i);
  }
  for (int i : denseAt)
    for (int j = 0; j < n; ++j) {
      auto& column = columns[static_cast<std::size_t>(j)];
      column.erase(
          std::remove_if(column.begin(), column.end(), [i](const std::pair<int, double>& e) { return e.first == i; }),
          column.end());
      column.emplace_back(i, random.Uniform(0.5, 1.5));
    }
  if (c.plant == Plant::kExact || c.plant == Plant::kNear) {
    const int stride2 = std::max(3, n / std::max(1, c.count));
    for (int k = 0; k < c.count; ++k) {
      const int d = k * stride2, p = std::min(n - 1, d + 1), q = std::min(n - 1, d + 2);
      if (p == d || q == p) break;
      const double a = 1 + random.Below(3), b = -(1 + random.Below(3));
      if (planted != nullptr) planted->insert(planted->end(), {d, p, q});
      std::vector<double> dense(static_cast<std::size_t>(m), 0.0);
      for (const auto& e : columns[static_cast<std::size_t>(p)])
        dense[static_cast<std::size_t>(e.first)] += a * e.second;
      for (const auto& e : columns[static_cast<std::size_t>(q)])
        dense[static_cast<std::size_t>(e.first)] += b * e.second;
      if (c.plant == Plant::kNear) dense[static_cast<std::size_t>(d)] += c.size;
      auto& column = columns[static_cast<std::size_t>(d)];
      column.clear();
      for (int i = 0; i < m; ++i)
        if (dense[static_cast<std::size_t>(i)] != 0.0) column.emplace_back(i, dense[static_cast<std::size_t>(i)]);
    }
  }
  std::vector<double> rowScale(static_cast<std::size_t>(m), 1.0), colScale(static_cast<std::size_t>(n), 1.0);
  if (c.grade > 0.0) {
    for (double& s : rowScale) s = std::pow(10.0, random.Uniform(-c.grade, c.grade));
    for (double& s : colScale) s = std::pow(10.0, random.Uniform(-c.grade, c.grade));
  }
  Rectangular a;
  a.rows = m;
  a.n = n;
  for (int j = 0; j < n; ++j)
    for (const auto& e : columns[static_cast<std::size_t>(j)])
      a.Add(e.first, j, e.second * rowScale[static_cast<std::size_t>(e.first)] * colScale[static_cast<std::size_t>(j)]);
  if (c.tied) Tie(a);
  std::vector<int> colAt;
  Rectangular shuffled = Shuffled(a, c.seed + 1, &colAt);
  if (planted != nullptr) {
    for (int& j : *planted) j = colAt[static_cast<std::size_t>(j)];
    std::sort(planted->begin(), planted->end());
  }
  return shuffled;
}

// A dense singular value decomposition accurate to each value's own size
// where rows and columns are graded (Drmac and Veselic's preconditioning):
// rows sorted by size, a QR with column pivoting, then Jacobi on R'.
// Jacobi on the graded matrix itself is accurate only to its norm: among
// entries up to 1e4 it gave the least values 7.9e-14 and 2.2e-13 for
// 6.1e-16 and 1.0e-13 (as 80-bit long double arithmetic has them), their
// directions over other columns. Jacobi, not BDCSVD: on graded matrices
// BDCSVD gave 0 for a least value of 2e-10. `dense` has at least as many
// rows as columns.
struct GradedSvd {
  Eigen::VectorXd sigma;  // decreasing
  Eigen::MatrixXd v;      // the right singular vectors, where asked for
};

inline GradedSvd GradedDecomposition(const Eigen::MatrixXd& dense, bool vectors) {
  const Eigen::Index m = dense.rows(), n = dense.cols();
  const Eigen::VectorXd size = dense.rowwise().lpNorm<Eigen::Infinity>();
  std::vector<Eigen::Index> order(static_cast<std::size_t>(m));
  std::iota(order.begin(), order.end(), Eigen::Index{0});
  std::stable_sort(order.begin(), order.end(), [&](Eigen::Index x, Eigen::Index y) { return size[x] > size[y]; });
  Eigen::MatrixXd sorted(m, n);
  for (Eigen::Index i = 0; i < m; ++i) sorted.row(i) = dense.row(order[static_cast<std::size_t>(i)]);
  const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(sorted);
  const Eigen::MatrixXd rt = qr.matrixR().topRows(n).triangularView<Eigen::Upper>().toDenseMatrix().transpose();
  // A P = Q R and R' = U S V', so A's right singular vectors are P U.
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(rt, vectors ? Eigen::ComputeFullU : 0);
  GradedSvd result;
  result.sigma = svd.singularValues();
  if (vectors) result.v = qr.colsPermutation() * svd.matrixU();
  return result;
}

// What a dense decomposition says: the least singular value, and each
// column's part in the space of the directions at most `line` (the norm
// of its unit vector's projection there).
struct DenseVerdict {
  double least = 0.0, nextAbove = 0.0;
  std::vector<double> share;
};

inline DenseVerdict DenseReference(const Rectangular& a, double line) {
  Eigen::MatrixXd dense = Eigen::MatrixXd::Zero(std::max(a.rows, a.n), a.n);
  for (std::size_t k = 0; k < a.values.size(); ++k) dense(a.rowOf[k], a.colOf[k]) += a.values[k];
  const GradedSvd svd = GradedDecomposition(dense, true);
  const Eigen::VectorXd& sigma = svd.sigma;
  DenseVerdict verdict;
  verdict.least = sigma[a.n - 1];
  verdict.nextAbove = HUGE_VAL;
  verdict.share.assign(static_cast<std::size_t>(a.n), 0.0);
  for (Eigen::Index k = 0; k < a.n; ++k) {
    if (sigma[k] > line) {
      verdict.nextAbove = std::min(verdict.nextAbove, sigma[k]);
      continue;
    }
    for (Eigen::Index j = 0; j < a.n; ++j) verdict.share[static_cast<std::size_t>(j)] += svd.v(j, k) * svd.v(j, k);
  }
  for (double& s : verdict.share) s = std::sqrt(s);
  return verdict;
}

}  // namespace qvtest
