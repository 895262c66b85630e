#include "qvhost/TripletLu.h"

#include <stdexcept>
#include <string>

#include "SquareLu.h"

namespace qvhost {

struct TripletLu::Parts {
  int n = 0;
  std::vector<int> rows, cols;
  SquareLu::Matrix a;
  SquareLu lu;
  bool factored = false;
};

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
  parts_->rows = rows;
  parts_->cols = cols;
  Refactor(values);
}

TripletLu::~TripletLu() = default;

bool TripletLu::Refactor(const std::vector<double>& values) {
  if (values.size() != parts_->rows.size())
    throw std::invalid_argument("TripletLu: " + std::to_string(values.size()) + " values for " +
                                std::to_string(parts_->rows.size()) + " entries");
  std::vector<Eigen::Triplet<double>> entries;
  entries.reserve(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) entries.emplace_back(parts_->rows[k], parts_->cols[k], values[k]);
  parts_->a.resize(parts_->n, parts_->n);
  parts_->a.setFromTriplets(entries.begin(), entries.end());
  parts_->a.makeCompressed();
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
