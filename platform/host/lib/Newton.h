// Newton's method within bounds (qvhost/Solver.h): the method, its order of
// tries and its sources are at class Newton, and each constant says why it
// is what it is. The class's loop is in Solver.cpp, the test of an answer
// in SolverConvergence.cpp, the steps in SolverSteps.cpp and the stops in
// SolverStops.cpp. Written here, not taken from a solver package, because
// the host builds for Linux, 32-bit Linux and mingw-w64 from one source.
#pragma once

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "SquareLu.h"
#include "qvhost/Solver.h"

namespace qvhost {
namespace newton {

using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// A list of names as a stop's message shows it: the first few.
std::string Some(const std::vector<std::string>& names);

// The scale of each row at x: its fixed scale plus the rounding share of
// its current terms |J(i,j) x(j)|.
std::vector<double> JudgedScales(const std::vector<int>& rows, const std::vector<int>& cols,
                                 const std::vector<double>& jacobian, const std::vector<double>& x,
                                 const std::vector<double>& fixedScales);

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
  Newton(System& system, const NewtonOptions& options, NewtonResult& result);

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

  // The stages of an iteration, in the order Run and Move take them, each
  // helper after the first stage that calls it.

  // The start point: the variables' values after the pre-call, within the
  // bounds.
  std::vector<double> StartPoint();
  // The residuals at x (unless `fresh`: f holds them), the Jacobian, the
  // scales and the norm, recorded in the result; false with the stop where
  // a residual or a derivative is not a finite number. The rows' fixed
  // scales are taken at the `first` point and where some are missing.
  bool Measure(std::vector<double>& x, std::vector<double>& f, bool fresh, bool first, Here& here);
  // Whether x, whose residuals were just measured, is the answer (see
  // Converged); No where its residuals do not pass.
  Answer Judge(Here& here, std::vector<double>& f, std::vector<double>& x);
  // Builds the scaled system (once) and factors it (once) when `factor`.
  void Prepare(Here& here, const std::vector<double>& f, bool factor);
  // The stop "iterations", where the last iteration's point is no answer.
  void StopAtIterations(const std::vector<double>& x, const std::vector<double>& f, const Here& here);
  // One iteration's move from x: the watchdog's return, the Newton step or
  // the damped one, or the stop where none is taken.
  Moved Move(Here& here, std::vector<double>& x, std::vector<double>& f);
  // The step's system at x, its merit, and the columns' largest scales.
  void PrepareStep(Here& here, const std::vector<double>& x, const std::vector<double>& f);
  // The fits' movement learnt from the last accepted step (see Learn).
  void LearnFits(const std::vector<double>& x, const std::vector<double>& f, Here& here);
  // Whether the whole steps the watchdog let raise the merit led nowhere:
  // x is then back where they began.
  bool WatchdogReturns(const std::vector<double>& f, std::vector<double>& x);
  // Back to where the watched steps began, the fits' correction forgotten.
  void ReturnToWatchStart(std::vector<double>& x);
  // The Newton step from x, held at the bounds it points out of, and its
  // line search; singular where the LU fails or the step is no step.
  Trial NewtonStep(const std::vector<double>& x, const std::vector<double>& f, Here& here);
  // Halvings of the step d until the merit falls enough (Armijo's test); a
  // whole step that raises it is taken while the watchdog allows.
  void LineSearch(const std::vector<double>& x, const std::vector<double>& f, const Here& here,
                  const Eigen::VectorXd& d, bool longStep, Trial& trial);
  // The stop "singular" where the step failed on a Jacobian singular by its
  // pattern alone.
  bool StopStructurallySingular(const std::vector<double>& x, const Here& here, const Trial& trial);
  // The damped (Levenberg-Marquardt) step, its damping raised until the
  // merit falls by a share of what the step's linear model predicts.
  void DampedTrial(const std::vector<double>& x, const Here& here, Trial& trial);
  // Whether the whole steps the watchdog allowed ended where no step is
  // taken, above where they began: x is then back there.
  bool BackFromDeadEnd(const std::vector<double>& f, const Trial& trial, std::vector<double>& x);
  // The stop where no step is taken: "singular" or "stalled".
  void StopWithoutStep(const std::vector<double>& x, const std::vector<double>& f, const Here& here, bool singular);
  // Moves to the trial's point, keeping what the fits' correction learns
  // from the step.
  void Accept(std::vector<double>& x, std::vector<double>& f, const Here& here, Trial& trial);

