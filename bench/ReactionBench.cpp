// What the reaction model costs: one residual and one Jacobian evaluation of
// the whole tree (configuration model, reaction model, converter and
// distributor, class holder, dispatchers and power-law rate models) of N
// irreversible reactions over 10 components, for N from 1 to 160. Each
// reaction turns one component into the next on the molarity of the vapour;
// the temperature moves between evaluations, so that every rate is computed
// again. The summary fits a fixed cost and a cost per reaction, and gives the
// growth per doubling of N (at most 2 when the cost is linear in N).
// `qvbench --linearity` times 20 and 80 reactions interleaved, and fails when
// 80 cost more than a linear cost allows; the test suite counts the same
// sides' instructions instead (`qvbench --count`, bench/counts.py).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Interleave.h"
#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/Solver.h"
#include "qvhost/System.h"
#include "tests/support/ReactionChain.h"

namespace {

using nlohmann::json;

constexpr int kComponents = qvtest::kChainComponents;

// The case file qvhost runs needs components the routines know; the benchmark's
// own trees take any names.
bool g_knownNames = false;
std::string Component(int i) { return qvtest::ChainComponent(i, g_knownNames); }
std::string Reaction(int r) { return qvtest::ChainReaction(r); }

qvhost::Loader& ReactionLibrary() {
  static qvhost::Loader loader;
  if (!loader.IsOpen()) loader.Open(qvhost::Loader::DefaultLibraryPath());
  return loader;
}

// The case of N reactions as the host reads it (the names the routines
// know only where qvhost runs it).
json TreeCase(int reactions) { return qvtest::ReactionChainCase(reactions, g_knownNames); }

// The chain of N reactions, each an LHHW reaction whose adsorption
// expression has `terms` terms, term i adsorbing one component with a
// constant of its own.
json AdsorptionCase(int reactions, int terms) {
  json c = TreeCase(reactions);
  json& set = c["structures"]["IRXNCFG"]["set"];
  json& fix = c["structures"]["IRXNCFG"]["fix"];
  set["ACTIVECLS"]["1"] = "LHHW";
  for (int r = 0; r < reactions; ++r) {
    json kinds = json::object(), exponents = json::object(), coefficients = json::object();
    for (int i = 1; i <= terms; ++i) {
      const std::string term = std::to_string(i);
      kinds[term] = {{"ACTIVECOMPS", {Component(i)}}};
      exponents[term] = {{"EXPONENT", {{Component(i), 1.0}}}};
      coefficients[term + ",1"] = -2.0 - 0.001 * i;
      coefficients[term + ",2"] = 100.0;
    }
    set["RXNPARAM"][Reaction(r)]["LHHW"] = {{"1", {{"NADSTERM", terms}, {"ADSPARAM", kinds}}}};
    fix["RXNPARAM"][Reaction(r)]["LHHW"] = {
        {"1", {{"ADS_POWER", 1.0}, {"KADSCOEF", coefficients}, {"ADSPARAM", exponents}}}};
  }
  return c;
}
constexpr int kAdsorbingReactions = 1;

// The case set up and built into a new system. The caller frees the system
// before outside its timing: replaced here, it would be freed inside.
void SetUp(std::unique_ptr<qvhost::System>& system, const json& c) {
  system = std::make_unique<qvhost::System>(ReactionLibrary());
  qvhost::SetUpCase(*system, c);
  system->Build();
  benchmark::DoNotOptimize(system->Equations());
}

// The tree of N reactions built by the host and evaluated as it evaluates:
// every model's residuals, then every model's Jacobian values.
struct Tree {
  qvhost::System system{ReactionLibrary()};
  QV_VarParam* T = nullptr;
  explicit Tree(int reactions) {
    qvhost::SetUpCase(system, TreeCase(reactions));
    system.Build();
    T = dynamic_cast<QV_VarParam*>(system.Find("IRXNMODEL.T"));
  }
  // T is fixed, so it moves as the user moves it (a calculated write to a
  // fixed variable is refused). False when it did not move.
  bool Evaluate(int i) {
    JTValue t;
    t.SetReal(150.0 * (1.0 + 1e-7 * (i & 1)));
    if (T == nullptr || T->AssignUser(t) != 0 || T->Real() != t.Real()) return false;
    benchmark::DoNotOptimize(system.Residuals());
    benchmark::DoNotOptimize(system.JacobianValues());
    return true;
  }
};

// Least squares of t = fixed + perReaction * n.
struct Fit {
  double fixed = 0.0, perReaction = 0.0;
};
Fit FitLine(const std::map<int, double>& times) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& [x, y] : times) {
    n += 1;
    sx += x;
    sy += y;
    sxx += static_cast<double>(x) * x;
    sxy += x * y;
  }
  Fit fit;
  const double d = n * sxx - sx * sx;
  if (n < 2 || d == 0.0) return fit;
  fit.perReaction = (n * sxy - sx * sy) / d;
  fit.fixed = (sy - fit.perReaction * sx) / n;
  return fit;
}

