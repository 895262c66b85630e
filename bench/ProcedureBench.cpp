// What the procedure template costs over the routine it calls: the same call
// through the template's Residuals when an input changes and when none does
// (the call is skipped), and its Jacobian with the routine's derivatives and
// by forward differences, each timed beside a direct call of the very
// routine the case calls (interleaved, best batch of each side; see
// Interleave.h). Each case reports its ratio to that direct call
// ("x_direct"), and a summary follows the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Interleave.h"
#include "Routine.h"
#include "orvexp/Host.h"
#include "orvexp/PropertyContext.h"
#include "orvexp/orvexp.h"
#include "procedures/thermo/ThermoProcedures.h"

namespace {

constexpr int kN = 10;
const char* const kComponents[kN] = {"WATER",   "METHANOL", "ETHANOL",  "ACETONE", "BENZENE",
                                     "TOLUENE", "N-HEXANE", "NITROGEN", "METHANE", "CARBON-DIOXIDE"};

using qvbench::BinDirectory;

// The host with a default list of the ten components.
void SetUpHost() {
  static bool done = false;
  if (done) return;
  done = true;
  QV_Host& host = QV_Host::Instance();
  host.SetRoutineDirectory(BinDirectory().c_str());
  QV_ComponentList* list = host.AddList("BENCH");
  for (const char* c : kComponents) list->AddComponent(c);
  host.SetDefaultList("BENCH");
}

// The variables of one vapour: T, P, Y and the output, and the polymer
// quantities for the differenced form.
struct Vapour {
  QV_REALVARIABLE T, P, Y[kN], H, Z, S[2], M;
  Vapour() {
    T.SetCurrentValue(60.0);
    P.SetCurrentValue(1.5);
    for (int i = 0; i < kN; ++i) Y[i].SetCurrentValue(1.0 / kN);
    Z.SetCurrentValue(0.02);
    S[0].SetCurrentValue(10.0);
    S[1].SetCurrentValue(20.0);
    M.SetCurrentValue(8.0);
  }
};

// A built procedure object over the vapour (both argument passes).
template <class P, bool Polymer>
struct Built {
  QV_COMPONENTLISTNAME list{true};
  Vapour v;
  P p{false, 0, &list};
  Built() {
    SetUpHost();
    for (int pass = 0; pass < 2; ++pass) {
      p.Argument(v.T);
      p.Argument(v.P);
      p.Argument();
      p.SetDimensionSize(kN);
      for (auto& y : v.Y) p.Element(y);
      if (Polymer) {
        p.Argument(v.Z);
        p.Argument();
        p.SetDimensionSize(2);
        p.Element(v.S[0]);
        p.Element(v.S[1]);
        p.Argument(v.M);
      }
      p.Argument(v.H);
      p.LastArgument();
    }
  }
};

// One case's result: the two sides' best times and the calls of each.
struct Result {
  std::string name, routine;
  qvbench::Pair pair;
};

std::vector<Result>& Results() {
  static std::vector<Result> results;
  return results;
}

// Runs the case interleaved with the direct call of `reference` and reports
// it; the library runs a case several times to settle its iteration count,
// and the best over all of them counts. Where the case moves T through the
// host before each call (`movesT`), the direct side moves a variable of its
// own the same way and passes its value, so that both sides pay that move.
void Compare(benchmark::State& state, const char* name, qvbench::Routine& reference,
             const std::function<void()>& templateSide, bool movesT = true) {
  if (reference.routine == nullptr) {
    state.SkipWithError("routine library not found");
    return;
  }
  const char* names[kN];
  for (int i = 0; i < kN; ++i) names[i] = kComponents[i];
  QV_PropertyContextPush(kN, names);
  int i = 0;
  QV_REALVARIABLE t;
  const std::function<void()> direct = [&] {
    const double x = 60.0 + 1e-3 * (++i & 1);
    if (movesT) {
      t.SetCurrentValue(x);
      reference.block[0] = t.Real();
    } else {
      reference.block[0] = x;
    }
    benchmark::DoNotOptimize(reference.Call());
  };
  const int batch = std::max(1, std::min(qvbench::BatchFor(direct), qvbench::BatchFor(templateSide)));
  Result* result = nullptr;
  for (auto& r : Results())
    if (r.name == name) result = &r;
  if (result == nullptr) {
    Results().push_back(Result{name, reference.Symbol(), {}});
    result = &Results().back();
  }
  int round = 0;
  for (auto _ : state) qvbench::Round(result->pair, direct, templateSide, batch, round++);
  QV_PropertyContextPop();
  state.counters["x_direct"] = result->pair.Ratio();
  state.counters["direct_ns"] = result->pair.a;
  state.counters["calls"] = static_cast<double>(result->pair.calls);
}

// The routines at the vapour's point (Vapour).
std::vector<double> VapourPoint(bool polymer) {
  std::vector<double> v = {60.0, 1.5};
  v.insert(v.end(), kN, 1.0 / kN);
  if (polymer) v.insert(v.end(), {0.02, 10.0, 20.0, 8.0});
  return v;
}

qvbench::Routine VapourEnthalpy() {
  qvbench::Routine r("gpp", "JT55IF_gpidvhx", {1, 1, kN}, 1, true);
  r.Set(VapourPoint(false));
  return r;
}
// The polymer form's routine, called for values as the differences call it.
qvbench::Routine PolymerEnthalpy() {
  qvbench::Routine r("gpp", "JT55IF_gpipenthv", {1, 1, kN, 1, 2, 1}, 1, false);
  r.Set(VapourPoint(true));
  return r;
}

void BM_ResidualsInputsChange(benchmark::State& state) {
  Built<QVProc_PENTH_MOL_VAP, false> b;
  qvbench::Routine reference = VapourEnthalpy();
  double values[1];
  int i = 0;
  Compare(state, "Residuals, an input changed", reference, [&] {
    b.v.T.SetCurrentValue(60.0 + 1e-3 * (++i & 1));
    int pos = 0;
    benchmark::DoNotOptimize(b.p.Residuals(values, pos));
  });
}
BENCHMARK(BM_ResidualsInputsChange);

void BM_ResidualsUnchanged(benchmark::State& state) {
  Built<QVProc_PENTH_MOL_VAP, false> b;
  qvbench::Routine reference = VapourEnthalpy();
  double values[1];
  int pos = 0;
  b.p.Residuals(values, pos);
  const int calls = b.p.RoutineCalls();
  Compare(
      state, "Residuals, nothing changed (skipped)", reference,
      [&] {
        int at = 0;
        benchmark::DoNotOptimize(b.p.Residuals(values, at));
      },
      false);
  if (b.p.RoutineCalls() != calls) state.SkipWithError("the routine was called");
}
BENCHMARK(BM_ResidualsUnchanged);

void BM_JacobianRoutineDerivatives(benchmark::State& state) {
  Built<QVProc_PENTH_MOL_VAP, false> b;
  qvbench::Routine reference = VapourEnthalpy();
  double values[kN + 3];
  int i = 0;
  Compare(state, "Jacobian, routine derivatives", reference, [&] {
    b.v.T.SetCurrentValue(60.0 + 1e-3 * (++i & 1));
    int pos = 0;
    benchmark::DoNotOptimize(b.p.Jacobian(values, pos));
  });
}
BENCHMARK(BM_JacobianRoutineDerivatives);

// Against one direct call of the polymer routine: the differences make a
// call per input element and one at the point (18 here).
void BM_JacobianForwardDifferences(benchmark::State& state) {
  Built<QVProc_PENTH_MOL_VAPP, true> b;
  qvbench::Routine reference = PolymerEnthalpy();
  double values[kN + 7];
  int i = 0;
  Compare(state, "Jacobian, forward differences (per call)", reference, [&] {
    b.v.T.SetCurrentValue(60.0 + 1e-3 * (++i & 1));
    int pos = 0;
    benchmark::DoNotOptimize(b.p.Jacobian(values, pos));
  });
}
BENCHMARK(BM_JacobianForwardDifferences);

}  // namespace

