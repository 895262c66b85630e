// The split of a square system's wide rows from the rest, for SquareLu.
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

// Eigen's sparse LU (COLAMD order, partial pivoting), with the
// multiply-adds of its last factorisation counted from its factors: each
// column's entries of L below the diagonal times the entries of U's row
// beside it. Supernodes hold U's diagonal blocks in L's columns.
class CountedLu
    : public Eigen::SparseLU<Eigen::SparseMatrix<double, Eigen::ColMajor, int>, Eigen::COLAMDOrdering<int>> {
 public:
  double Work() const {
    const Eigen::Index n = this->cols();
    std::vector<double> lower(static_cast<std::size_t>(n), 0.0), upper(static_cast<std::size_t>(n), 0.0);
    for (Eigen::Index j = 0; j < n; ++j) {
      for (SCMatrix::InnerIterator it(this->m_Lstore, j); it; ++it) {
        if (it.index() > j) lower[static_cast<std::size_t>(j)] += 1.0;
        if (it.index() < j) upper[static_cast<std::size_t>(it.index())] += 1.0;
      }
      for (Eigen::MappedSparseMatrix<double, Eigen::ColMajor, int>::InnerIterator it(this->m_Ustore, j); it; ++it)
        upper[static_cast<std::size_t>(it.index())] += 1.0;
    }
    double work = 0.0;
    for (std::size_t j = 0; j < lower.size(); ++j) work += lower[j] * (upper[j] + 1.0);
    return work;
  }
};

// A row over many unknowns (a species' net rate over every reaction that
// takes it) is dense. Chosen as a pivot by partial pivoting, it fills every
// row below it, and the factorisation costs the square of its width. Here
// the k wide rows are taken apart: a maximum matching pairs every narrow row
// with a column, offering each row its larger entries first, the k columns
// left over are paired with the wide rows, and
//   A = [A11 A12; A21 A22]   (narrow rows and their columns first)
// is factored as A11's sparse LU (COLAMD order, partial pivoting: no dense
// row to pivot on) and the k x k dense Schur complement
//   S = A22 - A21 A11^-1 A12
// with partial pivoting. S is formed by k solves with A11 (or A11') and one
// product with the sparser of A12 and A21, never by a walk of the wide rows
// per wide row: L+U holds A11's factors and k^2 entries, and forming S costs
// k solves through them. The solves here are unchecked: SquareLu checks
// them, and weighs this split's work (Work, SolveWork) against the whole
// matrix's LU.
class WideSplit {
 public:
  using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

  // A pivot of S, with S's rows and columns scaled by the largest terms
  // each entry was formed from, at or under this is a zero: S cancelled to
  // what rounding in forming it leaves (an exactly singular complement).
  static constexpr double kRoundingPivot = 1024 * std::numeric_limits<double>::epsilon();
  // Such a pivot shows A singular where S's largest term times
  // kRoundingPivot is within this share of the wide rows' own sizes (the
  // sums of their entries' magnitudes): a change of A22 that small against
  // A's rows makes A singular. Past it (A11 nearly singular, its solves
  // grown), the zero pivot says more of the split than of A.
  static constexpr double kShownSingular = 0x1.0p-26;

  // What a factorisation shows.
  enum class Outcome {
    kFactored,
    kSingular,  // A singular to within rounding of S's terms
    kUnsure,    // A11 singular, S not finite, or S's zero pivot from grown terms
  };

  // The rows' and columns' places and the blocks' patterns, for every
  // matrix of a's pattern (a compressed); false where there is no wide row,
  // every row is wide, or a narrow row is left unmatched. The matching
  // prefers each narrow row's larger entries of `a`.
  bool Analyze(const Matrix& a) {
    n_ = a.rows();
    factored_ = false;
    analysed_ = Split(a) && Blocks(a);
    return analysed_;
  }

