// Newton's method on two equations in X and Y that each test writes: the
// model HOSTTWO is created by its factory and solved by the host, so each
// branch of the method (the bounds, the watchdog, the damped step, the row
// scales, the tests of an answer, the second try) is met on a system small
// enough to say what the right path is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "frame/Protocol.h"
#include "orvexp/Host.h"
#include "qvhost/Case.h"
#include "qvhost/Numbers.h"
#include "qvhost/Solver.h"
#include "stemvale/Stemvale.h"
#include "support/Harness.h"

namespace newtonpaths {

using nlohmann::json;
using qv::EquationRow;
using qv::formula::Entry;
using qv::formula::Listed;

// The two residuals and their Jacobian at (x, y), row by row.
struct Two {
  std::function<void(double x, double y, double f[2], double j[2][2])> at;
  int evaluations = 0;  // of a residual row, either row
  // Where the model's Jacobian call fails, when given.
  std::function<bool(double x)> jacobianFails = nullptr;
};

// f(x) = 0 with its slope d, and y = x beside it.
Two OfX(std::function<double(double)> f, std::function<double(double)> d) {
  return Two{[f, d](double x, double y, double r[2], double j[2][2]) {
    r[0] = f(x);
    r[1] = y - x;
    j[0][0] = d(x);
    j[0][1] = 0;
    j[1][0] = -1;
    j[1][1] = 1;
  }};
}

// The equations of the HOSTTWO built next.
Two* g_two = nullptr;

class HostTwo : public qv::Described<HostTwo, QV_GENERICMODEL> {
 public:
  explicit HostTwo(bool reg) : Described(false), X(true), Y(true), two_(g_two) {
    if (reg) Construct();
  }
  void Construct() {
    QV_GENERICMODEL::Construct();
    X.AddProperty(this, "X", nullptr, 0, false);
    Y.AddProperty(this, "Y", nullptr, 0, false);
  }
  void Describe(qv::Walker& w) {
    w.Group(1, [&] {
      for (int i = 0; i < 2; ++i)
        w.Eq(EquationRow(i + 1, i == 0 ? "E1" : "E2"),
             Listed([this, i] { return Residual(i); }, Entry(X, [this, i] { return Derivative(i, 0); }),
                    Entry(Y, [this, i] { return Derivative(i, 1); })));
    });
  }

  int Jacobian(double* values, int group, int position) override {
    if (two_->jacobianFails && two_->jacobianFails(X.Real())) return -2;
    return Described::Jacobian(values, group, position);
  }

  QV_REALVARIABLE X, Y;

 private:
  double Residual(int i) {
    ++two_->evaluations;
    double f[2], j[2][2];
    two_->at(X.Real(), Y.Real(), f, j);
    return f[i];
  }
  double Derivative(int i, int k) {
    double f[2], j[2][2];
    two_->at(X.Real(), Y.Real(), f, j);
    return j[i][k];
  }

  Two* two_;
};

QV_ModelType* HostTwoFactory() {
  HostTwo* model = qv::New<HostTwo>(true);
  if (model != nullptr) model->AddRef();
  return model;
}

struct Registration {
  Registration() { qvtest::RegisterModel("HOSTTWO", &HostTwoFactory); }
} const registration;

// A procedure whose kept state a post-call clears: it counts them.
class KeptState : public QV_ProcedureType {
 public:
  explicit KeptState(int& postcalls) : postcalls_(postcalls) {}
  const char* ProcedureName() const override { return "KEPTSTATE"; }
  const char* DLLName() const override { return "none"; }
  int Jacobian(double*, int& position) override { return position; }
  int Residuals(double*, int& position) override { return position; }
  int Postcall(bool) override { return ++postcalls_, 0; }