namespace qvbench {
int CheckReactionLinearity();                         // ReactionBench.cpp
int CountReactionSides(const std::string& what);      // ReactionBench.cpp
int PrintReactionCase(const std::string& reactions);  // ReactionBench.cpp
}  // namespace qvbench

namespace {

// The console's table, counting the runs that ended in an error
// (SkipWithError): a benchmark that cannot do its work fails the program.
class ErrorCountingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) errors += run.error_occurred ? 1 : 0;
    ConsoleReporter::ReportRuns(runs);
  }
  int errors = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--linearity") return qvbench::CheckReactionLinearity();
  if (argc == 3 && std::string(argv[1]) == "--count") return qvbench::CountReactionSides(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--case") return qvbench::PrintReactionCase(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ErrorCountingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!Results().empty()) {
    std::printf("\nTemplate cost against a direct call of the same routine (%d components), interleaved:\n", kN);
    std::printf("  %-42s %-18s %10s %10s %9s\n", "case", "routine", "direct ns", "case ns", "x direct");
    for (const auto& r : Results())
      std::printf("  %-42s %-18s %10.0f %10.0f %9.3f\n", r.name.c_str(), r.routine.c_str(), r.pair.a, r.pair.b,
                  r.pair.Ratio());
  }
  if (reporter.errors > 0) std::fprintf(stderr, "qvbench: %d benchmark runs ended in an error\n", reporter.errors);
  return reporter.errors > 0 ? 1 : 0;
}
