// The sparse LU for square systems with wide rows, shared by Newton's step
// and the determinacy check.
#pragma once

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <Eigen/SparseLU>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "qvhost/Solver.h"

namespace qvhost {

// Entries past which a row is wide.
constexpr std::size_t kWideRow = 100;

// The entries of each row of `a` (explicit zeros counted).
inline std::vector<std::size_t> RowWidths(const Eigen::SparseMatrix<double, Eigen::ColMajor, int>& a) {
  std::vector<std::size_t> width(static_cast<std::size_t>(a.rows()), 0);
  for (Eigen::Index j = 0; j < a.outerSize(); ++j)
    for (Eigen::SparseMatrix<double, Eigen::ColMajor, int>::InnerIterator it(a, j); it; ++it)
      ++width[static_cast<std::size_t>(it.row())];
  return width;
}

// Whether a row of `a` has more than kWideRow entries.
inline bool HasWideRow(const Eigen::SparseMatrix<double, Eigen::ColMajor, int>& a) {
  for (std::size_t w : RowWidths(a))
    if (w > kWideRow) return true;
  return false;
}

// A row over many unknowns (a species' net rate over every reaction that
// takes it) is dense. Chosen as a pivot by partial pivoting, it fills every
// row below it, and the factorisation costs the square of its width. Here
// the k wide rows are taken apart: a maximum matching pairs every narrow row
// with a column, the k columns left over are paired with the wide rows, and
//   A = [A11 A12; A21 A22]   (narrow rows and their columns first)
// is factored as A11's sparse LU (COLAMD order, partial pivoting: no dense
// row to pivot on) and the k x k dense Schur complement
//   S = A22 - A21 A11^-1 A12
// with partial pivoting, formed by k solves with A11. L+U holds A11's
// factors and k^2 entries: a cost that follows the nonzeros for a few wide
// rows. A block LU is backward stable only where A11 is well placed, so
// every factorisation solves a system of its own making and every solve is
// checked: a normwise backward error |b - A x| / (|A| |x| + |b|) (infinity
// norms) over kTrustedError takes one step of iterative refinement; a
// factorisation that still misses is redone as the whole matrix's sparse LU
// with partial pivoting (COLAMD order), as is one whose A11 is singular or
// whose narrow rows cannot all be matched. A solve that still misses
// after refinement reports failure.
class WideLu {
 public:
  using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

  // Wide rows past which the Schur complement's k solves and k^2 entries
  // cost more than the whole matrix's LU is likely to.
  static constexpr std::size_t kMostWideRows = 256;
  // The backward error a solve must reach.
  static constexpr double kTrustedError = 256 * std::numeric_limits<double>::epsilon();

  // The rows' and columns' places, for every matrix of a's pattern. The
  // matching prefers each narrow row's larger entries of `a`.
  void Analyze(const Matrix& a) {
    n_ = a.rows();
    analysedSplit_ = Split(a);
    if (analysedSplit_) lu11_.analyzePattern(Block11(a));
    wholeAnalysed_ = false;
  }

  // False where the factors fail: a zero pivot, or factors that do not
  // solve a system made from `a` to kTrustedError even after refinement.
  bool Factorize(const Matrix& a) {
    a_ = a;
    a_.makeCompressed();
    factored_ = false;
    std::vector<double> rowSum(static_cast<std::size_t>(n_), 0.0);
    normColumns_ = 0.0;
    for (Eigen::Index j = 0; j < a_.outerSize(); ++j) {
      double columnSum = 0.0;
      for (Matrix::InnerIterator it(a_, j); it; ++it) {
        rowSum[static_cast<std::size_t>(it.row())] += std::fabs(it.value());
        columnSum += std::fabs(it.value());
      }
      normColumns_ = std::max(normColumns_, columnSum);
    }
    normRows_ = rowSum.empty() ? 0.0 : *std::max_element(rowSum.begin(), rowSum.end());
    if (!std::isfinite(normRows_) || !std::isfinite(normColumns_)) return false;
    split_ = analysedSplit_ && FactorSplit();
    if (split_ && TrustedOnTrial()) return (factored_ = true);
    split_ = false;
    if (!wholeAnalysed_) {
      whole_.analyzePattern(a_);
      wholeAnalysed_ = true;
    }
    whole_.factorize(a_);
    return (factored_ = whole_.info() == Eigen::Success && TrustedOnTrial());
  }

