// Square sparse matrices as triplets, and what the LU tests measure of
// their solves.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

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
    a.Add(i, i + 1, -1.0);
  }
  for (int r = 0; r < k; ++r)
    for (int j = 0; j < n; ++j) a.Add(n - k + r, j, scale * (2.0 + std::cos(0.3 * (r + 1) * j + r)));
  return a;
}

}  // namespace qvtest
