// The split of a square system's wide rows from the rest, for SquareLu.
#pragma once

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <Eigen/SparseLU>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "qvhost/SolverParts.h"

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
// rows. The solves here are unchecked: SquareLu checks them.
class WideSplit {
 public:
  using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

  // Wide rows past which the Schur complement's k solves and k^2 entries
  // cost more than the whole matrix's LU is likely to.
  static constexpr std::size_t kMostWideRows = 256;

  // The rows' and columns' places, for every matrix of a's pattern; false
  // where there is no wide row, too many, or a narrow row left unmatched.
  // The matching prefers each narrow row's larger entries of `a`.
  bool Analyze(const Matrix& a) {
    n_ = a.rows();
    analysed_ = Split(a);
    if (analysed_) lu11_.analyzePattern(Block11(a));
    return analysed_;
  }

  // A11's LU and S from `a` (of the pattern analysed); false where A11 or S
  // is singular or overflows.
  bool Factorize(const Matrix& a) {
    a_ = a;
    a_.makeCompressed();
    factored_ = analysed_ && FactorSplit();
    return factored_;
  }

  // The solution of a x = b (a' x = b where transposed) from the factors.
  Eigen::VectorXd Solve(const Eigen::VectorXd& b, bool transposed) const { return Raw(b, transposed); }

  // Entries of the last factors: A11's L and U and the complement's k^2.
  std::size_t Entries() const {
    return factored_ ? static_cast<std::size_t>(lu11_.nnzL() + lu11_.nnzU() + s_.size()) : 0;
  }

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

  // The factors' solution, unchecked.
  Eigen::VectorXd Raw(const Eigen::VectorXd& b, bool transposed) const {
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
  bool analysed_ = false, factored_ = false;
  Matrix a_;
  // transpose() is not const.
  mutable SparseLu lu11_;
  Dense s_;
  Eigen::PartialPivLU<Dense> sLu_;
};

class SquareLu;

// The determinacy check's name for SquareLu, until it takes SquareLu itself.
class WideLu {
 public:
  using Matrix = WideSplit::Matrix;
  WideLu();
  ~WideLu();
  WideLu(const WideLu&) = delete;
  WideLu& operator=(const WideLu&) = delete;
  void Analyze(const Matrix& a);
  bool Factorize(const Matrix& a);
  bool Solve(const Eigen::VectorXd& rhs, Eigen::VectorXd& d) const;
  bool SolveTransposed(const Eigen::VectorXd& rhs, Eigen::VectorXd& y) const;
  Eigen::VectorXd SolveTransposed(const Eigen::VectorXd& rhs) const;

 private:
  std::unique_ptr<SquareLu> lu_;
};

}  // namespace qvhost