  // The solution d of a d = rhs; false where the solve fails (no factors,
  // or a backward error over kTrustedError after a step of refinement).
  bool Solve(const Eigen::VectorXd& rhs, Eigen::VectorXd& d) const { return Usable(rhs, d) && Checked(rhs, d, false); }

  // The solution y of a' y = rhs; false as Solve.
  bool SolveTransposed(const Eigen::VectorXd& rhs, Eigen::VectorXd& y) const {
    return Usable(rhs, y) && Checked(rhs, y, true);
  }
  Eigen::VectorXd SolveTransposed(const Eigen::VectorXd& rhs) const {
    Eigen::VectorXd y;
    SolveTransposed(rhs, y);
    return y;
  }

  // Entries of the last factors: L and U of the sparse LU, and the Schur
  // complement's k^2 where the wide rows were taken apart.
  std::size_t Entries() const {
    if (!factored_) return 0;
    if (!split_) return static_cast<std::size_t>(whole_.nnzL() + whole_.nnzU());
    return static_cast<std::size_t>(lu11_.nnzL() + lu11_.nnzU() + s_.size());
  }
  // Whether the last factors took the wide rows apart.
  bool TookWideRowsApart() const { return factored_ && split_; }

 private:
  using Dense = Eigen::MatrixXd;
  using SparseLu = Eigen::SparseLU<Matrix, Eigen::COLAMDOrdering<int>>;

  // The narrow rows matched to columns, the k wide rows to the k columns
  // left over; false where there is no wide row, too many, or a narrow row
  // left unmatched.
  bool Split(const Matrix& a) {
    const std::size_t n = static_cast<std::size_t>(n_);
    const std::vector<std::size_t> width = RowWidths(a);
    std::vector<std::vector<std::pair<double, int>>> entries(n);
    std::size_t wide = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (width[i] > kWideRow)
        ++wide;
      else
        entries[i].reserve(width[i]);
    if (wide == 0 || wide > kMostWideRows || wide == n) return false;
    for (Eigen::Index j = 0; j < a.outerSize(); ++j)
      for (Matrix::InnerIterator it(a, j); it; ++it) {
        const std::size_t i = static_cast<std::size_t>(it.row());
        if (width[i] <= kWideRow) entries[i].emplace_back(-std::fabs(it.value()), static_cast<int>(j));
      }
    std::vector<std::vector<int>> columnsOfRow(n);
    for (std::size_t i = 0; i < n; ++i) {
      std::stable_sort(
          entries[i].begin(), entries[i].end(),
          [](const std::pair<double, int>& x, const std::pair<double, int>& y) { return x.first < y.first; });
      columnsOfRow[i].reserve(entries[i].size());
      for (const auto& e : entries[i]) columnsOfRow[i].push_back(e.second);
    }
    const std::vector<int> rowOfColumn = MatchColumns(columnsOfRow, static_cast<int>(n));
    rowPlace_.assign(n, -1);
    colPlace_.assign(n, -1);
    const int narrow = static_cast<int>(n - wide);
    int matched = 0, left = 0;
    for (std::size_t j = 0; j < n; ++j)
      if (rowOfColumn[j] >= 0) {
        rowPlace_[static_cast<std::size_t>(rowOfColumn[j])] = matched;
        colPlace_[j] = matched++;
      } else {
        colPlace_[j] = narrow + left++;
      }
    if (matched != narrow) return false;
    int next = narrow;
    for (std::size_t i = 0; i < n; ++i)
      if (width[i] > kWideRow) rowPlace_[i] = next++;
    k_ = static_cast<Eigen::Index>(wide);
    return true;
  }

  // A11 of `a`, in the places Split gave.
  Matrix Block11(const Matrix& a) const {
    const Eigen::Index narrow = n_ - k_;
    std::vector<Eigen::Triplet<double>> entries;
    entries.reserve(static_cast<std::size_t>(a.nonZeros()));
    for (Eigen::Index j = 0; j < a.outerSize(); ++j) {
      const int c = colPlace_[static_cast<std::size_t>(j)];
      if (c >= narrow) continue;
      for (Matrix::InnerIterator it(a, j); it; ++it) {
        const int r = rowPlace_[static_cast<std::size_t>(it.row())];
        if (r < narrow) entries.emplace_back(r, c, it.value());
      }
    }
    Matrix block(narrow, narrow);
    block.setFromTriplets(entries.begin(), entries.end());
    block.makeCompressed();
    return block;
  }