 private:
  int& postcalls_;
};

// HOSTTWO over `two`, from the case's guesses and bounds, solved by the
// host.
struct Solved {
  // `procedure`, where given, is called by the model's procedure slots
  // during the solve.
  Solved(Two& two, const json& setup, QV_ProcedureType* procedure = nullptr) : scope(two), system("HOSTTWO", setup) {
    if (!system.Ok()) return;
    auto& procedures = system.Host().Slots()[0].model->Record().procedures;
    if (procedure != nullptr) procedures.push_back(QV_ProcedureSlot{procedure});
    result = system.Solve();
    if (procedure != nullptr) procedures.pop_back();
  }
  struct Scope {
    explicit Scope(Two& two) { g_two = &two; }
    ~Scope() { g_two = nullptr; }
  } scope;
  qvtest::ModelSystem system;
  qvhost::NewtonResult result;
  double X() { return system.Value("X"); }
  double Y() { return system.Value("Y"); }
};

}  // namespace newtonpaths

namespace newtonpaths {

// 1/X = 1 from X = 3, X at least 0.1: the first Newton step (to -3) stops
// on the bound, the next points back inside and leaves it, and the solve
// ends at X = 1; the second equation, Y = X, follows.
TEST(NewtonPaths, AStepStopsOnABoundAndLeavesIt) {
  std::vector<double> xs;
  Two two{[&](double x, double y, double f[2], double j[2][2]) {
    xs.push_back(x);
    f[0] = 1 / x - 1;
    f[1] = y - x;
    j[0][0] = -1 / (x * x);
    j[0][1] = 0;
    j[1][0] = -1;
    j[1][1] = 1;
  }};
  Solved s(two, R"({"guess": {"X": 3.0, "Y": 3.0}, "bounds": {"X": [0.1, 10.0]}})"_json);
  ASSERT_TRUE(s.system.Ok()) << s.system.Error();
  ASSERT_TRUE(s.result.converged) << s.result.stop << ": " << s.result.message;
  EXPECT_NEAR(s.X(), 1.0, 1e-9);
  EXPECT_NEAR(s.Y(), 1.0, 1e-9);
  EXPECT_NE(std::find(xs.begin(), xs.end(), 0.1), xs.end());
}

// X^2 = 4 has no derivative at the start X = 0: its row's scale is taken
// at the first point where it has one, not left at 0 (which judged the row
// by rounding alone).
TEST(NewtonPaths, ARowWithoutDerivativesTakesItsScaleLater) {
  Two two = OfX([](double x) { return x * x - 4; }, [](double x) { return 2 * x; });
  Solved s(two, R"({"guess": {"X": 0.0, "Y": 1.0}})"_json);
  ASSERT_TRUE(s.system.Ok()) << s.system.Error();
  ASSERT_TRUE(s.result.converged) << s.result.stop << ": " << s.result.message;
  EXPECT_NEAR(s.X(), 2.0, 1e-9);
  ASSERT_EQ(s.result.rowScales.size(), 2u);
  EXPECT_GT(s.result.rowScales[0], 0.0);
  EXPECT_EQ(s.result.rowScales[1], 1.0);  // |dE2/dY| times Y's start
}

// X = 1 whose residual is 1e-3 off at the first evaluation after a post-call
// (the first `stale` of them; -1 every one): the answer, evaluated afresh,
// fails. Once, the solve goes on from the fresh residuals and converges;
// every time, it stops "inconsistent".
TEST(NewtonPaths, AResidualThatDependsOnTheCallsBeforeIt) {
  struct Row {
    int stale;
    qvhost::Stop stop;
  };
  for (const Row& row : {Row{1, qvhost::Stop::kResidual}, Row{-1, qvhost::Stop::kInconsistent}}) {
    SCOPED_TRACE(row.stale);
    int postcalls = 0, seen = 0;
    Two two{[&](double x, double y, double f[2], double j[2][2]) {
      const bool fresh = postcalls > seen && (row.stale < 0 || postcalls <= row.stale);
      seen = postcalls;
      f[0] = x - 1 + (fresh ? 1e-3 : 0.0);
      f[1] = y - x;
      j[0][0] = 1;
      j[0][1] = 0;
      j[1][0] = -1;
      j[1][1] = 1;
    }};
    KeptState kept(postcalls);
    Solved s(two, json::object(), &kept);
    ASSERT_TRUE(s.system.Ok()) << s.system.Error();
    EXPECT_EQ(s.result.stop, row.stop) << s.result.message;
    EXPECT_NEAR(s.X(), 1.0, 1e-9);
    // The fresh evaluation is no step: it replaces the last norm.
    EXPECT_EQ(s.result.history.size(), static_cast<std::size_t>(s.result.iterations) + 1);
    if (row.stop == qvhost::Stop::kInconsistent) {
      // Each norm the stop names is its own: the one where the residuals
      // passed, and the fresh one that the history now ends with.
      const std::string& said = s.result.message;
      const std::string passed = "where they passed (", fresh = "their scaled norm is ";
      const std::size_t at = said.find(passed), then = said.find(fresh);
      ASSERT_NE(at, std::string::npos) << said;
      ASSERT_NE(then, std::string::npos) << said;
      EXPECT_LE(std::stod(said.substr(at + passed.size())), qvhost::NewtonOptions().residualTolerance) << said;
      EXPECT_EQ(std::stod(said.substr(then + fresh.size())), std::stod(qvhost::Sci(s.result.residualNorm))) << said;
      EXPECT_GT(s.result.residualNorm, 1e-4) << said;
    }
  }
}

// X + Y = 2 and 2 (X + Y) = 3, which no point solves: the Jacobian is
// singular by its values, X's and Y's columns equal in both rows. The stop
// names them alike and asks for other start values, but names no phases'
// compositions: nothing here has any. A flash whose phases start at one
// composition (X = Y = 1/N) is told to start them apart: X and Y multiply
// LF and VF in the component balances.
TEST(NewtonPaths, AlikeColumnsNamePhasesOnlyWhereThereAre) {
  Two two{[](double x, double y, double f[2], double j[2][2]) {
    f[0] = x + y - 2;
    f[1] = 2 * (x + y) - 3;
    j[0][0] = j[0][1] = 1;
    j[1][0] = j[1][1] = 2;
  }};
  Solved s(two, R"({"guess": {"X": 0.5, "Y": 0.5}})"_json);
  ASSERT_TRUE(s.system.Ok()) << s.system.Error();
  EXPECT_EQ(s.result.stop, qvhost::Stop::kSingular) << s.result.message;
  const std::string& said = s.result.message;
  EXPECT_NE(said.find("the columns of X and Y (equal in 2 of the 2 equations that hold both) are alike"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("start those at different values"), std::string::npos) << said;
  EXPECT_EQ(said.find("phases"), std::string::npos) << said;

  const std::string examples = std::string(QV_SOURCE_DIR) + "/examples";
  json flash = qvhost::ReadCase(examples + "/flash2-hydrocarbons-tp.json");
  flash.merge_patch({{"guess", {{"X", nullptr}, {"Y", nullptr}, {"LF", 0.5}, {"VF", 0.5}}}});
  qvhost::System system(qvtest::Library());
  qvhost::SetUpCase(system, flash, "", examples);
  system.Build();
  system.Precall();
  const std::string why = qvhost::SingularJacobian(system, system.JacobianValues());
  EXPECT_NE(why.find("the columns of LF and VF (equal in 4 of the 5 equations that hold both) are alike"),
            std::string::npos)
      << why;
  EXPECT_NE(why.find("start those (the compositions of different phases, say) at different values"), std::string::npos)
      << why;
}

// HOSTROOT (P^(1/4) = C, P kept positive) stalls on its bound the first
// try and converges the second: the iterations count both tries, more than
// the second alone (the solve that keeps P positive from the start).
// X^2 + 1 = 0, which no step solves, keeps nothing positive: its second try
// would repeat the first, and is not made.
TEST(NewtonPaths, TheSecondTryIsMadeWhereItCanDiffer) {
  qvtest::ModelSystem root("HOSTROOT");
  ASSERT_TRUE(root.Ok()) << root.Error();
  const qvhost::NewtonResult both = root.Solve();
  ASSERT_TRUE(both.converged) << both.message;
  qvtest::ModelSystem kept("HOSTROOT");
  ASSERT_TRUE(kept.Ok()) << kept.Error();
  qvhost::NewtonOptions keep;
  keep.keepPositive = true;
  const qvhost::NewtonResult second = qvhost::SolveNewton(kept.Host(), keep);
  ASSERT_TRUE(second.converged) << second.message;
  EXPECT_GT(both.iterations, second.iterations);
  EXPECT_EQ(root.Value("P"), kept.Value("P"));

  std::vector<int> evaluations;
  for (bool keepPositive : {false, true}) {
    Two two = OfX([](double x) { return x * x + 1; }, [](double x) { return 2 * x; });
    Solved::Scope scope(two);
    qvtest::ModelSystem s("HOSTTWO", R"({"guess": {"X": 2.0, "Y": 1.0}})"_json);
    ASSERT_TRUE(s.Ok()) << s.Error();
    qvhost::NewtonOptions options;
    options.keepPositive = keepPositive;  // no second try
    const qvhost::NewtonResult r = qvhost::SolveNewton(s.Host(), options);
    EXPECT_FALSE(r.converged);
    evaluations.push_back(two.evaluations);
  }
  EXPECT_EQ(evaluations[0], evaluations[1]);
}

// 1/X = 1 from X = 3 takes 8 steps: allowed 3, it stops after 3 accepted
// steps, its history the start's norm and one for each step.
TEST(NewtonPaths, IterationsCountAcceptedSteps) {
  Two two = OfX([](double x) { return 1 / x - 1; }, [](double x) { return -1 / (x * x); });
  for (int most : {3, 50}) {
    SCOPED_TRACE(most);
    Solved::Scope scope(two);
    qvtest::ModelSystem s("HOSTTWO", R"({"guess": {"X": 3.0, "Y": 3.0}, "bounds": {"X": [0.1, 10.0]}})"_json);
    ASSERT_TRUE(s.Ok()) << s.Error();
    qvhost::NewtonOptions options;
    options.maxIterations = most;
    const qvhost::NewtonResult r = s.Solve(options);
    EXPECT_EQ(r.stop, most == 3 ? qvhost::Stop::kIterations : qvhost::Stop::kResidual) << r.message;
    if (most == 3) {
      EXPECT_EQ(r.iterations, 3);
      EXPECT_EQ(r.message.rfind("no convergence in 3 iterations", 0), 0u) << r.message;
    }
    EXPECT_EQ(r.history.size(), static_cast<std::size_t>(r.iterations) + 1);
    EXPECT_EQ(r.history.back(), r.residualNorm);
  }
}

// One equation in X (and Y = X), from a start where whole Newton steps
// raise the merit. atan(X) = 0 from 2 or 1.5: Newton's steps grow until
// the slope underflows, where no step lowers the merit; the solve goes back
// to where they began and halves from there (it stopped "singular" at
// X = -2e10). X^3 - 2X + 2 = 0 from 0: Newton's steps cycle between 0 and
// 1 until the watchdog sends the solve back to 1 and it halves its way to
// the root.
TEST(NewtonPaths, WholeStepsThatRaiseTheMeritLeadSomewhereOrAreUndone) {
  struct Row {
    const char* what;
    std::function<double(double)> f, d;
    double start, root;
  };
  auto atan = [](double x) { return std::atan(x); };
  auto atanSlope = [](double x) { return 1 / (1 + x * x); };
  const std::vector<Row> rows = {
      {"atan from 2", atan, atanSlope, 2.0, 0.0},
      {"atan from 1.5", atan, atanSlope, 1.5, 0.0},
      {"a cycle from 0", [](double x) { return x * x * x - 2 * x + 2; }, [](double x) { return 3 * x * x - 2; }, 0.0,
       -1.76929235423863},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Two two = OfX(row.f, row.d);
    Solved s(two, json{{"guess", {{"X", row.start}, {"Y", row.start}}}, {"bounds", {{"X", {-1e300, 1e300}}}}});
    ASSERT_TRUE(s.system.Ok()) << s.system.Error();
    ASSERT_TRUE(s.result.converged) << s.result.stop << ": " << s.result.message;
    EXPECT_NEAR(s.X(), row.root, 1e-9);
  }
}

// 1/X = 1 from X = 3 where a residual or the Jacobian cannot be evaluated:
// the solve stops "evaluation" with no norm (NaN), whether at the start
// (nothing recorded) or at the first point after it (the start's norm
// recorded).
TEST(NewtonPaths, APointThatCannotBeEvaluatedHasNoNorm) {
  struct Row {
    const char* what;
    double nanBelow;       // the residual is NaN where X is under this
    double jacobianBelow;  // the Jacobian call fails where X is under this
    std::size_t history;   // norms recorded
  };
  const std::vector<Row> rows = {
      {"a residual at the start", 4.0, 0.0, 0},
      {"the Jacobian at the start", 0.0, 4.0, 0},
      {"the Jacobian after the first step", 0.0, 2.0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Two two{[&](double x, double y, double f[2], double j[2][2]) {
      f[0] = x < row.nanBelow ? std::nan("") : 1 / x - 1;
      f[1] = y - x;
      j[0][0] = -1 / (x * x);
      j[0][1] = 0;
      j[1][0] = -1;
      j[1][1] = 1;
    }};
    two.jacobianFails = [&](double x) { return x < row.jacobianBelow; };
    Solved s(two, R"({"guess": {"X": 3.0, "Y": 3.0}, "bounds": {"X": [0.1, 10.0]}})"_json);
    ASSERT_TRUE(s.system.Ok()) << s.system.Error();
    EXPECT_EQ(s.result.stop, qvhost::Stop::kEvaluation) << s.result.message;
    EXPECT_TRUE(std::isnan(s.result.residualNorm)) << s.result.residualNorm;
    EXPECT_EQ(s.result.history.size(), row.history);
  }
}

// The host's Jacobian check on E1(X) and E2 = Y - X at the start: the step
// is relative to X (log X at 1e-5 passes), an error is relative to the
// larger of the entry and an absolute floor (a slope of 0 whose difference
// is 1e-12 passes), an unknown on a bound is
// differenced on the side that has room, and judged (a wrong slope there
// fails), and one whose bounds leave no room, or where a perturbed point
// cannot be evaluated, is named with the reason, not judged.
TEST(NewtonPaths, TheJacobianCheckAtSmallValuesAndBounds) {
  struct Row {
    const char* what;
    double x;
    json bounds;
    std::function<double(double)> f, d;
    bool passed;
    const char* skipped;  // the reason X is not judged, if it is not
  };
  auto square = [](double x) { return x * x; };
  const std::vector<Row> rows = {
      {"log X at 1e-5",
       1e-5,
       {-1e300, 1e300},
       [](double x) { return 1e8 * std::log(x); },
       [](double x) { return 1e8 / x; },
       true,
       nullptr},
      {"(X - 1)^3 where its slope is 0: judged against the floor",
       1.0,
       {-1e300, 1e300},
       [](double x) { return (x - 1) * (x - 1) * (x - 1); },
       [](double x) { return 3 * (x - 1) * (x - 1); },
       true,
       nullptr},
      {"X^2 on its lower bound", 0.5, {0.5, 10.0}, square, [](double x) { return 2 * x; }, true, nullptr},
      {"X^2 on its upper bound, a wrong slope",
       0.5,
       {0.0, 0.5},
       square,
       [](double x) { return 3 * x; },
       false,
       nullptr},
      {"X^2 with no room",
       0.5,
       {0.5, 0.5 + 1e-9},
       square,
       [](double x) { return 3 * x; },
       true,
       "X (its bounds leave no room to step)"},
      {"X^2, not a number past 0.5000001",
       0.5,
       {0.0, 10.0},
       [](double x) { return x > 0.5000001 ? std::nan("") : x * x; },
       [](double x) { return 2 * x; },
       true,
       "X ("},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Two two = OfX(row.f, row.d);
    Solved::Scope scope(two);
    qvtest::ModelSystem s("HOSTTWO", json{{"guess", {{"X", row.x}, {"Y", 1.0}}}, {"bounds", {{"X", row.bounds}}}});
    ASSERT_TRUE(s.Ok()) << s.Error();
    const qvhost::JacobianCheck check = s.CheckJacobian();
    EXPECT_EQ(check.passed, row.passed) << check.worstError;
    if (!row.passed) {
      EXPECT_EQ(check.worstRow, 0);
      EXPECT_EQ(check.rows[0].worstColumn, 0);
    }
    if (row.skipped == nullptr) {
      EXPECT_TRUE(check.skipped.empty()) << check.skipped[0];
    } else {
      ASSERT_EQ(check.skipped.size(), 1u);
      EXPECT_EQ(check.skipped[0].rfind(row.skipped, 0), 0u) << check.skipped[0];
    }
    EXPECT_EQ(s.Value("X"), row.x);
  }
}

// A stop's advice is tried from the solve's start before it is given. X = 5
// past the case's X of at most 2 is reached with the advice; so is Y =
// exp(X) behind the case's Y of at most 50, which the stop does not show
// (the Newton step from it, linear, ends below 50) and a trial with X's
// bound alone meets: both go into one entry. atan(X) = 2 has no root past
// any bound: the advice is given with the stop its trial met. Each stop is
// left as it was.
TEST(NewtonPaths, AdviceIsTriedBeforeItIsGiven) {
  struct Row {
    const char* what;
    std::function<double(double)> f, d;  // the first equation in X
    bool exponential;                    // the second is Y = exp(X), not Y = X
    json bounds;
    std::vector<std::string> advised;
    qvhost::AdviceTried tried;
  };
  const auto shifted = [](double x) { return x - 5; };
  const auto one = [](double) { return 1.0; };
  const std::vector<Row> rows = {
      {"reached", shifted, one, false, {{"X", {0.0, 2.0}}}, {"X"}, qvhost::AdviceTried::kConverged},
      {"one bound behind another",
       shifted,
       one,
       true,
       {{"X", {0.0, 2.0}}, {"Y", {0.0, 50.0}}},
       {"X", "Y"},
       qvhost::AdviceTried::kConverged},
      {"no root past the bound",
       [](double x) { return std::atan(x) - 2; },
       [](double x) { return 1 / (1 + x * x); },
       false,
       {{"X", {0.0, 2.0}}},
       {"X"},
       qvhost::AdviceTried::kStopped},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Two two{[&row](double x, double y, double r[2], double j[2][2]) {
      // Only a trial goes past the bound: what it writes is not the case's.
      if (x > 2.5) QV_Host::Instance().Message("X at %g", x);
      r[0] = row.f(x);
      r[1] = y - (row.exponential ? std::exp(x) : x);
      j[0][0] = row.d(x);
      j[0][1] = 0;
      j[1][0] = row.exponential ? -std::exp(x) : -1;
      j[1][1] = 1;
    }};
    Solved s(two, {{"guess", {{"X", 1.0}, {"Y", row.exponential ? std::exp(1.0) : 1.0}}}, {"bounds", row.bounds}});
    ASSERT_TRUE(s.system.Ok()) << s.system.Error();
    const qvhost::NewtonResult& r = s.result;
    ASSERT_FALSE(r.converged);
    // The stop as it was: its point, its bounds, its messages.
    EXPECT_EQ(s.X(), 2.0);
    EXPECT_EQ(s.system.Var("X").QV_UPPERValue(), 2.0);
    for (const std::string& line : s.system.Messages()) EXPECT_EQ(line.find("X at "), std::string::npos) << line;
    EXPECT_EQ(r.adviceTried, row.tried) << r.message;
    std::vector<std::string> names;
    for (const qvhost::AdvisedBound& a : r.advice) names.push_back(a.name);
    EXPECT_EQ(names, row.advised) << r.message;
    const std::string entry = qvhost::BoundsEntry(r.advice);
    EXPECT_NE(r.message.find("as \"bounds\": " + entry), std::string::npos) << r.message;
    if (row.tried == qvhost::AdviceTried::kStopped) {
      EXPECT_NE(r.message.find(entry + " (tried from this solve's start: with them the solve stops too, \"stalled\": "),
                std::string::npos)
          << r.message;
      continue;
    }
    EXPECT_EQ(r.message.rfind("the case's own bounds (\"bounds\") hold the answer out: ", 0), 0u) << r.message;
    json widened = row.bounds;
    widened.update(json::parse(entry));
    Solved followed(two, {{"guess", {{"X", 1.0}, {"Y", 1.0}}}, {"bounds", widened}});
    ASSERT_TRUE(followed.result.converged) << followed.result.message;
    EXPECT_NEAR(followed.X(), 5.0, 1e-9);
  }
}

}  // namespace newtonpaths
