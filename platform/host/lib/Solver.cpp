#include "qvhost/Solver.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <Eigen/SparseLU>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>

namespace qvhost {

namespace {

// A residual this small is taken as converged when Newton's own step has
// vanished: the rest is rounding in the model's terms.
const double kRoundingResidual = 1e-6;

// Rounding in a residual is taken as at most this many units of its last
// place.
const double kNoiseFactor = 16.0;

std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3e", x);
  return text;
}

}  // namespace

double ScaledResidualNorm(const std::vector<double>& residuals, const std::vector<int>& rows,
                          const std::vector<int>& cols, const std::vector<double>& jacobian,
                          const std::vector<double>& x) {
  std::vector<double> scale(residuals.size(), 1.0);
  for (std::size_t k = 0; k < rows.size() && k < jacobian.size(); ++k) {
    if (cols[k] < 0 || static_cast<std::size_t>(rows[k]) >= scale.size()) continue;
    double term = std::fabs(jacobian[k]) * std::max(1.0, std::fabs(x[static_cast<std::size_t>(cols[k])]));
    scale[static_cast<std::size_t>(rows[k])] = std::max(scale[static_cast<std::size_t>(rows[k])], term);
  }
  double norm = 0.0;
  for (std::size_t i = 0; i < residuals.size(); ++i) {
    double r = std::fabs(residuals[i]) / scale[i];
    if (!(r <= norm)) norm = r;  // a NaN wins
  }
  return norm;
}

