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
  double residualNorm = 0.0;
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
// afterwards). The error of an entry is |analytic - difference|, less what
// rounding of the row's residuals and terms can explain over the step,
// divided by max(|analytic|, |difference|, floor).
JacobianCheck CheckJacobian(System& system, const JacobianCheckOptions& options = JacobianCheckOptions());

}  // namespace qvhost
