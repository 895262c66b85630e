// The split of a square system's wide rows from the rest, for SquareLu.
#pragma once

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <Eigen/SparseLU>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "qvhost/SolverParts.h"

namespace qvhost {

// Entries past which a row is wide.
constexpr std::size_t kWideRow = 100;

// Multiply-adds that one entry of a sparse LU's factors costs beside its
// arithmetic (its place found, its index kept): Eigen's sparse LU takes 90
// to 200 ns an entry where it does no arithmetic, and the split's solves
// 1.3 to 1.6 ns a multiply-add. Counted so, a plan's work follows its time.
constexpr double kWorkPerEntry = 64.0;

// The entries of each row of `a` (explicit zeros counted).
inline std::vector<std::size_t> RowWidths(const Eigen::SparseMatrix<double, Eigen::ColMajor, int>& a) {
  std::vector<std::size_t> width(static_cast<std::size_t>(a.rows()), 0);
  for (Eigen::Index j = 0; j < a.outerSize(); ++j)
    for (Eigen::SparseMatrix<double, Eigen::ColMajor, int>::InnerIterator it(a, j); it; ++it)
      ++width[static_cast<std::size_t>(it.row())];
  return width;
}

// Whether a row of these widths has more than kWideRow entries.
inline bool HasWideRow(const std::vector<std::size_t>& width) {
  return std::any_of(width.begin(), width.end(), [](std::size_t w) { return w > kWideRow; });
}
inline bool HasWideRow(const Eigen::SparseMatrix<double, Eigen::ColMajor, int>& a) { return HasWideRow(RowWidths(a)); }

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
// with partial pivoting. S is formed by a solve with A11 for each column of
// A12 with an entry (or with A11' for each wide row) and a product with the
// other side block, never by a walk of the wide rows per wide row: L+U
// holds A11's factors and k^2 entries, and forming S costs at most k solves
// through them. The solves here are unchecked: SquareLu checks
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
  // prefers each narrow row's larger entries of `a`. `width` is
  // RowWidths(a), counted once by the caller; widths that are not a's, or a
  // matrix not square and compressed, are refused (false), not laid out.
  // The wide rows are those of more than kWideRow entries, or those
  // `apart` flags where it is given (of a's size; else refused).
  bool Analyze(const Matrix& a, const std::vector<std::size_t>& width, const std::vector<char>* apart = nullptr) {
    n_ = a.rows();
    factored_ = false;
    analysed_ = a.cols() == n_ && a.isCompressed() && width.size() == static_cast<std::size_t>(n_) &&
                (apart == nullptr || apart->size() == width.size());
    if (!analysed_) return false;
    wide_.resize(width.size());
    for (std::size_t i = 0; i < width.size(); ++i) wide_[i] = apart != nullptr ? (*apart)[i] != 0 : width[i] > kWideRow;
    analysed_ = Split(a, width) && Blocks(a, width);
    return analysed_;
  }

  // A11's LU and S's from `a` (of the pattern analysed).
  Outcome Factorize(const Matrix& a) {
    factored_ = false;
    if (!analysed_) return Outcome::kUnsure;
    const double* values = a.valuePtr();
    for (std::size_t p = 0; p < from11_.size(); ++p) a11_.valuePtr()[p] = values[from11_[p]];
    for (std::size_t p = 0; p < from12_.size(); ++p) a12_.valuePtr()[p] = values[from12_[p]];
    for (std::size_t p = 0; p < from21_.size(); ++p) a21_.valuePtr()[p] = values[from21_[p]];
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
    // M = [M11 M12; M21 M22], M = A or A':
    //   x2 = SM^-1 (b2 - M21 M11^-1 b1),  x1 = M11^-1 (b1 - M12 x2).
    // Where A12 is empty (the wide columns reach only the wide rows, as
    // where each wide row has a unit column of its own) A is block
    // triangular: one solve with A11 serves for both of A's, the second
    // (A x = b) or the first (A' x = b) being the same solve or one whose
    // product is empty.
    const bool triangular = a12_.nonZeros() == 0;
    if (triangular && !transposed) {
      const Eigen::VectorXd x1 = Solve11(b1, false);
      b2 -= a21_ * x1;
      const Eigen::VectorXd x2 = SolveComplement(b2, false);
      return Placed(x1, x2, out);
    }
    if (!triangular) {
      const Eigen::VectorXd y1 = Solve11(b1, transposed);
      if (transposed)
        b2 -= a12_.transpose() * y1;
      else
        b2 -= a21_ * y1;
    }
    const Eigen::VectorXd x2 = SolveComplement(b2, transposed);
    if (transposed)
      b1 -= a21_.transpose() * x2;
    else
      b1 -= a12_ * x2;
    return Placed(Solve11(b1, transposed), x2, out);
  }

