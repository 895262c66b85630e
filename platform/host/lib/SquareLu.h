// The one LU of the host's square sparse systems: Newton's steps and the
// determinacy check factor and solve through it, under one rule (below).
// A system with wide rows (a species' net rate over every reaction) is
// taken apart by WideSplit where that costs less: where the split's dense
// block holds no more entries than the matrix, the whole LU's fill was
// measured at 20 to 3,000 times the split's (a band of 16,000 columns under
// 256 dense rows: 136M entries against 0.16M), so only past that, with S's
// pattern sparse, are the two plans weighed, by the work their factors
// count.
#pragma once

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <Eigen/SparseLU>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "WideSplit.h"

namespace qvhost {

// What each call promises (a is n x n, column-major):
//
//   Analyze(a)          orders a's pattern for the factorisations to come;
//                       a pattern with a row of more than kWideRow entries
//                       is planned for WideSplit, and where the split's dense
//                       complement outweighs a and S's pattern is sparse,
//                       the first factorisation of the pattern weighs it
//                       against the whole matrix's LU by each one's counted
//                       work (its factorisation, and the solves that its
//                       trial and condition estimate made; the whole LU
//                       factored only where the split's work is over the
//                       least it can count), and the cheaper is kept for the
//                       pattern. False where a is not square.
//   Factorize(a)        factors a; a pattern other than the one analysed is
//                       analysed first. False where an entry is not finite,
//                       a row or a column is empty, a pivot is zero
//                       (WideSplit's Schur complement: a pivot within
//                       rounding of the entries it was formed from), the
//                       factors miss kTrustedError on their trial (the
//                       condition estimate's first solve each way, of a
//                       spread right-hand side and of a vector of signs,
//                       against the equilibrated matrix; the split's after
//                       a step of refinement), or (once JudgeCondition was
//                       called) a is singular to working precision: the
//                       reciprocal of the estimated condition of a with its
//                       rows and columns equilibrated is under
//                       kUnitRoundoff, whichever plan factored it. The
//                       factors are the equilibrated matrix's (as a dense
//                       solver equilibrates, factors, then estimates): the
//                       estimate is of the matrix judged, and judging costs
//                       a few solves and two products. Factors of one plan
//                       that miss their trial are replaced by the other's
//                       before false is returned. After a false, every
//                       solve fails until a Factorize succeeds.
//   Solve(b, x)         x with a x = b. False where there are no factors, b
//                       is not of size n, or the normwise backward error
//                       |b - a x| / (|a| |x| + |b|) (infinity norms) is over
//                       kTrustedError (the split's after one step of
//                       refinement); x is then not to be relied on (NaN
//                       without factors).
//   SolveTransposed     likewise, x with a' x = b (|a'| in the error).
//   BackwardError()     that error of the last solve (HUGE_VAL where x was
//                       not finite or there were no factors).
//   ConditionEstimate() kappa_1(a) = |a|_1 |a^-1|_1, estimated from a few
//                       solves (Hager's method with Higham's extra vector):
//                       a lower bound, seldom under a third of the value.
//                       HUGE_VAL without factors. Made at the first call
//                       after each Factorize, then kept.
//   Entries()           entries of the last factors: L and U, and WideSplit's
//                       k x k Schur complement; 0 without factors.
//   TookWideRowsApart() whether the last factors are WideSplit's.
//   WeighedBothPlans()  whether the pattern's first factorisation factored
//                       the whole LU as well, to weigh the plans.
//   KeepWhole()         from the next Factorize on, wide rows are not taken
//                       apart: every factorisation is the whole matrix's LU.
//                       For a caller whose solves missed the rule with
//                       factors that passed their trial (a block that grows
//                       the Schur complement only on some right-hand sides).
//                       KeepsWhole() says whether it was asked.
//   KeepSplit()         from the next Factorize on, a pattern with wide rows
//                       is always taken apart, and a split that fails is not
//                       taken again whole. For a caller whose wide rows meet
//                       only unit columns besides the narrow rows' columns
//                       (the determinacy check's square, block triangular):
//                       its narrow block is all there is to factor, and the
//                       whole LU of a singular one only fills in.
//   TakeApart(rows)     from the next Factorize on, the rows flagged (one
//                       flag a row) are the wide rows the split takes apart,
//                       whatever their widths: for a caller that knows which
//                       rows are dense, where other rows pass kWideRow only
//                       through their entries in the columns those rows are
//                       paired with (the augmented matrix [aI A; A' 0],
//                       whose every A' row meets the columns of A's dense
//                       rows). A pattern of another size is not split.
//   JudgeCondition()    from the next Factorize on, a singular to working
//                       precision is refused (above). For a caller that takes
//                       a solve for an answer; inverse iteration, which
//                       wants a nearly singular matrix's factors, may not.
//   HasWideRows(a)      whether a has a row of more than kWideRow entries:
//                       whether its factors may be WideSplit's.
class SquareLu {
 public:
  using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

