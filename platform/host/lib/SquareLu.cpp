#include "SquareLu.h"

#include <algorithm>

namespace qvhost {

namespace {

// Solves each factorisation makes of its own (its trial, the condition
// estimate), counted beside the factorisation's work when plans are weighed.
constexpr double kSolvesPerFactorisation = 8.0;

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
    splits_ = HasWideRow(width) && wide_.Analyze(scaled_, width);
  }
  plan_ = !splits_ ? Plan::kWhole : WholeMayPay(a) ? Plan::kWeigh : Plan::kSplit;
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
// new, its norms), factored by the pattern's plan (a plan whose factors
// miss their trial gives way to the other), then judged by its condition.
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
  if (outcome == Outcome::kFactored && judgeCondition_ && SingularToWorkingPrecision()) outcome = Outcome::kSingular;
  if (outcome != Outcome::kFactored) factors_ = Factors::kNone;
  return factors_ != Factors::kNone;
}

// a copied and compressed, its pattern analysed where new, its norms, and
// equilibrated; false where it is not square, an entry is not finite, or a
// row or a column holds no nonzero (a singular).
bool SquareLu::Take(const Matrix& a) {
  if (SamePattern(a)) {
    std::copy(a.valuePtr(), a.valuePtr() + a.nonZeros(), a_.valuePtr());
    if (!Equilibrate()) return false;
  } else if (!Analyze(a) || !equilibrated_) {
    return false;
  }
  std::vector<double> rowSum(static_cast<std::size_t>(n_), 0.0);
  normColumns_ = 0.0;
  for (Eigen::Index j = 0; j < a_.outerSize(); ++j) {
    double columnSum = 0.0;
    for (Matrix::InnerIterator it(a_, j); it; ++it) {
      rowSum[static_cast<std::size_t>(it.row())] += std::fabs(it.value());
      columnSum += std::fabs(it.value());
    }
    normColumns_ = std::max(normColumns_, columnSum);
  }
  normRows_ = rowSum.empty() ? 0.0 : *std::max_element(rowSum.begin(), rowSum.end());
  return std::isfinite(normRows_) && std::isfinite(normColumns_);
}

// R a C into scaled_, R and C powers of two: each row's largest entry, and
// then each column's, brought into [0.5, 1). The factors are R a C's, so
// the condition they are judged by is the equilibrated matrix's own, and
// the scaling rounds nothing. False (the scales left at 1) where an entry
// is not finite or a row or a column holds no nonzero.
bool SquareLu::Equilibrate() {
  equilibrated_ = false;
  rowScale_.setOnes(n_);
  columnScale_.setOnes(n_);
  std::copy(a_.valuePtr(), a_.valuePtr() + a_.nonZeros(), scaled_.valuePtr());
  std::vector<int> rowExponent(static_cast<std::size_t>(n_), 0);
  Eigen::VectorXd largest = Eigen::VectorXd::Zero(n_);
  for (Eigen::Index k = 0; k < a_.nonZeros(); ++k) {
    const Eigen::Index i = a_.innerIndexPtr()[k];
    largest[i] = std::max(largest[i], std::fabs(a_.valuePtr()[k]));
  }
  if (!largest.allFinite() || (n_ > 0 && !(largest.minCoeff() > 0.0))) return false;
  for (Eigen::Index i = 0; i < n_; ++i) std::frexp(largest[i], &rowExponent[static_cast<std::size_t>(i)]);
  for (Eigen::Index j = 0; j < a_.outerSize(); ++j) {
    const int first = a_.outerIndexPtr()[j], last = a_.outerIndexPtr()[j + 1];
    double* values = scaled_.valuePtr();
    double column = 0.0;
    for (int p = first; p < last; ++p) {
      values[p] = std::ldexp(values[p], -rowExponent[static_cast<std::size_t>(a_.innerIndexPtr()[p])]);
      column = std::max(column, std::fabs(values[p]));
    }
    if (!(column > 0.0)) return false;
    int exponent = 0;
    std::frexp(column, &exponent);
    for (int p = first; p < last; ++p) values[p] = std::ldexp(values[p], -exponent);
    columnScale_[j] = std::ldexp(1.0, -exponent);
  }
  for (Eigen::Index i = 0; i < n_; ++i) rowScale_[i] = std::ldexp(1.0, -rowExponent[static_cast<std::size_t>(i)]);
  equilibrated_ = true;
  return true;
}

// Factors by one plan that pass their trial, or what that plan showed.
SquareLu::Outcome SquareLu::Factor(Factors plan) {
  factors_ = Factors::kNone;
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
  if (TrustedOnTrial()) return Outcome::kFactored;
  factors_ = Factors::kNone;
  return Outcome::kUntrusted;
}

// The plan first, the other where the first's factors are not trusted and
// the pattern may be split.
SquareLu::Outcome SquareLu::FactorEither(Factors first) {
  const Outcome outcome = Factor(first);
  if (outcome != Outcome::kUntrusted || !splits_) return outcome;
  return Factor(first == Factors::kSplit ? Factors::kWhole : Factors::kSplit);
}

// The whole LU's work counted as the split's: its multiply-adds, its
// factors' entries, and the solves each factorisation makes through them.
// Its factors hold a's nonzeros at least: WholeWork(0, nonzeros) is the
// least it can count.
double SquareLu::WholeWork(double multiplyAdds, double entries) {
  return multiplyAdds + kWorkPerEntry * entries + kSolvesPerFactorisation * 2.0 * entries;
}

