// Newton's method within bounds (qvhost/Solver.h; the method, its order of
// tries and its sources are at class Newton, Newton.h): the class's loop
// over an iteration's stages, the point's system and residuals, and
// SolveNewton's tries, each from the same start.
#include "qvhost/Solver.h"

#include "AdviceTrial.h"
#include "Newton.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qvhost/DataRange.h"

namespace qvhost {

using namespace newton;

namespace newton {

namespace {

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

}  // namespace

Newton::Newton(System& system, const NewtonOptions& options, NewtonResult& result)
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

void Newton::LearnFits(const std::vector<double>& x, const std::vector<double>& f, Here& here) {
  if (correcting_ && fitRow_.empty()) FindFitRows(here.jacobian);
  if (correcting_ && learn_) {
    Learn(here.jacobian, x, f, xLast_, fLast_);
    here.built = false;  // the learnt movement is part of the system
  }
  learn_ = false;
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

void Newton::ScaledSystem(const std::vector<double>& jacobian, const std::vector<double>& f,
                          const std::vector<double>& scale, SparseMatrix& a, Eigen::VectorXd& r) const {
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

std::vector<double> Newton::Residuals() {
  if (refits_) system_.Residuals();
  return system_.Residuals();
}

bool Newton::Evaluate(std::vector<double>& y, std::vector<double>& f) {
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

void Newton::Torn(std::vector<double>& y, std::vector<double>& f) {
  std::vector<double> written = system_.Values();
  if (written == y) return;
  y = std::move(written);
  f = Residuals();
}

void Newton::Learn(const std::vector<double>& jacobian, const std::vector<double>& x, const std::vector<double>& f,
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

void Newton::FindFitRows(const std::vector<double>& jacobian) {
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

void Newton::Forget() {
  if (!corrected_) return;
  fitMove_.setZero();
  corrected_ = false;
}

}  // namespace newton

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

}  // namespace qvhost