  // The backward error a solve must reach: 256 units of rounding.
  static constexpr double kTrustedError = 256 * std::numeric_limits<double>::epsilon();
  // The unit roundoff. A matrix whose equilibrated reciprocal condition is
  // under it is singular to working precision: its solutions are rounding.
  static constexpr double kUnitRoundoff = std::numeric_limits<double>::epsilon() / 2;

  static bool HasWideRows(const Matrix& a) { return HasWideRow(a); }

  bool Analyze(const Matrix& a);
  bool Factorize(const Matrix& a);
  bool Solve(const Eigen::VectorXd& b, Eigen::VectorXd& x) const { return Solved(b, x, false); }
  bool SolveTransposed(const Eigen::VectorXd& b, Eigen::VectorXd& x) const { return Solved(b, x, true); }
  double BackwardError() const { return lastError_; }
  double ConditionEstimate() const;
  std::size_t Entries() const;
  bool TookWideRowsApart() const { return factors_ == Factors::kSplit; }
  bool WeighedBothPlans() const { return weighed_; }
  void KeepWhole() {
    keepWhole_ = true;
    analysed_ = false;
  }
  bool KeepsWhole() const { return keepWhole_; }
  void KeepSplit() {
    keepSplit_ = true;
    analysed_ = false;
  }
  void TakeApart(std::vector<char> rows) {
    apart_ = std::move(rows);
    analysed_ = false;
  }
  void JudgeCondition() { judgeCondition_ = true; }

 private:
  // The factors' plan for the pattern analysed: the whole matrix's LU, the
  // split, or the split weighed against the whole LU at its first
  // factorisation (each one's work counted once, the cheaper kept).
  enum class Plan { kWhole, kSplit, kWeigh };
  // The factors held.
  enum class Factors { kNone, kWhole, kSplit };
  // What a factorisation by one plan shows: factors that pass their trial,
  // a singular a, or neither (the other plan may yet serve).
  enum class Outcome { kFactored, kSingular, kUntrusted };

  bool WholeMayPay(const Matrix& a) const;
  double WholeWork(double multiplyAdds, double entries, double solves) const;
  bool SamePattern(const Matrix& a) const;
  bool Take(const Matrix& a);
  bool Equilibrate();
  static double PowerOfTwoUnder(double size);
  Outcome Factor(Factors plan);
  Outcome FactorEither(Factors first);
  Outcome Weigh();
  Outcome Judge() const;
  bool TrialSolve(const Eigen::VectorXd& b, bool transposed, Eigen::VectorXd& y) const;
  bool Solved(const Eigen::VectorXd& b, Eigen::VectorXd& x, bool transposed) const;
  bool Checked(const Eigen::VectorXd& b, Eigen::VectorXd& x, bool transposed) const;
  Eigen::VectorXd Raw(const Eigen::VectorXd& b, bool transposed) const;
  Eigen::VectorXd Scaled(const Eigen::VectorXd& b, bool transposed) const;
  double Error(const Eigen::VectorXd& b, const Eigen::VectorXd& x, bool transposed) const;
  static double ErrorOf(const Matrix& m, double norm, const Eigen::VectorXd& b, const Eigen::VectorXd& x,
                        bool transposed);
  bool InverseNorm(bool equilibrated, int steps, double& inverse) const;

  // The pattern analysed and its plan; whether it may be split.
  Eigen::Index n_ = 0;
  bool analysed_ = false, splits_ = false, wholeAnalysed_ = false, keepWhole_ = false, keepSplit_ = false,
       judgeCondition_ = false;
  bool weighed_ = false;     // the pattern's whole LU was factored to weigh it
  std::vector<char> apart_;  // the rows taken apart, where the caller chose them
  Plan plan_ = Plan::kWhole;
  // The matrix given (of the pattern analysed), its norms |a| and |a'|
  // (infinity norms), R a C (what is factored) with R and C, and the
  // factors held.
  Matrix a_, scaled_;
  double normRows_ = 0.0, normColumns_ = 0.0, normScaledRows_ = 0.0, normScaledColumns_ = 0.0;
  Eigen::VectorXd rowScale_, columnScale_;
  bool equilibrated_ = false;
  Factors factors_ = Factors::kNone;
  WideSplit wide_;
  mutable CountedLu whole_;  // transpose() is not const
  mutable double lastError_ = HUGE_VAL;
  mutable double condition_ = -1.0;  // not yet estimated
  // Solves made through the factors, and those the last factorisation's
  // trial and estimate took.
  mutable long solves_ = 0;
  double made_ = 0.0;
};

}  // namespace qvhost
