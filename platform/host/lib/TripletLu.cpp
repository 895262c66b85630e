#include "qvhost/TripletLu.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "SquareLu.h"

namespace qvhost {

struct TripletLu::Parts {
  int n = 0;
  // Each triplet's place among the matrix's values (duplicates share one).
  std::vector<int> place;
  SquareLu::Matrix a;
  SquareLu lu;
  bool factored = false;
};

namespace {

// The compressed pattern of the triplets (rows in order within each
// column, duplicates once) and each triplet's place in its values: laid
// once, so that new values are summed into place without a sort or a
// fresh matrix.
void Lay(int n, const std::vector<int>& rows, const std::vector<int>& cols, SquareLu::Matrix& a,
         std::vector<int>& place) {
  const std::size_t m = rows.size();
  std::vector<int> start(static_cast<std::size_t>(n) + 1, 0);
  for (int c : cols) ++start[static_cast<std::size_t>(c) + 1];
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) start[j + 1] += start[j];
  std::vector<std::pair<int, int>> byColumn(m);  // (row, triplet), column by column
  std::vector<int> next(start.begin(), start.end() - 1);
  for (std::size_t k = 0; k < m; ++k)
    byColumn[static_cast<std::size_t>(next[static_cast<std::size_t>(cols[k])]++)] = {rows[k], static_cast<int>(k)};
  place.assign(m, 0);
  std::vector<int> outer(static_cast<std::size_t>(n) + 1, 0), inner;
  inner.reserve(m);
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
    auto first = byColumn.begin() + start[j], last = byColumn.begin() + start[j + 1];
    std::sort(first, last);
    for (auto e = first; e != last; ++e) {
      if (e == first || e->first != (e - 1)->first) inner.push_back(e->first);
      place[static_cast<std::size_t>(e->second)] = static_cast<int>(inner.size()) - 1;
    }
    outer[j + 1] = static_cast<int>(inner.size());
  }
  a.resize(n, n);
  a.resizeNonZeros(static_cast<Eigen::Index>(inner.size()));
  std::copy(outer.begin(), outer.end(), a.outerIndexPtr());
  std::copy(inner.begin(), inner.end(), a.innerIndexPtr());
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
  Lay(n, rows, cols, parts_->a, parts_->place);
  Refactor(values);
}

TripletLu::~TripletLu() = default;

bool TripletLu::Refactor(const std::vector<double>& values) {
  if (values.size() != parts_->place.size())
    throw std::invalid_argument("TripletLu: " + std::to_string(values.size()) + " values for " +
                                std::to_string(parts_->place.size()) + " entries");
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