  // A11's LU and S's from `a` (of the pattern analysed).
  Outcome Factorize(const Matrix& a) {
    factored_ = false;
    if (!analysed_) return Outcome::kUnsure;
    const double* values = a.valuePtr();
    for (std::size_t p = 0; p < from11_.size(); ++p) a11_.valuePtr()[p] = values[from11_[p]];
    for (std::size_t p = 0; p < from12_.size(); ++p) a12_.valuePtr()[p] = values[from12_[p]];
    for (std::size_t p = 0; p < from21_.size(); ++p) a21t_.valuePtr()[p] = values[from21_[p]];
    a22_.setZero();
    for (std::size_t p = 0; p < from22_.size(); ++p) a22_.data()[at22_[p]] = values[from22_[p]];
    lu11_.factorize(a11_);
    if (lu11_.info() != Eigen::Success) return Outcome::kUnsure;
    const Outcome outcome = FactorComplement();
    factored_ = outcome == Outcome::kFactored;
    return outcome;
  }

  // The solution of a x = b (a' x = b where transposed) from the factors.
  Eigen::VectorXd Solve(const Eigen::VectorXd& b, bool transposed) const {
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
    // M = [M11 U; L' M22], M = A or A':
    //   x2 = SM^-1 (b2 - L' M11^-1 b1),  x1 = M11^-1 (b1 - U x2).
    const Matrix& upper = transposed ? a21t_ : a12_;
    const Matrix& lower = transposed ? a12_ : a21t_;
    b2 -= lower.transpose() * Solve11(b1, transposed);
    // S = R Sh C: S^-1 = C^-1 Sh^-1 R^-1, S'^-1 = R^-1 Sh'^-1 C^-1.
    const Eigen::VectorXd& into = transposed ? columnScale_ : rowScale_;
    const Eigen::VectorXd& outOf = transposed ? rowScale_ : columnScale_;
    const Eigen::VectorXd scaled = b2.cwiseQuotient(into);
    const Eigen::VectorXd x2 =
        (transposed ? Eigen::VectorXd(sLu_.transpose().solve(scaled)) : Eigen::VectorXd(sLu_.solve(scaled)))
            .cwiseQuotient(outOf);
    b1 -= upper * x2;
    const Eigen::VectorXd x1 = Solve11(b1, transposed);
    Eigen::VectorXd x(n_);
    for (std::size_t i = 0; i < n; ++i) {
      const int p = out[i];
      x[static_cast<Eigen::Index>(i)] = p < narrow ? x1[p] : x2[p - narrow];
    }
    return x;
  }

  // Wide rows of the pattern analysed, and nonzeros of its narrow block.
  Eigen::Index Wide() const { return analysed_ ? k_ : 0; }
  std::size_t NarrowNonZeros() const { return analysed_ ? static_cast<std::size_t>(a11_.nonZeros()) : 0; }

  // Multiply-adds of the last factorisation: A11's LU, S formed by k solves
  // with it and products with the sparser side (twice: S and its terms),
  // and S's dense LU.
  double Work() const {
    if (!factored_) return HUGE_VAL;
    const double k = static_cast<double>(k_);
    const double lower = static_cast<double>(std::min(a12_.nonZeros(), a21t_.nonZeros()));
    return lu11_.Work() + k * Solve11Work() + 2.0 * k * lower + k * k * k / 3.0;
  }
  // Multiply-adds of one solve: two with A11, a product with each side
  // block, and one with S.
  double SolveWork() const {
    const double k = static_cast<double>(k_);
    return 2.0 * Solve11Work() + static_cast<double>(a12_.nonZeros() + a21t_.nonZeros()) + k * k;
  }

  // Entries of the last factors: A11's L and U and the complement's k^2.
  std::size_t Entries() const {
    return factored_ ? static_cast<std::size_t>(lu11_.nnzL() + lu11_.nnzU() + sLu_.matrixLU().size()) : 0;
  }

 private:
  using Dense = Eigen::MatrixXd;

  // Right-hand sides solved with A11 at a time while S is formed: a dense
  // block of the narrow rows this wide.
  static constexpr Eigen::Index kBlock = 32;

  // Multiply-adds of a solve with A11: its factors, and its permutations.
  double Solve11Work() const { return static_cast<double>(lu11_.nnzL() + lu11_.nnzU() + 2 * (n_ - k_)); }

  template <class Rhs>
  Dense Solve11(const Rhs& b, bool transposed) const {
    return transposed ? Dense(lu11_.transpose().solve(b)) : Dense(lu11_.solve(b));
  }
  Eigen::VectorXd Solve11(const Eigen::VectorXd& b, bool transposed) const {
    return transposed ? Eigen::VectorXd(lu11_.transpose().solve(b)) : Eigen::VectorXd(lu11_.solve(b));
  }