  // A11's LU and S from a_; false where A11 or S is singular or overflows.
  bool FactorSplit() {
    const Eigen::Index narrow = n_ - k_;
    lu11_.factorize(Block11(a_));
    if (lu11_.info() != Eigen::Success) return false;
    // Column c of S: A22(:, c) - A21 A11^-1 A12(:, c).
    s_ = Dense::Zero(k_, k_);
    Eigen::VectorXd column(narrow);
    for (Eigen::Index j = 0; j < a_.outerSize(); ++j) {
      const int c = colPlace_[static_cast<std::size_t>(j)];
      if (c < narrow) continue;
      column.setZero();
      for (Matrix::InnerIterator it(a_, j); it; ++it) {
        const int r = rowPlace_[static_cast<std::size_t>(it.row())];
        if (r < narrow)
          column[r] = it.value();
        else
          s_(r - narrow, c - narrow) += it.value();
      }
      const Eigen::VectorXd z = lu11_.solve(column);
      SubtractWideRows(z, s_.col(c - narrow));
    }
    if (!s_.allFinite()) return false;
    sLu_.compute(s_);
    const Dense& u = sLu_.matrixLU();
    for (Eigen::Index i = 0; i < k_; ++i)
      if (!(u(i, i) != 0.0) || !std::isfinite(u(i, i))) return false;
    return true;
  }

  // out -= A21 z, out over the wide rows.
  template <class Out>
  void SubtractWideRows(const Eigen::VectorXd& z, Out&& out) const {
    const Eigen::Index narrow = n_ - k_;
    for (Eigen::Index j = 0; j < a_.outerSize(); ++j) {
      const int c = colPlace_[static_cast<std::size_t>(j)];
      if (c >= narrow) continue;
      for (Matrix::InnerIterator it(a_, j); it; ++it) {
        const int r = rowPlace_[static_cast<std::size_t>(it.row())];
        if (r >= narrow) out[r - narrow] -= it.value() * z[c];
      }
    }
  }

  // Whether the factors solve a system of their own making (a x = a v for
  // a spread v, and its transpose) to kTrustedError.
  bool TrustedOnTrial() const {
    Eigen::VectorXd v(n_), x;
    for (Eigen::Index j = 0; j < n_; ++j) v[j] = 1.0 + static_cast<double>(j % 7) / 7.0 * ((j & 1) ? -1.0 : 1.0);
    const Eigen::VectorXd b = a_ * v, bt = a_.transpose() * v;
    return Checked(b, x, false) && Checked(bt, x, true);
  }

  // The solve with one step of refinement where the first misses.
  bool Checked(const Eigen::VectorXd& b, Eigen::VectorXd& x, bool transposed) const {
    x = Raw(b, transposed);
    const Eigen::VectorXd r = Residual(b, x, transposed);
    const double error = BackwardError(b, x, r, transposed);
    if (error <= kTrustedError) return true;
    const Eigen::VectorXd refined = x + Raw(r, transposed);
    const double refinedError = BackwardError(b, refined, Residual(b, refined, transposed), transposed);
    if (refinedError < error) x = refined;
    return std::min(error, refinedError) <= kTrustedError;
  }

  // Without factors: NaN, and false.
  bool Usable(const Eigen::VectorXd& b, Eigen::VectorXd& x) const {
    if (!factored_) x = Eigen::VectorXd::Constant(b.size(), std::numeric_limits<double>::quiet_NaN());
    return factored_;
  }

  Eigen::VectorXd Residual(const Eigen::VectorXd& b, const Eigen::VectorXd& x, bool transposed) const {
    return transposed ? Eigen::VectorXd(b - a_.transpose() * x) : Eigen::VectorXd(b - a_ * x);
  }

  // |r| / (|A| |x| + |b|), infinity norms; infinite where x is not finite.
  double BackwardError(const Eigen::VectorXd& b, const Eigen::VectorXd& x, const Eigen::VectorXd& r,
                       bool transposed) const {
    if (!x.allFinite() || !r.allFinite()) return HUGE_VAL;
    const double residual = r.lpNorm<Eigen::Infinity>();
    if (residual == 0.0) return 0.0;
    const double norm = transposed ? normColumns_ : normRows_;
    const double scale = norm * x.lpNorm<Eigen::Infinity>() + b.lpNorm<Eigen::Infinity>();
    return scale > 0.0 ? residual / scale : HUGE_VAL;
  }

