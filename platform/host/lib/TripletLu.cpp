#include "qvhost/TripletLu.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>

#include "SquareLu.h"

namespace qvhost {

struct TripletLu::Parts {
  int n = 0;
  std::size_t triplets = 0;
  // Each triplet's place among the matrix's values (duplicates share one).
  std::unique_ptr<int[]> place;
  SquareLu::Matrix a;
  SquareLu lu;
  bool factored = false;
};

namespace {

// Positions 0..m-1 ordered by key (keys under `keys`), stable: a counting
// sort. `order` is the order to take them in (null: 0..m-1). Left
// uninitialised until sorted into: every one is written.
std::unique_ptr<int[]> CountingSort(const std::vector<int>& key, int keys, const int* order) {
  const std::size_t m = key.size();
  std::vector<int> next(static_cast<std::size_t>(keys) + 1, 0);
  for (int c : key) ++next[static_cast<std::size_t>(c) + 1];
  std::partial_sum(next.begin(), next.end(), next.begin());
  std::unique_ptr<int[]> sorted(new int[m]);
  for (std::size_t q = 0; q < m; ++q) {
    const int k = order ? order[q] : static_cast<int>(q);
    sorted[static_cast<std::size_t>(next[static_cast<std::size_t>(key[static_cast<std::size_t>(k)])]++)] = k;
  }
  return sorted;
}

// The compressed pattern of the triplets (rows in order within each
// column, duplicates once) and each triplet's place in its values: laid
// once, so that new values are summed into place without a sort or a
// fresh matrix. A counting sort by row, then by column: linear in the
// triplets (the row sort skipped where they come row by row, as a
// Jacobian's do), and the pattern written straight into a.
void Lay(int n, const std::vector<int>& rows, const std::vector<int>& cols, SquareLu::Matrix& a,
         std::unique_ptr<int[]>& place) {
  const std::size_t m = rows.size();
  const std::unique_ptr<int[]> byRow =
      std::is_sorted(rows.begin(), rows.end()) ? nullptr : CountingSort(rows, n, nullptr);
  const std::unique_ptr<int[]> byColumn = CountingSort(cols, n, byRow.get());
  a.resize(n, n);
  a.resizeNonZeros(static_cast<Eigen::Index>(m));  // at most; duplicates shrink it
  int* outer = a.outerIndexPtr();
  int* inner = a.innerIndexPtr();
  place.reset(new int[m]);
  int laid = 0;
  std::size_t q = 0;
  outer[0] = 0;
  for (int j = 0; j < n; ++j) {
    const int first = laid;
    for (; q < m && cols[static_cast<std::size_t>(byColumn[q])] == j; ++q) {
      const std::size_t k = static_cast<std::size_t>(byColumn[q]);
      if (laid == first || inner[laid - 1] != rows[k]) inner[laid++] = rows[k];
      place[k] = laid - 1;
    }
    outer[j + 1] = laid;
  }
  a.resizeNonZeros(laid);
}

}  // namespace

TripletLu::TripletLu(int n, const std::vector<int>& rows, const std::vector<int>& cols,
                     const std::vector<double>& values)
    : parts_(new Parts) {
  if (n < 1) throw std::invalid_argument("TripletLu: " + std::to_string(n) + " rows and columns");
  if (rows.size() != values.size() || cols.size() != values.size())
    throw std::invalid_argument("TripletLu: " + std::to_string(rows.size()) + " rows, " + std::to_string(cols.size()) +
                                " columns and " + std::to_string(values.size()) + " values for the entries");
  for (std::size_t k = 0; k < values.size(); ++k)
    if (rows[k] < 0 || rows[k] >= n || cols[k] < 0 || cols[k] >= n)
      throw std::invalid_argument("TripletLu: entry " + std::to_string(k) + " at row " + std::to_string(rows[k]) +
                                  ", column " + std::to_string(cols[k]) + " of " + std::to_string(n) + " x " +
                                  std::to_string(n));
  parts_->lu.JudgeCondition();
  parts_->n = n;
  parts_->triplets = values.size();
  Lay(n, rows, cols, parts_->a, parts_->place);
  Refactor(values);
}

TripletLu::~TripletLu() = default;

bool TripletLu::Refactor(const std::vector<double>& values) {
  if (values.size() != parts_->triplets)
    throw std::invalid_argument("TripletLu: " + std::to_string(values.size()) + " values for " +
                                std::to_string(parts_->triplets) + " entries");
  double* into = parts_->a.valuePtr();
  std::fill(into, into + parts_->a.nonZeros(), 0.0);
  for (std::size_t k = 0; k < values.size(); ++k) into[parts_->place[k]] += values[k];
  return (parts_->factored = parts_->lu.Factorize(parts_->a));
}

bool TripletLu::Factored() const { return parts_->factored; }
bool TripletLu::TookWideRowsApart() const { return parts_->lu.TookWideRowsApart(); }
bool TripletLu::WeighedBothPlans() const { return parts_->lu.WeighedBothPlans(); }
std::size_t TripletLu::Entries() const { return parts_->lu.Entries(); }
std::size_t TripletLu::NonZeros() const { return static_cast<std::size_t>(parts_->a.nonZeros()); }
double TripletLu::BackwardError() const { return parts_->lu.BackwardError(); }
double TripletLu::ConditionEstimate() const { return parts_->lu.ConditionEstimate(); }

bool TripletLu::Solve(const std::vector<double>& b, std::vector<double>& x, bool transposed) const {
  const Eigen::VectorXd rhs = Eigen::Map<const Eigen::VectorXd>(b.data(), static_cast<Eigen::Index>(b.size()));
  Eigen::VectorXd solution;
  const bool solved = transposed ? parts_->lu.SolveTransposed(rhs, solution) : parts_->lu.Solve(rhs, solution);
  x.assign(solution.data(), solution.data() + solution.size());
  return solved;
}

}  // namespace qvhost