  // The narrow rows matched to columns, the k wide rows to the k columns
  // left over; false where there is no wide row, all are, or a narrow row
  // is left unmatched.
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
    if (wide == 0 || wide == n) return false;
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

  // The blocks' patterns in the split's places (A21 kept as its transpose:
  // narrow rows by wide rows, as A12), each entry's place in a's values
  // beside it, and A11's order. Built column by column in two passes over
  // a: no list of a's entries is made.
  bool Blocks(const Matrix& a) {
    const int narrow = static_cast<int>(n_ - k_), wide = static_cast<int>(k_);
    std::vector<int> columnAt(static_cast<std::size_t>(n_));
    for (std::size_t j = 0; j < columnAt.size(); ++j)
      columnAt[static_cast<std::size_t>(colPlace_[j])] = static_cast<int>(j);
    Gather(a, columnAt, narrow, narrow, a11_, from11_, [narrow](int r, int c, int& row, int& col) {
      row = r;
      col = c;
      return r < narrow && c < narrow;
    });
    Gather(a, columnAt, narrow, wide, a12_, from12_, [narrow](int r, int c, int& row, int& col) {
      row = r;
      col = c - narrow;
      return r < narrow && c >= narrow;
    });
    Gather(a, columnAt, narrow, wide, a21t_, from21_, [narrow](int r, int c, int& row, int& col) {
      row = c;
      col = r - narrow;
      return r >= narrow && c < narrow;
    });
    from22_.clear();
    at22_.clear();
    for (int c = narrow; c < static_cast<int>(n_); ++c) {
      const int j = columnAt[static_cast<std::size_t>(c)];
      for (int p = a.outerIndexPtr()[j]; p < a.outerIndexPtr()[j + 1]; ++p) {
        const int r = rowPlace_[static_cast<std::size_t>(a.innerIndexPtr()[p])];
        if (r < narrow) continue;
        from22_.push_back(p);
        at22_.push_back(static_cast<Eigen::Index>(c - narrow) * k_ + (r - narrow));
      }
    }
    a22_.resize(k_, k_);
    lu11_.analyzePattern(a11_);
    return true;
  }

  // The block (rows x cols) of the entries of a that `take` places (from a
  // row's and a column's place in the split, their row and column in the
  // block), and each entry's place in a's values.
  template <class Take>
  void Gather(const Matrix& a, const std::vector<int>& columnAt, int rows, int cols, Matrix& block,
              std::vector<int>& from, Take take) const {
    std::vector<int> start(static_cast<std::size_t>(cols) + 1, 0);
    auto each = [&](auto&& use) {
      for (int c = 0; c < static_cast<int>(n_); ++c) {
        const int j = columnAt[static_cast<std::size_t>(c)];
        for (int p = a.outerIndexPtr()[j]; p < a.outerIndexPtr()[j + 1]; ++p) {
          int row = 0, col = 0;
          if (take(rowPlace_[static_cast<std::size_t>(a.innerIndexPtr()[p])], c, row, col)) use(row, col, p);
        }
      }
    };
    each([&](int, int col, int) { ++start[static_cast<std::size_t>(col) + 1]; });
    for (std::size_t c = 0; c < static_cast<std::size_t>(cols); ++c) start[c + 1] += start[c];
    block.resize(rows, cols);
    block.resizeNonZeros(start.back());
    std::copy(start.begin(), start.end(), block.outerIndexPtr());
    from.resize(static_cast<std::size_t>(start.back()));
    each([&](int row, int col, int p) {
      const int at = start[static_cast<std::size_t>(col)]++;
      block.innerIndexPtr()[at] = row;
      from[static_cast<std::size_t>(at)] = p;
    });
    // Rows in order within each column (A21' comes so: its rows are the
    // columns' places, walked in order).
    std::vector<std::pair<int, int>> column;
    for (std::size_t c = 0; c < static_cast<std::size_t>(cols); ++c) {
      int* first = block.innerIndexPtr() + block.outerIndexPtr()[c];
      int* last = block.innerIndexPtr() + block.outerIndexPtr()[c + 1];
      if (std::is_sorted(first, last)) continue;
      int* places = from.data() + block.outerIndexPtr()[c];
      column.clear();
      for (int* q = first; q != last; ++q) column.emplace_back(*q, places[q - first]);
      std::sort(column.begin(), column.end());
      for (std::size_t q = 0; q < column.size(); ++q) {
        first[q] = column[q].first;
        places[q] = column[q].second;
      }
    }
    std::fill(block.valuePtr(), block.valuePtr() + block.nonZeros(), 0.0);
  }

