// Newton's method within bounds (qvhost/Solver.h): the method, its order of
// tries and its sources are at class Newton, and each constant says why it
// is what it is. Written here, not taken from a solver package, because the
// host builds for Linux, 32-bit Linux and mingw-w64 from one source.
#include "qvhost/Solver.h"

#include "AdviceTrial.h"
#include "BoundAdvice.h"
#include "SquareLu.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseLU>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>

#include "Components.h"
#include "qvhost/Case.h"
#include "qvhost/DataRange.h"
#include "qvhost/Determinacy.h"
#include "qvhost/Numbers.h"

namespace qvhost {

namespace {

// Rounding in a residual is taken as at most this many units of its last
// place.
const double kNoiseFactor = 16.0;

// Where the rows' squared lengths pass this many times the Jacobian's
// entries, the damped step forms no A'A (DampedStep).
const double kAugmentedFill = 32.0;

}  // namespace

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

// The scale of each row at x: its fixed scale plus the rounding share of
// its current terms |J(i,j) x(j)|.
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

double ScaledResidualNorm(const std::vector<double>& residuals, const std::vector<int>& rows,
                          const std::vector<int>& cols, const std::vector<double>& jacobian,
                          const std::vector<double>& x, const std::vector<double>& fixedScales) {
  return NormOver(residuals, JudgedScales(rows, cols, jacobian, x, fixedScales));
}

namespace {

std::string Some(const std::vector<std::string>& names) { return NameSome(names, 8); }

std::string EquationLabel(const System& system, int row) {
  return system.EquationName(row) + " (row " + std::to_string(row) + ")";
}

// Structure: equations that use no unknown, and what a maximum matching
// leaves over. Empty when the pattern alone can be regular.
std::string StructuralSingularity(const System& system, const std::vector<std::vector<int>>& columnsOfRow) {
  const int m = system.Equations(), n = system.Unknowns();
  std::vector<int> matchOfColumn = MatchColumns(columnsOfRow, n);
  std::vector<char> rowMatched(static_cast<std::size_t>(m), 0);
  std::vector<std::string> unmatchedColumns, emptyRows, unmatchedRows;
  for (int j = 0; j < n; ++j) {
    const int row = matchOfColumn[static_cast<std::size_t>(j)];
    if (row < 0)
      unmatchedColumns.push_back(system.UnknownName(j));
    else
      rowMatched[static_cast<std::size_t>(row)] = 1;
  }
  for (int i = 0; i < m; ++i) {
    if (columnsOfRow[static_cast<std::size_t>(i)].empty())
      emptyRows.push_back(EquationLabel(system, i) + system.OnlyFixedNote(i));
    else if (!rowMatched[static_cast<std::size_t>(i)])
      unmatchedRows.push_back(EquationLabel(system, i));
  }
  if (unmatchedColumns.empty() && emptyRows.empty() && unmatchedRows.empty()) return std::string();
  std::string text = "the Jacobian is structurally singular";
  std::string sep = ": ";
  if (!emptyRows.empty()) {
    text += sep + "no unknown appears in " + Some(emptyRows);
    sep = "; ";
  }
  if (!unmatchedRows.empty()) {
    text += sep + "the unknowns of " + Some(unmatchedRows) + " are all determined by other equations";
    sep = "; ";
  }
  if (!unmatchedColumns.empty()) text += sep + "no equation is left to determine " + Some(unmatchedColumns);
  return text;
}

// Values: an equation or an unknown whose derivatives all vanish here,
// appended to text; sep becomes "; " when one is named.
void ZeroDerivatives(const System& system, const std::vector<double>& rowSize, const std::vector<double>& colSize,
                     std::string& text, std::string& sep) {
  std::vector<std::string> zeroRows, zeroColumns;
  for (int i = 0; i < system.Equations(); ++i)
    if (rowSize[static_cast<std::size_t>(i)] == 0.0) zeroRows.push_back(EquationLabel(system, i));
  for (int j = 0; j < system.Unknowns(); ++j)
    if (colSize[static_cast<std::size_t>(j)] == 0.0) zeroColumns.push_back(system.UnknownName(j));
  if (!zeroRows.empty()) {
    text += sep + "every derivative of " + Some(zeroRows) + " is zero";
    sep = "; ";
  }
  if (!zeroColumns.empty()) {
    text += sep + "every derivative with respect to " + Some(zeroColumns) + " is zero";
    sep = "; ";
  }
}

// Among the unknowns that change together, those whose columns are equal in
// most rows that hold both (more than one): they act alike on those
// equations (the phase fractions of two phases whose compositions start
// equal, in the component balances, say), and different start values
// separate them.
std::vector<std::string> AlikeColumns(const System& system, const Eigen::MatrixXd& dense,
                                      const std::vector<int>& together) {
  std::vector<std::string> alike;
  for (std::size_t a = 0; a < together.size(); ++a)
    for (std::size_t b = a + 1; b < together.size(); ++b) {
      const int j = together[a], k = together[b];
      int shared = 0, equal = 0;
      for (int i = 0; i < dense.rows(); ++i) {
        if (dense(i, j) == 0.0 || dense(i, k) == 0.0) continue;
        ++shared;
        equal +=
            std::fabs(dense(i, j) - dense(i, k)) <= 1e-12 * std::max(std::fabs(dense(i, j)), std::fabs(dense(i, k)));
      }
      if (equal > 1 && 2 * equal > shared)
        alike.push_back(system.UnknownName(j) + " and " + system.UnknownName(k) + " (equal in " +
                        std::to_string(equal) + " of the " + std::to_string(shared) + " equations that hold both)");
    }
  return alike;
}

// Columns that depend on the others, from a rank-revealing factorisation of
// the square Jacobian taken densely: the text to append after sep, empty
// when the factorisation finds full rank.
std::string DependentColumns(const System& system, const std::vector<double>& jacobian, const std::string& sep) {
  const int m = system.Equations(), n = system.Unknowns();
  const std::vector<int>& rows = system.Rows();
  const std::vector<int>& cols = system.Cols();
  Eigen::MatrixXd dense = Eigen::MatrixXd::Zero(m, n);
  for (std::size_t k = 0; k < rows.size() && k < jacobian.size(); ++k)
    if (cols[k] >= 0) dense(rows[k], cols[k]) += jacobian[k];
  Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(dense);
  const int rank = static_cast<int>(qr.rank());
  std::vector<std::string> dependent;
  for (int k = rank; k < n; ++k) dependent.push_back(system.UnknownName(qr.colsPermutation().indices()[k]));
  if (dependent.empty()) return std::string();
  // The unknowns that can change together without changing any residual
  // (to first order): a vector of the null space, from the factorisation.
  const Eigen::Index r = rank;
  const Eigen::MatrixXd rr = qr.matrixR().topLeftCorner(r, r).triangularView<Eigen::Upper>();
  Eigen::VectorXd null = Eigen::VectorXd::Zero(n);
  if (r > 0) null.head(r) = rr.triangularView<Eigen::Upper>().solve(qr.matrixR().block(0, r, r, 1));
  null[r] = -1.0;
  const Eigen::VectorXd direction = qr.colsPermutation() * null;
  const double largest = direction.cwiseAbs().maxCoeff();
  std::vector<int> together;
  for (int j = 0; j < n; ++j)
    if (std::fabs(direction[j]) > 1e-8 * largest) together.push_back(j);
  const std::vector<std::string> alike = AlikeColumns(system, dense, together);
  std::vector<std::string> names;
  for (int j : together) names.push_back(system.UnknownName(j));
  std::string text = sep + "the columns of " + Some(dependent) +
                     " depend on those of the other unknowns: " + Some(names) +
                     " can change together without changing any residual";
  if (!alike.empty())
    text += "; the columns of " + NameSome(alike, 3) +
            " are alike: those equations cannot tell these unknowns apart at these values, because the "
            "compositions or properties that multiply them are equal; start those (the compositions of "
            "different phases, say) at different values";
  return text;
}

}  // namespace

std::string SingularJacobian(const System& system, const std::vector<double>& jacobian) {
  const int m = system.Equations(), n = system.Unknowns();
  const std::vector<int>& rows = system.Rows();
  const std::vector<int>& cols = system.Cols();
  std::vector<std::vector<int>> columnsOfRow(static_cast<std::size_t>(m));
  std::vector<double> rowSize(static_cast<std::size_t>(m), 0.0), colSize(static_cast<std::size_t>(n), 0.0);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (cols[k] < 0) continue;
    columnsOfRow[static_cast<std::size_t>(rows[k])].push_back(cols[k]);
    const double v = k < jacobian.size() ? std::fabs(jacobian[k]) : 0.0;
    rowSize[static_cast<std::size_t>(rows[k])] = std::max(rowSize[static_cast<std::size_t>(rows[k])], v);
    colSize[static_cast<std::size_t>(cols[k])] = std::max(colSize[static_cast<std::size_t>(cols[k])], v);
  }
  const std::string structural = StructuralSingularity(system, columnsOfRow);
  if (!structural.empty()) return structural;

