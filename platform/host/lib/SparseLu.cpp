/*
 * Builds an n x n sparse matrix from coordinate triplets, factors it once on construction and
 * answers every solve from those factors. A failed factorisation is reported by Factored(), not
 * thrown here.
 */
#include "qvhost/SparseLu.h"

#include "WideLu.h"

namespace qvhost {

struct WideRowLu::Parts {
  WideLu::Matrix a;
  WideLu lu;
};

WideRowLu::WideRowLu(int n, const std::vector<int>& rows, const std::vector<int>& cols,
                     const std::vector<double>& values)
    : parts_(new Parts) {
  std::vector<Eigen::Triplet<double>> entries;
  entries.reserve(values.size());
  // rows and cols must be at least as long as values, whose size alone bounds the loop.
  for (std::size_t k = 0; k < values.size(); ++k) entries.emplace_back(rows[k], cols[k], values[k]);
  parts_->a.resize(n, n);
  // Entries at one position are summed: (0, 0, 2) and (0, 0, 3) store one 5.
  parts_->a.setFromTriplets(entries.begin(), entries.end());
  parts_->a.makeCompressed();
  parts_->lu.Analyze(parts_->a);
  factored_ = parts_->lu.Factorize(parts_->a);
}

WideRowLu::~WideRowLu() = default;

bool WideRowLu::Factored() const { return factored_; }
bool WideRowLu::TookWideRowsApart() const { return parts_->lu.TookWideRowsApart(); }
std::size_t WideRowLu::Entries() const { return parts_->lu.Entries(); }
std::size_t WideRowLu::NonZeros() const { return static_cast<std::size_t>(parts_->a.nonZeros()); }

bool WideRowLu::Solve(const std::vector<double>& b, std::vector<double>& x, bool transposed) const {
  const Eigen::VectorXd rhs = Eigen::Map<const Eigen::VectorXd>(b.data(), static_cast<Eigen::Index>(b.size()));
  Eigen::VectorXd solution;
  const bool solved = transposed ? parts_->lu.SolveTransposed(rhs, solution) : parts_->lu.Solve(rhs, solution);
  // x is overwritten even where the solve failed; b was copied, so both may be one vector.
  x.assign(solution.data(), solution.data() + solution.size());
  return solved;
}

}  // namespace qvhost
