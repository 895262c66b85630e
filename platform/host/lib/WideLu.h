// The sparse LU for square systems with wide rows, shared by Newton's step
// and the determinacy check.
#pragma once

#include <Eigen/Sparse>
#include <Eigen/SparseLU>
#include <cstddef>
#include <vector>

#include "qvhost/Solver.h"

namespace qvhost {

// Entries past which a row is wide.
constexpr std::size_t kWideRow = 100;

// Whether a row of `a` has more than kWideRow entries.
inline bool HasWideRow(const Eigen::SparseMatrix<double, Eigen::ColMajor, int>& a) {
  std::vector<std::size_t> width(static_cast<std::size_t>(a.rows()), 0);
  for (Eigen::Index j = 0; j < a.outerSize(); ++j)
    for (Eigen::SparseMatrix<double, Eigen::ColMajor, int>::InnerIterator it(a, j); it; ++it)
      if (++width[static_cast<std::size_t>(it.row())] > kWideRow) return true;
  return false;
}

// A row over many unknowns (a species' net rate over every reaction that
// takes it) is dense. Chosen as a pivot by partial pivoting, it fills every
// row below it, and the factorisation costs the square of its width. Here
// each row is moved to the diagonal place of the column a maximum matching
// gives it, the columns are ordered by minimum degree on A + A' (dense rows
// and columns last), and the diagonal pivot is kept while it is at least a
// tenth of its column's largest entry: a cost that follows the nonzeros.
class WideLu {
 public:
  using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

  WideLu() { lu_.setPivotThreshold(0.1); }

  // The rows' places and the column order, for every matrix of a's pattern.
  void Analyze(const Matrix& a) {
    PlaceRows(a);
    lu_.analyzePattern(rowOrder_ * a);
  }

  // False where the factorisation fails.
  bool Factorize(const Matrix& a) {
    lu_.factorize(rowOrder_ * a);
    return lu_.info() == Eigen::Success;
  }

  // The solution d of a d = rhs; false where the solve fails.
  bool Solve(const Eigen::VectorXd& rhs, Eigen::VectorXd& d) const {
    d = lu_.solve(rowOrder_ * rhs);
    return lu_.info() == Eigen::Success;
  }

  // The solution y of a' y = rhs: (P a)' z = rhs, y = P' z.
  Eigen::VectorXd SolveTransposed(const Eigen::VectorXd& rhs) const {
    const Eigen::VectorXd z = lu_.transpose().solve(rhs);
    return rowOrder_.transpose() * z;
  }

 private:
  // Each row placed at the column a maximum matching gives it; a row left
  // unmatched (a structurally singular system) at a column left over.
  void PlaceRows(const Matrix& a) {
    const std::size_t m = static_cast<std::size_t>(a.rows()), n = static_cast<std::size_t>(a.cols());
    std::vector<std::vector<int>> columnsOfRow(m);
    for (Eigen::Index j = 0; j < a.outerSize(); ++j)
      for (Matrix::InnerIterator it(a, j); it; ++it)
        columnsOfRow[static_cast<std::size_t>(it.row())].push_back(static_cast<int>(j));
    const std::vector<int> rowOfColumn = MatchColumns(columnsOfRow, static_cast<int>(n));
    std::vector<int> place(m, -1);
    for (std::size_t j = 0; j < n; ++j)
      if (rowOfColumn[j] >= 0) place[static_cast<std::size_t>(rowOfColumn[j])] = static_cast<int>(j);
    std::size_t left = 0;
    for (std::size_t i = 0; i < m; ++i)
      if (place[i] < 0) {
        while (left < n && rowOfColumn[left] >= 0) ++left;
        place[i] = static_cast<int>(left++);
      }
    rowOrder_.resize(a.rows());
    for (std::size_t i = 0; i < m; ++i) rowOrder_.indices()[static_cast<Eigen::Index>(i)] = place[i];
  }

  // transpose() is not const.
  mutable Eigen::SparseLU<Matrix, Eigen::AMDOrdering<int>> lu_;
  Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> rowOrder_;
};

}  // namespace qvhost
