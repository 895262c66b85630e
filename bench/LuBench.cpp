// What the host's square LU costs at the shapes of its wide rows: k rows
// over every `every`-th of n columns above a tridiagonal block, and dense
// wide rows below a band or spread among its rows, factored again with the
// pattern analysed (as Newton factors each step); the pattern's first
// factorisation (its analysis, and the whole LU where it is weighed); and
// the README's reaction 3,000 times over its three species (each species'
// net rate a row over every reaction). Beside each time, the factors'
// entries and their multiple of the nonzeros, and whether both plans were
// weighed: counts that no load of the machine moves. Run on its own:
// `qvbench --benchmark_filter=Lu`; in a run of every benchmark (the test
// suite's short run) each shape is a tenth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/System.h"
#include "qvhost/TripletLu.h"
#include "tests/host/LuMatrices.h"
#include "tests/support/ReactionChain.h"

namespace {

using Shape = qvtest::Triplets;

Shape WideOverTridiagonal(int k, int n, int every) {
  Shape a;
  a.n = n + k;
  for (int i = 0; i < n; ++i) {
    if (i > 0) a.Add(i, i - 1, -1.0);
    a.Add(i, i, 4.0 + 0.1 * std::cos(i));
    a.Add(i, i + 1, -1.0);
  }
  for (int r = 0; r < k; ++r) {
    for (int j = r % every; j < n; j += every) a.Add(n + r, j, 1.0 + 0.5 * std::cos(0.7 * j + r));
    a.Add(n + r, n + r, 10.0);
  }
  return a;
}

// Selected by name, the benchmark runs its full sizes.
bool RunAlone() { return benchmark::GetBenchmarkFilter().find("Lu") != std::string::npos; }

void Factor(benchmark::State& state, const Shape& a) {
  qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
  if (!lu.Factored()) {
    state.SkipWithError("not factored");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(lu.Refactor(a.values));
  state.counters["nonzeros"] = static_cast<double>(lu.NonZeros());
  state.counters["entries"] = static_cast<double>(lu.Entries());
  state.counters["x_nonzeros"] = static_cast<double>(lu.Entries()) / static_cast<double>(lu.NonZeros());
  state.counters["apart"] = lu.TookWideRowsApart() ? 1 : 0;
  state.counters["weighed"] = lu.WeighedBothPlans() ? 1 : 0;
}

// The pattern's first factorisation: the triplets assembled, the pattern
// analysed, and factored (both plans, where they are weighed).
void FirstFactor(benchmark::State& state, const Shape& a) {
  for (auto _ : state) {
    qvhost::TripletLu lu(a.n, a.rows, a.cols, a.values);
    benchmark::DoNotOptimize(lu.Factored());
  }
}

void BM_LuWideRows(benchmark::State& state) {
  const int part = RunAlone() ? 1 : 10;
  const int k = static_cast<int>(state.range(0)) / part, n = static_cast<int>(state.range(1)) / part;
  state.SetLabel(std::to_string(k) + " wide rows over " + std::to_string(n));
  Factor(state, WideOverTridiagonal(std::max(k, 1), n, static_cast<int>(state.range(2))));
}
BENCHMARK(BM_LuWideRows)
    ->Args({3, 2000, 1})
    ->Args({64, 32000, 1})
    ->Args({256, 32000, 1})
    ->Args({257, 4000, 4})
    ->Args({600, 4000, 4})
    ->Args({1000, 4000, 4})
    ->Unit(benchmark::kMillisecond);

// Dense wide rows and a band of half-width 5: at the end, the band's rows
// meet few of the wide rows' columns; spread among them, every one.
void BM_LuBandWideRows(benchmark::State& state) {
  const int part = RunAlone() ? 1 : 10;
  const int k = std::max(static_cast<int>(state.range(0)) / part, 1), n = static_cast<int>(state.range(1)) / part;
  const bool among = state.range(2) != 0;
  state.SetLabel(std::to_string(k) + " wide rows " + (among ? "among" : "below") + " a band of " + std::to_string(n));
  Factor(state, qvtest::BandWithWideRows(n + k, 5, k, among ? qvtest::WideAt::kAmong : qvtest::WideAt::kEnd));
}
BENCHMARK(BM_LuBandWideRows)
    ->Args({256, 16000, 0})
    ->Args({256, 16000, 1})
    ->Args({200, 64000, 0})
    ->Args({200, 64000, 1})
    ->Args({1000, 4000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_LuFirstFactorisation(benchmark::State& state) {
  const int part = RunAlone() ? 1 : 10;
  const int k = std::max(static_cast<int>(state.range(0)) / part, 1), n = static_cast<int>(state.range(1)) / part;
  state.SetLabel(std::to_string(k) + " wide rows over " + std::to_string(n));
  FirstFactor(state, WideOverTridiagonal(k, n, static_cast<int>(state.range(2))));
}
BENCHMARK(BM_LuFirstFactorisation)
    ->Args({256, 32000, 1})
    ->Args({1000, 4000, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_LuSharedReactions(benchmark::State& state) {
  static qvhost::Loader loader;
  if (!loader.IsOpen()) loader.Open(qvhost::Loader::DefaultLibraryPath());
  const int n = static_cast<int>(state.range(0)) / (RunAlone() ? 1 : 10);
  state.SetLabel(std::to_string(n) + " reactions");
  try {
    qvhost::System system(loader);
    qvhost::SetUpCase(system, qvtest::SharedReactionCase(n));
    system.Build();
    Shape a;
    a.n = system.Equations();
    const std::vector<double> values = system.JacobianValues();
    for (std::size_t p = 0; p < values.size(); ++p)
      if (system.Cols()[p] >= 0) a.Add(system.Rows()[p], system.Cols()[p], values[p]);
    Factor(state, a);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_LuSharedReactions)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
