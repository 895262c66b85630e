// Timing two sides of a comparison beside each other: batches of each run in
// turn (the order alternating), and each side keeps its best batch, so that
// a loaded machine slows both sides alike and a burst of load on one batch
// is dropped rather than averaged in. Each side runs through a function of
// its own (Reference for the direct side, Measured for the other), so that
// callgrind counts one side's instructions, which load does not change:
//
//   valgrind --tool=callgrind --toggle-collect='qvbench::Measured*'
//       build/bin/qvbench --benchmark_filter='<case>' --benchmark_min_time=0.01
//
// (one command line)
//
// and the instructions collected divided by the calls the case reports
// ("calls") are that side's instructions per call (Reference alike).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>

namespace qvbench {

// Run `body` `times` times; out of line (Interleave.cpp) so that they keep
// their names for the instruction counts.
void Reference(const std::function<void()>& body, int times);
void Measured(const std::function<void()>& body, int times);

// The best time per call of each side, in nanoseconds, and the calls made.
struct Pair {
  double a = std::numeric_limits<double>::infinity();
  double b = std::numeric_limits<double>::infinity();
  std::int64_t calls = 0;  // of each side
  double Ratio() const { return a > 0.0 ? b / a : 0.0; }
};

// One round: a batch of `a` (the reference) and one of `b`, their order swapped on odd
// rounds; the pair keeps the best of every round it has seen.
inline void Round(Pair& pair, const std::function<void()>& a, const std::function<void()>& b, int batch, int round) {
  using Clock = std::chrono::steady_clock;
  auto timed = [batch](void (*side)(const std::function<void()>&, int), const std::function<void()>& body) {
    const auto start = Clock::now();
    side(body, batch);
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / batch;
  };
  double ta = 0.0, tb = 0.0;
  if (round % 2 == 0) {
    ta = timed(Reference, a);
    tb = timed(Measured, b);
  } else {
    tb = timed(Measured, b);
    ta = timed(Reference, a);
  }
  if (ta < pair.a) pair.a = ta;
  if (tb < pair.b) pair.b = tb;
  pair.calls += batch;
}

// A batch long enough to time (about `target` nanoseconds), from one call.
inline int BatchFor(const std::function<void()>& body, double target = 2e5) {
  const auto start = std::chrono::steady_clock::now();
  body();
  const double once = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  if (once <= 0.0) return 1000;
  const double n = target / once;
  return n < 1.0 ? 1 : (n > 100000.0 ? 100000 : static_cast<int>(n));
}

// Rounds of `a` and `b` interleaved over a benchmark's iterations, a batch
// of calls each: `ratio` is the ratio of their best batches.
inline void Interleaved(benchmark::State& state, const std::function<void()>& a, const std::function<void()>& b,
                        const char* ratio) {
  const int batch = std::max(1, BatchFor(a, 2e6));
  Pair pair;
  int round = 0;
  for (auto _ : state) Round(pair, a, b, batch, round++);
  state.counters[ratio] = pair.Ratio();
  state.counters["small_ns"] = pair.a;
  state.counters["large_ns"] = pair.b;
}

}  // namespace qvbench
