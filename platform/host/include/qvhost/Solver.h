// Solving a built system with Newton's method, and checking its Jacobian
// against central differences of its own residuals.
#pragma once

#include <string>
#include <vector>

#include "qvhost/System.h"

namespace qvhost {

struct NewtonOptions {
  int maxIterations = 50;
  // On the residuals scaled row by row (see ScaledResidualNorm).
  double residualTolerance = 1e-10;
  // On the step relative to max(1, |x|).
  double stepTolerance = 1e-12;
  // Share of the way to a bound a step may go.
  double boundaryFraction = 0.995;
};

struct NewtonResult {
  bool converged = false;
  int iterations = 0;
  // At the last point; NaN when its residuals (or the Jacobian that scales
  // them) could not be evaluated.
  double residualNorm = 0.0;
  // The residual norm at the start point and after each step, in order.
  std::vector<double> history;
  // "residual", "step", "iterations", "singular", "stalled" or "evaluation".
  std::string stop;
  std::string message;  // why it stopped, when it did not converge
};

// The largest residual, each divided by the size of its row's terms:
// max(1, max over the free columns of |J(i,j)| * max(1, |x(j)|)). Rows whose
// terms are large in their units (enthalpies in J/kmol) are judged relative to
// those terms, not in absolute units.
double ScaledResidualNorm(const std::vector<double>& residuals, const std::vector<int>& rows,
                          const std::vector<int>& cols, const std::vector<double>& jacobian,
                          const std::vector<double>& x);

// Why the square system's Jacobian (values in pattern order) is singular,
// naming equations and variables: "structurally singular" when its pattern
// alone leaves an equation or an unknown unmatched, whatever the values;
// "numerically singular at this point" when the values do (an equation or an
// unknown whose derivatives are all zero, or unknowns whose columns depend
// on each other).
std::string SingularJacobian(const System& system, const std::vector<double>& jacobian);

// Newton's method on the square system from the variables' current values.
// HostError when the system is not square; every other outcome (an
// evaluation that fails, a singular Jacobian, no convergence) is reported
// in the result. The post-call notifications go out at the end.
NewtonResult SolveNewton(System& system, const NewtonOptions& options = NewtonOptions());

struct JacobianCheckOptions {
  double step = 1e-6;        // relative to max(1, |x|)
  double tolerance = 1e-6;   // on the relative error
  double floor = 1e-3;       // denominators are at least this: an absolute floor
};

struct JacobianRowCheck {
  int row = 0;
  std::string name;
  // The row's entries come from the model's forward differences (a
  // procedure without derivatives of its own), not from formulas.
  bool forwardDifferences = false;
  double worstError = 0.0;
  int worstColumn = -1;
  double analytic = 0.0;
  double difference = 0.0;
  bool passed = true;
};

struct JacobianCheck {
  bool passed = true;
  double worstError = 0.0;
  std::vector<JacobianRowCheck> rows;
  // Columns not judged, with the reason: identifiers, bounds leaving no room
  // to step, a perturbed point the model cannot evaluate.
  std::vector<std::string> skipped;
};

// Compares every Jacobian entry with central differences of the residuals at
// the variables' current values (perturbed as calculated values, restored
// afterwards): the start point, nothing is solved. The error of an entry is
// |analytic - difference|, less what rounding of the row's residuals and
// terms can explain over the step, divided by max(|analytic|, |difference|,
// floor). An entry the model forms by forward differences is also allowed
// their truncation error, h |f''| / 2 for a step h of the check's size:
// twice what separates the check's own forward difference from its central
// one.
JacobianCheck CheckJacobian(System& system, const JacobianCheckOptions& options = JacobianCheckOptions());

}  // namespace qvhost