  std::string text = "the Jacobian is numerically singular at this point";
  std::string sep = ": ";
  ZeroDerivatives(system, rowSize, colSize, text, sep);
  if (sep == "; ") return text;

  // Otherwise the dependent columns, for systems small enough to factor
  // densely.
  const int kDenseLimit = 2000;
  if (n > kDenseLimit || m != n) return text;
  return text + DependentColumns(system, jacobian, sep);
}

namespace {

using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

}  // namespace

namespace {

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
// Unknowns up to which the fits' movement is learnt (a dense matrix).
const std::size_t kCorrectionLimit = 500;

// The scales of the merit that steers the solve (not of the test of
// convergence): max(1, max over the free columns of |J(i,j)| * max(1,
// |x(j)|)) at the current point.
std::vector<double> MeritScales(std::size_t m, const std::vector<int>& rows, const std::vector<int>& cols,
                                const std::vector<double>& jacobian, const std::vector<double>& x) {
  std::vector<double> scale(m, 1.0);
  for (std::size_t k = 0; k < rows.size() && k < jacobian.size(); ++k) {
    if (cols[k] < 0) continue;
    const double term = std::fabs(jacobian[k]) * std::max(1.0, std::fabs(x[static_cast<std::size_t>(cols[k])]));
    scale[static_cast<std::size_t>(rows[k])] = std::max(scale[static_cast<std::size_t>(rows[k])], term);
  }
  return scale;
}

// The structural part of SingularJacobian: whether the pattern alone leaves
// an equation or an unknown unmatched.
bool StructurallySingular(const System& system) {
  const int m = system.Equations(), n = system.Unknowns();
  std::vector<std::vector<int>> columnsOfRow(static_cast<std::size_t>(m));
  for (std::size_t k = 0; k < system.Rows().size(); ++k)
    if (system.Cols()[k] >= 0) columnsOfRow[static_cast<std::size_t>(system.Rows()[k])].push_back(system.Cols()[k]);
  const std::vector<int> matchOfColumn = MatchColumns(columnsOfRow, n);
  int matched = 0;
  for (int row : matchOfColumn) matched += row >= 0;
  return matched < std::min(m, n) || m != n;
}

// The LU of Newton's scaled system (SquareLu), its pattern analysed only
// where it differs from the last one analysed: the pattern is the system's,
// fixed for the solve, but for the fits' learnt movement.
class StepLu {
 public:
  // A Jacobian singular to working precision gives no Newton step: its
  // solve would be rounding, however small its backward error.
  StepLu() { lu_.JudgeCondition(); }

  bool Factor(const SparseMatrix& a) { return lu_.Factorize(a); }

  // Entries of the last factors' L and U (and of WideSplit's Schur
  // complement).
  std::size_t Entries() const { return lu_.Entries(); }

  // The solution d of a d = rhs with the last factorisation; false where
  // the solve fails.
  bool Solve(const Eigen::VectorXd& rhs, Eigen::VectorXd& d) const { return lu_.Solve(rhs, d); }

 private:
  SquareLu lu_;
};

// One solve: Newton's method with bounds per unknown and a merit function.
//
// The method is the projected Levenberg-Marquardt method of Kanzow,
// Yamashita and Fukushima ("Levenberg-Marquardt methods with strong local
// convergence properties for solving nonlinear equations with convex
// constraints", J. Comput. Appl. Math. 172 (2004) 375-397), with the
// Newton step tried first:
// - the merit is half the sum of squares of the residuals scaled row by row
//   as ScaledResidualNorm scales them, with the scales of the current point;
// - the Newton step, projected onto the bounds, is taken whole when the
//   merit falls enough (Armijo's test), and halved otherwise; a few whole
//   steps may raise it, after which the merit must have fallen below where
//   they began or the solve returns there and halves (the watchdog of
//   Chamberlain, Powell, Lemarechal and Pedersen, Math. Programming Study
//   16 (1982) 1-17). An
//   unknown at a bound whose step points outward is held there and the
//   others take the least-squares step of the rest (a reduced-space active
//   set); one whose step points inward leaves it;
// - when the Jacobian is singular or the Newton step finds no decrease, the
//   Levenberg-Marquardt step (J'J + mu S^2) p = -J'F, mu = lambda |F| (Fan
//   and Yuan, Computing 74 (2005) 23-39: quadratic without a nonsingular
//   solution, so splits the equations leave undetermined are reached),
//   S the largest column norms seen (More, "The Levenberg-Marquardt
//   algorithm: implementation and theory", LNM 630, 1978), projected onto
//   the bounds and accepted by the ratio of actual to predicted decrease,
//   lambda raised until it is.
// - where local models fit parameter sets at each point, J is the model's
//   Jacobian plus the fits' movement learnt from the steps (Learn).
// Near a solution the full Newton step lowers the merit quadratically, so
// it is always taken there.
class Newton {
 public:
  Newton(System& system, const NewtonOptions& options, NewtonResult& result)
      : system_(system), options_(options), result_(result), n_(static_cast<std::size_t>(system.Unknowns())) {
    lower_.resize(n_);
    upper_.resize(n_);
    for (std::size_t j = 0; j < n_; ++j) {
      lower_[j] = system.Unknown(static_cast<int>(j)).QV_LOWERValue();
      upper_[j] = system.Unknown(static_cast<int>(j)).QV_UPPERValue();
    }
    columnScale_.assign(n_, 0.0);
    typical_.resize(n_);
    for (std::size_t j = 0; j < n_; ++j) {
      const QV_Value* value = system.Unknown(static_cast<int>(j)).QV_DefaultVALUE();
      typical_[j] = value != nullptr ? std::fabs(value->Real()) : 0.0;
      if (!std::isfinite(typical_[j])) typical_[j] = 0.0;
    }
    refits_ = !system.IdentifierColumns().empty();
    correcting_ = refits_ && n_ <= kCorrectionLimit;
  }