  // The test of an answer and the scales it judges by (SolverConvergence.cpp).

  // The rows' fixed scales from the first point where each has a
  // derivative (FixedRowScales), and each unknown's size there.
  void FixScales(const std::vector<double>& jacobian, const std::vector<double>& x);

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
                   std::vector<double>& f, std::vector<double>& x);

  // Whether the Newton step from x, whose residuals pass, moves no unknown
  // by more than convergedStep of its size; where it does, or cannot be
  // computed, unpinned_ says so.
  bool StepSettles(const SparseMatrix& a, const Eigen::VectorXd& r, bool factored, const std::vector<double>& x);

  // The point x, whose residuals pass and whose step settles, evaluated
  // afresh (see Converged): Yes where it passes again and the equations pin
  // it down; Again, with f the fresh residuals, the first time it does not.
  Answer PassesAfresh(const std::vector<double>& jacobian, std::vector<double>& f, std::vector<double>& x);

  // Whether x, whose residuals pass but whose Newton step does not settle
  // (or cannot be computed), lies on a line of answers: the step runs along
  // it, and the steps after it stalled or called the Jacobian singular, a
  // stop that names neither the cause nor the unknowns. Such a point stops
  // "undetermined" here, naming them.
  bool UndeterminedHere(const std::vector<double>& jacobian, const std::vector<double>& x);

  // Why the point leaves unknowns loose, or nothing: the columns of the
  // unknowns the solve may still move (those not held at a bound, and no
  // identifier) must have full rank, each row divided by the scale the
  // convergence test judges it by and each column taken over its unknown's
  // size. A whole line of points passes the test where they do not (a dew
  // point stated as VF = 1, every temperature above it all vapour, the
  // absent liquids' factors taking up the slack), and the solve stops
  // anywhere on it.
  std::string Loose(const std::vector<double>& jacobian, const std::vector<double>& x) const;

  // The unknowns the solve may still move at x: those not held at a bound,
  // and no identifier. `place` gets each unknown's column among them, -1
  // for the rest.
  std::vector<std::size_t> FreeColumns(const std::vector<double>& x, std::vector<Eigen::Index>& place) const;

  // The Jacobian's free columns as Loose judges them, as triplets: each
  // column taken over its unknown's size, each row divided by the scale the
  // convergence test judges it by.
  void JudgedColumns(const std::vector<double>& jacobian, const std::vector<double>& x,
                     const std::vector<Eigen::Index>& place, std::size_t columns, std::vector<int>& rowOf,
                     std::vector<int>& colOf, std::vector<double>& values) const;

  // The point's system, its residuals and the fits' learnt movement (Solver.cpp).

  // The row-scaled system A p = -r at the current point: row i of J and F
  // divided by scale[i], with the fits' learnt movement.
  void ScaledSystem(const std::vector<double>& jacobian, const std::vector<double>& f, const std::vector<double>& scale,
                    SparseMatrix& a, Eigen::VectorXd& r) const;

  // The residuals at the values set. Where local models fit their
  // parameter sets at the point, a row may read a set before its fit
  // stands for the new point: one evaluation mixes the fits of this point
  // and the last, and the merit jumped by a finite amount for any step,
  // however short. The second evaluation has every set fitted here.
  std::vector<double> Residuals();

  // The residuals at y, the system left there; false with the reason when
  // they cannot be evaluated or one is not a number.
  bool Evaluate(std::vector<double>& y, std::vector<double>& f);

