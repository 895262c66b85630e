// When Newton's point is the answer: the residuals scaled by each row's
// fixed scale and the rounding its terms allow, a Newton step from the point
// that moves no unknown, the residuals evaluated afresh, and unknowns the
// equations pin down.
#include "qvhost/Solver.h"

#include "Newton.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "qvhost/Determinacy.h"
#include "qvhost/Numbers.h"

namespace qvhost {

using namespace newton;

std::vector<double> FixedRowScales(std::size_t equations, const std::vector<int>& rows, const std::vector<int>& cols,
                                   const std::vector<double>& jacobian, const std::vector<double>& x0,
                                   const std::vector<double>& typical) {
  std::vector<double> scale(equations, 0.0);
  for (std::size_t k = 0; k < rows.size() && k < jacobian.size(); ++k) {
    if (cols[k] < 0 || static_cast<std::size_t>(rows[k]) >= equations) continue;
    const std::size_t j = static_cast<std::size_t>(cols[k]);
    const double size = std::max(std::fabs(x0[j]), j < typical.size() ? std::fabs(typical[j]) : 0.0);
    const double term = std::fabs(jacobian[k]) * size;
    if (std::isfinite(term))
      scale[static_cast<std::size_t>(rows[k])] = std::max(scale[static_cast<std::size_t>(rows[k])], term);
  }
  return scale;
}

namespace {

// The share of a row's current terms that rounding may leave in its
// residual, relative to the tolerance: 1e3 units of the last place against
// a tolerance of 1e-9. It counts only for rows whose terms grew past some
// 4,500 times their fixed scale, which are then judged as exactly as the
// arithmetic allows.
const double kRoundingShare = 1e3 * DBL_EPSILON / 1e-9;

double NormOver(const std::vector<double>& residuals, const std::vector<double>& scale) {
  double norm = 0.0;
  for (std::size_t i = 0; i < residuals.size(); ++i) {
    // A row that has had no terms yet is judged in its own units.
    const double r = std::fabs(residuals[i]) / (scale[i] > 0.0 ? scale[i] : 1.0);
    if (!(r <= norm)) norm = r;  // a NaN wins
  }
  return norm;
}

}  // namespace

namespace newton {

std::vector<double> JudgedScales(const std::vector<int>& rows, const std::vector<int>& cols,
                                 const std::vector<double>& jacobian, const std::vector<double>& x,
                                 const std::vector<double>& fixedScales) {
  std::vector<double> terms(fixedScales.size(), 0.0);
  for (std::size_t k = 0; k < rows.size() && k < jacobian.size(); ++k) {
    if (cols[k] < 0 || static_cast<std::size_t>(rows[k]) >= terms.size()) continue;
    const double term = std::fabs(jacobian[k] * x[static_cast<std::size_t>(cols[k])]);
    if (std::isfinite(term))
      terms[static_cast<std::size_t>(rows[k])] = std::max(terms[static_cast<std::size_t>(rows[k])], term);
  }
  for (std::size_t i = 0; i < terms.size(); ++i) terms[i] = fixedScales[i] + kRoundingShare * terms[i];
  return terms;
}

}  // namespace newton

double ScaledResidualNorm(const std::vector<double>& residuals, const std::vector<int>& rows,
                          const std::vector<int>& cols, const std::vector<double>& jacobian,
                          const std::vector<double>& x, const std::vector<double>& fixedScales) {
  return NormOver(residuals, JudgedScales(rows, cols, jacobian, x, fixedScales));
}

namespace newton {

void Newton::FixScales(const std::vector<double>& jacobian, const std::vector<double>& x) {
  const std::size_t m = static_cast<std::size_t>(system_.Equations());
  // An unknown whose start and type are both zero (an entropy, a phase
  // factor) takes its size where it first moves off zero. One whose start
  // follows from the case's values takes that start's size, however far
  // under its type's default: a rate constant of 5e-16, measured against
  // its default of 1, left the temperature that gives it loose to the test.
  if (size_.empty()) size_.assign(n_, 0.0);
  const std::vector<double>& derived = system_.DerivedStarts();
  for (std::size_t j = 0; j < n_; ++j)
    if (size_[j] == 0.0)
      size_[j] = j < derived.size() && derived[j] != 0.0 && x[j] == derived[j] ? std::fabs(x[j])
                                                                               : std::max(std::fabs(x[j]), typical_[j]);
  const std::vector<double> now = FixedRowScales(m, system_.Rows(), system_.Cols(), jacobian, size_, {});
  if (result_.rowScales.empty()) result_.rowScales.assign(m, 0.0);
  missingScales_ = false;
  for (std::size_t i = 0; i < m; ++i) {
    if (result_.rowScales[i] == 0.0) result_.rowScales[i] = now[i];
    missingScales_ = missingScales_ || result_.rowScales[i] == 0.0;
  }
  for (double size : size_) missingScales_ = missingScales_ || size == 0.0;
}

Newton::Answer Newton::Converged(const std::vector<double>& jacobian, const SparseMatrix& a, const Eigen::VectorXd& r,
                                 bool factored, std::vector<double>& f, std::vector<double>& x) {
  if (!StepSettles(a, r, factored, x)) return UndeterminedHere(jacobian, x) ? Answer::Refused : Answer::No;
  unpinned_.clear();
  return PassesAfresh(jacobian, f, x);
}

bool Newton::StepSettles(const SparseMatrix& a, const Eigen::VectorXd& r, bool factored, const std::vector<double>& x) {
  Eigen::VectorXd d;
  bool solved = factored;
  if (solved) {
    solved = lu_.Solve(-r, d) && d.allFinite();
  }
  if (!solved && !DampedStep(a, r, std::vector<char>(n_, 0), 1e-12, d)) {
    unpinned_ = "no Newton step can be computed at the point whose residuals pass";
    return false;
  }
  double worst = 0.0;
  std::size_t at = 0;
  for (std::size_t j = 0; j < n_; ++j) {
    double step = d[static_cast<Eigen::Index>(j)];
    if ((AtLower(x, j) && step < 0) || (AtUpper(x, j) && step > 0)) step = 0.0;  // the bound holds it
    const double ratio = std::fabs(step) / (std::fabs(x[j]) + Floor(j) + DBL_MIN);
    if (ratio > worst) worst = ratio, at = j;
  }
  if (worst > options_.convergedStep) {
    unpinned_ = "where the residuals pass, the Newton step still moves " + system_.UnknownName(static_cast<int>(at)) +
                " from " + Sci(x[at]) + " by " + Sci(d[static_cast<Eigen::Index>(at)]);
    return false;
  }
  return true;
}

Newton::Answer Newton::PassesAfresh(const std::vector<double>& jacobian, std::vector<double>& f,
                                    std::vector<double>& x) {
  std::vector<double> g;
  const std::vector<double> passed = x;
  system_.Postcall();
  system_.Precall();
  x = system_.Values();
  if (!Evaluate(x, g)) {
    result_.stop = Stop::kEvaluation;
    result_.message = "evaluated afresh, the point whose residuals passed fails: " + lastFailure_;
    return Answer::Refused;
  }
  // The same point with the same residuals, to the last bit: the
  // iteration's Jacobian there stands for it.
  const std::vector<double> again = x == passed && g == f ? jacobian : system_.JacobianValues();
  const double norm = ScaledResidualNorm(g, system_.Rows(), system_.Cols(), again, x, result_.rowScales);
  if (norm <= options_.residualTolerance) {
    result_.residualNorm = norm;
    result_.history.back() = norm;
    const std::string loose = Loose(again, x);
    if (!loose.empty()) {
      result_.stop = Stop::kUndetermined;
      result_.message = loose;
      return Answer::Refused;
    }
    result_.converged = true;
    result_.stop = Stop::kResidual;
    return Answer::Yes;
  }
  if (++freshFailures_ >= 2) {
    // The norm where they passed, read before the fresh one takes its place.
    const double passedNorm = result_.history.back();
    result_.residualNorm = norm;
    result_.history.back() = norm;
    result_.stop = Stop::kInconsistent;
    result_.message = "the residuals depend on the evaluations before them: where they passed (" + Sci(passedNorm) +
                      "), evaluated afresh (the routines' kept state cleared) their scaled norm is " + Sci(norm) +
                      "; " +
                      LargestResiduals(g, JudgedScales(system_.Rows(), system_.Cols(), again, x, result_.rowScales));
    return Answer::Refused;
  }
  f = g;
  return Answer::Again;
}

bool Newton::UndeterminedHere(const std::vector<double>& jacobian, const std::vector<double>& x) {
  const std::string loose = Loose(jacobian, x);
  if (loose.empty()) return false;
  result_.stop = Stop::kUndetermined;
  result_.message = loose;
  return true;
}

std::string Newton::Loose(const std::vector<double>& jacobian, const std::vector<double>& x) const {
  std::vector<Eigen::Index> place;
  const std::vector<std::size_t> free = FreeColumns(x, place);
  if (free.empty()) return std::string();
  std::vector<int> rowOf, colOf;
  std::vector<double> values;
  JudgedColumns(jacobian, x, place, free.size(), rowOf, colOf, values);
  std::vector<int> looseColumns;
  try {
    looseColumns = LooseColumns(system_.Equations(), static_cast<int>(free.size()), rowOf, colOf, values);
  } catch (const std::invalid_argument& error) {
    throw HostError(std::string("the determinacy check was handed a faulty matrix: ") + error.what());
  }
  std::vector<std::string> loose;
  // Directions among unknowns within their floor of a bound only are the
  // bound's, not a line of answers: the absent liquids' factors at a dew
  // point of the three-phase flash end 1e-10 off their bound, where their
  // product leaves the point singular, not loose.
  bool offBounds = false;
  for (int j : looseColumns) {
    const std::size_t u = free[static_cast<std::size_t>(j)];
    loose.push_back(system_.UnknownName(static_cast<int>(u)));
    offBounds = offBounds || (x[u] - lower_[u] > Floor(u) && upper_[u] - x[u] > Floor(u));
  }
  if (loose.empty() || !offBounds) return std::string();
  return "the equations leave " + Some(loose) +
         " loose: where the residuals pass, they can change together without changing any residual, so "
         "this point is one of many";
}

std::vector<std::size_t> Newton::FreeColumns(const std::vector<double>& x, std::vector<Eigen::Index>& place) const {
  std::set<int> identifiers;
  for (int column : system_.IdentifierColumns()) identifiers.insert(column);
  place.assign(n_, -1);
  std::vector<std::size_t> free;
  for (std::size_t j = 0; j < n_; ++j)
    if (!identifiers.count(static_cast<int>(j)) && !AtLower(x, j) && !AtUpper(x, j)) {
      place[j] = static_cast<Eigen::Index>(free.size());
      free.push_back(j);
    }
  return free;
}

void Newton::JudgedColumns(const std::vector<double>& jacobian, const std::vector<double>& x,
                           const std::vector<Eigen::Index>& place, std::size_t columns, std::vector<int>& rowOf,
                           std::vector<int>& colOf, std::vector<double>& values) const {
  const std::vector<int>& rows = system_.Rows();
  const std::vector<int>& cols = system_.Cols();
  const std::size_t m = static_cast<std::size_t>(system_.Equations());
  const std::vector<double> judged = JudgedScales(rows, cols, jacobian, x, result_.rowScales);
  std::vector<Eigen::Triplet<double>> entries;
  entries.reserve(rows.size());
  auto add = [&](std::size_t i, std::size_t j, double v) {
    if (place[j] < 0) return;
    entries.emplace_back(static_cast<int>(i), static_cast<int>(place[j]),
                         v * (std::fabs(x[j]) + std::max(size_[j], Floor(j))));
  };
  for (std::size_t k = 0; k < rows.size() && k < jacobian.size(); ++k)
    if (cols[k] >= 0) add(static_cast<std::size_t>(rows[k]), static_cast<std::size_t>(cols[k]), jacobian[k]);
  if (corrected_)
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t j = 0; j < n_; ++j)
        if (fitMove_(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) != 0.0)
          add(i, j, fitMove_(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)));
  SparseMatrix a(static_cast<Eigen::Index>(m), static_cast<Eigen::Index>(columns));
  a.setFromTriplets(entries.begin(), entries.end());
  a.makeCompressed();
  // A row with no scale yet is judged by its own terms here.
  std::vector<double> rowScale(m, 0.0);
  for (Eigen::Index j = 0; j < a.outerSize(); ++j)
    for (SparseMatrix::InnerIterator it(a, j); it; ++it) {
      double& s = rowScale[static_cast<std::size_t>(it.row())];
      s = std::max(s, std::fabs(it.value()));
    }
  for (std::size_t i = 0; i < m; ++i)
    if (judged[i] > 0.0) rowScale[i] = judged[i];
  rowOf.reserve(static_cast<std::size_t>(a.nonZeros()));
  colOf.reserve(static_cast<std::size_t>(a.nonZeros()));
  values.reserve(static_cast<std::size_t>(a.nonZeros()));
  for (Eigen::Index j = 0; j < a.outerSize(); ++j)
    for (SparseMatrix::InnerIterator it(a, j); it; ++it) {
      const double s = rowScale[static_cast<std::size_t>(it.row())];
      rowOf.push_back(static_cast<int>(it.row()));
      colOf.push_back(static_cast<int>(j));
      values.push_back(s > 0.0 ? it.value() / s : it.value());
    }
}

}  // namespace newton

}  // namespace qvhost