  // The solve, from the variables' current values to an answer or a stop,
  // the outcome in the result.
  void Run();
  // The start point, within the bounds, once Run has read it.
  const std::vector<double>& Start() const { return start_; }
  // Whether a step took an unknown bounded only to stay positive below a
  // hundredth of its value (kept there by keepPositive): where none did, a
  // solve with keepPositive takes the same steps.
  bool KeptPositive() const { return keptPositive_; }

 private:
  enum class Answer { Yes, No, Again, Refused };

  // One iteration's point: its Jacobian, the merit's scales there, and the
  // scaled system A p = -r with its LU, made once for the convergence test
  // and the steps (Prepare).
  struct Here {
    std::vector<double> jacobian, scale;
    SparseMatrix a;
    Eigen::VectorXd r;
    bool built = false, tried = false, factored = false;
    double merit = 0.0;  // half the sum of squares of r
  };
  // A step tried from the point: where it led (y, with its residuals fy),
  // whether it is taken, and whether the Jacobian stood in its way.
  struct Trial {
    std::vector<double> y, fy;
    bool accepted = false;
    bool singular = false;
  };

  // What an iteration's move did: a step taken (the residuals there are
  // known), a return to an earlier point, or a stop.
  enum class Moved { kStepped, kReturned, kStopped };

  // The stages of an iteration, in Run's order.
  // The start point: the variables' values after the pre-call, within the
  // bounds.
  std::vector<double> StartPoint();
  // The residuals at x (unless `fresh`: f holds them), the Jacobian, the
  // scales and the norm, recorded in the result; false with the stop where
  // a residual or a derivative is not a finite number. The rows' fixed
  // scales are taken at the `first` point and where some are missing.
  bool Measure(std::vector<double>& x, std::vector<double>& f, bool fresh, bool first, Here& here);
  // Builds the scaled system (once) and factors it (once) when `factor`.
  void Prepare(Here& here, const std::vector<double>& f, bool factor);
  // Whether x, whose residuals were just measured, is the answer (see
  // Converged); No where its residuals do not pass.
  Answer Judge(Here& here, std::vector<double>& f, std::vector<double>& x);
  // One iteration's move from x: the watchdog's return, the Newton step or
  // the damped one, or the stop where none is taken.
  Moved Move(Here& here, std::vector<double>& x, std::vector<double>& f);
  // The step's system at x, its merit, and the columns' largest scales.
  void PrepareStep(Here& here, const std::vector<double>& x, const std::vector<double>& f);
  // The stop "singular" where the step failed on a Jacobian singular by its
  // pattern alone.
  bool StopStructurallySingular(const std::vector<double>& x, const Here& here, const Trial& trial);
  // Whether the whole steps the watchdog allowed ended where no step is
  // taken, above where they began: x is then back there.
  bool BackFromDeadEnd(const std::vector<double>& f, const Trial& trial, std::vector<double>& x);
  void StopAtIterations(const std::vector<double>& x, const std::vector<double>& f, const Here& here);
  // The fits' movement learnt from the last accepted step (see Learn).
  void LearnFits(const std::vector<double>& x, const std::vector<double>& f, Here& here);
  // Whether the whole steps the watchdog let raise the merit led nowhere:
  // x is then back where they began.
  bool WatchdogReturns(const std::vector<double>& f, std::vector<double>& x);
  void ReturnToWatchStart(std::vector<double>& x);
  // The Newton step from x, held at the bounds it points out of, and its
  // line search; singular where the LU fails or the step is no step.
  Trial NewtonStep(const std::vector<double>& x, const std::vector<double>& f, Here& here);
  // Halvings of the step d until the merit falls enough (Armijo's test); a
  // whole step that raises it is taken while the watchdog allows.
  void LineSearch(const std::vector<double>& x, const std::vector<double>& f, const Here& here,
                  const Eigen::VectorXd& d, bool longStep, Trial& trial);
  // The damped (Levenberg-Marquardt) step, its damping raised until the
  // merit falls by a share of what the step's linear model predicts.
  void DampedTrial(const std::vector<double>& x, const Here& here, Trial& trial);
  // The stop where no step is taken: "singular" or "stalled".
  void StopWithoutStep(const std::vector<double>& x, const std::vector<double>& f, const Here& here, bool singular);
  // Moves to the trial's point, keeping what the fits' correction learns
  // from the step.
  void Accept(std::vector<double>& x, std::vector<double>& f, const Here& here, Trial& trial);

  // The rows' fixed scales from the first point where each has a
  // derivative (FixedRowScales), and each unknown's size there.
  void FixScales(const std::vector<double>& jacobian, const std::vector<double>& x) {
    const std::size_t m = static_cast<std::size_t>(system_.Equations());
    // An unknown whose start and type are both zero (an entropy, a phase
    // factor) takes its size where it first moves off zero.
    if (size_.empty()) size_.assign(n_, 0.0);
    for (std::size_t j = 0; j < n_; ++j)
      if (size_[j] == 0.0) size_[j] = std::max(std::fabs(x[j]), typical_[j]);
    const std::vector<double> now = FixedRowScales(m, system_.Rows(), system_.Cols(), jacobian, size_, {});
    if (result_.rowScales.empty()) result_.rowScales.assign(m, 0.0);
    missingScales_ = false;
    for (std::size_t i = 0; i < m; ++i) {
      if (result_.rowScales[i] == 0.0) result_.rowScales[i] = now[i];
      missingScales_ = missingScales_ || result_.rowScales[i] == 0.0;
    }
    for (double size : size_) missingScales_ = missingScales_ || size == 0.0;
  }

  // The row-scaled system A p = -r at the current point: row i of J and F
  // divided by scale[i], with the fits' learnt movement.
  void ScaledSystem(const std::vector<double>& jacobian, const std::vector<double>& f, const std::vector<double>& scale,
                    SparseMatrix& a, Eigen::VectorXd& r) const {
    const Eigen::Index n = static_cast<Eigen::Index>(n_);
    const std::vector<int>& rows = system_.Rows();
    const std::vector<int>& cols = system_.Cols();
    std::vector<Eigen::Triplet<double>> entries;
    for (std::size_t k = 0; k < rows.size(); ++k)
      if (cols[k] >= 0) entries.emplace_back(rows[k], cols[k], jacobian[k] / scale[static_cast<std::size_t>(rows[k])]);
    if (corrected_)
      for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j)
          if (fitMove_(i, j) != 0.0) entries.emplace_back(i, j, fitMove_(i, j) / scale[static_cast<std::size_t>(i)]);
    a = SparseMatrix(n, n);
    a.setFromTriplets(entries.begin(), entries.end());
    a.makeCompressed();
    r.resize(n);
    for (Eigen::Index i = 0; i < n; ++i) r[i] = f[static_cast<std::size_t>(i)] / scale[static_cast<std::size_t>(i)];
  }

  // Whether x, whose residuals pass, is the answer:
  // - the Newton step from x moves no unknown by more than convergedStep of
  //   its size (a root the equations leave loose, where rounding in a
  //   residual moves an unknown far, is not one: where the determinacy check
  //   finds it loose it stops "undetermined" here, Refused);
  // - evaluated afresh, the routines' kept state cleared by a post-call and
  //   a pre-call, its residuals pass too (a residual that depends on the
  //   calls before it is no function of the point). Where they do not, the
  //   solve goes on from the fresh residuals (Again), once; a second time
  //   it stops (Refused).
  // a and r are the iteration's scaled system at x, factored in lu_ when
  // `factored`: the Newton step from x, where the point is no answer, is
  // taken with the same factorisation.
  Answer Converged(const std::vector<double>& jacobian, const SparseMatrix& a, const Eigen::VectorXd& r, bool factored,
                   std::vector<double>& f, std::vector<double>& x) {
    if (!StepSettles(a, r, factored, x)) return UndeterminedHere(jacobian, x) ? Answer::Refused : Answer::No;
    unpinned_.clear();
    return PassesAfresh(jacobian, f, x);
  }

