// Newton's steps from a point: the watchdog's return, the Newton step held
// at the bounds it points out of and its line search, and the damped
// (Levenberg-Marquardt) step, each projected onto the bounds.
#include "Newton.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace qvhost {
namespace newton {

namespace {

// Where the rows' squared lengths pass this many times the Jacobian's
// entries, the damped step forms no A'A (DampedStep).
const double kAugmentedFill = 32.0;

// Full Newton steps taken without a decrease of the merit before the solve
// goes back to where they began (the watchdog): far from a solution a
// Newton step often raises the merit on its way there. With the merits
// compared in one scaling (below), four were too few for the three-phase
// flashes from Raoult's-law starts.
const int kWatchdog = 8;
// A Newton step that moves an unknown by more than this times max(1, |x|)
// mostly comes from a Jacobian singular but for rounding (steps of 1e16 were
// seen at Raoult's-law starts of the free-water flash, landing every unknown
// on a bound): it is kept only where it lowers the merit at once, and is
// otherwise taken as singular and the damped step is taken instead.
const double kLongestStep = 1e10;
// A step that moves an unknown by less than this share of its size (and
// floor) is rounding, whichever way it points.
const double kNegligibleStep = 1e-9;
// Halvings of a Newton step before the regularised step is taken instead.
const int kBacktracks = 8;
// Sufficient decrease of the merit (Armijo's constant).
const double kSufficient = 1e-4;
// Tries of the regularised step, each with a larger damping, before the
// solve stalls.
const int kDampingTries = 40;

}  // namespace

bool Newton::WatchdogReturns(const std::vector<double>& f, std::vector<double>& x) {
  if (!watch_.watching) return false;
  if (Merit(f, watch_.scale) <= (1.0 - 2.0 * kSufficient) * Merit(watch_.f, watch_.scale)) {
    watch_.watching = false;
    return false;
  }
  if (watch_.relaxed < kWatchdog) return false;
  ReturnToWatchStart(x);
  return true;
}

void Newton::ReturnToWatchStart(std::vector<double>& x) {
  // Those steps led nowhere: back to where they began, and from there a
  // step that lowers the merit.
  x = watch_.x;
  watch_.watching = false;
  watch_.mayRelax = false;
  Forget();
}

Newton::Trial Newton::NewtonStep(const std::vector<double>& x, const std::vector<double>& f, Here& here) {
  Trial trial;
  Prepare(here, f, true);
  trial.singular = !here.factored;
  if (trial.singular) return trial;
  // A step past kLongestStep that stays within the bounds is tried, but
  // only as a step that lowers the merit (a partial pressure in N/m2
  // rising by 1e19 is one); otherwise it stands for a singular Jacobian.
  Eigen::VectorXd d;
  bool finite = lu_.Solve(-here.r, d);
  for (std::size_t j = 0; finite && j < n_; ++j) finite = std::isfinite(d[static_cast<Eigen::Index>(j)]);
  bool longStep = false;
  for (std::size_t j = 0; finite && j < n_; ++j)
    longStep = longStep || std::fabs(d[static_cast<Eigen::Index>(j)]) > kLongestStep * std::max(1.0, std::fabs(x[j]));
  // A long step that runs into a bound is the near-singular kind.
  for (std::size_t j = 0; longStep && j < n_; ++j) {
    const double to = x[j] + d[static_cast<Eigen::Index>(j)];
    if (!(to >= lower_[j] && to <= upper_[j])) finite = false;
  }
  trial.singular = !finite;
  if (!finite) return trial;
  // Unknowns at a bound whose step points outward stay; the others take
  // the least-squares step that is left to them.
  std::vector<char> held(n_, 0);
  bool anyHeld = false;
  for (std::size_t j = 0; j < n_; ++j) {
    held[j] = Outward(x, j, d[static_cast<Eigen::Index>(j)]);
    anyHeld = anyHeld || held[j];
  }
  if (anyHeld) {
    Eigen::VectorXd reduced;
    if (DampedStep(here.a, here.r, held, 1e-12, reduced))
      d = reduced;
    else
      for (std::size_t j = 0; j < n_; ++j)
        if (held[j]) d[static_cast<Eigen::Index>(j)] = 0.0;
  }
  LineSearch(x, f, here, d, longStep, trial);
  if (longStep && !trial.accepted) trial.singular = true;
  return trial;
}

void Newton::LineSearch(const std::vector<double>& x, const std::vector<double>& f, const Here& here,
                        const Eigen::VectorXd& d, bool longStep, Trial& trial) {
  double alpha = 1.0;
  for (int tries = 0; tries <= kBacktracks && !trial.accepted; ++tries, alpha *= 0.5) {
    trial.y = Project(x, d, alpha);
    if (StepSize(x, trial.y) <= options_.stepTolerance) break;
    if (!Evaluate(trial.y, trial.fy)) continue;
    const double merit = Merit(trial.fy, here.scale);
    if (merit <= (1.0 - 2.0 * kSufficient * alpha) * here.merit) {
      trial.accepted = true;
      if (tries > 0) watch_.mayRelax = true;
    } else if (tries == 0 && !longStep && watch_.mayRelax && (!watch_.watching || watch_.relaxed < kWatchdog)) {
      // A whole step that raises the merit is taken, watched.
      if (!watch_.watching) {
        watch_.x = x;
        watch_.f = f;
        watch_.scale = here.scale;
        watch_.relaxed = 0;
        watch_.watching = true;
      }
      ++watch_.relaxed;
      trial.accepted = true;
    }
  }
}

void Newton::DampedTrial(const std::vector<double>& x, const Here& here, Trial& trial) {
  const Eigen::Index n = static_cast<Eigen::Index>(n_);
  // Over the unknowns that the merit's gradient does not push out of their
  // bounds.
  const Eigen::VectorXd g = here.a.transpose() * here.r;
  std::vector<char> held(n_, 0);
  for (std::size_t j = 0; j < n_; ++j) {
    const Eigen::Index k = static_cast<Eigen::Index>(j);
    held[j] = (AtLower(x, j) && g[k] > 0) || (AtUpper(x, j) && g[k] < 0);
  }
  const double size = std::sqrt(2.0 * here.merit);
  for (int tries = 0; tries < kDampingTries && !trial.accepted; ++tries) {
    Eigen::VectorXd p;
    if (!DampedStep(here.a, here.r, held, lambda_ * size, p)) {
      lambda_ *= 10.0;
      continue;
    }
    trial.y = Project(x, p, 1.0);
    if (StepSize(x, trial.y) <= options_.stepTolerance) break;
    Eigen::VectorXd s(n);
    for (Eigen::Index j = 0; j < n; ++j) s[j] = trial.y[static_cast<std::size_t>(j)] - x[static_cast<std::size_t>(j)];
    const double predicted = here.merit - 0.5 * (here.r + here.a * s).squaredNorm();
    if (predicted > 0 && Evaluate(trial.y, trial.fy)) {
      const double actual = here.merit - Merit(trial.fy, here.scale);
      if (actual >= kSufficient * predicted) {
        trial.accepted = true;
        watch_.mayRelax = true;
        if (actual > 0.75 * predicted) lambda_ = std::max(lambda_ * 0.25, 1e-12);
        break;
      }
    }
    lambda_ *= 4.0;
  }
  lambda_ = std::min(lambda_, 1e12);
}

bool Newton::BackFromDeadEnd(const std::vector<double>& f, const Trial& trial, std::vector<double>& x) {
  // The whole steps the watchdog let raise the merit led above where they
  // began, to a point whose Jacobian is singular (Newton's steps on
  // atan(x) = 0 from x = 2 grow until the slope underflows): back to where
  // they began, as where they lead nowhere, not a stop there. A stall
  // there stops as before: the second try from the start serves it
  // better (a free-water flash from a rotated start went back, then
  // into a region where a routine fails).
  if (trial.accepted || !trial.singular || !watch_.watching ||
      !(Merit(f, watch_.scale) > Merit(watch_.f, watch_.scale)))
    return false;
  ReturnToWatchStart(x);
  return true;
}

std::vector<double> Newton::Project(const std::vector<double>& x, const Eigen::VectorXd& d, double alpha) {
  std::vector<double> y(n_);
  for (std::size_t j = 0; j < n_; ++j) {
    double to = x[j] + alpha * d[static_cast<Eigen::Index>(j)];
    // An unknown bounded only to stay positive (a pressure, a density)
    // keeps a hundredth of its value, in the second try (see SolveNewton).
    if (lower_[j] > 0.0 && lower_[j] < 1e-20 && x[j] > 0.0 && to < 0.01 * x[j]) {
      keptPositive_ = true;
      if (options_.keepPositive) to = 0.01 * x[j];
    }
    y[j] = std::min(std::max(to, lower_[j]), upper_[j]);
  }
  return y;
}

double Newton::StepSize(const std::vector<double>& x, const std::vector<double>& y) const {
  double step = 0.0;
  for (std::size_t j = 0; j < n_; ++j)
    step = std::max(step, std::fabs(y[j] - x[j]) / (std::fabs(x[j]) + Floor(j) + DBL_MIN));
  return step;
}

bool Newton::Outward(const std::vector<double>& x, std::size_t j, double step) const {
  const double out = AtLower(x, j) ? -step : AtUpper(x, j) ? step : 0.0;
  return out > kNegligibleStep * (std::fabs(x[j]) + Floor(j));
}

bool Newton::DampedStep(const SparseMatrix& a, const Eigen::VectorXd& r, const std::vector<char>& held, double mu,
                        Eigen::VectorXd& p) const {
  const Eigen::Index n = static_cast<Eigen::Index>(n_);
  SparseMatrix free = a;
  std::vector<double> keep(n_, 1.0);
  for (std::size_t j = 0; j < n_; ++j)
    if (held[j]) keep[j] = 0.0;
  for (Eigen::Index j = 0; j < n; ++j)
    for (SparseMatrix::InnerIterator it(free, j); it; ++it) it.valueRef() *= keep[static_cast<std::size_t>(j)];
  // The damped least-squares step min |A p + r|^2 + p' D p. A row over
  // many unknowns (an adsorption expression over its terms) fills A'A with
  // the square of its length: where the rows' squares outweigh A itself,
  // the step comes from the augmented system instead, which forms no A'A.
  // Elsewhere the normal equations, the cheaper of the two where A'A stays
  // sparse.
  const bool solved = NormalFill(free) > kAugmentedFill * static_cast<double>(free.nonZeros() + n)
                          ? AugmentedDampedStep(free, r, held, mu, p)
                          : NormalDampedStep(free, r, held, mu, p);
  if (!solved) return false;
  for (Eigen::Index j = 0; j < n; ++j)
    if (!std::isfinite(p[j])) return false;
  return true;
}

double Newton::NormalFill(const SparseMatrix& free) const {
  const Eigen::Index n = static_cast<Eigen::Index>(n_);
  double fill = 0.0;
  std::vector<double> perRow(static_cast<std::size_t>(free.rows()), 0.0);
  for (Eigen::Index j = 0; j < n; ++j)
    for (SparseMatrix::InnerIterator it(free, j); it; ++it) perRow[static_cast<std::size_t>(it.row())] += 1.0;
  for (double count : perRow) fill += count * count;
  return std::min(fill, static_cast<double>(n) * static_cast<double>(n));
}

double Newton::Damping(std::size_t j, const std::vector<char>& held, double mu) const {
  const double size = columnScale_[j] > 0.0 ? columnScale_[j] : 1.0;
  return held[j] ? 1.0 : mu * size * size;
}

bool Newton::AugmentedDampedStep(const SparseMatrix& free, const Eigen::VectorXd& r, const std::vector<char>& held,
                                 double mu, Eigen::VectorXd& p) const {
  const Eigen::Index n = static_cast<Eigen::Index>(n_);
  const Eigen::Index m = free.rows();
  std::vector<Eigen::Triplet<double>> entries;
  entries.reserve(static_cast<std::size_t>(m + n + free.nonZeros()));
  for (Eigen::Index i = 0; i < m; ++i) entries.emplace_back(i, i, 1.0);
  for (Eigen::Index j = 0; j < n; ++j) {
    for (SparseMatrix::InnerIterator it(free, j); it; ++it) entries.emplace_back(m + j, it.row(), it.value());
    entries.emplace_back(m + j, m + j, -Damping(static_cast<std::size_t>(j), held, mu));
  }
  SparseMatrix k(m + n, m + n);  // quasi-definite: LDL' in any symmetric order
  k.setFromTriplets(entries.begin(), entries.end());
  Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower> ldlt(k);
  if (ldlt.info() != Eigen::Success) return false;
  Eigen::VectorXd rhs = Eigen::VectorXd::Zero(m + n);
  rhs.head(m) = -r;
  const Eigen::VectorXd yp = ldlt.solve(rhs);
  if (ldlt.info() != Eigen::Success) return false;
  p = yp.tail(n);
  return true;
}

bool Newton::NormalDampedStep(const SparseMatrix& free, const Eigen::VectorXd& r, const std::vector<char>& held,
                              double mu, Eigen::VectorXd& p) const {
  const Eigen::Index n = static_cast<Eigen::Index>(n_);
  SparseMatrix normal = SparseMatrix(free.transpose()) * free;
  for (Eigen::Index j = 0; j < n; ++j) normal.coeffRef(j, j) += Damping(static_cast<std::size_t>(j), held, mu);
  normal.makeCompressed();
  Eigen::SimplicialLDLT<SparseMatrix> ldlt(normal);
  if (ldlt.info() != Eigen::Success) return false;
  const Eigen::VectorXd g = free.transpose() * r;
  p = ldlt.solve(-g);
  return ldlt.info() == Eigen::Success;
}

}  // namespace newton
}  // namespace qvhost