  // Wide rows of the pattern analysed.
  Eigen::Index Wide() const { return analysed_ ? k_ : 0; }

  // Work of the last factorisation: A11's LU (its multiply-adds, and
  // kWorkPerEntry for each entry of its factors), S formed by a solve with
  // it for each column that reaches S and products with the other side
  // block (twice: S and its terms), and S's dense LU.
  double Work() const {
    if (!factored_) return HUGE_VAL;
    const double k = static_cast<double>(k_), reached = static_cast<double>(reach_.size());
    const double product = static_cast<double>(transposed_ ? a12_.nonZeros() : a21_.nonZeros());
    return lu11_.Work() + kWorkPerEntry * static_cast<double>(lu11_.nnzL() + lu11_.nnzU()) +
           reached * (Solve11Work() + 2.0 * product) + k * k * k / 3.0;
  }

  // Entries of S's pattern, at most, from the pattern analysed: A22's, and
  // the wide rows with an entry in a narrow column by the columns of A12
  // with one. Where that is a small part of k^2, S is sparse and its dense
  // LU is work that an LU of the whole matrix may not need.
  double ComplementEntries() const {
    if (!analysed_) return 0.0;
    return static_cast<double>(from22_.size()) + static_cast<double>(rows21_) * static_cast<double>(columns12_);
  }
  // Multiply-adds of one solve: two with A11 (one where A12 is empty), a
  // product with each side block, and one with S.
  double SolveWork() const {
    const double k = static_cast<double>(k_);
    const double solves11 = a12_.nonZeros() == 0 ? 1.0 : 2.0;
    return solves11 * Solve11Work() + static_cast<double>(a12_.nonZeros() + a21_.nonZeros()) + k * k;
  }

  // Solves with A11 that Solve has made.
  long NarrowSolves() const { return narrowSolves_; }

  // Entries of the last factors: A11's L and U and the complement's k^2.
  std::size_t Entries() const {
    return factored_ ? static_cast<std::size_t>(lu11_.nnzL() + lu11_.nnzU() + sLu_.matrixLU().size()) : 0;
  }

 private:
  using Dense = Eigen::MatrixXd;

  // Right-hand sides solved with A11 at a time while S is formed: a dense
  // block of the narrow rows this wide.
  static constexpr Eigen::Index kBlock = 32;

