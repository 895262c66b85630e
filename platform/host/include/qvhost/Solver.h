// Solving a built system with Newton's method, globalised and within the
// unknowns' bounds, and checking its Jacobian against central differences
// of its own residuals.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "qvhost/SolverParts.h"
#include "qvhost/System.h"

namespace qvhost {

struct NewtonOptions {
  // Accepted steps; the trial points of a line search or of a damped step
  // are not counted.
  int maxIterations = 50;
  // On the residuals scaled row by row (see ScaledResidualNorm).
  double residualTolerance = 1e-9;
  // At a point whose residuals pass, the Newton step from it must move no
  // unknown by more than this relative to its size (see Newton::Converged,
  // Newton.h): a point the equations do not pin down is no answer.
  double convergedStep = 1e-7;
  // Steps keep unknowns that are bounded only to stay positive (a lower
  // bound under 1e-20) at a hundredth of their value at least: the second
  // try of SolveNewton.
  bool keepPositive = false;
  // A step this small relative to |x| (and a floor for x near zero) is no
  // step: the solve stalls.
  double stepTolerance = 1e-12;
};

// Why a solve ended, as the result prints it (StopName). The first group
// is Newton's; the case's solve (SolveCase.h) adds the rest where it
// refuses an answer Newton reached.
enum class Stop {
  kNone,          // "": not solved
  kResidual,      // "residual": converged
  kIterations,    // "iterations"
  kSingular,      // "singular"
  kStalled,       // "stalled"
  kEvaluation,    // "evaluation"
  kInconsistent,  // "inconsistent"
  kUndetermined,  // "undetermined"
  kComposition,   // "composition": the answer's compositions do not sum to 1
  kUnstable,      // "unstable": the answer is not the stable state
  kAlike,         // "alike": two liquids of the answer are one
};

// The stop's name in the result ("residual", ...).
const char* StopName(Stop stop);
std::ostream& operator<<(std::ostream& out, Stop stop);

// What trying a stop's advice found.
enum class AdviceTried {
  kNotTried,   // no advice, or not tried
  kConverged,  // with the advised bounds the solve converges
  kStopped,    // it stops too
};

struct NewtonResult {
  bool converged = false;
  int iterations = 0;
  // At the last point; NaN when its residuals (or the Jacobian that scales
  // them) could not be evaluated.
  double residualNorm = 0.0;
  // The residual norm at the start point and after each step, in order.
  std::vector<double> history;
  // Each row's scale, fixed for the solve at its start point (see
  // FixedRowScales): what residualNorm and history are measured against.
  std::vector<double> rowScales;
  // kResidual (converged), kIterations, kSingular, kStalled, kEvaluation,
  // kInconsistent (the residuals at the answer, evaluated afresh, did not
  // pass) or kUndetermined (the residuals pass on a line of answers: at the
  // answer, or where the Newton step from a point whose residuals pass does
  // not settle; the message names the loose unknowns). A stall names the
  // unknowns held at bounds and the rows with the largest scaled residuals.
  Stop stop = Stop::kNone;
  std::string message;  // why it stopped, when it did not converge
  // The most entries in the L and U of one factorisation of a step's
  // system: the solve's fill, which follows the Jacobian's nonzeros.
  std::size_t factorEntries = 0;
  // The bounds a stop advises (BoundsEntry gives them as the case's
  // "bounds" entry), the sentence of the message that gives them, and what
  // trying them from the solve's start found (SolveNewton tries them before
  // it gives them).
  std::vector<AdvisedBound> advice;
  std::string adviceSentence;
  AdviceTried adviceTried = AdviceTried::kNotTried;
};

// Each row's scale for a solve, fixed at its start point x0: the largest
// of its terms there, max over the free columns of |J(i,j)| * size(j), where
// size(j) is the larger of |x0(j)| and the typical size of the unknown's type
// (`typical`, the type's default value). Fixed, it cannot grow as the solve
// goes where a derivative grows without bound (a pressure going to zero), and
// rows whose unknowns are small in their units are judged in those units.
// A row with no derivative at x0 gets 0: its scale is taken where it has one.
std::vector<double> FixedRowScales(std::size_t equations, const std::vector<int>& rows, const std::vector<int>& cols,
                                   const std::vector<double>& jacobian, const std::vector<double>& x0,
                                   const std::vector<double>& typical);

// The largest residual, each divided by its row's fixed scale plus what
// rounding can leave in a residual whose terms are of the current sizes
// (1e3 units of the last place of its largest term |J(i,j) x(j)| at x,
// against the tolerance): a row whose terms grew far past its start is
// judged by the digits its terms leave, no more. Rows whose terms are large
// in their units (enthalpies in J/kmol) are judged relative to those terms,
// not in absolute units.
double ScaledResidualNorm(const std::vector<double>& residuals, const std::vector<int>& rows,
                          const std::vector<int>& cols, const std::vector<double>& jacobian,
                          const std::vector<double>& x, const std::vector<double>& fixedScales);

// Why the square system's Jacobian (values in pattern order) is singular,
// naming equations and variables: "structurally singular" when its pattern
// alone leaves an equation or an unknown unmatched, whatever the values;
// "numerically singular at this point" when the values do (an equation or an
// unknown whose derivatives are all zero, or unknowns whose columns depend
// on each other).
std::string SingularJacobian(const System& system, const std::vector<double>& jacobian);

// Newton's method on the square system from the variables' current values,
// converged only where the scaled residuals pass, the Newton step from the
// point moves no unknown by more than convergedStep of its size, and the
// residuals evaluated afresh there (the routines' kept state cleared) pass
// too,
// each unknown kept within its bounds (an unknown at a bound stays while its
// step points outward, and the others move), a step accepted only when the
// scaled residuals fall enough, and a damped (Levenberg-Marquardt) step where
// the Jacobian is singular or the Newton step finds no decrease; see
// class Newton (Newton.h) for the method and its sources. HostError when the system is
// not square; every other outcome (an evaluation that fails at the start, a
// structurally singular Jacobian, a stall, no convergence) is reported in
// the result. The post-call notifications go out at the end. A stop that
// advises bounds (or whose case narrowed its unknowns' bounds) has them
// tried first, from the same start: the advice given is the one that
// converged, or says that it did not; the system is left at the stop.
NewtonResult SolveNewton(System& system, const NewtonOptions& options = NewtonOptions());

// Where an earlier solve of the same case (a flash's procedure form, whose
// answer would have started this one) stopped with advice that, tried,
// converged, and this stop gives none that did: the stop leads with that
// advice, naming the solve it comes from (`earlierName`, "the Procedure
// form"). The stop that ends a run whose start failed on the case's own
// bounds names them so, not only an earlier warning.
void LeadWithTriedAdvice(NewtonResult& stop, const NewtonResult& earlier, const std::string& earlierName);

struct JacobianCheckOptions {
  double step = 1e-6;  // relative to max(|x|, stepFloor)
  double stepFloor = 1e-3;
  double tolerance = 1e-6;  // on the relative error
  double floor = 1e-3;      // denominators are at least this: an absolute floor
};

struct JacobianRowCheck {
  int row = 0;
  std::string name;
  // The row's entries come from the model's forward differences (a
  // procedure without derivatives of its own), not from formulas.
  bool forwardDifferences = false;
  // The entry nearest failing: its relative error |analytic - difference|
  // over max(|analytic|, |difference|, floor), and what rounding (and a
  // model's forward differences) can explain, on the same scale. The row
  // fails when the error exceeds both the tolerance and the allowance.
  double worstError = 0.0;
  double allowance = 0.0;
  int worstColumn = -1;
  double analytic = 0.0;
  double difference = 0.0;
  bool passed = true;
};

struct JacobianCheck {
  bool passed = true;
  // Of the row nearest failing (or furthest past).
  double worstError = 0.0;
  double allowance = 0.0;
  int worstRow = -1;
  std::vector<JacobianRowCheck> rows;
  // Columns not judged, with the reason: identifiers, bounds leaving no room
  // to step, a perturbed point the model cannot evaluate.
  std::vector<std::string> skipped;
};

// Compares every Jacobian entry with differences of the residuals at the
// variables' current values (perturbed as calculated values, restored
// afterwards): the start point, nothing is solved. A column's differences are
// central where its unknown's bounds leave a step's room on both sides, else
// second-order one-sided toward the side that has room; a column with room on
// neither side, or whose perturbed point the model cannot evaluate, is
// skipped (JacobianCheck::skipped), as are identifiers. The error of an entry is
// |analytic - difference| divided by max(|analytic|, |difference|, floor);
// its allowance, on the same scale, what rounding of the row's residuals and
// terms can explain over the step. Local-parameter fits are held as fitted
// at the start point while it moves (System::HoldFits): a local model's
// derivatives are those of its fitted set, not of fits made anew. An entry fails when its error exceeds
// both the tolerance and its allowance. The step is relative to the value (with a floor), so that small
// values such as concentrations are not stepped across a large share of
// themselves. An entry the model forms by forward differences is also
// allowed their truncation error, h |f''| / 2 for the step h such a model
// takes (relative to max(1, |x|)): twice what separates a forward
// difference over that step from the check's own.
JacobianCheck CheckJacobian(System& system, const JacobianCheckOptions& options = JacobianCheckOptions());

}  // namespace qvhost