  // The factors' solution, unchecked.
  Eigen::VectorXd Raw(const Eigen::VectorXd& b, bool transposed) const {
    if (!split_) return transposed ? Eigen::VectorXd(whole_.transpose().solve(b)) : Eigen::VectorXd(whole_.solve(b));
    const Eigen::Index narrow = n_ - k_;
    const std::size_t n = static_cast<std::size_t>(n_);
    // In the split's places: b's rows (or columns, transposed) first.
    const std::vector<int>& in = transposed ? colPlace_ : rowPlace_;
    const std::vector<int>& out = transposed ? rowPlace_ : colPlace_;
    Eigen::VectorXd b1(narrow), b2(k_);
    for (std::size_t i = 0; i < n; ++i) {
      const int p = in[i];
      if (p < narrow)
        b1[p] = b[static_cast<Eigen::Index>(i)];
      else
        b2[p - narrow] = b[static_cast<Eigen::Index>(i)];
    }
    Eigen::VectorXd x1, x2;
    if (!transposed) {
      // x2 = S^-1 (b2 - A21 A11^-1 b1), x1 = A11^-1 (b1 - A12 x2).
      const Eigen::VectorXd y = lu11_.solve(b1);
      SubtractWideRows(y, b2);
      x2 = sLu_.solve(b2);
      SubtractPairedColumns(x2, b1);
      x1 = lu11_.solve(b1);
    } else {
      // y2 = S'^-1 (b2 - A12' A11'^-1 b1), y1 = A11'^-1 (b1 - A21' y2).
      const Eigen::VectorXd t = lu11_.transpose().solve(b1);
      SubtractPairedColumnsTransposed(t, b2);
      x2 = sLu_.transpose().solve(b2);
      SubtractWideRowsTransposed(x2, b1);
      x1 = lu11_.transpose().solve(b1);
    }
    Eigen::VectorXd x(n_);
    for (std::size_t i = 0; i < n; ++i) {
      const int p = out[i];
      x[static_cast<Eigen::Index>(i)] = p < narrow ? x1[p] : x2[p - narrow];
    }
    return x;
  }

  // out -= A12 x2, out over the narrow rows.
  void SubtractPairedColumns(const Eigen::VectorXd& x2, Eigen::VectorXd& out) const {
    const Eigen::Index narrow = n_ - k_;
    for (Eigen::Index j = 0; j < a_.outerSize(); ++j) {
      const int c = colPlace_[static_cast<std::size_t>(j)];
      if (c < narrow) continue;
      for (Matrix::InnerIterator it(a_, j); it; ++it) {
        const int r = rowPlace_[static_cast<std::size_t>(it.row())];
        if (r < narrow) out[r] -= it.value() * x2[c - narrow];
      }
    }
  }
  // out -= A12' t, out over the paired columns.
  void SubtractPairedColumnsTransposed(const Eigen::VectorXd& t, Eigen::VectorXd& out) const {
    const Eigen::Index narrow = n_ - k_;
    for (Eigen::Index j = 0; j < a_.outerSize(); ++j) {
      const int c = colPlace_[static_cast<std::size_t>(j)];
      if (c < narrow) continue;
      for (Matrix::InnerIterator it(a_, j); it; ++it) {
        const int r = rowPlace_[static_cast<std::size_t>(it.row())];
        if (r < narrow) out[c - narrow] -= it.value() * t[r];
      }
    }
  }
  // out -= A21' y2, out over the narrow columns.
  void SubtractWideRowsTransposed(const Eigen::VectorXd& y2, Eigen::VectorXd& out) const {
    const Eigen::Index narrow = n_ - k_;
    for (Eigen::Index j = 0; j < a_.outerSize(); ++j) {
      const int c = colPlace_[static_cast<std::size_t>(j)];
      if (c >= narrow) continue;
      for (Matrix::InnerIterator it(a_, j); it; ++it) {
        const int r = rowPlace_[static_cast<std::size_t>(it.row())];
        if (r >= narrow) out[c] -= it.value() * y2[r - narrow];
      }
    }
  }

  Eigen::Index n_ = 0, k_ = 0;
  std::vector<int> rowPlace_, colPlace_;  // each row's and column's place in the split
  bool analysedSplit_ = false, split_ = false, wholeAnalysed_ = false, factored_ = false;
  Matrix a_;
  double normRows_ = 0.0, normColumns_ = 0.0;  // |A| and |A'|, infinity norms
  // transpose() is not const.
  mutable SparseLu lu11_, whole_;
  Dense s_;
  Eigen::PartialPivLU<Dense> sLu_;
};

}  // namespace qvhost
