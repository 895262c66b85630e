// The one LU of the host's square sparse systems: Newton's steps and the
// determinacy check factor and solve through it, under one rule.
#pragma once

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <Eigen/SparseLU>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "WideLu.h"

namespace qvhost {

// What each call promises (a is n x n, column-major):
//
//   Analyze(a)          orders a's pattern for the factorisations to come;
//                       a pattern with a row of more than kWideRow entries
//                       is planned for WideLu where that costs less than
//                       the whole matrix's LU. False where a is not square.
//   Factorize(a)        factors a; a pattern other than the one analysed is
//                       analysed first. False where an entry is not finite,
//                       a pivot is zero (WideLu's Schur complement: a pivot
//                       within rounding of the entries it was formed from),
//                       or the factors miss kTrustedError on a system of
//                       their own making (a x = a v, and its transpose) after
//                       a step of refinement. WideLu's factors that fail so
//                       are replaced by the whole matrix's LU (COLAMD order,
//                       partial pivoting) before false is returned. After a
//                       false, every solve fails until a Factorize succeeds.
//   Solve(b, x)         x with a x = b. False where there are no factors, b
//                       is not of size n, or the normwise backward error
//                       |b - a x| / (|a| |x| + |b|) (infinity norms) is over
//                       kTrustedError after one step of refinement; x is then
//                       not to be relied on (NaN without factors).
//   SolveTransposed     likewise, x with a' x = b (|a'| in the error).
//   BackwardError()     that error of the last solve (HUGE_VAL where x was
//                       not finite or there were no factors).
//   ConditionEstimate() kappa_1(a) = |a|_1 |a^-1|_1, estimated from a few
//                       solves (Hager's method with Higham's extra vector):
//                       a lower bound, seldom under a third of the value.
//                       HUGE_VAL without factors. Made at the first call
//                       after each Factorize, then kept.
//   Entries()           entries of the last factors: L and U, and WideLu's
//                       k x k Schur complement; 0 without factors.
//   TookWideRowsApart() whether the last factors are WideLu's.
//   KeepWhole()         from the next Factorize on, wide rows are not taken
//                       apart: every factorisation is the whole matrix's LU.
//                       For a caller whose solves missed the rule with
//                       factors that passed their trial (a block that grows
//                       the Schur complement only on some right-hand sides).
//                       KeepsWhole() says whether it was asked.
class SquareLu {
 public:
  using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

  // The backward error a solve must reach: 256 units of rounding.
  static constexpr double kTrustedError = 256 * std::numeric_limits<double>::epsilon();

  bool Analyze(const Matrix& a);
  bool Factorize(const Matrix& a);
  bool Solve(const Eigen::VectorXd& b, Eigen::VectorXd& x) const { return Solved(b, x, false); }
  bool SolveTransposed(const Eigen::VectorXd& b, Eigen::VectorXd& x) const { return Solved(b, x, true); }
  double BackwardError() const { return lastError_; }
  double ConditionEstimate() const;
  std::size_t Entries() const;
  bool TookWideRowsApart() const { return factored_ && split_; }
  void KeepWhole() {
    keepWhole_ = true;
    analysed_ = false;
  }
  bool KeepsWhole() const { return keepWhole_; }

 private:
  using SparseLu = Eigen::SparseLU<Matrix, Eigen::COLAMDOrdering<int>>;

  bool SamePattern(const Matrix& a) const;
  bool FactorWhole();
  bool FactorWholeWeighed();
  bool FactorSplit();
  bool TrustedOnTrial() const;
  bool Solved(const Eigen::VectorXd& b, Eigen::VectorXd& x, bool transposed) const;
  bool Checked(const Eigen::VectorXd& b, Eigen::VectorXd& x, bool transposed) const;
  Eigen::VectorXd Raw(const Eigen::VectorXd& b, bool transposed) const;
  double Error(const Eigen::VectorXd& b, const Eigen::VectorXd& x, bool transposed) const;

  Eigen::Index n_ = 0;
  bool analysed_ = false, wholeAnalysed_ = false, factored_ = false;
  // The split planned for the pattern, and whether the last factors are it.
  bool planSplit_ = false, split_ = false;
  // Whether the whole LU has been weighed against the split for the
  // pattern, and found cheaper.
  bool weighed_ = true, wholeCheaper_ = false;
  bool singular_ = false;  // the split showed a singular
  bool keepWhole_ = false;
  std::vector<int> outer_, inner_;  // the pattern analysed
  Matrix a_;
  double normRows_ = 0.0, normColumns_ = 0.0;  // |a| and |a'|, infinity norms
  WideSplit wide_;
  mutable SparseLu whole_;  // transpose() is not const
  mutable double lastError_ = HUGE_VAL;
  mutable double condition_ = -1.0;  // not yet estimated
};

}  // namespace qvhost
