// What the determinacy check of an answer costs with its size: a chain of N
// and 4N columns (each column on its own row and the next) with one column
// the sum of two others, so that the check factorises the whole rather than
// stopping at its first test, interleaved (Interleave.h). With the rows in no
// relation to the factorisation's column order its reflections filled in
// towards whole columns: x_size 39 at 600 columns. With the rows ordered,
// about 13: the sparse QR clears a work vector of every row for each column,
// n squared stores, 4 ms at 2,400 columns.
#include <benchmark/benchmark.h>

#include <vector>

#include "Interleave.h"
#include "qvhost/Solver.h"

namespace {

struct Triplets {
  int n = 0;
  std::vector<int> rowOf, colOf;
  std::vector<double> values;
};

Triplets DependentChain(int n) {
  Triplets t;
  t.n = n;
  auto column = [&t, n](int j, int at) {
    t.rowOf.push_back(j);
    t.colOf.push_back(at);
    t.values.push_back(1.0);
    if (j + 1 < n) {
      t.rowOf.push_back(j + 1);
      t.colOf.push_back(at);
      t.values.push_back(0.5);
    }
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
    benchmark::DoNotOptimize(qvhost::LooseColumns(t.n, t.n, t.rowOf, t.colOf, t.values));
  };
  qvbench::Interleaved(
      state, [&] { check(small); }, [&] { check(large); }, "x_size");
}
BENCHMARK(BM_DeterminacyCheckChain)->Arg(600);

}  // namespace
