// The Jacobian check (CheckJacobian, qvhost/Solver.h): each column's
// entries at the start point against differences of the residuals, central
// where the bounds leave room and one-sided where they do not, each row
// judged against what rounding and a model's own forward differences
// explain.
#include "qvhost/Solver.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qvhost {

namespace {

// Rounding in a residual is taken as at most this many units of its last
// place.
const double kNoiseFactor = 16.0;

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
