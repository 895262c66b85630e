// The LU that Newton's steps and the determinacy check take for a square
// system with wide rows (WideLu), over plain vectors: for the tests and the
// benchmarks, which see no Eigen.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace qvhost {

class WideRowLu {
 public:
  // The n x n matrix of the triplets (duplicates add up), analysed and
  // factored.
  WideRowLu(int n, const std::vector<int>& rows, const std::vector<int>& cols, const std::vector<double>& values);
  ~WideRowLu();
  WideRowLu(const WideRowLu&) = delete;
  WideRowLu& operator=(const WideRowLu&) = delete;

  // Whether the factorisation succeeded.
  bool Factored() const;
  // Whether the wide rows were taken apart (a Schur complement), not left
  // to the whole matrix's LU.
  bool TookWideRowsApart() const;
  // Entries of L and U (and of the Schur complement).
  std::size_t Entries() const;
  // Entries of the matrix.
  std::size_t NonZeros() const;
  // The solution of A x = b (or A' x = b); false where the solve fails.
  bool Solve(const std::vector<double>& b, std::vector<double>& x, bool transposed = false) const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  bool factored_ = false;
};

}  // namespace qvhost
