// What the determinacy check of an answer costs with its size and shape.
//
// BM_DeterminacyCheckChain: a chain of N and 4N columns (each column on its
// own row and the next) with one column the sum of two others, so that the
// check goes past its first test, interleaved (Interleave.h): x_size is what
// four times the columns cost (4 would follow the nonzeros; about 7.5).
//
// BM_DeterminacyCheckShape: 1,000, 4,000 and 10,000 columns, each column an
// entry on its own row and 1 to 3 more, either in rows near it (banded) or in
// rows anywhere (where a factorisation fills in most), in five shapes: square
// and determined, one column empty, 20 rows more than columns and 20 columns
// more than rows; and square with a column the sum of three others, which
// the values alone leave loose. The square determined matrix is the
// reference: the others should cost within about 10 times it.
//
// BM_DeterminacyCheckStacked: 2,000 columns over 400 rows more, two columns
// told apart only by a row past the square (judged by least-squares fits
// from conjugate gradients, past 256 padded rows).
// BM_DeterminacyCheckPairs: 2,000 columns, a chain but for 300 or 1,000
// blocks [1 1; 1 1 + 2e-10] (directions a hundred times above the loose
// line, none named; 1,000 of them judged in two blocks) or 600 blocks
// [1 1; 1 1] (600 loose directions, 1,200 columns named), rows and columns
// shuffled: the README's many-direction figures.
// BM_DeterminacyCheckWilkinson: 1,000 columns holding a block of 200 whose
// LU grows elevenfold a row unless each pivot is its column's largest
// (factorised again so).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Interleave.h"
#include "qvhost/Determinacy.h"
#include "qvhost/Solver.h"
#include "qvhost/TripletLu.h"
#include "tests/host/DeterminacySuite.h"
#include "tests/host/LuMatrices.h"
#include "tests/support/SplitMix.h"

namespace {

using Triplets = qvtest::Rectangular;

Triplets DependentChain(int n) {
  Triplets t;
  t.rows = t.n = n;
  auto column = [&t, n](int j, int at) {
    t.Add(j, at, 1.0);
    if (j + 1 < n) t.Add(j + 1, at, 0.5);
  };
  for (int j = 0; j < n - 1; ++j) column(j, j);
  column(n / 3, n - 1);
  column(2 * n / 3, n - 1);
  return t;
}

void BM_DeterminacyCheckChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Triplets small = DependentChain(n), large = DependentChain(4 * n);
  auto check = [](const Triplets& t) {
    benchmark::DoNotOptimize(qvhost::LooseColumns(t.rows, t.n, t.rowOf, t.colOf, t.values));
  };
  qvbench::Interleaved(
      state, [&] { check(small); }, [&] { check(large); }, "x_size");
}
BENCHMARK(BM_DeterminacyCheckChain)->Arg(600);

using ShapeRandom = qvtest::SplitMix;

enum Shape { kSquare, kEmptyColumn, kMoreRows, kMoreColumns, kDependent };
const char* const kShapeNames[] = {"square", "one column empty", "20 rows more", "20 columns more",
                                   "a column the sum of three"};