  // Whether the Newton step from x, whose residuals pass, moves no unknown
  // by more than convergedStep of its size; where it does, or cannot be
  // computed, unpinned_ says so.
  bool StepSettles(const SparseMatrix& a, const Eigen::VectorXd& r, bool factored, const std::vector<double>& x) {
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

  // The point x, whose residuals pass and whose step settles, evaluated
  // afresh (see Converged): Yes where it passes again and the equations pin
  // it down; Again, with f the fresh residuals, the first time it does not.
  Answer PassesAfresh(const std::vector<double>& jacobian, std::vector<double>& f, std::vector<double>& x) {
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
      result_.residualNorm = norm;
      result_.history.back() = norm;
      result_.stop = Stop::kInconsistent;
      result_.message =
          "the residuals depend on the evaluations before them: where they passed (" + Sci(result_.history.back()) +
          "), evaluated afresh (the routines' kept state cleared) their scaled norm is " + Sci(norm) + "; " +
          LargestResiduals(g, JudgedScales(system_.Rows(), system_.Cols(), again, x, result_.rowScales));
      return Answer::Refused;
    }
    f = g;
    return Answer::Again;
  }

  // Whether x, whose residuals pass but whose Newton step does not settle
  // (or cannot be computed), lies on a line of answers: the step runs along
  // it, and the steps after it stalled or called the Jacobian singular, a
  // stop that names neither the cause nor the unknowns. Such a point stops
  // "undetermined" here, naming them.
  bool UndeterminedHere(const std::vector<double>& jacobian, const std::vector<double>& x) {
    const std::string loose = Loose(jacobian, x);
    if (loose.empty()) return false;
    result_.stop = Stop::kUndetermined;
    result_.message = loose;
    return true;
  }