  // S from A11's factors, and its LU with its rows and columns scaled by
  // the terms it was formed from: |A22| + |A21| |A11^-1 A12| (or the same
  // from the transposed side). The side whose product costs less is taken:
  // S' = A22' - A12' A11'^-1 A21' multiplies by A12, the forward side by the
  // wide rows.
  Outcome FactorComplement() {
    const bool transposed = a12_.nonZeros() < a21t_.nonZeros();
    const Matrix& upper = transposed ? a21t_ : a12_;
    const Matrix& lower = transposed ? a12_ : a21t_;
    const Matrix lowerSize = lower.cwiseAbs();
    Dense s = transposed ? Dense(a22_.transpose()) : a22_;
    Dense terms = s.cwiseAbs();
    for (Eigen::Index c0 = 0; c0 < k_; c0 += kBlock) {
      const Eigen::Index w = std::min(kBlock, k_ - c0);
      const Dense z = Solve11(Dense(upper.middleCols(c0, w)), transposed);
      s.middleCols(c0, w) -= lower.transpose() * z;
      terms.middleCols(c0, w) += lowerSize.transpose() * z.cwiseAbs();
    }
    if (transposed) {
      s.transposeInPlace();
      terms.transposeInPlace();
    }
    if (!s.allFinite() || !terms.allFinite()) return Outcome::kUnsure;
    rowScale_ = terms.rowwise().maxCoeff();
    // A wide row of zeros, or a column of S that nothing reaches.
    if (!(rowScale_.minCoeff() > 0.0)) return Outcome::kSingular;
    columnScale_ = (rowScale_.asDiagonal().inverse() * terms).colwise().maxCoeff().transpose();
    if (!(columnScale_.minCoeff() > 0.0)) return Outcome::kSingular;
    sLu_.compute(rowScale_.asDiagonal().inverse() * s * columnScale_.asDiagonal().inverse());
    const Dense& u = sLu_.matrixLU();
    for (Eigen::Index i = 0; i < k_; ++i) {
      if (!std::isfinite(u(i, i))) return Outcome::kUnsure;
      if (!(std::fabs(u(i, i)) > kRoundingPivot)) return Grown(terms) ? Outcome::kUnsure : Outcome::kSingular;
    }
    return Outcome::kFactored;
  }

  // Whether S's terms grew past the wide rows' own sizes (the sums of
  // their entries' magnitudes) by more than kShownSingular / kRoundingPivot.
  bool Grown(const Dense& terms) const {
    Eigen::VectorXd rows = a22_.cwiseAbs().rowwise().sum();
    for (Eigen::Index r = 0; r < k_; ++r)
      for (Matrix::InnerIterator it(a21t_, r); it; ++it) rows[r] += std::fabs(it.value());
    return terms.maxCoeff() * kRoundingPivot > kShownSingular * rows.maxCoeff();
  }

  Eigen::Index n_ = 0, k_ = 0;
  std::vector<int> rowPlace_, colPlace_;  // each row's and column's place in the split
  bool analysed_ = false, factored_ = false;
  // The blocks, A21 as its transpose, and each entry's place in a's values
  // (A22's: its place in the dense block).
  Matrix a11_, a12_, a21t_;
  Dense a22_;
  std::vector<int> from11_, from12_, from21_, from22_;
  std::vector<Eigen::Index> at22_;
  // transpose() is not const.
  mutable CountedLu lu11_;
  // S = R Sh C, R and C the scales of S's rows and columns; Sh's LU.
  Eigen::VectorXd rowScale_, columnScale_;
  Eigen::PartialPivLU<Dense> sLu_;
};

}  // namespace qvhost