// n columns in the shape given; column j's own row is j (j less the rows
// where the columns outnumber them).
Triplets ShapedMatrix(int n, bool banded, Shape shape) {
  Triplets t;
  t.n = n;
  t.rows = shape == kMoreRows ? n + 20 : shape == kMoreColumns ? n - 20 : n;
  ShapeRandom random{static_cast<std::uint64_t>(n) * 7 + (banded ? 1 : 0)};
  for (int j = 0; j < n; ++j) {
    if (shape == kEmptyColumn && j == n / 2) continue;
    const int own = j < t.rows ? j : j - t.rows;
    const double diagonal = random.Uniform(1.0, 2.0);
    t.Add(own, j, random.Below(2) ? diagonal : -diagonal);
    const int more = 1 + random.Below(3);
    for (int k = 0; k < more; ++k) {
      const int i = banded ? std::max(0, std::min(t.rows - 1, own - 4 + random.Below(9))) : random.Below(t.rows);
      t.Add(i, j, random.Uniform(-1.0, 1.0));
    }
  }
  if (shape == kDependent) {
    // Column n / 3 made the sum of three others: its entries replaced.
    const int d = n / 3;
    std::vector<int> rowOf, colOf;
    std::vector<double> values;
    for (std::size_t k = 0; k < t.values.size(); ++k) {
      const int j = t.colOf[k];
      if (j == d) continue;
      rowOf.push_back(t.rowOf[k]);
      colOf.push_back(j);
      values.push_back(t.values[k]);
      if (j == n / 7 || j == n / 2 || j == n - 5) {
        rowOf.push_back(t.rowOf[k]);
        colOf.push_back(d);
        values.push_back((j == n / 2 ? 0.5 : 1.5) * t.values[k]);
      }
    }
    t.rowOf = rowOf;
    t.colOf = colOf;
    t.values = values;
  }
  return t;
}

void BM_DeterminacyCheckShape(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool banded = state.range(1) != 0;
  const Shape shape = static_cast<Shape>(state.range(2));
  const Triplets t = ShapedMatrix(n, banded, shape);
  std::size_t loose = 0;
  for (auto _ : state) {
    const std::vector<int> columns = qvhost::LooseColumns(t.rows, t.n, t.rowOf, t.colOf, t.values);
    loose = columns.size();
    benchmark::DoNotOptimize(columns.data());
  }
  state.SetLabel(std::string(banded ? "banded, " : "rows anywhere, ") + kShapeNames[shape] + ", " +
                 std::to_string(loose) + " named loose");
}
BENCHMARK(BM_DeterminacyCheckShape)
    ->ArgsProduct({{1000, 4000, 10000}, {1, 0}, {kSquare, kEmptyColumn, kMoreRows, kMoreColumns, kDependent}})
    ->Unit(benchmark::kMillisecond);

// Rows 0 and 1 both [1 1] on columns 0 and 1, then the identity; a row
// [0.5 -0.5] on columns 0 and 1 and rows of one entry cycling over the rest.
Triplets StackedTie(int n, int extra) {
  Triplets t;
  t.n = n;
  t.rows = n + extra;
  for (int i = 0; i < 2; ++i) {
    t.Add(i, 0, 1.0);
    t.Add(i, 1, 1.0);
  }
  for (int i = 2; i < n; ++i) t.Add(i, i, 1.0);
  t.Add(n, 0, 0.5);
  t.Add(n, 1, -0.5);
  for (int r = 1; r < extra; ++r) t.Add(n + r, 2 + (r - 1) % (n - 2), 0.3);
  return t;
}

void BM_DeterminacyCheckStacked(benchmark::State& state) {
  const Triplets t = StackedTie(2000, 400);
  for (auto _ : state) benchmark::DoNotOptimize(qvhost::LooseColumns(t.rows, t.n, t.rowOf, t.colOf, t.values));
}
BENCHMARK(BM_DeterminacyCheckStacked)->Unit(benchmark::kMillisecond);

void BM_DeterminacyCheckPairs(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  const bool loose = state.range(1) != 0;
  const Triplets t = qvtest::Shuffled(qvtest::ChainWithPairs(2000, pairs, loose ? 0.0 : 2e-10), 7);
  std::size_t named = 0;
  for (auto _ : state) {
    const std::vector<int> columns = qvhost::LooseColumns(t.rows, t.n, t.rowOf, t.colOf, t.values);
    named = columns.size();
    benchmark::DoNotOptimize(columns.data());
  }
  state.SetLabel(std::to_string(pairs) + (loose ? " loose pairs, " : " pairs at 1e-10, ") + std::to_string(named) +
                 " named loose");
}
BENCHMARK(BM_DeterminacyCheckPairs)->Args({300, 0})->Args({600, 1})->Args({1000, 0})->Unit(benchmark::kMillisecond);

