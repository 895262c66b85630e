// The host's square LU (SquareLu, which Newton's steps and the determinacy
// check take) over plain vectors: for the tests and the benchmarks, which
// see no Eigen.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace qvhost {

class TripletLu {
 public:
  // The n x n matrix of the triplets (duplicates add up), analysed and
  // factored. Throws std::invalid_argument where n is under 1, the three
  // lists differ in length, or an entry's row or column lies outside n. A
  // value that is not finite (NaN, infinite) is no misuse: nothing is
  // thrown, and the matrix is not factored (Factored() false).
  TripletLu(int n, const std::vector<int>& rows, const std::vector<int>& cols, const std::vector<double>& values);
  ~TripletLu();
  TripletLu(const TripletLu&) = delete;
  TripletLu& operator=(const TripletLu&) = delete;

  // Whether the factorisation succeeded: not where an entry is not finite,
  // nor where the matrix is singular to working precision (its rows and
  // columns equilibrated, the reciprocal of its condition estimated from
  // its own factors under the unit roundoff), whichever plan factored it.
  bool Factored() const;
  // Factors the matrix of the same triplets' places with other values
  // (analysing again only where the pattern differs); as Factored after.
  // Throws std::invalid_argument where the values are not one a place.
  bool Refactor(const std::vector<double>& values);
  // Whether the wide rows were taken apart (a Schur complement), not left
  // to the whole matrix's LU.
  bool TookWideRowsApart() const;
  // Whether the pattern's first factorisation factored both plans to weigh
  // them (never where the split is known to cost less).
  bool WeighedBothPlans() const;
  // Entries of L and U (and of the Schur complement).
  std::size_t Entries() const;
  // Entries of the matrix.
  std::size_t NonZeros() const;
  // The solution of A x = b (or A' x = b); false where the solve fails
  // (no factors, or a backward error over 256 units of rounding; the
  // split's after a step of refinement).
  bool Solve(const std::vector<double>& b, std::vector<double>& x, bool transposed = false) const;
  // The last solve's normwise backward error, and an estimate of A's
  // condition number in the 1-norm.
  double BackwardError() const;
  double ConditionEstimate() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace qvhost