  // S's solve (S' where transposed). S = R Sh C: S^-1 = C^-1 Sh^-1 R^-1,
  // S'^-1 = R^-1 Sh'^-1 C^-1.
  Eigen::VectorXd SolveComplement(const Eigen::VectorXd& b2, bool transposed) const {
    const Eigen::VectorXd& into = transposed ? columnScale_ : rowScale_;
    const Eigen::VectorXd& outOf = transposed ? rowScale_ : columnScale_;
    const Eigen::VectorXd scaled = b2.cwiseQuotient(into);
    return (transposed ? Eigen::VectorXd(sLu_.transpose().solve(scaled)) : Eigen::VectorXd(sLu_.solve(scaled)))
        .cwiseQuotient(outOf);
  }
  // x1 and x2 back in the matrix's places (`out`, its columns' or rows').
  Eigen::VectorXd Placed(const Eigen::VectorXd& x1, const Eigen::VectorXd& x2, const std::vector<int>& out) const {
    const Eigen::Index narrow = n_ - k_;
    Eigen::VectorXd x(n_);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n_); ++i) {
      const int p = out[i];
      x[static_cast<Eigen::Index>(i)] = p < narrow ? x1[p] : x2[p - narrow];
    }
    return x;
  }

  // Multiply-adds of a solve with A11: its factors, and its permutations.
  double Solve11Work() const { return static_cast<double>(lu11_.nnzL() + lu11_.nnzU() + 2 * (n_ - k_)); }

  // Into x as it is (a block of right-hand sides solved into the same
  // storage each time: no fresh pages per block).
  void Solve11(const Dense& b, bool transposed, Dense& x) const {
    if (transposed)
      x = lu11_.transpose().solve(b);
    else
      x = lu11_.solve(b);
  }
  Eigen::VectorXd Solve11(const Eigen::VectorXd& b, bool transposed) const {
    ++narrowSolves_;
    return transposed ? Eigen::VectorXd(lu11_.transpose().solve(b)) : Eigen::VectorXd(lu11_.solve(b));
  }

  // The narrow rows matched to columns, the k wide rows to the k columns
  // left over; false where there is no wide row, all are, or a narrow row
  // is left unmatched.
  bool Split(const Matrix& a, const std::vector<std::size_t>& width) {
    const std::size_t n = static_cast<std::size_t>(n_);
    std::vector<std::vector<std::pair<double, int>>> entries(n);
    std::size_t wide = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (wide_[i])
        ++wide;
      else
        entries[i].reserve(width[i]);
    if (wide == 0 || wide == n) return false;
    for (Eigen::Index j = 0; j < a.outerSize(); ++j)
      for (Matrix::InnerIterator it(a, j); it; ++it) {
        const std::size_t i = static_cast<std::size_t>(it.row());
        if (!wide_[i]) entries[i].emplace_back(-std::fabs(it.value()), static_cast<int>(j));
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
      if (wide_[i]) rowPlace_[i] = next++;
    k_ = static_cast<Eigen::Index>(wide);
    return true;
  }

  // The blocks' patterns in the split's places, each entry's place in a's
  // values beside it, and A11's order. The blocks' sizes come from the
  // rows' widths and the k wide columns alone; one pass lays them out,
  // walking a's columns in the split's order: every block is built column
  // by column, each written in order (A21 too, whose wide rows hold most
  // of a's entries), and no list of a's entries is made. False where the
  // layout does not fill the sizes counted (widths that are not a's).
  bool Blocks(const Matrix& a, const std::vector<std::size_t>& width) {
    std::vector<int> columnAt(static_cast<std::size_t>(n_));
    for (std::size_t j = 0; j < columnAt.size(); ++j)
      columnAt[static_cast<std::size_t>(colPlace_[j])] = static_cast<int>(j);
    Sizes sizes;
    if (!BlockSizes(a, width, columnAt, sizes)) return false;
    const int narrow = static_cast<int>(n_ - k_);
    Lay(a11_, from11_, narrow, narrow, sizes.in11);
    Lay(a12_, from12_, narrow, static_cast<int>(k_), sizes.in12);
    Lay(a21_, from21_, static_cast<int>(k_), narrow, sizes.in21);
    from22_.resize(sizes.in22);
    at22_.resize(sizes.in22);
    if (!LayOut(a, columnAt)) return false;
    // A21's columns are in order as laid: its wide rows keep a's order.
    Ordered(a11_, from11_);
    Ordered(a12_, from12_);
    a22_.resize(k_, k_);
    Side(sizes.inNarrow);
    lu11_.analyzePattern(a11_);
    return true;
  }

  // The blocks' entries, and each wide row's in the narrow columns.
  struct Sizes {
    std::size_t in11 = 0, in12 = 0, in21 = 0, in22 = 0;
    std::vector<std::size_t> inNarrow;
  };

  // From the widths (a narrow row's entries are A11's or A12's, a wide
  // row's A21's or A22's) and the entries of the k wide columns; false
  // where the widths hold fewer entries than those columns.
  bool BlockSizes(const Matrix& a, const std::vector<std::size_t>& width, const std::vector<int>& columnAt,
                  Sizes& sizes) const {
    const int narrow = static_cast<int>(n_ - k_);
    sizes.inNarrow.assign(static_cast<std::size_t>(k_), 0);
    std::size_t narrowRows = 0;
    for (std::size_t i = 0; i < width.size(); ++i)
      if (wide_[i])
        sizes.inNarrow[static_cast<std::size_t>(rowPlace_[i] - narrow)] = width[i];
      else
        narrowRows += width[i];
    for (int c = narrow; c < static_cast<int>(n_); ++c) {
      const int j = columnAt[static_cast<std::size_t>(c)];
      for (int p = a.outerIndexPtr()[j]; p < a.outerIndexPtr()[j + 1]; ++p) {
        const int r = rowPlace_[static_cast<std::size_t>(a.innerIndexPtr()[p])];
        if (r < narrow) {
          ++sizes.in12;
        } else {
          std::size_t& left = sizes.inNarrow[static_cast<std::size_t>(r - narrow)];
          if (left == 0) return false;
          --left;
          ++sizes.in22;
        }
      }
    }
    if (sizes.in12 > narrowRows) return false;
    sizes.in11 = narrowRows - sizes.in12;
    sizes.in21 = std::accumulate(sizes.inNarrow.begin(), sizes.inNarrow.end(), std::size_t{0});
    return true;
  }

  // Where a block's entries are laid: each one's row and its place in a's
  // values, column after column, never past the block's size.
  struct Cursor {
    Cursor(Matrix& block, std::vector<int>& from)
        : inner(block.innerIndexPtr()), outer(block.outerIndexPtr()), from(from.data()), size(from.size()) {}
    bool Put(int row, int place) {
      if (at == size) return false;
      inner[at] = row;
      from[at++] = place;
      return true;
    }
    void Close(int column) { outer[column + 1] = static_cast<int>(at); }
    bool Full() const { return at == size; }
    int* inner;
    int* outer;
    int* from;
    std::size_t size, at = 0;
  };

  // The blocks laid, sized: the narrow columns split between A11 and A21,
  // the wide ones between A12 and A22. The sizes were counted apart from
  // the layout; true where it fills each block exactly.
  bool LayOut(const Matrix& a, const std::vector<int>& columnAt) {
    const int narrow = static_cast<int>(n_ - k_);
    const int* outer = a.outerIndexPtr();
    const int* inner = a.innerIndexPtr();
    Cursor c11(a11_, from11_), c21(a21_, from21_), c12(a12_, from12_);
    std::size_t in22 = 0;
    for (int c = 0; c < static_cast<int>(n_); ++c) {
      const int j = columnAt[static_cast<std::size_t>(c)];
      for (int p = outer[j]; p < outer[j + 1]; ++p) {
        const int r = rowPlace_[static_cast<std::size_t>(inner[p])];
        bool put = true;
        if (r < narrow) {
          put = (c < narrow ? c11 : c12).Put(r, p);
        } else if (c < narrow) {
          put = c21.Put(r - narrow, p);
        } else if ((put = in22 < from22_.size())) {
          from22_[in22] = p;
          at22_[in22++] = static_cast<Eigen::Index>(c - narrow) * k_ + (r - narrow);
        }
        if (!put) return false;
      }
      if (c < narrow) {
        c11.Close(c);
        c21.Close(c);
      } else {
        c12.Close(c - narrow);
      }
    }
    return c11.Full() && c12.Full() && c21.Full() && in22 == from22_.size();
  }

  // The side S is formed from: the columns of A12 with an entry, or the
  // wide rows with an entry in a narrow column, each a solve with A11 and a
  // product with the other side block; the one of less work is taken. Where
  // the wide rows' columns meet few narrow rows (wide rows below a band),
  // that is a few solves, not one per wide row.
  // `inNarrow` holds each wide row's entries in the narrow columns.
  void Side(const std::vector<std::size_t>& inNarrow) {
    std::vector<int> columns, rows;
    for (Eigen::Index c = 0; c < k_; ++c)
      if (a12_.outerIndexPtr()[c + 1] > a12_.outerIndexPtr()[c]) columns.push_back(static_cast<int>(c));
    for (Eigen::Index r = 0; r < k_; ++r)
      if (inNarrow[static_cast<std::size_t>(r)] > 0) rows.push_back(static_cast<int>(r));
    const double solve = 2.0 * static_cast<double>(a11_.nonZeros()) + static_cast<double>(n_ - k_);
    const double forward = static_cast<double>(columns.size()) * (solve + static_cast<double>(a21_.nonZeros()));
    const double backward = static_cast<double>(rows.size()) * (solve + static_cast<double>(a12_.nonZeros()));
    rows21_ = rows.size();
    columns12_ = columns.size();
    transposed_ = backward < forward;
    reach_ = transposed_ ? rows : columns;
    slot_.assign(static_cast<std::size_t>(k_), -1);
    for (std::size_t q = 0; q < reach_.size(); ++q) slot_[static_cast<std::size_t>(reach_[q])] = static_cast<int>(q);
  }

  // A block of `entries` entries (rows x cols), its columns empty until
  // laid, and the list of their places in a's values. Its values are left
  // as they come: Factorize writes every one before they are read.
  static void Lay(Matrix& block, std::vector<int>& from, int rows, int cols, std::size_t entries) {
    block.resize(rows, cols);
    block.resizeNonZeros(static_cast<Eigen::Index>(entries));
    std::fill(block.outerIndexPtr(), block.outerIndexPtr() + cols + 1, 0);
    from.resize(entries);
  }

  // Rows in order within each column (A11's and A12's come in the order
  // of a's rows, not of their places).
  static void Ordered(Matrix& block, std::vector<int>& from) {
    const int* outer = block.outerIndexPtr();
    std::vector<std::pair<int, int>> column;
    for (Eigen::Index c = 0; c < block.outerSize(); ++c) {
      int* first = block.innerIndexPtr() + outer[c];
      int* last = block.innerIndexPtr() + outer[c + 1];
      if (std::is_sorted(first, last)) continue;
      int* places = from.data() + outer[c];
      column.clear();
      for (int* q = first; q != last; ++q) column.emplace_back(*q, places[q - first]);
      std::sort(column.begin(), column.end());
      for (std::size_t q = 0; q < column.size(); ++q) {
        first[q] = column[q].first;
        places[q] = column[q].second;
      }
    }
  }

  // S from A11's factors, and its LU with its rows and columns scaled by
  // the terms it was formed from: |A22| + |A21| |A11^-1 A12| (or the same
  // from the transposed side).
  Outcome FactorComplement() {
    Dense s, terms;
    FormComplement(s, terms);
    return FactorScaled(s, terms);
  }

  // S and its terms. Only the columns of A12 with an entry reach S (S' =
  // A22' - A12' A11'^-1 A21': the wide rows with an entry in a narrow
  // column); the others are A22's. Each is a solve with A11, kBlock at a
  // time, and Side chose the side of fewer solves.
  void FormComplement(Dense& s, Dense& terms) {
    const bool transposed = transposed_;
    s = transposed ? Dense(a22_.transpose()) : a22_;
    terms = s.cwiseAbs();
    const Eigen::Index narrow = n_ - k_, reached = static_cast<Eigen::Index>(reach_.size());
    const bool dense = DenseRows21();
    std::vector<int> next(a21_.outerIndexPtr(), a21_.outerIndexPtr() + narrow);
    // |A12|, where it is the product's side (the sparser: Eigen's product
    // with a transposed expression walks it slowly).
    const Matrix size12 = transposed ? Matrix(a12_.cwiseAbs()) : Matrix();
    Dense rhs, z;
    for (Eigen::Index q0 = 0; q0 < reached; q0 += kBlock) {
      const Eigen::Index w = std::min(kBlock, reached - q0);
      Gather(q0, w, dense, next, rhs);
      Solve11(rhs, transposed, z);
      const Dense update = transposed ? Dense(a12_.transpose() * z) : Dense(a21_ * z);
      const Dense grown = transposed ? Dense(size12.transpose() * z.cwiseAbs()) : Dense(a21_.cwiseAbs() * z.cwiseAbs());
      for (Eigen::Index q = 0; q < w; ++q) {
        const Eigen::Index c = reach_[static_cast<std::size_t>(q0 + q)];
        s.col(c) -= update.col(q);
        terms.col(c) += grown.col(q);
      }
    }
    if (transposed) {
      s.transposeInPlace();
      terms.transposeInPlace();
    }
  }

  // Where transposed, A21's rows are the right-hand sides. Where A21 is
  // dense enough that its reached rows held dense take no more room than
  // it does, they are laid out once, row-major, in one pass in order
  // (true); else they are gathered by a cursor in each of its columns,
  // block after block.
  bool DenseRows21() {
    const Eigen::Index narrow = n_ - k_, reached = static_cast<Eigen::Index>(reach_.size());
    if (!transposed_ ||
        static_cast<double>(narrow) * static_cast<double>(reached) > 3.0 * static_cast<double>(a21_.nonZeros()))
      return false;
    denseRows21_.setZero(narrow, reached);
    for (Eigen::Index j = 0; j < narrow; ++j)
      for (Matrix::InnerIterator it(a21_, j); it; ++it)
        denseRows21_(j, slot_[static_cast<std::size_t>(it.row())]) = it.value();
    return true;
  }

  // The right-hand sides of the w reached columns (rows, transposed) from
  // the q0-th: A12's columns, or A21's rows, from their dense copy or by
  // the cursors `next` into A21's columns.
  void Gather(Eigen::Index q0, Eigen::Index w, bool dense, std::vector<int>& next, Dense& rhs) const {
    const Eigen::Index narrow = n_ - k_;
    rhs.setZero(narrow, w);
    if (dense) {
      rhs = denseRows21_.middleCols(q0, w);
    } else if (transposed_) {
      const int last = reach_[static_cast<std::size_t>(q0 + w - 1)];
      for (Eigen::Index j = 0; j < narrow; ++j) {
        int& p = next[static_cast<std::size_t>(j)];
        for (; p < a21_.outerIndexPtr()[j + 1] && a21_.innerIndexPtr()[p] <= last; ++p)
          rhs(j, slot_[static_cast<std::size_t>(a21_.innerIndexPtr()[p])] - q0) = a21_.valuePtr()[p];
      }
    } else {
      for (Eigen::Index q = 0; q < w; ++q)
        for (Matrix::InnerIterator it(a12_, reach_[static_cast<std::size_t>(q0 + q)]); it; ++it)
          rhs(it.row(), q) = it.value();
    }
  }

  // S's LU with its rows and columns scaled by its terms, and its pivots
  // judged against them: singular where a wide row or a column of S has
  // no term, or a pivot is what rounding in forming S leaves.
  Outcome FactorScaled(const Dense& s, const Dense& terms) {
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
    for (Eigen::Index j = 0; j < a21_.outerSize(); ++j)
      for (Matrix::InnerIterator it(a21_, j); it; ++it) rows[it.row()] += std::fabs(it.value());
    return terms.maxCoeff() * kRoundingPivot > kShownSingular * rows.maxCoeff();
  }

  Eigen::Index n_ = 0, k_ = 0;
  std::vector<int> rowPlace_, colPlace_;  // each row's and column's place in the split
  std::vector<char> wide_;                // whether each row is taken apart
  bool analysed_ = false, factored_ = false;
  // The blocks, and each entry's place in a's values (A22's: its place in
  // the dense block).
  Matrix a11_, a12_, a21_;
  Dense a22_;
  std::vector<int> from11_, from12_, from21_, from22_;
  std::vector<Eigen::Index> at22_;
  // S formed transposed or not; the columns (rows, transposed) of S that
  // the narrow block reaches, and each one's place in that list.
  bool transposed_ = false;
  std::vector<int> reach_, slot_;
  // A21's reached rows, dense and row-major, where they are the right-hand
  // sides and A21 is dense (kept: its pages are not handed out again).
  Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> denseRows21_;
  std::size_t rows21_ = 0, columns12_ = 0;
  // transpose() is not const.
  mutable CountedLu lu11_;
  // S = R Sh C, R and C the scales of S's rows and columns; Sh's LU.
  Eigen::VectorXd rowScale_, columnScale_;
  Eigen::PartialPivLU<Dense> sLu_;
  mutable long narrowSolves_ = 0;
};

}  // namespace qvhost
