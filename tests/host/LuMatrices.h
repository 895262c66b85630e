// Sparse matrices as triplets, what the LU tests measure of their solves,
// and the determinacy check's shapes that its benchmark shares.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "tests/support/SplitMix.h"

namespace qvtest {

// A square matrix as triplets.
struct Triplets {
  int n = 0;
  std::vector<int> rows, cols;
  std::vector<double> values;
  void Add(int i, int j, double v) {
    rows.push_back(i);
    cols.push_back(j);
    values.push_back(v);
  }
  // A x, or A' x.
  std::vector<double> Times(const std::vector<double>& x, bool transposed = false) const {
    std::vector<double> y(static_cast<std::size_t>(n), 0.0);
    for (std::size_t k = 0; k < values.size(); ++k) {
      const std::size_t i = static_cast<std::size_t>(transposed ? cols[k] : rows[k]);
      const std::size_t j = static_cast<std::size_t>(transposed ? rows[k] : cols[k]);
      y[i] += values[k] * x[j];
    }
    return y;
  }
  // |b - A x| / (|A| |x| + |b|), infinity norms (A' where transposed).
  double BackwardError(const std::vector<double>& x, const std::vector<double>& b, bool transposed = false) const {
    std::vector<double> sums(static_cast<std::size_t>(n), 0.0);
    for (std::size_t k = 0; k < values.size(); ++k)
      sums[static_cast<std::size_t>(transposed ? cols[k] : rows[k])] += std::fabs(values[k]);
    const std::vector<double> ax = Times(x, transposed);
    double residual = 0.0, xs = 0.0, bs = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
      residual = std::max(residual, std::fabs(b[i] - ax[i]));
      xs = std::max(xs, std::fabs(x[i]));
      bs = std::max(bs, std::fabs(b[i]));
    }
    return residual / (*std::max_element(sums.begin(), sums.end()) * xs + bs);
  }
};

// A tridiagonal block of n - k rows, each 4 on the diagonal and -1 beside
// it, and k rows over every column (wide where n passes 100), their entries
// `scale` times 2 + cos(...).
inline Triplets Bordered(int n, int k, double scale = 1.0) {
  Triplets a;
  a.n = n;
  for (int i = 0; i < n - k; ++i) {
    if (i > 0) a.Add(i, i - 1, -1.0);
    a.Add(i, i, 4.0);
    if (i + 1 < n) a.Add(i, i + 1, -1.0);
  }
  for (int r = 0; r < k; ++r)
    for (int j = 0; j < n; ++j) a.Add(n - k + r, j, scale * (2.0 + std::cos(0.3 * (r + 1) * j + r)));
  return a;
}

// Where a band's wide rows stand among its rows.
enum class WideAt { kEnd, kAmong, kStart };

// n rows: a band of half-width `half` (its diagonal the largest entry of
// each narrow row) and k wide rows over every `every`-th column, their
// entries `scale` times a draw from [0.5, 1.5), standing at the end, spread
// among the band's rows, or first. The band's rows leave k columns over,
// which the wide rows pair with: where they stand, and whether the band's
// rows reach them, decides which side of the split meets few columns.
inline Triplets BandWithWideRows(int n, int half, int k, WideAt at, double scale = 1.0, int every = 1,
                                 std::uint64_t seed = 7) {
  SplitMix random{seed};
  std::vector<char> wide(static_cast<std::size_t>(n), 0);
  for (int r = 0; r < k; ++r)
    wide[static_cast<std::size_t>(at == WideAt::kEnd ? n - k + r
                                  : at == WideAt::kStart
                                      ? r
                                      : static_cast<int>(static_cast<long long>(r) * n / k) + n / (2 * k))] = 1;
  Triplets a;
  a.n = n;
  int r = 0;
  for (int i = 0; i < n; ++i) {
    if (wide[static_cast<std::size_t>(i)]) {
      for (int j = r % every; j < n; j += every) a.Add(i, j, scale * random.Uniform(0.5, 1.5));
      ++r;
      continue;
    }
    for (int j = std::max(0, i - half); j <= std::min(n - 1, i + half); ++j)
      a.Add(i, j, j == i ? 2.0 * half + 2.0 : random.Uniform(-1.3, 0.7));
  }
  return a;
}

// A matrix of any shape as triplets (duplicates add up).
struct Rectangular {
  int rows = 0, n = 0;
  std::vector<int> rowOf, colOf;
  std::vector<double> values;
  void Add(int i, int j, double v) {
    rowOf.push_back(i);
    colOf.push_back(j);
    values.push_back(v);
  }
};

// m's rows and columns shuffled by `seed`; colAt[j] is where column j went.
inline Rectangular Shuffled(const Rectangular& m, std::uint64_t seed, std::vector<int>* colAt = nullptr) {
  SplitMix random{seed};
  std::vector<int> rowTo(static_cast<std::size_t>(m.rows)), colTo(static_cast<std::size_t>(m.n));
  std::iota(rowTo.begin(), rowTo.end(), 0);
  std::iota(colTo.begin(), colTo.end(), 0);
  for (int i = m.rows - 1; i > 0; --i)
    std::swap(rowTo[static_cast<std::size_t>(i)], rowTo[static_cast<std::size_t>(random.Below(i + 1))]);
  for (int j = m.n - 1; j > 0; --j)
    std::swap(colTo[static_cast<std::size_t>(j)], colTo[static_cast<std::size_t>(random.Below(j + 1))]);
  Rectangular s;
  s.rows = m.rows;
  s.n = m.n;
  for (std::size_t k = 0; k < m.values.size(); ++k)
    s.Add(rowTo[static_cast<std::size_t>(m.rowOf[k])], colTo[static_cast<std::size_t>(m.colOf[k])], m.values[k]);
  if (colAt != nullptr) *colAt = colTo;
  return s;
}

// n columns, a chain (1 on a column's own row, 0.5 on the next) but for
// `pairs` blocks [1 1; 1 1 + d] spread among them (each block's least
// singular value about d / 2), whose columns go to `paired`.
inline Rectangular ChainWithPairs(int n, int pairs, double d, std::vector<int>* paired = nullptr) {
  Rectangular m;
  m.rows = m.n = n;
  const int stride = n / pairs / 2 * 2;
  std::vector<char> inPair(static_cast<std::size_t>(n), 0);
  for (int k = 0; k < pairs; ++k) {
    const int a = k * stride;
    inPair[static_cast<std::size_t>(a)] = inPair[static_cast<std::size_t>(a + 1)] = 1;
    m.Add(a, a, 1.0);
    m.Add(a + 1, a, 1.0);
    m.Add(a, a + 1, 1.0);
    m.Add(a + 1, a + 1, 1.0 + d);
    if (paired != nullptr) paired->insert(paired->end(), {a, a + 1});
  }
  for (int j = 0; j < n; ++j) {
    if (inPair[static_cast<std::size_t>(j)]) continue;
    m.Add(j, j, 1.0);
    if (j + 1 < n && !inPair[static_cast<std::size_t>(j + 1)]) m.Add(j + 1, j, 0.5);
  }
  return m;
}

}  // namespace qvtest