// The best time per evaluation by number of reactions, and the summary after
// the table (the map is the summary's own, so that it outlives nothing it
// reads).
struct Summary {
  std::map<int, double> times;
  ~Summary() {
    if (times.empty()) return;
    std::printf("\nKORRXNMODEL over 10 components, one residual and one Jacobian evaluation (best batch):\n");
    double previous = 0.0;
    int previousN = 0;
    for (const auto& [n, ns] : times) {
      std::printf("  %3d reactions: %10.0f ns, %8.0f ns per reaction", n, ns, ns / n);
      if (previousN > 0 && n == 2 * previousN) std::printf(", x%.2f for twice the reactions", ns / previous);
      std::printf("\n");
      previous = ns;
      previousN = n;
    }
    const Fit fit = FitLine(times);
    std::printf("  fitted: %.0f ns fixed + %.0f ns per reaction\n", fit.fixed, fit.perReaction);
  }
} summary;

void BM_ReactionModelEvaluation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  try {
    Tree tree(n);
    if (!tree.Evaluate(1)) {
      state.SkipWithError("the temperature does not move");
      return;
    }
    int i = 0;
    const std::function<void()> body = [&] { tree.Evaluate(++i); };
    const int batch = qvbench::BatchFor(body);
    double best = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      qvbench::Measured(body, batch);
      const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
      best = std::min(best, ns / batch);
    }
    auto& kept = summary.times[n];
    kept = kept > 0.0 ? std::min(kept, best) : best;
    state.counters["equations"] = tree.system.Equations();
    state.counters["ns_per_reaction"] = best / n;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ReactionModelEvaluation)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Arg(160);

// Rounds of `a` (N reactions) and `b` (2N) interleaved, and the growth per
// doubling.
void Doubling(benchmark::State& state, const std::function<void()>& a, const std::function<void()>& b) {
  qvbench::Interleaved(state, a, b, "x_doubling");
}

