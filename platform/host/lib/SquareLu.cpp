#include "SquareLu.h"

#include <algorithm>

namespace qvhost {

bool SquareLu::Analyze(const Matrix& a) {
  analysed_ = false;
  factored_ = false;
  condition_ = -1.0;
  if (a.rows() != a.cols()) return false;
  if (!a.isCompressed()) {
    Matrix compressed = a;
    compressed.makeCompressed();
    return Analyze(compressed);
  }
  n_ = a.rows();
  outer_.assign(a.outerIndexPtr(), a.outerIndexPtr() + a.outerSize() + 1);
  inner_.assign(a.innerIndexPtr(), a.innerIndexPtr() + a.nonZeros());
  planSplit_ = !keepWhole_ && HasWideRow(a) && wide_.Analyze(a);
  // The split holds A11's factors and a dense k x k block; the whole LU at
  // least a's nonzeros. Where the block is no larger than those, the split
  // costs no more than about twice the whole LU at best, and partial
  // pivoting on the wide rows may fill it many times over: the split is
  // taken unweighed. Past that, the whole LU is tried once and kept where it
  // holds fewer entries than the block and A11.
  const double k = static_cast<double>(wide_.Wide());
  weighed_ = !planSplit_ || k * k <= static_cast<double>(a.nonZeros());
  wholeCheaper_ = !weighed_;
  wholeAnalysed_ = false;
  analysed_ = true;
  return true;
}

bool SquareLu::SamePattern(const Matrix& a) const {
  return analysed_ && a.isCompressed() && a.rows() == n_ && a.cols() == n_ &&
         static_cast<std::size_t>(a.outerSize() + 1) == outer_.size() &&
         std::equal(outer_.begin(), outer_.end(), a.outerIndexPtr()) &&
         static_cast<std::size_t>(a.nonZeros()) == inner_.size() &&
         std::equal(inner_.begin(), inner_.end(), a.innerIndexPtr());
}

bool SquareLu::Factorize(const Matrix& a) {
  factored_ = false;
  condition_ = -1.0;
  a_ = a;
  a_.makeCompressed();
  if (!SamePattern(a_) && !Analyze(a_)) return false;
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
  if (!std::isfinite(normRows_) || !std::isfinite(normColumns_)) return false;
  // The cheaper plan first, then the other: a split that fails (a zero
  // pivot, or factors that miss their own system) is replaced by the whole
  // matrix's LU.
  // A split that shows a singular is final.
  const bool splitFirst = planSplit_ && !wholeCheaper_;
  singular_ = false;
  factored_ = (splitFirst && FactorSplit()) || (!singular_ && FactorWholeWeighed()) ||
              (planSplit_ && !splitFirst && !singular_ && FactorSplit());
  lastError_ = HUGE_VAL;
  return factored_;
}

bool SquareLu::FactorSplit() {
  const WideSplit::Outcome outcome = wide_.Factorize(a_);
  singular_ = outcome == WideSplit::Outcome::kSingular;
  split_ = outcome == WideSplit::Outcome::kFactored;  // the trial solves with the split
  split_ = split_ && TrustedOnTrial();
  return split_;
}

// The whole matrix's LU; the first time it is weighed against the split,
// the split is taken where it costs fewer entries than these factors.
bool SquareLu::FactorWholeWeighed() {
  split_ = false;
  if (!(FactorWhole() && TrustedOnTrial())) return false;
  if (weighed_) return true;
  weighed_ = true;
  const double k = static_cast<double>(wide_.Wide());
  const double entries = static_cast<double>(whole_.nnzL() + whole_.nnzU());
  wholeCheaper_ = entries <= k * k + static_cast<double>(wide_.NarrowNonZeros());
  if (wholeCheaper_ || FactorSplit()) return true;
  split_ = false;
  return !singular_ && FactorWhole() && TrustedOnTrial();
}

bool SquareLu::FactorWhole() {
  if (!wholeAnalysed_) {
    whole_.analyzePattern(a_);
    wholeAnalysed_ = true;
  }
  whole_.factorize(a_);
  return whole_.info() == Eigen::Success;
}

std::size_t SquareLu::Entries() const {
  if (!factored_) return 0;
  return split_ ? wide_.Entries() : static_cast<std::size_t>(whole_.nnzL() + whole_.nnzU());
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

bool SquareLu::Solved(const Eigen::VectorXd& b, Eigen::VectorXd& x, bool transposed) const {
  lastError_ = HUGE_VAL;
  if (!factored_ || b.size() != n_) {
    x = Eigen::VectorXd::Constant(b.size(), std::numeric_limits<double>::quiet_NaN());
    return false;
  }
  return Checked(b, x, transposed);
}

// The solve, with one step of refinement where the first misses.
bool SquareLu::Checked(const Eigen::VectorXd& b, Eigen::VectorXd& x, bool transposed) const {
  x = Raw(b, transposed);
  const double error = Error(b, x, transposed);
  if (error <= kTrustedError) return (lastError_ = error, true);
  const Eigen::VectorXd r = transposed ? Eigen::VectorXd(b - a_.transpose() * x) : Eigen::VectorXd(b - a_ * x);
  const Eigen::VectorXd refined = x + Raw(r, transposed);
  const double refinedError = Error(b, refined, transposed);
  if (refinedError < error) x = refined;
  lastError_ = std::min(error, refinedError);
  return lastError_ <= kTrustedError;
}

Eigen::VectorXd SquareLu::Raw(const Eigen::VectorXd& b, bool transposed) const {
  if (split_) return wide_.Solve(b, transposed);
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

// |a^-1|_1 by Hager's method: the largest |a^-1 x|_1 over the corners of
// the unit ball the iteration visits, and Higham's vector of alternating,
// growing entries, which catches what the corners miss.
double SquareLu::ConditionEstimate() const {
  if (!factored_) return HUGE_VAL;
  if (condition_ >= 0.0) return condition_;
  const Eigen::Index n = n_;
  double inverse = 0.0;
  if (n > 0) {
    Eigen::VectorXd x = Eigen::VectorXd::Constant(n, 1.0 / static_cast<double>(n));
    Eigen::Index last = -1;
    for (int step = 0; step < 5; ++step) {
      const Eigen::VectorXd y = Raw(x, false);
      if (!y.allFinite()) return (condition_ = HUGE_VAL);
      inverse = std::max(inverse, y.lpNorm<1>());
      Eigen::VectorXd sign(n);
      for (Eigen::Index i = 0; i < n; ++i) sign[i] = y[i] >= 0.0 ? 1.0 : -1.0;
      const Eigen::VectorXd z = Raw(sign, true);
      if (!z.allFinite()) return (condition_ = HUGE_VAL);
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
    const Eigen::VectorXd y = Raw(alternating, false);
    if (!y.allFinite()) return (condition_ = HUGE_VAL);
    inverse = std::max(inverse, 2.0 * y.lpNorm<1>() / (3.0 * static_cast<double>(n)));
  }
  return (condition_ = normColumns_ * inverse);
}

}  // namespace qvhost