// A block of k at row and column `at` of n: 0.1 on its diagonal, -1 below
// it, 1 in its last column, and a last row of ones; the rest a chain.
Triplets WilkinsonInChain(int n, int k, int at) {
  Triplets t;
  t.rows = t.n = n;
  for (int i = 0; i < k - 1; ++i) {
    for (int j = 0; j < i; ++j) t.Add(at + i, at + j, -1.0);
    t.Add(at + i, at + i, 0.1);
    t.Add(at + i, at + k - 1, 1.0);
  }
  for (int j = 0; j < k; ++j) t.Add(at + k - 1, at + j, 1.0);
  std::vector<int> rest;
  for (int j = 0; j < n; ++j)
    if (j < at || j >= at + k) rest.push_back(j);
  for (std::size_t r = 0; r < rest.size(); ++r) {
    t.Add(rest[r], rest[r], 1.0);
    if (r + 1 < rest.size()) t.Add(rest[r + 1], rest[r], 0.5);
  }
  return t;
}

void BM_DeterminacyCheckWilkinson(benchmark::State& state) {
  const Triplets t = WilkinsonInChain(1000, 200, 400);
  for (auto _ : state) benchmark::DoNotOptimize(qvhost::LooseColumns(t.rows, t.n, t.rowOf, t.colOf, t.values));
}
BENCHMARK(BM_DeterminacyCheckWilkinson)->Unit(benchmark::kMillisecond);

// The random suite's large shapes (DeterminacySuite.h): n columns of a band
// of half-width 2 with `count` planted (near pairs at d, or exact
// dependences), `dense` dense rows; the check's time beside one LU of the
// same matrix made square (the host's, TripletLu), the verdict in the label.
void BM_DeterminacySuite(benchmark::State& state) {
  qvtest::SuiteCase c;
  c.n = static_cast<int>(state.range(0));
  c.plant = static_cast<qvtest::Plant>(state.range(1));
  c.count = static_cast<int>(state.range(2));
  c.size = static_cast<double>(state.range(3)) * 1e-12;
  c.denseRows = static_cast<int>(state.range(4));
  c.seed = 11;
  const Triplets t = qvtest::SuiteMatrix(c);
  std::size_t named = 0;
  for (auto _ : state) {
    const std::vector<int> columns = qvhost::LooseColumns(t.rows, t.n, t.rowOf, t.colOf, t.values);
    named = columns.size();
    benchmark::DoNotOptimize(columns.data());
  }
  state.SetLabel(c.Name() + ": " + std::to_string(named) + " named loose");
}
BENCHMARK(BM_DeterminacySuite)
    ->Args({2000, 3, 100, 20, 0})
    ->Args({2000, 3, 300, 200, 0})
    ->Args({4000, 3, 1500, 1000, 0})
    ->Args({4000, 3, 1500, 20, 0})
    ->Args({5000, 3, 1000, 3, 0})
    ->Args({5000, 1, 300, 0, 0})
    ->Args({10000, 1, 1, 0, 0})
    ->Args({10000, 1, 1, 0, 10})
    ->Args({10000, 1, 30, 0, 10})
    ->Args({20000, 2, 5, 10, 0})
    ->Unit(benchmark::kMillisecond);

// One LU of each suite shape above with nothing planted: the reference the
// check's time is held to.
void BM_DeterminacySuiteLu(benchmark::State& state) {
  qvtest::SuiteCase c;
  c.n = static_cast<int>(state.range(0));
  c.denseRows = static_cast<int>(state.range(1));
  c.seed = 11;
  const Triplets t = qvtest::SuiteMatrix(c);
  for (auto _ : state) {
    qvhost::TripletLu lu(t.n, t.rowOf, t.colOf, t.values);
    benchmark::DoNotOptimize(lu.Factored());
  }
}
BENCHMARK(BM_DeterminacySuiteLu)
    ->Args({2000, 0})
    ->Args({4000, 0})
    ->Args({5000, 0})
    ->Args({10000, 0})
    ->Args({10000, 10})
    ->Args({20000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