  // A procedure that tears its equations (the liquid-liquid stability
  // check) writes values of its inputs back during the call: the point
  // becomes the one it wrote, with the residuals evaluated there.
  void Torn(std::vector<double>& y, std::vector<double>& f);

  // The good Broyden update (Broyden, "A class of methods for solving
  // nonlinear simultaneous equations", Math. Comp. 19 (1965) 577-593) of the
  // part of the Jacobian not computed, as Dennis and Schnabel ("Numerical
  // Methods for Unconstrained Optimization and Nonlinear Equations", 1983,
  // ch. 8) give it for a Jacobian partly known: after the step s from
  // xLast to x with residual change y, C += (y - (J(x) + C) s) s' / s's,
  // the least change of C that makes J(x) + C carry s to y. Only the rows
  // that read a fit change; the others' derivatives are the model's own.
  void Learn(const std::vector<double>& jacobian, const std::vector<double>& x, const std::vector<double>& f,
             const std::vector<double>& xLast, const std::vector<double>& fLast);

  // The rows that read a parameter set through its identifier: the
  // identifier names the set, it is not a number the row differentiates
  // (its derivative is zero). A row that uses an identifier's value as a
  // number has that derivative, and is not corrected.
  void FindFitRows(const std::vector<double>& jacobian);

  // The fits' learnt movement dropped: it starts again from none.
  void Forget();

  // Where a step leads and how far it goes (SolverSteps.cpp).

  // The point x + alpha d projected onto the bounds.
  std::vector<double> Project(const std::vector<double>& x, const Eigen::VectorXd& d, double alpha);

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
  double StepSize(const std::vector<double>& x, const std::vector<double>& y) const;

  bool AtLower(const std::vector<double>& x, std::size_t j) const { return x[j] <= lower_[j]; }
  bool AtUpper(const std::vector<double>& x, std::size_t j) const { return x[j] >= upper_[j]; }
  // Whether a step moves an unknown at a bound outward by more than
  // rounding. Held for a step of 1e-32 out of a bound of zero, an unknown
  // changed the step of every other: the solve's path turned on the math
  // library's last bits.
  bool Outward(const std::vector<double>& x, std::size_t j, double step) const;

  // Solves (A_F'A_F + mu S^2) p = -A_F'r over the free columns F (the held
  // ones do not move).
  bool DampedStep(const SparseMatrix& a, const Eigen::VectorXd& r, const std::vector<char>& held, double mu,
                  Eigen::VectorXd& p) const;

  // The entries A'A can hold: the sum of the squares of the rows' lengths,
  // at most n * n however long its rows (a small dense system, a flash's 40
  // unknowns, stays with the normal equations).
  double NormalFill(const SparseMatrix& free) const;

  // The damping of column j: mu times its scale squared, 1 where it is
  // held. A column with no derivative yet is damped as one of size 1: with 0
  // the damped step from a start where a rate's derivatives all vanish
  // could not be formed.
  double Damping(std::size_t j, const std::vector<char>& held, double mu) const;

  // The damped step from the augmented system [I A; A' -D] (y, p) = (-r, 0).
  bool AugmentedDampedStep(const SparseMatrix& free, const Eigen::VectorXd& r, const std::vector<char>& held, double mu,
                           Eigen::VectorXd& p) const;

  // The damped step from the normal equations (A'A + D) p = -A'r.
  bool NormalDampedStep(const SparseMatrix& free, const Eigen::VectorXd& r, const std::vector<char>& held, double mu,
                        Eigen::VectorXd& p) const;

  // What a stop says (SolverStops.cpp).

  // HeldAtBounds at x, with the Newton step from x where the point's LU
  // gave one; the advice it gives goes into the result.
  std::string HeldText(const std::vector<double>& x, const std::vector<double>& f, const Here& here);

  // The rows whose scaled residuals are largest, named.
  std::string LargestResiduals(const std::vector<double>& f, const std::vector<double>& scale) const;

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

}  // namespace newton
}  // namespace qvhost
