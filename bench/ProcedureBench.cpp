// What the procedure template costs over the routine it calls: a direct call
// of the vapour-enthalpy routine of gpp on ten components, the same call
// through the template's Residuals when an input changes and when none does
// (the call is skipped), and the Jacobian with the routine's derivatives and
// by forward differences. Each template case reports its time per call in
// units of the direct call ("x_direct"), and a summary follows the table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "orvexp/Host.h"
#include "orvexp/PropertyContext.h"
#include "orvexp/orvexp.h"
#include "procedures/thermo/ThermoProcedures.h"
#include "qvcompat/Platform.h"

namespace {

constexpr int kN = 10;
const char* const kComponents[kN] = {"WATER",    "METHANOL", "ETHANOL", "ACETONE", "BENZENE",
                                     "TOLUENE",  "N-HEXANE", "NITROGEN", "METHANE", "CARBON-DIOXIDE"};

std::string BinDirectory() { return QV_BINARY_DIR "/bin/"; }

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

// The routine interface, called directly as the template calls it.
struct Direct {
  QV_RoutinePointer routine = nullptr;
  void* module = nullptr;
  std::vector<double> block = std::vector<double>(kN + 3, 0.0);
  std::vector<double> derivatives = std::vector<double>(kN + 2, 0.0);
  int dims[2] = {kN, 0};
  int inOffsets[3] = {1, 2, 3};
  int outOffsets[1] = {kN + 3};
  double work[256] = {};

  Direct() {
    module = qvcompat::OpenLibrary((BinDirectory() + "gpp" + qvcompat::ModuleSuffix()).c_str());
    if (module) routine = reinterpret_cast<QV_RoutinePointer>(qvcompat::FindSymbol(module, "JT55IF_gpidvhx"));
    block[0] = 60.0;
    block[1] = 1.5;
    for (int i = 0; i < kN; ++i) block[static_cast<std::size_t>(2 + i)] = 1.0 / kN;
  }
  int Call() {
    int ifail = 1, aux = 0, length = kN + 2, outputs = 1, inputs = kN + 2, type = 4;
    routine(block.data(), dims, block.data(), dims + 1, inOffsets, outOffsets, &ifail, &aux, derivatives.data(),
            &length, work, &outputs, &inputs, &type);
    return ifail;
  }
};

// The time of one direct call, measured once.
double DirectNanoseconds() {
  static double ns = [] {
    SetUpHost();
    Direct d;
    if (d.routine == nullptr) return 0.0;
    const char* names[kN];
    for (int i = 0; i < kN; ++i) names[i] = kComponents[i];
    QV_PropertyContextPush(kN, names);
    const int n = 20000;
    for (int i = 0; i < 1000; ++i) d.Call();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
      d.block[0] = 60.0 + 1e-3 * (i & 1);
      d.Call();
    }
    auto end = std::chrono::steady_clock::now();
    QV_PropertyContextPop();
    return std::chrono::duration<double, std::nano>(end - start).count() / n;
  }();
  return ns;
}

const char* const kDirect = "direct call";

// Nanoseconds per iteration of each case, in the order they first ran.
std::vector<std::pair<std::string, double>>& Times() {
  static std::vector<std::pair<std::string, double>> times;
  return times;
}

// The direct call's time: as its own case measured it, else calibrated.
double DirectReference() {
  for (const auto& [name, ns] : Times())
    if (name == kDirect) return ns;
  return DirectNanoseconds();
}

// Runs `body` in the benchmark loop and reports its time per iteration in
// direct calls.
template <class Body>
void Measure(benchmark::State& state, const char* name, Body body) {
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  auto end = std::chrono::steady_clock::now();
  const double per = std::chrono::duration<double, std::nano>(end - start).count() /
                     static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
  // The library runs a case several times to settle its iteration count;
  // the last run counts.
  bool seen = false;
  for (auto& [n, ns] : Times())
    if (n == name) {
      ns = per;
      seen = true;
    }
  if (!seen) Times().emplace_back(name, per);
  const double direct = DirectReference();
  if (direct > 0.0) state.counters["x_direct"] = per / direct;
}

void BM_DirectCall(benchmark::State& state) {
  SetUpHost();
  Direct d;
  if (d.routine == nullptr) {
    state.SkipWithError("gpp not found");
    return;
  }
  const char* names[kN];
  for (int i = 0; i < kN; ++i) names[i] = kComponents[i];
  QV_PropertyContextPush(kN, names);
  int i = 0;
  Measure(state, kDirect, [&] {
    d.block[0] = 60.0 + 1e-3 * (++i & 1);
    benchmark::DoNotOptimize(d.Call());
  });
  QV_PropertyContextPop();
}
BENCHMARK(BM_DirectCall);

void BM_ResidualsInputsChange(benchmark::State& state) {
  Built<QVProc_PENTH_MOL_VAP, false> b;
  double values[1];
  int i = 0;
  Measure(state, "Residuals, an input changed", [&] {
    b.v.T.SetCurrentValue(60.0 + 1e-3 * (++i & 1));
    int pos = 0;
    benchmark::DoNotOptimize(b.p.Residuals(values, pos));
  });
}
BENCHMARK(BM_ResidualsInputsChange);

void BM_ResidualsUnchanged(benchmark::State& state) {
  Built<QVProc_PENTH_MOL_VAP, false> b;
  double values[1];
  int pos = 0;
  b.p.Residuals(values, pos);
  const int calls = b.p.RoutineCalls();
  Measure(state, "Residuals, nothing changed (skipped)", [&] {
    int at = 0;
    benchmark::DoNotOptimize(b.p.Residuals(values, at));
  });
  if (b.p.RoutineCalls() != calls) state.SkipWithError("the routine was called");
}
BENCHMARK(BM_ResidualsUnchanged);

void BM_JacobianRoutineDerivatives(benchmark::State& state) {
  Built<QVProc_PENTH_MOL_VAP, false> b;
  double values[kN + 3];
  int i = 0;
  Measure(state, "Jacobian, routine derivatives", [&] {
    b.v.T.SetCurrentValue(60.0 + 1e-3 * (++i & 1));
    int pos = 0;
    benchmark::DoNotOptimize(b.p.Jacobian(values, pos));
  });
}
BENCHMARK(BM_JacobianRoutineDerivatives);

void BM_JacobianForwardDifferences(benchmark::State& state) {
  Built<QVProc_PENTH_MOL_VAPP, true> b;
  double values[kN + 7];
  int i = 0;
  Measure(state, "Jacobian, forward differences (17 calls)", [&] {
    b.v.T.SetCurrentValue(60.0 + 1e-3 * (++i & 1));
    int pos = 0;
    benchmark::DoNotOptimize(b.p.Jacobian(values, pos));
  });
}
BENCHMARK(BM_JacobianForwardDifferences);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double direct = DirectReference();
  if (!Times().empty() && direct > 0.0) {
    std::printf("\nTemplate cost against a direct routine call (%d components):\n", kN);
    std::printf("  %-45s %10s %10s\n", "case", "ns", "x direct");
    for (const auto& [name, ns] : Times()) std::printf("  %-45s %10.0f %10.2f\n", name.c_str(), ns, ns / direct);
  }
  return 0;
}