// The pattern's first factorisation where the whole LU may cost less than
// the split: the split is factored and its work counted (its factorisation
// and the solves each factorisation makes). Where that is under the least
// the whole LU counts, the split is the plan; else the whole LU is factored and counted
// too, and the cheaper is the plan for the pattern from here on. A singular
// a leaves the pattern unweighed.
SquareLu::Outcome SquareLu::Weigh() {
  const Outcome split = Factor(Factors::kSplit);
  if (split == Outcome::kSingular) return split;
  const double splitWork =
      split == Outcome::kFactored ? wide_.Work() + kSolvesPerFactorisation * wide_.SolveWork() : HUGE_VAL;
  if (splitWork <= WholeWork(0.0, static_cast<double>(a_.nonZeros()))) {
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
  const double wholeWork = WholeWork(whole_.Work(), static_cast<double>(whole_.nnzL() + whole_.nnzU()));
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

// Whether the factors solve a system of their own making (a x = a v for a
// spread v, and its transpose) to kTrustedError: a block LU is backward
// stable only where its narrow block was well placed, and a pivot grown
// without bound shows here, not in the pivots.
bool SquareLu::TrustedOnTrial() const {
  Eigen::VectorXd v(n_), x;
  for (Eigen::Index j = 0; j < n_; ++j) v[j] = 1.0 + static_cast<double>(j % 7) / 7.0 * ((j & 1) ? -1.0 : 1.0);
  const Eigen::VectorXd b = a_ * v, bt = a_.transpose() * v;
  return Checked(b, x, false) && Checked(bt, x, true);
}

// Whether the reciprocal of the estimated condition of R a C (Equilibrate),
// from its own factors, is under the unit roundoff (or not finite), as a
// dense solver judges: equilibrate, factor, estimate. Judged so, a regular
// a whose rows and columns differ in size by any power of ten is regular,
// and the line falls where it does for either plan's factors. The factors
// of a itself stand for a neighbour of a, which may lie well inside the
// line where R a C's neighbour does not.
bool SquareLu::SingularToWorkingPrecision() const {
  double norm = 0.0;  // |R a C|_1
  for (Eigen::Index j = 0; j < scaled_.outerSize(); ++j) {
    double sum = 0.0;
    for (Matrix::InnerIterator it(scaled_, j); it; ++it) sum += std::fabs(it.value());
    norm = std::max(norm, sum);
  }
  const double reciprocal = 1.0 / (norm * InverseNorm(true));
  return !(reciprocal >= kUnitRoundoff);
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
  if (factors_ == Factors::kSplit) return wide_.Solve(b, transposed);
  return transposed ? Eigen::VectorXd(whole_.transpose().solve(b)) : Eigen::VectorXd(whole_.solve(b));
}

// |b - a x| / (|a| |x| + |b|), infinity norms; HUGE_VAL where x is not
// finite.
double SquareLu::Error(const Eigen::VectorXd& b, const Eigen::VectorXd& x, bool transposed) const {
  if (!x.allFinite()) return HUGE_VAL;
  const Eigen::VectorXd r = transposed ? Eigen::VectorXd(b - a_.transpose() * x) : Eigen::VectorXd(b - a_ * x);
  if (!r.allFinite()) return HUGE_VAL;
  const double residual = r.lpNorm<Eigen::Infinity>();
  if (residual == 0.0) return 0.0;
  const double norm = transposed ? normColumns_ : normRows_;
  const double scale = norm * x.lpNorm<Eigen::Infinity>() + b.lpNorm<Eigen::Infinity>();
  return scale > 0.0 ? residual / scale : HUGE_VAL;
}

double SquareLu::ConditionEstimate() const {
  if (factors_ == Factors::kNone) return HUGE_VAL;
  if (condition_ < 0.0) {
    condition_ = normColumns_ * InverseNorm(false);
  }
  return condition_;
}

// |(R a C)^-1|_1 (|a^-1|_1 where not `equilibrated`) by Hager's method:
// the largest |.|_1 of its images of the corners of the unit ball the
// iteration visits, and of Higham's vector of alternating, growing
// entries, which catches what the corners miss. HUGE_VAL where a solve is
// not finite.
double SquareLu::InverseNorm(bool equilibrated) const {
  const Eigen::Index n = n_;
  if (n == 0) return 0.0;
  auto apply = [&](const Eigen::VectorXd& x, bool transposed) {
    return equilibrated ? Scaled(x, transposed) : Raw(x, transposed);
  };
  double inverse = 0.0;
  Eigen::VectorXd x = Eigen::VectorXd::Constant(n, 1.0 / static_cast<double>(n));
  Eigen::Index last = -1;
  for (int step = 0; step < 5; ++step) {
    const Eigen::VectorXd y = apply(x, false);
    if (!y.allFinite()) return HUGE_VAL;
    inverse = std::max(inverse, y.lpNorm<1>());
    Eigen::VectorXd sign(n);
    for (Eigen::Index i = 0; i < n; ++i) sign[i] = y[i] >= 0.0 ? 1.0 : -1.0;
    const Eigen::VectorXd z = apply(sign, true);
    if (!z.allFinite()) return HUGE_VAL;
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
  const Eigen::VectorXd y = apply(alternating, false);
  if (!y.allFinite()) return HUGE_VAL;
  return std::max(inverse, 2.0 * y.lpNorm<1>() / (3.0 * static_cast<double>(n)));
}

}  // namespace qvhost