  // Why the point leaves unknowns loose, or nothing: the columns of the
  // unknowns the solve may still move (those not held at a bound, and no
  // identifier) must have full rank, each row divided by the scale the
  // convergence test judges it by and each column taken over its unknown's
  // size. A whole line of points passes the test where they do not (a dew
  // point stated as VF = 1, every temperature above it all vapour, the
  // absent liquids' factors taking up the slack), and the solve stops
  // anywhere on it.
  std::string Loose(const std::vector<double>& jacobian, const std::vector<double>& x) const {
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

  // The unknowns the solve may still move at x: those not held at a bound,
  // and no identifier. `place` gets each unknown's column among them, -1
  // for the rest.
  std::vector<std::size_t> FreeColumns(const std::vector<double>& x, std::vector<Eigen::Index>& place) const {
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

  // The Jacobian's free columns as Loose judges them, as triplets: each
  // column taken over its unknown's size, each row divided by the scale the
  // convergence test judges it by.
  void JudgedColumns(const std::vector<double>& jacobian, const std::vector<double>& x,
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

  // The residuals at the values set. Where local models fit their
  // parameter sets at the point, a row may read a set before its fit
  // stands for the new point: one evaluation mixes the fits of this point
  // and the last, and the merit jumped by a finite amount for any step,
  // however short. The second evaluation has every set fitted here.
  std::vector<double> Residuals() {
    if (refits_) system_.Residuals();
    return system_.Residuals();
  }

  // The residuals at y, the system left there; false with the reason when
  // they cannot be evaluated or one is not a number.
  bool Evaluate(std::vector<double>& y, std::vector<double>& f) {
    try {
      system_.SetValues(y);
      f = Residuals();
      Torn(y, f);
    } catch (const HostError& error) {
      lastFailure_ = error.what();
      return false;
    }
    for (double v : f)
      if (!std::isfinite(v)) {
        lastFailure_ = "a residual is not a finite number";
        return false;
      }
    return true;
  }

  // A procedure that tears its equations (the liquid-liquid stability
  // check) writes values of its inputs back during the call: the point
  // becomes the one it wrote, with the residuals evaluated there.
  void Torn(std::vector<double>& y, std::vector<double>& f) {
    std::vector<double> written = system_.Values();
    if (written == y) return;
    y = std::move(written);
    f = Residuals();
  }

  std::vector<double> Project(const std::vector<double>& x, const Eigen::VectorXd& d, double alpha) {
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

  // What an unknown near zero is measured against: a millionth of its
  // size, or of its range where the range is under 1 (a fraction, a
  // factor).
  double Floor(std::size_t j) const {
    const double size = j < size_.size() ? size_[j] : typical_[j];
    return 1e-6 * std::max(size, std::min(1.0, upper_[j] - lower_[j]));
  }

  // The largest change of y from x relative to |x| and its floor: an
  // unknown whose answer is small (a reverse rate constant of 1e-16) still
  // moves by steps of its own size.
  double StepSize(const std::vector<double>& x, const std::vector<double>& y) const {
    double step = 0.0;
    for (std::size_t j = 0; j < n_; ++j)
      step = std::max(step, std::fabs(y[j] - x[j]) / (std::fabs(x[j]) + Floor(j) + DBL_MIN));
    return step;
  }

  bool AtLower(const std::vector<double>& x, std::size_t j) const { return x[j] <= lower_[j]; }
  bool AtUpper(const std::vector<double>& x, std::size_t j) const { return x[j] >= upper_[j]; }
  // Whether a step moves an unknown at a bound outward by more than
  // rounding. Held for a step of 1e-32 out of a bound of zero, an unknown
  // changed the step of every other: the solve's path turned on the math
  // library's last bits.
  bool Outward(const std::vector<double>& x, std::size_t j, double step) const {
    const double out = AtLower(x, j) ? -step : AtUpper(x, j) ? step : 0.0;
    return out > kNegligibleStep * (std::fabs(x[j]) + Floor(j));
  }

  // Solves (A_F'A_F + mu S^2) p = -A_F'r over the free columns F (the held
  // ones do not move).
  bool DampedStep(const SparseMatrix& a, const Eigen::VectorXd& r, const std::vector<char>& held, double mu,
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

  // The entries A'A can hold: the sum of the squares of the rows' lengths,
  // at most n * n however long its rows (a small dense system, a flash's 40
  // unknowns, stays with the normal equations).
  double NormalFill(const SparseMatrix& free) const {
    const Eigen::Index n = static_cast<Eigen::Index>(n_);
    double fill = 0.0;
    std::vector<double> perRow(static_cast<std::size_t>(free.rows()), 0.0);
    for (Eigen::Index j = 0; j < n; ++j)
      for (SparseMatrix::InnerIterator it(free, j); it; ++it) perRow[static_cast<std::size_t>(it.row())] += 1.0;
    for (double count : perRow) fill += count * count;
    return std::min(fill, static_cast<double>(n) * static_cast<double>(n));
  }

  // The damping of column j: mu times its scale squared, 1 where it is
  // held. A column with no derivative yet is damped as one of size 1: with 0
  // the damped step from a start where a rate's derivatives all vanish
  // could not be formed.
  double Damping(std::size_t j, const std::vector<char>& held, double mu) const {
    const double size = columnScale_[j] > 0.0 ? columnScale_[j] : 1.0;
    return held[j] ? 1.0 : mu * size * size;
  }

  // The damped step from the augmented system [I A; A' -D] (y, p) = (-r, 0).
  bool AugmentedDampedStep(const SparseMatrix& free, const Eigen::VectorXd& r, const std::vector<char>& held, double mu,
                           Eigen::VectorXd& p) const {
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

  // The damped step from the normal equations (A'A + D) p = -A'r.
  bool NormalDampedStep(const SparseMatrix& free, const Eigen::VectorXd& r, const std::vector<char>& held, double mu,
                        Eigen::VectorXd& p) const {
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

  // The good Broyden update (Broyden, "A class of methods for solving
  // nonlinear simultaneous equations", Math. Comp. 19 (1965) 577-593) of the
  // part of the Jacobian not computed, as Dennis and Schnabel ("Numerical
  // Methods for Unconstrained Optimization and Nonlinear Equations", 1983,
  // ch. 8) give it for a Jacobian partly known: after the step s from
  // xLast to x with residual change y, C += (y - (J(x) + C) s) s' / s's,
  // the least change of C that makes J(x) + C carry s to y. Only the rows
  // that read a fit change; the others' derivatives are the model's own.
  void Learn(const std::vector<double>& jacobian, const std::vector<double>& x, const std::vector<double>& f,
             const std::vector<double>& xLast, const std::vector<double>& fLast) {
    const Eigen::Index n = static_cast<Eigen::Index>(n_);
    Eigen::VectorXd s(n), miss(n);
    for (Eigen::Index j = 0; j < n; ++j) s[j] = x[static_cast<std::size_t>(j)] - xLast[static_cast<std::size_t>(j)];
    const double ss = s.squaredNorm();
    if (!(ss > 0)) return;
    for (Eigen::Index i = 0; i < n; ++i) miss[i] = f[static_cast<std::size_t>(i)] - fLast[static_cast<std::size_t>(i)];
    const std::vector<int>& rows = system_.Rows();
    const std::vector<int>& cols = system_.Cols();
    for (std::size_t k = 0; k < rows.size(); ++k)
      if (cols[k] >= 0) miss[rows[k]] -= jacobian[k] * s[cols[k]];
    miss -= fitMove_ * s;
    for (Eigen::Index i = 0; i < n; ++i)
      if (!fitRow_[static_cast<std::size_t>(i)]) miss[i] = 0.0;
    fitMove_ += miss * (s.transpose() / ss);
    corrected_ = true;
  }

  // The rows that read a parameter set through its identifier: the
  // identifier names the set, it is not a number the row differentiates
  // (its derivative is zero). A row that uses an identifier's value as a
  // number has that derivative, and is not corrected.
  void FindFitRows(const std::vector<double>& jacobian) {
    std::set<int> identifiers;
    for (int column : system_.IdentifierColumns()) identifiers.insert(column);
    const std::vector<int>& rows = system_.Rows();
    const std::vector<int>& cols = system_.Cols();
    fitRow_.assign(static_cast<std::size_t>(system_.Equations()), 0);
    bool any = false;
    for (std::size_t k = 0; k < rows.size() && k < jacobian.size(); ++k)
      if (identifiers.count(cols[k]) && jacobian[k] == 0.0) {
        fitRow_[static_cast<std::size_t>(rows[k])] = 1;
        any = true;
      }
    correcting_ = any;
    if (correcting_) fitMove_ = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(n_), static_cast<Eigen::Index>(n_));
  }

  void Forget() {
    if (!corrected_) return;
    fitMove_.setZero();
    corrected_ = false;
  }

  // HeldAtBounds at x, with the Newton step from x where the point's LU
  // gave one; the advice it gives goes into the result.
  std::string HeldText(const std::vector<double>& x, const std::vector<double>& f, const Here& here) {
    std::vector<double> floor(n_), step;
    for (std::size_t j = 0; j < n_; ++j) floor[j] = Floor(j);
    Eigen::VectorXd d;
    if (here.factored && lu_.Solve(-here.r, d)) step.assign(d.data(), d.data() + d.size());
    const std::vector<DataReach> data = UnknownsDataReach(system_);
    const StopPoint at{system_, x, f, here.jacobian, here.scale, lower_, upper_, floor, step.empty() ? nullptr : &step,
                       &data};
    BoundsAtStop found = HeldAtBounds(at);
    result_.advice = std::move(found.advice);
    result_.adviceSentence = std::move(found.widened);
    return found.text;
  }

  std::string LargestResiduals(const std::vector<double>& f, const std::vector<double>& scale) const {
    std::vector<std::size_t> order(f.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto size = [&](std::size_t i) { return std::fabs(f[i]) / scale[i]; };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
    std::string text = "largest scaled residuals: ";
    for (std::size_t k = 0; k < order.size() && k < 3; ++k) {
      if (size(order[k]) == 0.0) break;
      if (k) text += ", ";
      const int row = static_cast<int>(order[k]);
      text += system_.EquationName(row) + " (row " + std::to_string(row) + ") " + Sci(size(order[k]));
    }
    return text;
  }

  System& system_;
  const NewtonOptions& options_;
  NewtonResult& result_;
  std::size_t n_;
  std::vector<double> lower_, upper_;
  std::vector<double> columnScale_;
  // Each unknown's type's default value (its typical size) and its size
  // at the start point: what the fixed row scales are taken with.
  std::vector<double> typical_, size_;
  bool missingScales_ = false;
  int freshFailures_ = 0;
  std::string unpinned_;       // why the last point whose residuals passed was not the answer
  std::vector<double> start_;  // the start point, within the bounds
  bool keptPositive_ = false;  // see KeptPositive
  bool refits_ = false;        // the system holds local models' fits
  // What the model's Jacobian leaves out where it holds fits: how the fits
  // move with the point (each is redone there, and the model
  // differentiates with the fit held). Learnt from the steps by Broyden's
  // update, on systems small enough to hold it densely.
  bool correcting_ = false, corrected_ = false;
  Eigen::MatrixXd fitMove_;
  std::vector<char> fitRow_;
  std::string lastFailure_;
  // The sparse LU of the scaled system.
  StepLu lu_;
  // The watchdog: where the whole steps that raised the merit began, with
  // the residuals and the row scales there; the merits it compares are
  // both taken in those scales. Taken each in its own point's scales, a
  // step to a point whose Jacobian is large looks like a decrease, and a
  // solve went back and forth between T at its lower and at its upper
  // bound.
  struct Watchdog {
    bool watching = false, mayRelax = true;
    int relaxed = 0;
    std::vector<double> x, f, scale;
  } watch_;
  double lambda_ = 1e-3;  // the damped step's damping, relative to |F|
  int structural_ = -1;   // whether the pattern is singular; unknown until a factorisation fails
  // The fits' movement (see fitMove_): the last accepted step and the
  // residuals where it began, while it may teach the correction.
  bool learn_ = false;
  std::vector<double> xLast_, fLast_;
};

void Newton::Run() {
  std::vector<double> x = StartPoint();
  std::vector<double> f;
  bool fresh = false;  // f holds the residuals at x, the system is there
  for (int iteration = 0;; ++iteration) {
    result_.iterations = iteration;
    Here here;
    if (!Measure(x, f, fresh, iteration == 0, here)) return;
    const Answer answer = Judge(here, f, x);
    if (answer == Answer::Yes || answer == Answer::Refused) return;
    if (answer == Answer::Again) {
      // The fresh residuals stand for this point: not an iteration.
      result_.history.pop_back();
      --iteration;
      fresh = true;
      continue;
    }
    if (iteration >= options_.maxIterations) return StopAtIterations(x, f, here);
    const Moved moved = Move(here, x, f);
    if (moved == Moved::kStopped) return;
    fresh = moved == Moved::kStepped;
  }
}

Newton::Answer Newton::Judge(Here& here, std::vector<double>& f, std::vector<double>& x) {
  if (!(result_.residualNorm <= options_.residualTolerance)) return Answer::No;
  Prepare(here, f, true);
  return Converged(here.jacobian, here.a, here.r, here.factored, f, x);
}

Newton::Moved Newton::Move(Here& here, std::vector<double>& x, std::vector<double>& f) {
  PrepareStep(here, x, f);
  if (WatchdogReturns(f, x)) return Moved::kReturned;
  Trial trial = NewtonStep(x, f, here);
  if (StopStructurallySingular(x, here, trial)) return Moved::kStopped;
  if (!trial.accepted) DampedTrial(x, here, trial);
  if (BackFromDeadEnd(f, trial, x)) return Moved::kReturned;
  if (!trial.accepted) {
    StopWithoutStep(x, f, here, trial.singular);
    return Moved::kStopped;
  }
  Accept(x, f, here, trial);
  return Moved::kStepped;
}

void Newton::PrepareStep(Here& here, const std::vector<double>& x, const std::vector<double>& f) {
  LearnFits(x, f, here);
  Prepare(here, f, false);
  here.merit = 0.5 * here.r.squaredNorm();
  for (Eigen::Index j = 0; j < here.a.cols(); ++j) {
    const std::size_t u = static_cast<std::size_t>(j);
    columnScale_[u] = std::max(columnScale_[u], here.a.col(j).norm());
  }
}

bool Newton::StopStructurallySingular(const std::vector<double>& x, const Here& here, const Trial& trial) {
  // A Jacobian singular by its pattern alone stops the solve; one
  // singular by its values at this point takes the damped step.
  if (trial.singular && structural_ < 0) structural_ = StructurallySingular(system_) ? 1 : 0;
  if (!trial.singular || structural_ != 1) return false;
  system_.SetValues(x);
  result_.stop = Stop::kSingular;
  result_.message = SingularJacobian(system_, here.jacobian);
  return true;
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

std::vector<double> Newton::StartPoint() {
  // The pre-call step gives the fits' identifiers their values: the start
  // point is read after it.
  if (!system_.Precalled()) system_.Precall();
  std::vector<double> x = system_.Values();
  bool moved = false;
  for (std::size_t j = 0; j < n_; ++j) {
    const double inside = std::min(std::max(x[j], lower_[j]), upper_[j]);
    moved = moved || inside != x[j];
    x[j] = inside;
  }
  if (moved) system_.SetValues(x);
  start_ = x;
  return x;
}

bool Newton::Measure(std::vector<double>& x, std::vector<double>& f, bool fresh, bool first, Here& here) {
  const std::size_t m = static_cast<std::size_t>(system_.Equations());
  const std::vector<int>& rows = system_.Rows();
  const std::vector<int>& cols = system_.Cols();
  // A point whose residuals cannot be evaluated has no norm.
  result_.residualNorm = std::numeric_limits<double>::quiet_NaN();
  if (!fresh) {
    system_.SetValues(x);
    f = Residuals();
    Torn(x, f);
  }
  here.jacobian = system_.JacobianValues();
  if (first || missingScales_) FixScales(here.jacobian, x);
  here.scale = MeritScales(m, rows, cols, here.jacobian, x);
  result_.residualNorm = ScaledResidualNorm(f, rows, cols, here.jacobian, x, result_.rowScales);
  result_.history.push_back(result_.residualNorm);
  if (!std::all_of(f.begin(), f.end(), [](double v) { return std::isfinite(v); })) {
    result_.stop = Stop::kEvaluation;
    result_.message = "a residual is not a finite number";
    return false;
  }
  for (std::size_t k = 0; k < rows.size(); ++k)
    if (cols[k] >= 0 && !std::isfinite(here.jacobian[k])) {
      result_.stop = Stop::kEvaluation;
      result_.message = "the derivative of " + system_.EquationName(rows[k]) + " (row " + std::to_string(rows[k]) +
                        ") with respect to " + system_.UnknownName(cols[k]) + " is not a finite number";
      return false;
    }
  return true;
}

void Newton::Prepare(Here& here, const std::vector<double>& f, bool factor) {
  if (!here.built) {
    ScaledSystem(here.jacobian, f, here.scale, here.a, here.r);
    here.built = true;
    here.tried = false;
  }
  if (factor && !here.tried) {
    here.factored = lu_.Factor(here.a);
    if (here.factored) result_.factorEntries = std::max(result_.factorEntries, lu_.Entries());
    here.tried = true;
  }
}

void Newton::StopAtIterations(const std::vector<double>& x, const std::vector<double>& f, const Here& here) {
  result_.stop = Stop::kIterations;
  result_.message = "no convergence in " + std::to_string(options_.maxIterations) + " iterations (residual norm " +
                    Sci(result_.residualNorm) + ")";
  const std::string held = HeldText(x, f, here);
  if (!held.empty()) result_.message += "; " + held;
  result_.message +=
      "; " + LargestResiduals(f, JudgedScales(system_.Rows(), system_.Cols(), here.jacobian, x, result_.rowScales));
  if (!unpinned_.empty()) result_.message += "; " + unpinned_;
}

void Newton::LearnFits(const std::vector<double>& x, const std::vector<double>& f, Here& here) {
  if (correcting_ && fitRow_.empty()) FindFitRows(here.jacobian);
  if (correcting_ && learn_) {
    Learn(here.jacobian, x, f, xLast_, fLast_);
    here.built = false;  // the learnt movement is part of the system
  }
  learn_ = false;
}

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

void Newton::StopWithoutStep(const std::vector<double>& x, const std::vector<double>& f, const Here& here,
                             bool singular) {
  system_.SetValues(x);
  const std::string held = HeldText(x, f, here);
  if (singular) {
    result_.stop = Stop::kSingular;
    result_.message = SingularJacobian(system_, here.jacobian);
    if (!held.empty()) result_.message += "; " + held;
    return;
  }
  result_.stop = Stop::kStalled;
  result_.message = "no step lowers the residuals (scaled residual norm " + Sci(result_.residualNorm) + ")";
  if (!held.empty()) result_.message += "; " + held;
  result_.message +=
      "; " + LargestResiduals(f, JudgedScales(system_.Rows(), system_.Cols(), here.jacobian, x, result_.rowScales));
  if (!unpinned_.empty()) result_.message += "; " + unpinned_;
  if (!lastFailure_.empty()) result_.message += "; the last point tried failed: " + lastFailure_;
}

void Newton::Accept(std::vector<double>& x, std::vector<double>& f, const Here& here, Trial& trial) {
  if (correcting_) {
    // A step that raised the merit (the watchdog's) says the correction
    // misleads: it starts again from none. Forgetting it also when a whole
    // step was halved lost runs.
    if (Merit(trial.fy, here.scale) < here.merit) {
      learn_ = true;
      xLast_ = x;
      fLast_ = f;
    } else {
      Forget();
    }
  }
  x = std::move(trial.y);
  f = std::move(trial.fy);
}

}  // namespace

const char* StopName(Stop stop) {
  switch (stop) {
    case Stop::kNone:
      return "";
    case Stop::kResidual:
      return "residual";
    case Stop::kIterations:
      return "iterations";
    case Stop::kSingular:
      return "singular";
    case Stop::kStalled:
      return "stalled";
    case Stop::kEvaluation:
      return "evaluation";
    case Stop::kInconsistent:
      return "inconsistent";
    case Stop::kUndetermined:
      return "undetermined";
    case Stop::kComposition:
      return "composition";
    case Stop::kUnstable:
      return "unstable";
    case Stop::kAlike:
      return "alike";
  }
  return "";
}

std::ostream& operator<<(std::ostream& out, Stop stop) { return out << StopName(stop); }

namespace {

// The post-call notifications after the solve: one that fails makes the
// solve fail with its reason, an answer's stop becoming the evaluation's,
// a stop's reason kept before it.
void PostcallAtTheEnd(System& system, NewtonResult& result) {
  try {
    system.Postcall();
  } catch (const HostError& error) {
    if (result.converged) {
      result.converged = false;
      result.stop = Stop::kEvaluation;
      result.message = error.what();
    } else {
      result.message += (result.message.empty() ? "" : "; ") + std::string(error.what());
    }
  }
}

// One try of Newton's method from the variables' values, a failed
// evaluation (a pre-call's, say) reported in the result; `start` gets the
// first try's start point, `keptPositive` whether the try kept an unknown
// positive (Newton::KeptPositive).
NewtonResult Try(System& system, const NewtonOptions& how, std::vector<double>& start, bool& keptPositive) {
  NewtonResult result;
  Newton newton(system, how, result);
  try {
    newton.Run();
  } catch (const HostError& error) {
    result.converged = false;
    result.stop = Stop::kEvaluation;
    result.message = error.what();
    // No point was evaluated (a pre-call failed): no norm to report.
    if (result.history.empty()) result.residualNorm = std::numeric_limits<double>::quiet_NaN();
  }
  if (start.empty()) start = newton.Start();
  keptPositive = newton.KeptPositive();
  return result;
}

// The second try from the start, with the unknowns that are bounded only to
// stay positive kept at a hundredth of their value at least in one step:
// projected onto its bound, a pressure went from 1 bar to 1e-30 in one step
// and a dew point stalled there. Where it converges, its result replaces
// the first's; where it fails too, the first try's outcome stands, with the
// point it stopped at, which its stop and norm describe.
void SecondTry(System& system, const NewtonOptions& options, const std::vector<double>& start, NewtonResult& result) {
  NewtonOptions again = options;
  again.keepPositive = true;
  const std::vector<double> stopped = system.Values();
  try {
    system.SetValues(start);
    std::vector<double> unused = start;
    bool kept = false;
    NewtonResult second = Try(system, again, unused, kept);
    if (second.converged) {
      second.iterations += result.iterations;
      result = second;
      return;
    }
  } catch (const HostError&) {
  }
  system.SetValues(stopped);
}

// One solve of the system from its values: Newton's method, its second
// try where the first kept an unknown positive, and the post-calls.
// `start` gets the first try's start point where it is empty.
NewtonResult Attempt(System& system, const NewtonOptions& options, std::vector<double>& start) {
  bool keptPositive = false;
  NewtonResult result = Try(system, options, start, keptPositive);
  // Where no step of the first try took an unknown kept positive that far,
  // the second would take the same steps to the same end: it is not tried.
  if (!result.converged && !options.keepPositive && keptPositive && !start.empty() && result.stop != Stop::kEvaluation)
    SecondTry(system, options, start, result);
  PostcallAtTheEnd(system, result);
  return result;
}

}  // namespace

NewtonResult SolveNewton(System& system, const NewtonOptions& options) {
  const std::string notSquare = system.SquareProblem();
  if (!notSquare.empty()) {
    // A model that dropped equations says why among its messages (a basis
    // that needs water, say): that cause comes before the count.
    std::string why;
    for (const std::string& line : system.Messages())
      if (!line.empty() && why.find(line) == std::string::npos) why += line + "; ";
    throw HostError(why + notSquare);
  }
  std::vector<double> start;
  NewtonResult result = Attempt(system, options, start);
  if (!result.converged && !start.empty())
    TryAdvice(
        system,
        [&] {
          system.SetValues(start);
          std::vector<double> from = start;
          return Attempt(system, options, from);
        },
        result);
  if (!result.converged) {
    const std::string far = FarFixedValues(system);
    if (!far.empty()) result.message = far + (result.message.empty() ? "" : "; " + result.message);
  }
  return result;
}

namespace {

// How a column is differenced: central where the bounds leave room on both
// sides, else second-order one-sided toward the side that has room.
enum class StepForm { kCentral, kForward, kBackward };

// One column's differences: d, the check's difference; one, its plain
// one-sided difference, whose distance from d is the truncation error of a
// forward step; the residuals at the two perturbed points and the width
// between them, for the rounding allowance.
struct ColumnDifferences {
  std::vector<double> d, one, fA, fB;
  double width = 0.0;
};

// A check with one row per equation, named, nothing judged yet.
JacobianCheck CheckWithNamedRows(const System& system, std::size_t m) {
  JacobianCheck check;
  check.rows.resize(m);
  for (std::size_t i = 0; i < m; ++i) {
    check.rows[i].row = static_cast<int>(i);
    check.rows[i].name = system.EquationName(static_cast<int>(i));
  }
  return check;
}

// The analytic entries by column, duplicates of a pattern position summed.
std::vector<std::map<int, double>> AnalyticColumns(const System& system, int n, const std::vector<double>& jacobian) {
  std::vector<std::map<int, double>> analytic(static_cast<std::size_t>(n));
  for (std::size_t k = 0; k < system.Rows().size(); ++k)
    if (system.Cols()[k] >= 0) analytic[static_cast<std::size_t>(system.Cols()[k])][system.Rows()[k]] += jacobian[k];
  return analytic;
}

// The size of each row's terms at the start point, for the rounding noise
// of its differences.
std::vector<double> RowTerms(const System& system, std::size_t m, const std::vector<double>& jacobian,
                             const std::vector<double>& x0) {
  std::vector<double> terms(m, 0.0);
  for (std::size_t k = 0; k < system.Rows().size(); ++k) {
    const int col = system.Cols()[k];
    if (col < 0) continue;
    const double term = std::fabs(jacobian[k]) * std::max(1.0, std::fabs(x0[static_cast<std::size_t>(col)]));
    terms[static_cast<std::size_t>(system.Rows()[k])] =
        std::max(terms[static_cast<std::size_t>(system.Rows()[k])], term);
  }
  return terms;
}

// Evaluates the residuals at the perturbed points of one column and forms
// its differences; leaves the unknown perturbed (the caller restores it).
void DifferenceColumn(System& system, QV_VarParam& unknown, StepForm form, double x, double h, double lower,
                      double upper, const std::vector<double>& f0, bool anyForward, const JacobianCheckOptions& options,
                      ColumnDifferences& out) {
  const std::size_t m = f0.size();
  out.d.assign(m, 0.0);
  out.one.assign(m, 0.0);
  if (form == StepForm::kCentral) {
    unknown.SetCurrentValue(x + h);
    const double xUp = unknown.Real();
    out.fA = system.Residuals();
    unknown.SetCurrentValue(x - h);
    const double xDown = unknown.Real();
    out.fB = system.Residuals();
    out.width = xUp - xDown;
    for (std::size_t i = 0; i < m; ++i) {
      out.d[i] = (out.fA[i] - out.fB[i]) / out.width;
      out.one[i] = (out.fA[i] - f0[i]) / (xUp - x);
    }
  } else {
    const double s1 = form == StepForm::kForward ? h : -h;
    unknown.SetCurrentValue(x + s1);
    out.fA = system.Residuals();
    unknown.SetCurrentValue(x + 2 * s1);
    out.fB = system.Residuals();
    out.width = 2 * std::fabs(s1);
    for (std::size_t i = 0; i < m; ++i) {
      out.d[i] = (-3 * f0[i] + 4 * out.fA[i] - out.fB[i]) / (2 * s1);
      out.one[i] = (out.fA[i] - f0[i]) / s1;
    }
  }
  // A model's forward differences step by the step relative to
  // max(1, |x|), which for a small value is longer than the check's:
  // their truncation error is judged over that step.
  const double hModel = options.step * std::max(1.0, std::fabs(x));
  if (anyForward && hModel > h && (x + hModel <= upper || x - hModel >= lower)) {
    const double s1 = x + hModel <= upper ? hModel : -hModel;
    unknown.SetCurrentValue(x + s1);
    const double moved = unknown.Real() - x;
    const std::vector<double> fM = system.Residuals();
    for (std::size_t i = 0; i < m; ++i) out.one[i] = (fM[i] - f0[i]) / moved;
  }
}

// Compares column j's analytic entries with its differences; each row keeps
// the entry nearest failing (or furthest past).
void JudgeColumn(JacobianCheck& check, int j, const std::map<int, double>& analytic, const ColumnDifferences& diff,
                 const std::vector<double>& terms, const JacobianCheckOptions& options) {
  const std::size_t m = check.rows.size();
  std::vector<double> column(m, 0.0);
  for (const auto& entry : analytic) column[static_cast<std::size_t>(entry.first)] = entry.second;
  const std::vector<double>& d = diff.d;
  for (std::size_t i = 0; i < m; ++i) {
    const double a = column[i];
    if (a == 0.0 && d[i] == 0.0) continue;
    // What rounding in residuals of this size can make of a difference
    // quotient is not counted as an error.
    const double noise =
        kNoiseFactor * DBL_EPSILON * std::max({std::fabs(diff.fA[i]), std::fabs(diff.fB[i]), terms[i]}) / diff.width;
    const double truncation = check.rows[i].forwardDifferences ? 2 * std::fabs(diff.one[i] - d[i]) : 0.0;
    const double scale = std::max({std::fabs(a), std::fabs(d[i]), options.floor});
    // The raw difference and the allowance are kept apart: netted, a
    // difference within the allowance showed as 0 at any tolerance.
    double error = std::fabs(a - d[i]) / scale;
    if (!std::isfinite(error)) error = HUGE_VAL;
    const double allowance = (noise + truncation) / scale;
    const double margin = error - std::max(options.tolerance, allowance);
    JacobianRowCheck& row = check.rows[i];
    if (row.worstColumn < 0 || margin > row.worstError - std::max(options.tolerance, row.allowance)) {
      row.worstError = error;
      row.allowance = allowance;
      row.worstColumn = j;
      row.analytic = a;
      row.difference = d[i];
    }
  }
}

// The inputs every column's check shares: the start point, its residuals,
// the analytic entries and the rows' term sizes.
struct CheckInputs {
  std::vector<double> x0, f0, terms;
  std::vector<std::map<int, double>> analytic;
  bool anyForward = false;
};

// Differences and judges column j, or records why it is not judged; the
// unknown is back at its start value afterwards.
void CheckColumn(System& system, QV_VarParam& unknown, int j, const CheckInputs& start,
                 const JacobianCheckOptions& options, JacobianCheck& check) {
  const double x = start.x0[static_cast<std::size_t>(j)];
  // Relative to the value, so that a small concentration is not stepped
  // across a large share of itself; the floor keeps a step at zero.
  const double h = options.step * std::max(std::fabs(x), options.stepFloor);
  const double lower = unknown.QV_LOWERValue();
  const double upper = unknown.QV_UPPERValue();
  // Central where the bounds leave room on both sides; at a bound, the
  // second-order one-sided difference on the side that has room.
  StepForm form = StepForm::kCentral;
  if (x - h < lower && x + 2 * h <= upper)
    form = StepForm::kForward;
  else if (x + h > upper && x - 2 * h >= lower)
    form = StepForm::kBackward;
  else if (x - h < lower || x + h > upper) {
    check.skipped.push_back(system.UnknownName(j) + " (its bounds leave no room to step)");
    return;
  }
  ColumnDifferences diff;
  try {
    DifferenceColumn(system, unknown, form, x, h, lower, upper, start.f0, start.anyForward, options, diff);
  } catch (const HostError& error) {
    // A perturbed point the model cannot evaluate says nothing of the
    // derivative; the column is reported, not judged.
    unknown.SetCurrentValue(x);
    check.skipped.push_back(system.UnknownName(j) + " (" + error.what() + ")");
    return;
  }
  unknown.SetCurrentValue(x);
  if (!(diff.width > 0)) {
    check.skipped.push_back(system.UnknownName(j));
    return;
  }
  JudgeColumn(check, j, start.analytic[static_cast<std::size_t>(j)], diff, start.terms, options);
}

// Each row passes when its worst entry is within the tolerance or its
// allowance; the row nearest failing (or furthest past) stands for the check.
void SummariseCheck(JacobianCheck& check, const JacobianCheckOptions& options) {
  const JacobianRowCheck* worst = nullptr;
  for (JacobianRowCheck& row : check.rows) {
    row.passed = row.worstError <= std::max(options.tolerance, row.allowance);
    check.passed = check.passed && row.passed;
    if (worst == nullptr || row.worstError - std::max(options.tolerance, row.allowance) >
                                worst->worstError - std::max(options.tolerance, worst->allowance))
      worst = &row;
  }
  if (worst != nullptr) {
    check.worstError = worst->worstError;
    check.allowance = worst->allowance;
    check.worstRow = worst->row;
  }
}

}  // namespace

JacobianCheck CheckJacobian(System& system, const JacobianCheckOptions& options) {
  const int n = system.Unknowns();
  const std::size_t m = static_cast<std::size_t>(system.Equations());
  JacobianCheck check = CheckWithNamedRows(system, m);

  if (!system.Precalled()) system.Precall();
  CheckInputs start;
  start.x0 = system.Values();
  const std::vector<double> jacobian = system.JacobianValues();
  start.f0 = system.Residuals();
  for (int row : system.ForwardDifferenceRows()) {
    check.rows[static_cast<std::size_t>(row)].forwardDifferences = true;
    start.anyForward = true;
  }
  start.analytic = AnalyticColumns(system, n, jacobian);
  start.terms = RowTerms(system, m, jacobian, start.x0);

  // Identifiers name parameter sets: they are not numbers to differentiate.
  std::set<int> identifiers;
  for (int column : system.IdentifierColumns()) identifiers.insert(column);

  // The local-parameter sets are not functions the model differentiates:
  // they stay as fitted at the start point while it is perturbed.
  system.HoldFits(true);
  try {
    for (int j = 0; j < n; ++j) {
      QV_VarParam& unknown = system.Unknown(j);
      if (identifiers.count(j)) {
        check.skipped.push_back(system.UnknownName(j) + " (a parameter-set identifier)");
        continue;
      }
      CheckColumn(system, unknown, j, start, options, check);
    }
  } catch (...) {
    system.HoldFits(false);
    system.SetValues(start.x0);
    throw;
  }
  system.HoldFits(false);
  system.SetValues(start.x0);
  SummariseCheck(check, options);
  return check;
}

}  // namespace qvhost
