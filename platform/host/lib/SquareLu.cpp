#include "SquareLu.h"

#include <algorithm>

namespace qvhost {

namespace {

// Steps of Hager's method at most, as LAPACK's estimator takes (xLACN2):
// it stops at the second on most matrices.
constexpr int kHagerSteps = 5;

}  // namespace

bool SquareLu::Analyze(const Matrix& a) {
  analysed_ = false;
  factors_ = Factors::kNone;
  condition_ = -1.0;
  if (a.rows() != a.cols()) return false;
  if (!a.isCompressed()) {
    Matrix compressed = a;
    compressed.makeCompressed();
    return Analyze(compressed);
  }
  n_ = a.rows();
  // a_ holds the pattern analysed: a matrix of it is taken by its values.
  if (&a != &a_) a_ = a;
  scaled_ = a_;
  Equilibrate();
  if (keepWhole_) {
    splits_ = false;
  } else {
    const std::vector<std::size_t> width = RowWidths(a);
    const bool chosen = !apart_.empty();
    const bool wide = chosen ? std::find(apart_.begin(), apart_.end(), 1) != apart_.end() : HasWideRow(width);
    splits_ = wide && wide_.Analyze(scaled_, width, chosen ? &apart_ : nullptr);
  }
  plan_ = !splits_ ? Plan::kWhole : (!keepSplit_ && WholeMayPay(a)) ? Plan::kWeigh : Plan::kSplit;
  wholeAnalysed_ = false;
  weighed_ = false;
  analysed_ = true;
  return true;
}

// Whether the whole matrix's LU may cost less than the split, from the
// pattern: only where the split's dense k x k block outweighs a and S's
// pattern is sparse (the wide rows' own columns meet few narrow rows, and
// A22 is sparse). Where the block is no larger than a, the whole LU fills
// past it: partial pivoting on the wide rows, or COLAMD leaving the dense
// rows out of its order, fills U to a triangle (16,000 columns under 256
// wide rows: 1.3e8 entries, a minute). Where S is dense, every LU of a
// that keeps the wide rows to the last holds it as well; one that pivots
// on them early fills. Elsewhere the whole LU is tried once, and neither
// there where the split's work is under the least the whole LU can count.
bool SquareLu::WholeMayPay(const Matrix& a) const {
  const double k = static_cast<double>(wide_.Wide());
  return k * k > static_cast<double>(a.nonZeros()) && wide_.ComplementEntries() <= k * k / 4.0;
}

bool SquareLu::SamePattern(const Matrix& a) const {
  return analysed_ && a.isCompressed() && a.rows() == n_ && a.cols() == n_ && a.nonZeros() == a_.nonZeros() &&
         std::equal(a.outerIndexPtr(), a.outerIndexPtr() + a.outerSize() + 1, a_.outerIndexPtr()) &&
         std::equal(a.innerIndexPtr(), a.innerIndexPtr() + a.nonZeros(), a_.innerIndexPtr());
}

// The plan, in steps over one state: a taken (its pattern analysed where
// new, its norms, equilibrated), factored by the pattern's plan and judged
// (a plan whose factors miss their trial gives way to the other).
bool SquareLu::Factorize(const Matrix& a) {
  factors_ = Factors::kNone;
  condition_ = -1.0;
  lastError_ = HUGE_VAL;
  if (!Take(a)) return false;
  Outcome outcome = Outcome::kUntrusted;
  switch (plan_) {
    case Plan::kWhole:
      outcome = FactorEither(Factors::kWhole);
      break;
    case Plan::kSplit:
      outcome = FactorEither(Factors::kSplit);
      break;
    case Plan::kWeigh:
      outcome = Weigh();
      break;
  }
  if (outcome != Outcome::kFactored) factors_ = Factors::kNone;
  return factors_ != Factors::kNone;
}

// a copied and compressed, its pattern analysed where new, and
// equilibrated; false where it is not square, an entry is not finite, or a
// row or a column holds no nonzero (a singular).
bool SquareLu::Take(const Matrix& a) {
  if (!SamePattern(a)) return Analyze(a) && equilibrated_;
  std::copy(a.valuePtr(), a.valuePtr() + a.nonZeros(), a_.valuePtr());
  return Equilibrate();
}

// R a C into scaled_, R and C powers of two: each row's largest entry, and
// then each column's, brought into [0.5, 1). The factors are R a C's, so
// the condition they are judged by is the equilibrated matrix's own, and
// the scaling rounds nothing. With it, the norms of a and of R a C: two
// passes over a in all. False where an entry is not finite or a row or a
// column holds no nonzero.
bool SquareLu::Equilibrate() {
  equilibrated_ = false;
  const double* values = a_.valuePtr();
  const int* inner = a_.innerIndexPtr();
  const int* outer = a_.outerIndexPtr();
  Eigen::VectorXd largest = Eigen::VectorXd::Zero(n_), rowSum = Eigen::VectorXd::Zero(n_);
  normColumns_ = 0.0;
  for (Eigen::Index j = 0; j < n_; ++j) {
    double sum = 0.0;
    for (int p = outer[j]; p < outer[j + 1]; ++p) {
      const double size = std::fabs(values[p]);
      largest[inner[p]] = std::max(largest[inner[p]], size);
      rowSum[inner[p]] += size;
      sum += size;
    }
    normColumns_ = std::max(normColumns_, sum);
  }
  normRows_ = n_ > 0 ? rowSum.maxCoeff() : 0.0;
  if (!std::isfinite(normRows_) || !std::isfinite(normColumns_) || (n_ > 0 && !(largest.minCoeff() > 0.0)))
    return false;
  rowScale_.resize(n_);
  columnScale_.resize(n_);
  for (Eigen::Index i = 0; i < n_; ++i) rowScale_[i] = PowerOfTwoUnder(largest[i]);
  double* scaled = scaled_.valuePtr();
  rowSum.setZero();
  normScaledColumns_ = 0.0;
  for (Eigen::Index j = 0; j < n_; ++j) {
    double column = 0.0;
    for (int p = outer[j]; p < outer[j + 1]; ++p) column = std::max(column, std::fabs(values[p]) * rowScale_[inner[p]]);
    if (!(column > 0.0)) return false;
    columnScale_[j] = PowerOfTwoUnder(column);
    double sum = 0.0;
    for (int p = outer[j]; p < outer[j + 1]; ++p) {
      scaled[p] = values[p] * rowScale_[inner[p]] * columnScale_[j];
      rowSum[inner[p]] += std::fabs(scaled[p]);
      sum += std::fabs(scaled[p]);
    }
    normScaledColumns_ = std::max(normScaledColumns_, sum);
  }
  normScaledRows_ = n_ > 0 ? rowSum.maxCoeff() : 0.0;
  equilibrated_ = true;
  return true;
}

// 2^-e for size in [2^(e-1), 2^e): size times it lies in [0.5, 1).
double SquareLu::PowerOfTwoUnder(double size) {
  int exponent = 0;
  std::frexp(size, &exponent);
  return std::ldexp(1.0, -exponent);
}

// Factors by one plan that pass their trial and, where asked, their
// condition, or what that plan showed; made_ counts the solves the trial
// and the estimate took.
SquareLu::Outcome SquareLu::Factor(Factors plan) {
  factors_ = Factors::kNone;
  solves_ = 0;
  made_ = 0.0;
  if (plan == Factors::kSplit) {
    const WideSplit::Outcome split = wide_.Factorize(scaled_);
    if (split == WideSplit::Outcome::kSingular) return Outcome::kSingular;
    if (split == WideSplit::Outcome::kUnsure) return Outcome::kUntrusted;
  } else {
    if (!wholeAnalysed_) {
      whole_.analyzePattern(scaled_);
      wholeAnalysed_ = true;
    }
    whole_.factorize(scaled_);
    if (whole_.info() != Eigen::Success) return Outcome::kUntrusted;
  }
  factors_ = plan;
  const Outcome outcome = Judge();
  made_ = static_cast<double>(solves_);
  if (outcome != Outcome::kFactored) factors_ = Factors::kNone;
  return outcome;
}

// The plan first, the other where the first's factors are not trusted and
// the pattern may be split.
SquareLu::Outcome SquareLu::FactorEither(Factors first) {
  const Outcome outcome = Factor(first);
  if (outcome != Outcome::kUntrusted || !splits_ || keepSplit_) return outcome;
  return Factor(first == Factors::kSplit ? Factors::kWhole : Factors::kSplit);
}

// The whole LU's work counted as the split's: its multiply-adds, its
// factors' entries, and the solves a factorisation makes of its own (its
// trial and its condition estimate), each one multiply-add for each entry
// of L and U and one for each of the two permutations, as the split's
// solves with A11 are counted. Its factors hold a's nonzeros at least:
// WholeWork(0, nonzeros, solves) is the least it can count.
double SquareLu::WholeWork(double multiplyAdds, double entries, double solves) const {
  return multiplyAdds + kWorkPerEntry * entries + solves * (entries + 2.0 * static_cast<double>(n_));
}

// The pattern's first factorisation where the whole LU may cost less than
// the split: the split is factored and its work counted (its factorisation
// and the solves that factorisation made of its own). Where that is under
// the least the whole LU counts for as many solves, the split is the plan;
// else the whole LU is factored and counted too, and the cheaper is the
// plan for the pattern from here on. A singular a leaves the pattern
// unweighed. The solves' products with R a C are alike for both plans and
// are not counted.
SquareLu::Outcome SquareLu::Weigh() {
  const Outcome split = Factor(Factors::kSplit);
  if (split == Outcome::kSingular) return split;
  const double splitSolves = made_;
  const double splitWork = split == Outcome::kFactored ? wide_.Work() + splitSolves * wide_.SolveWork() : HUGE_VAL;
  if (splitWork <= WholeWork(0.0, static_cast<double>(a_.nonZeros()), splitSolves)) {
    plan_ = Plan::kSplit;
    return split;
  }
  weighed_ = true;
  const Outcome whole = Factor(Factors::kWhole);
  if (whole != Outcome::kFactored) {
    if (split != Outcome::kFactored) return whole;
    plan_ = Plan::kSplit;
    factors_ = Factors::kSplit;
    return split;
  }
  const double wholeWork = WholeWork(whole_.Work(), static_cast<double>(whole_.nnzL() + whole_.nnzU()), made_);
  plan_ = wholeWork <= splitWork ? Plan::kWhole : Plan::kSplit;
  if (plan_ == Plan::kSplit) factors_ = Factors::kSplit;
  return Outcome::kFactored;
}

std::size_t SquareLu::Entries() const {
  switch (factors_) {
    case Factors::kSplit:
      return wide_.Entries();
    case Factors::kWhole:
      return static_cast<std::size_t>(whole_.nnzL() + whole_.nnzU());
    case Factors::kNone:
      break;
  }
  return 0;
}

// The factors judged, by the solves of R a C's condition estimate: its
// first solve each way (of a spread right-hand side and of a vector of
// signs) is the trial, which must meet kTrustedError against R a C (a
// block LU is backward stable only where its narrow block was well placed,
// and a pivot grown without bound shows here, not in the pivots); where
// JudgeCondition was called, the estimate goes on, and R a C is singular to
// working precision where the reciprocal of its estimated condition is
// under the unit roundoff (or not finite), as a dense solver judges it:
// equilibrate, factor, estimate. Judged so, a regular a whose rows and
// columns differ in size by any power of ten is regular, and the line
// falls where it does for either plan's factors; the factors of a itself
// stand for a neighbour of a, which may lie well inside the line where R a
// C's neighbour does not. The trial and the estimate share their first two
// solves: judging costs a few solves and two products with R a C.
SquareLu::Outcome SquareLu::Judge() const {
  double inverse = 0.0;
  if (!InverseNorm(true, judgeCondition_ ? kHagerSteps : 1, inverse)) return Outcome::kUntrusted;
  if (!judgeCondition_) return Outcome::kFactored;
  const double reciprocal = 1.0 / (normScaledColumns_ * inverse);
  return reciprocal >= kUnitRoundoff ? Outcome::kFactored : Outcome::kSingular;
}

// y with (R a C) y = b (or its transpose), held to kTrustedError against R
// a C, the split's after one step of refinement (as Checked); false where
// it misses.
bool SquareLu::TrialSolve(const Eigen::VectorXd& b, bool transposed, Eigen::VectorXd& y) const {
  y = Scaled(b, transposed);
  const double norm = transposed ? normScaledColumns_ : normScaledRows_;
  const double error = ErrorOf(scaled_, norm, b, y, transposed);
  if (error <= kTrustedError) return true;
  if (factors_ != Factors::kSplit || !(error < HUGE_VAL)) return false;
  const Eigen::VectorXd r =
      transposed ? Eigen::VectorXd(b - scaled_.transpose() * y) : Eigen::VectorXd(b - scaled_ * y);
  const Eigen::VectorXd refined = y + Scaled(r, transposed);
  if (!(ErrorOf(scaled_, norm, b, refined, transposed) <= kTrustedError)) return false;
  y = refined;
  return true;
}

bool SquareLu::Solved(const Eigen::VectorXd& b, Eigen::VectorXd& x, bool transposed) const {
  lastError_ = HUGE_VAL;
  if (factors_ == Factors::kNone || b.size() != n_) {
    x = Eigen::VectorXd::Constant(b.size(), std::numeric_limits<double>::quiet_NaN());
    return false;
  }
  return Checked(b, x, transposed);
}

// The solve, with one step of refinement where the split's first misses:
// its solves eliminate through A11, which may be nearly singular where a
// is not. The whole LU's first solves met the rule on every matrix tried
// (Wilkinson's growth, banded or shuffled, graded rows: COLAMD's order
// undoes the growth), and are not refined.
bool SquareLu::Checked(const Eigen::VectorXd& b, Eigen::VectorXd& x, bool transposed) const {
  x = Raw(b, transposed);
  const double error = Error(b, x, transposed);
  if (error <= kTrustedError || factors_ != Factors::kSplit) {
    lastError_ = error;
    return error <= kTrustedError;
  }
  const Eigen::VectorXd r = transposed ? Eigen::VectorXd(b - a_.transpose() * x) : Eigen::VectorXd(b - a_ * x);
  const Eigen::VectorXd refined = x + Raw(r, transposed);
  const double refinedError = Error(b, refined, transposed);
  if (refinedError < error) x = refined;
  lastError_ = std::min(error, refinedError);
  return lastError_ <= kTrustedError;
}

// x with a x = b (a' x = b) from R a C's factors: x = C (R a C)^-1 R b, and
// x = R (R a C)'^-1 C b. The scales are powers of two: they round nothing.
Eigen::VectorXd SquareLu::Raw(const Eigen::VectorXd& b, bool transposed) const {
  const Eigen::VectorXd& into = transposed ? columnScale_ : rowScale_;
  const Eigen::VectorXd& outOf = transposed ? rowScale_ : columnScale_;
  return Scaled(b.cwiseProduct(into), transposed).cwiseProduct(outOf);
}

// y with (R a C) y = b, or its transpose.
Eigen::VectorXd SquareLu::Scaled(const Eigen::VectorXd& b, bool transposed) const {
  ++solves_;
  if (factors_ == Factors::kSplit) return wide_.Solve(b, transposed);
  return transposed ? Eigen::VectorXd(whole_.transpose().solve(b)) : Eigen::VectorXd(whole_.solve(b));
}

// |b - a x| / (|a| |x| + |b|), infinity norms; HUGE_VAL where x is not
// finite.
double SquareLu::Error(const Eigen::VectorXd& b, const Eigen::VectorXd& x, bool transposed) const {
  return ErrorOf(a_, transposed ? normColumns_ : normRows_, b, x, transposed);
}

// The same for m, whose |m| (|m'| where transposed) is `norm`.
double SquareLu::ErrorOf(const Matrix& m, double norm, const Eigen::VectorXd& b, const Eigen::VectorXd& x,
                         bool transposed) {
  if (!x.allFinite()) return HUGE_VAL;
  const Eigen::VectorXd r = transposed ? Eigen::VectorXd(b - m.transpose() * x) : Eigen::VectorXd(b - m * x);
  if (!r.allFinite()) return HUGE_VAL;
  const double residual = r.lpNorm<Eigen::Infinity>();
  if (residual == 0.0) return 0.0;
  const double scale = norm * x.lpNorm<Eigen::Infinity>() + b.lpNorm<Eigen::Infinity>();
  return scale > 0.0 ? residual / scale : HUGE_VAL;
}

double SquareLu::ConditionEstimate() const {
  if (factors_ == Factors::kNone) return HUGE_VAL;
  if (condition_ < 0.0) {
    double inverse = 0.0;
    InverseNorm(false, kHagerSteps, inverse);
    condition_ = normColumns_ * inverse;
  }
  return condition_;
}

// |(R a C)^-1|_1 into `inverse` (|a^-1|_1 where not `equilibrated`) by
// Hager's method: the largest |.|_1 of its images of the corners of the
// unit ball the iteration visits in at most `steps` steps, and of Higham's
// vector of alternating, growing entries, which catches what the corners
// miss; HUGE_VAL where a solve is not finite. Equilibrated, the first
// step's two solves are the factors' trial (TrialSolve): false where one
// misses. One step is the trial alone.
bool SquareLu::InverseNorm(bool equilibrated, int steps, double& inverse) const {
  const Eigen::Index n = n_;
  inverse = 0.0;
  if (n == 0) return true;
  auto apply = [&](const Eigen::VectorXd& x, bool transposed, bool trial, Eigen::VectorXd& y) {
    if (trial) return TrialSolve(x, transposed, y);
    y = equilibrated ? Scaled(x, transposed) : Raw(x, transposed);
    return true;
  };
  // Any x with |x|_1 = 1 starts it; a spread one, entries of both signs
  // and several sizes, makes the trial's system one that a grown pivot
  // does not miss (e / n did, on Wilkinson's matrix under a wide row).
  Eigen::VectorXd x(n), y, z;
  for (Eigen::Index j = 0; j < n; ++j) x[j] = 1.0 + static_cast<double>(j % 7) / 7.0 * ((j & 1) ? -1.0 : 1.0);
  x /= x.lpNorm<1>();
  Eigen::Index last = -1;
  for (int step = 0; step < steps; ++step) {
    const bool trial = equilibrated && step == 0;
    if (!apply(x, false, trial, y)) return false;
    if (!y.allFinite()) return (inverse = HUGE_VAL), true;
    inverse = std::max(inverse, y.lpNorm<1>());
    Eigen::VectorXd sign(n);
    for (Eigen::Index i = 0; i < n; ++i) sign[i] = y[i] >= 0.0 ? 1.0 : -1.0;
    if (!apply(sign, true, trial, z)) return false;
    if (steps == 1) return true;
    if (!z.allFinite()) return (inverse = HUGE_VAL), true;
    Eigen::Index j = 0;
    const double largest = z.cwiseAbs().maxCoeff(&j);
    if (step > 0 && (j == last || largest <= z.dot(x))) break;
    x.setZero();
    x[j] = 1.0;
    last = j;
  }
  Eigen::VectorXd alternating(n);
  for (Eigen::Index i = 0; i < n; ++i)
    alternating[i] =
        (i % 2 ? -1.0 : 1.0) * (1.0 + static_cast<double>(i) / static_cast<double>(std::max<Eigen::Index>(n - 1, 1)));
  apply(alternating, false, false, y);
  if (!y.allFinite()) return (inverse = HUGE_VAL), true;
  inverse = std::max(inverse, 2.0 * y.lpNorm<1>() / (3.0 * static_cast<double>(n)));
  return true;
}

}  // namespace qvhost