namespace {

std::string Some(const std::vector<std::string>& names) { return NameSome(names, 8); }

// A maximum matching of equations to the unknowns they use (augmenting
// paths, searched without recursion). matchOfColumn[j] is the row matched
// to column j, or -1.
std::vector<int> MatchColumns(const std::vector<std::vector<int>>& columnsOfRow, int n) {
  std::vector<int> matchOfColumn(static_cast<std::size_t>(n), -1);
  std::vector<int> visited(static_cast<std::size_t>(n), -1);
  struct Step {
    int row;
    std::size_t next;
  };
  for (int start = 0; start < static_cast<int>(columnsOfRow.size()); ++start) {
    std::vector<Step> path = {{start, 0}};
    std::vector<int> via;  // the column taken from each step of the path
    bool found = false;
    while (!path.empty() && !found) {
      Step& top = path.back();
      const std::vector<int>& candidates = columnsOfRow[static_cast<std::size_t>(top.row)];
      if (top.next == candidates.size()) {
        path.pop_back();
        if (!via.empty()) via.pop_back();
        continue;
      }
      const int col = candidates[top.next++];
      if (visited[static_cast<std::size_t>(col)] == start) continue;
      visited[static_cast<std::size_t>(col)] = start;
      via.push_back(col);
      const int owner = matchOfColumn[static_cast<std::size_t>(col)];
      if (owner < 0) {
        found = true;
      } else {
        path.push_back({owner, 0});
      }
    }
    // Flip the path: each step's row takes the column it went through.
    if (found)
      for (std::size_t k = 0; k < via.size(); ++k) matchOfColumn[static_cast<std::size_t>(via[k])] = path[k].row;
  }
  return matchOfColumn;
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
  auto equation = [&](int row) { return system.EquationName(row) + " (row " + std::to_string(row) + ")"; };

  // Structure: equations that use no unknown, and what a maximum matching
  // leaves over.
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
      emptyRows.push_back(equation(i));
    else if (!rowMatched[static_cast<std::size_t>(i)])
      unmatchedRows.push_back(equation(i));
  }
  if (!unmatchedColumns.empty() || !emptyRows.empty() || !unmatchedRows.empty()) {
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

  // Values: an equation or an unknown whose derivatives all vanish here.
  std::vector<std::string> zeroRows, zeroColumns;
  for (int i = 0; i < m; ++i)
    if (rowSize[static_cast<std::size_t>(i)] == 0.0) zeroRows.push_back(equation(i));
  for (int j = 0; j < n; ++j)
    if (colSize[static_cast<std::size_t>(j)] == 0.0) zeroColumns.push_back(system.UnknownName(j));
  std::string text = "the Jacobian is numerically singular at this point";
  std::string sep = ": ";
  if (!zeroRows.empty()) {
    text += sep + "every derivative of " + Some(zeroRows) + " is zero";
    sep = "; ";
  }
  if (!zeroColumns.empty()) {
    text += sep + "every derivative with respect to " + Some(zeroColumns) + " is zero";
    sep = "; ";
  }
  if (sep == "; ") return text;

  // Otherwise columns that depend on the others, from a rank-revealing
  // factorisation, for systems small enough to take one densely.
  const int kDenseLimit = 2000;
  if (n > kDenseLimit || m != n) return text;
  Eigen::MatrixXd dense = Eigen::MatrixXd::Zero(m, n);
  for (std::size_t k = 0; k < rows.size() && k < jacobian.size(); ++k)
    if (cols[k] >= 0) dense(rows[k], cols[k]) += jacobian[k];
  Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(dense);
  const int rank = static_cast<int>(qr.rank());
  std::vector<std::string> dependent;
  for (int k = rank; k < n; ++k) dependent.push_back(system.UnknownName(qr.colsPermutation().indices()[k]));
  if (!dependent.empty())
    text += sep + "the columns of " + Some(dependent) + " depend on those of the other unknowns";
  return text;
}

NewtonResult SolveNewton(System& system, const NewtonOptions& options) {
  const int n = system.Unknowns();  // the leading columns: the unused ones keep their values
  const std::string notSquare = system.SquareProblem();
  if (!notSquare.empty()) throw HostError(notSquare);
  const std::size_t un = static_cast<std::size_t>(n);
  std::vector<double> lower(un), upper(un);
  for (int j = 0; j < n; ++j) {
    lower[static_cast<std::size_t>(j)] = system.Unknown(j).QV_LOWERValue();
    upper[static_cast<std::size_t>(j)] = system.Unknown(j).QV_UPPERValue();
  }

  NewtonResult result;
  using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
  try {
    // The pre-call step gives the fits' identifiers their values: the start
    // point is read after it.
    if (!system.Precalled()) system.Precall();
    std::vector<double> x = system.Values();
    bool moved = false;
    for (std::size_t j = 0; j < un; ++j) {
      double inside = std::min(std::max(x[j], lower[j]), upper[j]);
      moved = moved || inside != x[j];
      x[j] = inside;
    }
    if (moved) system.SetValues(x);

    bool smallStep = false;
    bool heldAtBound = false;
    for (int iteration = 0;; ++iteration) {
      result.iterations = iteration;
      // A point whose residuals cannot be evaluated has no norm.
      result.residualNorm = std::numeric_limits<double>::quiet_NaN();
      std::vector<double> f = system.Residuals();
      std::vector<double> jacobian = system.JacobianValues();
      result.residualNorm = ScaledResidualNorm(f, system.Rows(), system.Cols(), jacobian, x);
      result.history.push_back(result.residualNorm);
      if (result.residualNorm <= options.residualTolerance) {
        result.converged = true;
        result.stop = "residual";
        break;
      }
      if (!std::isfinite(result.residualNorm)) {
        result.stop = "evaluation";
        result.message = "a residual is not a finite number";
        break;
      }
      if (smallStep) {
        if (!heldAtBound && result.residualNorm <= kRoundingResidual) {
          result.converged = true;
          result.stop = "step";
        } else {
          result.stop = "stalled";
          result.message = "the step vanished" + std::string(heldAtBound ? " against the bounds" : "") +
                           " with the residual norm at " + Number(result.residualNorm);
        }
        break;
      }
      if (iteration >= options.maxIterations) {
        result.stop = "iterations";
        result.message = "no convergence in " + std::to_string(options.maxIterations) +
                         " iterations (residual norm " + Number(result.residualNorm) + ")";
        break;
      }

      std::vector<Eigen::Triplet<double>> entries;
      const std::vector<int>& rows = system.Rows();
      const std::vector<int>& cols = system.Cols();
      for (std::size_t k = 0; k < rows.size(); ++k)
        if (cols[k] >= 0) entries.emplace_back(rows[k], cols[k], jacobian[k]);
      Matrix a(n, n);
      a.setFromTriplets(entries.begin(), entries.end());
      a.makeCompressed();
      Eigen::SparseLU<Matrix, Eigen::COLAMDOrdering<int>> lu;
      lu.analyzePattern(a);
      lu.factorize(a);
      if (lu.info() != Eigen::Success) {
        result.stop = "singular";
        result.message = SingularJacobian(system, jacobian);
        break;
      }
      Eigen::VectorXd rhs(n);
      for (int i = 0; i < n; ++i) rhs[i] = -f[static_cast<std::size_t>(i)];
      Eigen::VectorXd dx = lu.solve(rhs);
      bool finite = lu.info() == Eigen::Success;
      for (int j = 0; finite && j < n; ++j) finite = std::isfinite(dx[j]);
      if (!finite) {
        result.stop = "singular";
        result.message = "the Newton step is not finite: " + SingularJacobian(system, jacobian);
        break;
      }

      // A variable on a bound does not move past it; the others stop short
      // of theirs by the boundary fraction.
      double alpha = 1.0;
      heldAtBound = false;
      for (std::size_t j = 0; j < un; ++j) {
        const int k = static_cast<int>(j);
        if ((x[j] <= lower[j] && dx[k] < 0) || (x[j] >= upper[j] && dx[k] > 0)) {
          dx[k] = 0.0;
          heldAtBound = true;
          continue;
        }
        if (x[j] + dx[k] < lower[j]) alpha = std::min(alpha, options.boundaryFraction * (x[j] - lower[j]) / -dx[k]);
        if (x[j] + dx[k] > upper[j]) alpha = std::min(alpha, options.boundaryFraction * (upper[j] - x[j]) / dx[k]);
      }
      if (alpha < 1.0) heldAtBound = true;
      double step = 0.0;
      for (std::size_t j = 0; j < un; ++j) {
        double change = alpha * dx[static_cast<int>(j)];
        step = std::max(step, std::fabs(change) / std::max(1.0, std::fabs(x[j])));
        x[j] = std::min(std::max(x[j] + change, lower[j]), upper[j]);
      }
      system.SetValues(x);
      smallStep = step <= options.stepTolerance;
    }
  } catch (const HostError& error) {
    result.converged = false;
    result.stop = "evaluation";
    result.message = error.what();
  }
  try {
    system.Postcall();
  } catch (const HostError& error) {
    if (result.message.empty()) result.message = error.what();
    result.converged = false;
  }
  return result;
}

JacobianCheck CheckJacobian(System& system, const JacobianCheckOptions& options) {
  const int n = system.Unknowns();
  const std::size_t m = static_cast<std::size_t>(system.Equations());
  JacobianCheck check;
  check.rows.resize(m);
  for (std::size_t i = 0; i < m; ++i) {
    check.rows[i].row = static_cast<int>(i);
    check.rows[i].name = system.EquationName(static_cast<int>(i));
  }

  if (!system.Precalled()) system.Precall();
  const std::vector<double> x0 = system.Values();
  const std::vector<double> jacobian = system.JacobianValues();
  const std::vector<double> f0 = system.Residuals();
  for (int row : system.ForwardDifferenceRows()) check.rows[static_cast<std::size_t>(row)].forwardDifferences = true;
  std::vector<std::map<int, double>> analytic(static_cast<std::size_t>(n));
  for (std::size_t k = 0; k < system.Rows().size(); ++k)
    if (system.Cols()[k] >= 0) analytic[static_cast<std::size_t>(system.Cols()[k])][system.Rows()[k]] += jacobian[k];

  // The size of each row's terms at the start point, for the rounding noise
  // of its differences.
  std::vector<double> terms(m, 0.0);
  for (std::size_t k = 0; k < system.Rows().size(); ++k) {
    const int col = system.Cols()[k];
    if (col < 0) continue;
    const double term = std::fabs(jacobian[k]) * std::max(1.0, std::fabs(x0[static_cast<std::size_t>(col)]));
    terms[static_cast<std::size_t>(system.Rows()[k])] = std::max(terms[static_cast<std::size_t>(system.Rows()[k])], term);
  }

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
      const double x = x0[static_cast<std::size_t>(j)];
      const double h = options.step * std::max(1.0, std::fabs(x));
      const double lower = unknown.QV_LOWERValue();
      const double upper = unknown.QV_UPPERValue();
      // Central where the bounds leave room on both sides; at a bound, the
      // second-order one-sided difference on the side that has room.
      enum { kCentral, kForward, kBackward } form = kCentral;
      if (x - h < lower && x + 2 * h <= upper)
        form = kForward;
      else if (x + h > upper && x - 2 * h >= lower)
        form = kBackward;
      else if (x - h < lower || x + h > upper) {
        check.skipped.push_back(system.UnknownName(j) + " (its bounds leave no room to step)");
        continue;
      }
      std::vector<double> column(m, 0.0);
      for (const auto& entry : analytic[static_cast<std::size_t>(j)]) column[static_cast<std::size_t>(entry.first)] = entry.second;
      // d: the check's difference; one: its plain one-sided difference, whose
      // distance from d is the truncation error of a forward step.
      std::vector<double> d(m, 0.0), one(m, 0.0), fA, fB;
      double width = 0.0;
      try {
        if (form == kCentral) {
          unknown.SetCurrentValue(x + h);
          const double xUp = unknown.Real();
          fA = system.Residuals();
          unknown.SetCurrentValue(x - h);
          const double xDown = unknown.Real();
          fB = system.Residuals();
          width = xUp - xDown;
          for (std::size_t i = 0; i < m; ++i) {
            d[i] = (fA[i] - fB[i]) / width;
            one[i] = (fA[i] - f0[i]) / (xUp - x);
          }
        } else {
          const double s1 = form == kForward ? h : -h;
          unknown.SetCurrentValue(x + s1);
          fA = system.Residuals();
          unknown.SetCurrentValue(x + 2 * s1);
          fB = system.Residuals();
          width = 2 * std::fabs(s1);
          for (std::size_t i = 0; i < m; ++i) {
            d[i] = (-3 * f0[i] + 4 * fA[i] - fB[i]) / (2 * s1);
            one[i] = (fA[i] - f0[i]) / s1;
          }
        }
      } catch (const HostError& error) {
        // A perturbed point the model cannot evaluate says nothing of the
        // derivative; the column is reported, not judged.
        unknown.SetCurrentValue(x);
        check.skipped.push_back(system.UnknownName(j) + " (" + error.what() + ")");
        continue;
      }
      unknown.SetCurrentValue(x);
      if (!(width > 0)) {
        check.skipped.push_back(system.UnknownName(j));
        continue;
      }
      for (std::size_t i = 0; i < m; ++i) {
        const double a = column[i];
        if (a == 0.0 && d[i] == 0.0) continue;
        // What rounding in residuals of this size can make of a difference
        // quotient is not counted as an error.
        const double noise = kNoiseFactor * DBL_EPSILON * std::max({std::fabs(fA[i]), std::fabs(fB[i]), terms[i]}) / width;
        const double truncation = check.rows[i].forwardDifferences ? 2 * std::fabs(one[i] - d[i]) : 0.0;
        double error = std::max(0.0, std::fabs(a - d[i]) - noise - truncation) /
                       std::max({std::fabs(a), std::fabs(d[i]), options.floor});
        if (!std::isfinite(error)) error = HUGE_VAL;
        JacobianRowCheck& row = check.rows[i];
        if (row.worstColumn < 0 || error > row.worstError) {
          row.worstError = error;
          row.worstColumn = j;
          row.analytic = a;
          row.difference = d[i];
        }
      }
    }
  } catch (...) {
    system.HoldFits(false);
    system.SetValues(x0);
    throw;
  }
  system.HoldFits(false);
  system.SetValues(x0);
  for (JacobianRowCheck& row : check.rows) {
    row.passed = row.worstError <= options.tolerance;
    check.passed = check.passed && row.passed;
    check.worstError = std::max(check.worstError, row.worstError);
  }
  return check;
}

}  // namespace qvhost
