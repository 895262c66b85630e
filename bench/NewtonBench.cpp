// What a reaction case costs whose species are shared by every reaction:
// the README's reaction, CO + 2 H2 -> CH3OH, N times over its three
// components, each species' ACTIVERXN listing every reaction
// (qvtest::SharedReactionCase). Each species' net rate is a row over every
// reaction's rate: the rows Newton's LU must not fill. The whole run
// in-process (the case set up and built, solved as qvhost solves it, with
// the answer's determinacy check, and its variables written) for 1,000 to
// 3,000 reactions (4,000 is past the case-size limit), timed in two
// parts: set-up and build, then the solve and its output. The summary gives
// the growth with the reactions (their ratio when linear).
//
// Each size is large: run on its own (`qvbench --benchmark_filter=Shared`).
// In a run of every benchmark (the test suite's short run) each size is a
// tenth, to keep the benchmark working at little cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/SolveCase.h"
#include "qvhost/System.h"
#include "tests/support/ReactionChain.h"

namespace {

using nlohmann::json;

qvhost::Loader& Library() {
  static qvhost::Loader loader;
  if (!loader.IsOpen()) loader.Open(qvhost::Loader::DefaultLibraryPath());
  return loader;
}

// Selected by name, the benchmark runs its full sizes.
bool RunAlone() { return benchmark::GetBenchmarkFilter().find("Shared") != std::string::npos; }

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The best whole run by number of reactions, and the summary after the
// table.
struct Summary {
  std::map<int, double> runs;
  ~Summary() {
    if (runs.empty()) return;
    std::printf("\nReactions over three shared species, the whole run in-process (best):\n");
    int previous = 0;
    for (const auto& [n, ms] : runs) {
      std::printf("  %5d reactions: %9.1f ms, %6.3f ms per reaction", n, ms, ms / n);
      if (previous > 0) std::printf(", x%.2f for x%.1f the reactions", ms / runs[previous], double(n) / previous);
      std::printf("\n");
      previous = n;
    }
  }
} summary;

void BM_SharedReactionsRun(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)) / (RunAlone() ? 1 : 10);
  state.SetLabel(std::to_string(n) + " reactions");
  try {
    const json document = qvtest::SharedReactionCase(n);
    double best = 0.0, bestSetUp = 0.0, bestSolve = 0.0;
    int iterations = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      auto system = std::make_unique<qvhost::System>(Library());
      qvhost::SetUpCase(*system, document);
      system->Build();
      const double setUp = Milliseconds(start);
      const auto solving = std::chrono::steady_clock::now();
      const qvhost::CaseSolve solved = qvhost::SolveCase(Library(), *system, document);
      benchmark::DoNotOptimize(qvhost::VariablesJson(*system));
      const double solve = Milliseconds(solving);
      const double whole = Milliseconds(start);
      if (!solved.result.converged) {
        state.SkipWithError(("not converged: " + solved.result.message).c_str());
        return;
      }
      iterations = solved.result.iterations;
      if (best == 0.0 || whole < best) best = whole, bestSetUp = setUp, bestSolve = solve;
      state.PauseTiming();
      system.reset();  // freeing the tree is not the run's
      state.ResumeTiming();
    }
    auto& kept = summary.runs[n];
    kept = kept > 0.0 ? std::min(kept, best) : best;
    state.counters["setup_ms"] = bestSetUp;
    state.counters["solve_ms"] = bestSolve;
    state.counters["ms_per_reaction"] = best / n;
    state.counters["iterations"] = iterations;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_SharedReactionsRun)->Arg(1000)->Arg(2000)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