// N and 2N reactions interleaved (Interleave.h): the growth per doubling with
// the machine's load alike on both sides, which separately timed sizes do not
// give on a loaded machine.
void BM_ReactionDoubling(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  try {
    Tree small(n), large(2 * n);
    if (!small.Evaluate(1) || !large.Evaluate(1)) {
      state.SkipWithError("the temperature does not move");
      return;
    }
    int i = 0, j = 0;
    const std::function<void()> a = [&] { small.Evaluate(++i); };
    const std::function<void()> b = [&] { large.Evaluate(++j); };
    Doubling(state, a, b);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ReactionDoubling)->Arg(40)->Arg(80);

// Setting the case up (the host reads it, settles its assignments and builds
// the system) for N and 2N reactions, interleaved as above: linear when
// twice the reactions cost at most about twice the time. Each side's system
// is destroyed after its round, outside the set-up's timing and the sides'
// instruction counts, and that is timed apart (teardown_*): freeing a tree
// that outgrows the caches is a cost of its own, not the set-up's.
void BM_ReactionCaseSetUpDoubling(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  try {
    const json small = TreeCase(n), large = TreeCase(2 * n);
    // The larger case once with its settlings checked: how many there are,
    // their rounds, and the rounds that moved the host's change stamp but
    // not the trees' text (one walk per round, no text).
    {
      qvhost::System system{ReactionLibrary()};
      qvhost::System::SettleCheck check;
      system.CheckSettling(&check);
      qvhost::SetUpCase(system, large);
      state.counters["settlings"] = check.settlings;
      state.counters["rounds"] = check.rounds;
      state.counters["idle_rounds"] = check.idleMoves;
      if (!check.unseen.empty()) {
        state.SkipWithError((check.unseen.front() + " changed without moving the stamp").c_str());
        return;
      }
    }
    std::unique_ptr<qvhost::System> smallSystem, largeSystem;
    const std::function<void()> a = [&] { SetUp(smallSystem, small); };
    const std::function<void()> b = [&] { SetUp(largeSystem, large); };
    const auto teardown = [](std::unique_ptr<qvhost::System>& system) {
      const auto start = std::chrono::steady_clock::now();
      system.reset();
      return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    };
    // One set-up a batch: even 20 reactions take milliseconds, and a batch
    // of more would destroy the one before inside the timing.
    qvbench::Pair pair, down;
    int round = 0;
    for (auto _ : state) {
      qvbench::Round(pair, a, b, 1, round);
      // In the round's order, so that neither side always frees first.
      double ta = 0.0, tb = 0.0;
      if (round++ % 2 == 0) {
        ta = teardown(smallSystem);
        tb = teardown(largeSystem);
      } else {
        tb = teardown(largeSystem);
        ta = teardown(smallSystem);
      }
      down.a = std::min(down.a, ta);
      down.b = std::min(down.b, tb);
    }
    state.counters["x_doubling"] = pair.Ratio();
    state.counters["small_ns"] = pair.a;
    state.counters["large_ns"] = pair.b;
    state.counters["x_teardown"] = down.Ratio();
    state.counters["teardown_small_ns"] = down.a;
    state.counters["teardown_large_ns"] = down.b;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ReactionCaseSetUpDoubling)->Arg(20)->Arg(40)->Arg(80);

// What a case of adsorption terms costs the model: set-up and build, then
// one residual and one Jacobian evaluation, for N and 2N terms in one reaction
// reactions, interleaved: linear when twice the terms cost about twice.
void SetUpAndEvaluate(std::unique_ptr<qvhost::System>& system, const json& c) {
  SetUp(system, c);
  benchmark::DoNotOptimize(system->Residuals());
  benchmark::DoNotOptimize(system->JacobianValues());
}

void BM_AdsorptionTermsDoubling(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  try {
    const json small = AdsorptionCase(kAdsorbingReactions, n), large = AdsorptionCase(kAdsorbingReactions, 2 * n);
    std::unique_ptr<qvhost::System> smallSystem, largeSystem;
    qvbench::Pair pair;
    int round = 0;
    for (auto _ : state) {
      qvbench::Round(
          pair, [&] { SetUpAndEvaluate(smallSystem, small); }, [&] { SetUpAndEvaluate(largeSystem, large); }, 1,
          round++);
      smallSystem.reset();
      largeSystem.reset();
    }
    state.counters["x_doubling"] = pair.Ratio();
    state.counters["small_ns"] = pair.a;
    state.counters["large_ns"] = pair.b;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_AdsorptionTermsDoubling)->Arg(100)->Arg(200);

// The whole solve of the same cases (Newton's method from the case's start),
// N against 2N terms: the solver's damped step forms the normal equations,
// where the one row of an expression couples its terms pairwise.
void BM_AdsorptionSolveDoubling(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  try {
    const json small = AdsorptionCase(kAdsorbingReactions, n), large = AdsorptionCase(kAdsorbingReactions, 2 * n);
    std::unique_ptr<qvhost::System> smallSystem, largeSystem;
    bool converged = true;
    auto solve = [&](std::unique_ptr<qvhost::System>& system, const json& c) {
      SetUp(system, c);
      converged = qvhost::SolveNewton(*system).converged && converged;
    };
    qvbench::Pair pair;
    int round = 0;
    for (auto _ : state) {
      qvbench::Round(
          pair, [&] { solve(smallSystem, small); }, [&] { solve(largeSystem, large); }, 1, round++);
      smallSystem.reset();
      largeSystem.reset();
    }
    if (!converged) state.SkipWithError("a case did not solve");
    state.counters["x_doubling"] = pair.Ratio();
    state.counters["small_ns"] = pair.a;
    state.counters["large_ns"] = pair.b;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_AdsorptionSolveDoubling)->Arg(100)->Arg(200)->Iterations(2);

}  // namespace

namespace qvbench {

// 20 and 80 reactions, interleaved, the best batch of each over several
// rounds: a linear cost with a fixed part makes 80 cost less than 4 times
// 20; the bound leaves room for a loaded machine, and a cost that grows
// faster than linearly (x2.6 per doubling and more) passes it.
int CheckReactionLinearity() {
  try {
    Tree small(20), large(80);
    if (!small.Evaluate(1) || !large.Evaluate(1)) {
      std::printf("the temperature does not move\n");
      return 1;
    }
    int i = 0, j = 0;
    const std::function<void()> a = [&] { small.Evaluate(++i); };
    const std::function<void()> b = [&] { large.Evaluate(++j); };
    Pair pair;
    const int batch = std::max(1, BatchFor(a, 2e6));
    for (int round = 0; round < 12; ++round) Round(pair, a, b, batch, round);
    const double bound = 5.0;
    std::printf("20 reactions %.0f ns, 80 reactions %.0f ns: x%.2f (linear: below 4; bound %.1f)\n", pair.a, pair.b,
                pair.Ratio(), bound);
    // The case's set-up alike, each system freed outside the timing. Its
    // instructions take x3.7 from 20 to 80 reactions (a fixed part and a
    // part per reaction), its time x3.6 to x3.9; a set-up that grew by x2.24
    // per doubling or more fails the bound.
    const json case20 = TreeCase(20), case80 = TreeCase(80);
    std::unique_ptr<qvhost::System> system20, system80;
    const std::function<void()> a20 = [&] { SetUp(system20, case20); };
    const std::function<void()> b80 = [&] { SetUp(system80, case80); };
    Pair setUps;
    for (int round = 0; round < 16; ++round) {
      Round(setUps, a20, b80, 1, round);
      system20.reset();
      system80.reset();
    }
    const double setUpBound = 5.0;
    std::printf("set-up: 20 reactions %.0f ns, 80 reactions %.0f ns: x%.2f (bound %.1f)\n", setUps.a, setUps.b,
                setUps.Ratio(), setUpBound);
    return pair.Ratio() <= bound && setUps.Ratio() <= setUpBound ? 0 : 1;
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return 1;
  }
}

// One side each of 20 and 80 reactions, through Reference (20) and Measured
// (80), for callgrind to count (bench/counts.py --linearity): an evaluation
// of each tree ("evaluation"), or the set-up of each case ("setup"). Each
// runs once before, so that what is made once (the routine libraries, the
// fits) is not counted.
int CountReactionSides(const std::string& what) {
  try {
    if (what == "evaluation") {
      Tree small(20), large(80);
      if (!small.Evaluate(1) || !large.Evaluate(1)) {
        std::printf("the temperature does not move\n");
        return 1;
      }
      Reference([&] { small.Evaluate(2); }, 1);
      Measured([&] { large.Evaluate(2); }, 1);
      return 0;
    }
    if (what == "setup") {
      const json case20 = TreeCase(20), case80 = TreeCase(80);
      std::unique_ptr<qvhost::System> system20, system80;
      SetUp(system20, case20);
      SetUp(system80, case80);
      system20.reset();
      system80.reset();
      Reference([&] { SetUp(system20, case20); }, 1);
      Measured([&] { SetUp(system80, case80); }, 1);
      return 0;
    }
    if (what == "adsorption") {
      // Set-up, build and one evaluation of 100 terms against 400 in one
      // reaction.
      const json case100 = AdsorptionCase(kAdsorbingReactions, 100), case400 = AdsorptionCase(kAdsorbingReactions, 400);
      std::unique_ptr<qvhost::System> system100, system400;
      SetUpAndEvaluate(system100, case100);
      system100.reset();
      Reference([&] { SetUpAndEvaluate(system100, case100); }, 1);
      Measured([&] { SetUpAndEvaluate(system400, case400); }, 1);
      return 0;
    }
    std::printf("--count evaluation|setup|adsorption\n");
    return 2;
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return 1;
  }
}

// The case of N reactions as a case file, for qvhost to solve (counted by
// bench/counts.py --solve).
int PrintReactionCase(const std::string& reactions) {
  char* end = nullptr;
  const long n = std::strtol(reactions.c_str(), &end, 10);
  if (end == reactions.c_str() || *end != '\0' || n < 1 || n > 100000) {
    std::printf("--case N: N reactions, 1 to 100000\n");
    return 2;
  }
  g_knownNames = true;
  std::printf("%s\n", TreeCase(static_cast<int>(n)).dump(1).c_str());
  return 0;
}

}  // namespace qvbench
