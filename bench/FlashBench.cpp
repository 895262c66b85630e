// What the two-phase flash costs over the routines it calls: one residual and
// one Jacobian evaluation of PROPS_FLASH2 (equation form, rigorous path), at
// its solution, against the same routine calls made directly: the two
// phase-factor calls, the calls that depend on the temperature (the
// vapour's enthalpy and density, the liquid's enthalpy and density, the
// equilibrium terms), and the two molar weights, which have no derivatives
// of their own: a call for the residual and one per composition element for
// the Jacobian's forward differences. The temperature moves between
// evaluations; the phase-factor calls, whose inputs stay, are skipped on both
// sides. The two sides run interleaved (Interleave.h); each size reports
// both times and their ratio ("x_direct"), and a summary follows the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Interleave.h"
#include "Routine.h"
#include "orvexp/Host.h"
#include "orvexp/PropertyContext.h"
#include "orvexp/orvexp.h"
#include "procedures/thermo/ProcedureTemplate.h"
#include "qvcompat/Platform.h"
#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/Solver.h"
#include "qvhost/System.h"

namespace {

using nlohmann::json;

// Light components first, so that every size flashes at 60 °C and 1 bar.
const char* const kComponents[] = {"METHANE",  "BENZENE", "TOLUENE",  "N-HEXANE",        "N-HEPTANE",     "WATER",
                                   "METHANOL", "ETHANOL", "ACETONE",  "ETHYL-ACETATE",   "1-BUTANOL",     "ACETIC-ACID",
                                   "NITROGEN", "OXYGEN",  "HYDROGEN", "CARBON-MONOXIDE", "CARBON-DIOXIDE"};
constexpr int kMost = static_cast<int>(sizeof kComponents / sizeof kComponents[0]);

using qvbench::BinDirectory;
using qvbench::Routine;

qvhost::Loader& Library() {
  static qvhost::Loader loader;
  if (!loader.IsOpen()) {
    loader.Open(qvhost::Loader::DefaultLibraryPath());
    QV_Host::Instance().SetRoutineDirectory(BinDirectory().c_str());
  }
  return loader;
}

// A rough equilibrium ratio at 60 °C and 1 bar: the gases far above one,
// the liquids below.
double RoughK(const std::string& c) {
  for (const char* gas : {"METHANE", "NITROGEN", "OXYGEN", "HYDROGEN", "CARBON-MONOXIDE", "CARBON-DIOXIDE"})
    if (c == gas) return 30.0;
  return 0.3;
}

// The flash of n components: T, P and Z given, and a start from the rough
// ratios (vapour fraction by Rachford-Rice), so that every size solves. The
// liquids weigh three times the gases in the feed: with equal shares, the
// two components' feed would be all vapour.
json FlashCase(int n) {
  std::vector<double> k(static_cast<std::size_t>(n)), feed(static_cast<std::size_t>(n));
  double total = 0.0;
  for (int i = 0; i < n; ++i) {
    k[static_cast<std::size_t>(i)] = RoughK(kComponents[i]);
    total += feed[static_cast<std::size_t>(i)] = k[static_cast<std::size_t>(i)] > 1.0 ? 1.0 : 3.0;
  }
  for (double& f : feed) f /= total;
  auto rachfordRice = [&](double vf) {
    double f = 0.0;
    for (int i = 0; i < n; ++i) {
      const double ki = k[static_cast<std::size_t>(i)];
      f += (ki - 1.0) * feed[static_cast<std::size_t>(i)] / (1.0 + vf * (ki - 1.0));
    }
    return f;
  };
  double low = 1e-6, high = 1.0 - 1e-6;
  for (int it = 0; it < 100; ++it) {
    const double mid = 0.5 * (low + high);
    (rachfordRice(mid) > 0.0 ? low : high) = mid;
  }
  const double vf = 0.5 * (low + high);
  json z = json::object(), x = json::object(), y = json::object();
  for (int i = 0; i < n; ++i) {
    const double ki = k[static_cast<std::size_t>(i)], zi = feed[static_cast<std::size_t>(i)];
    const double xi = zi / (1.0 + vf * (ki - 1.0));
    z[kComponents[i]] = zi;
    x[kComponents[i]] = xi;
    y[kComponents[i]] = ki * xi;
  }
  return {{"model", "PROPS_FLASH2"},
          {"components", std::vector<std::string>(kComponents, kComponents + n)},
          {"set", {{"PROPMODE", "Rigorous"}}},
          {"fix", {{"T", 60.0}, {"P", 1.0}, {"Z", z}}},
          {"guess", {{"VF", vf}, {"LF", 1.0 - vf}, {"X", x}, {"Y", y}}}};
}

// The flash built by the host, evaluated through its protocol alone.
struct Flash {
  qvhost::System system{Library()};
  std::vector<double> residuals, jacobian;
  QV_VarParam* T = nullptr;
  explicit Flash(int n) {
    qvhost::SetUpCase(system, FlashCase(n));
    system.Build();
    residuals.resize(static_cast<std::size_t>(system.Equations()));
    jacobian.resize(static_cast<std::size_t>(system.NonZeroCount()));
    T = dynamic_cast<QV_VarParam*>(system.Find("T"));
    // Evaluated where a solve ends, as a flowsheet's flash is.
    const qvhost::NewtonResult result = qvhost::SolveNewton(system);
    solved = result.converged;
    why = qvhost::StopName(result.stop) + (result.message.empty() ? "" : ": " + result.message);
  }
  bool solved = false;
  std::string why;
  // Moves the temperature a little, then one residual and one Jacobian pass.
  // T is fixed, so it moves as the user moves it: a calculated write would
  // be refused, and the flash would skip every call that depends on T.
  // False when T did not move.
  // The user's value is made once: a host value allocates its record, which
  // is the benchmark's cost, not the flash's.
  JTValue t;
  bool Evaluate(int i) {
    t.SetReal(60.0 * (1.0 + 1e-7 * (i & 1)));
    if (T == nullptr || T->AssignUser(t) != 0 || T->Real() != t.Real()) return false;
    QV_ModelType& model = system.Top();
    benchmark::DoNotOptimize(model.Residuals(residuals.data(), 0, 0));
    benchmark::DoNotOptimize(model.Jacobian(jacobian.data(), 0, 0));
    return true;
  }
};

// The calls one evaluation of the flash makes, made directly.
struct Direct {
  int n;
  std::vector<const char*> names;
  Routine vapourEnthalpy, vapourDensity, liquidWeight, vapourWeight, liquidEnthalpy, liquidDensity, equilibrium;
  explicit Direct(int components)
      : n(components),
        names(kComponents, kComponents + components),
        vapourEnthalpy("gpp", "JT55IF_gpidvhx", {1, 1, n}, 1, true),
        vapourDensity("gpp", "JT55IF_gpidvmx", {1, 1, n}, 1, true),
        liquidWeight("gpp", "JT55IF_gpi0wx", {n}, 1, false),
        vapourWeight("gpp", "JT55IF_gpi0wx", {n}, 1, false),
        liquidEnthalpy("gpp", "JT55IF_gpidlhx", {1, 1, n}, 1, true),
        liquidDensity("gpp", "JT55IF_gpidlmx", {1, 1, n}, 1, true),
        equilibrium("QVPropMod", "JT55IF_spykxD", {n, n, n, 1, 1, 1}, n, true) {
    std::vector<double> y(static_cast<std::size_t>(n)), x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      y[static_cast<std::size_t>(i)] = (i == 0 ? 2.0 : 1.0) / (n + 1);
      x[static_cast<std::size_t>(i)] = 1.0 / n;
    }
    auto tpx = [](double t, double p, const std::vector<double>& c) {
      std::vector<double> v = {t, p};
      v.insert(v.end(), c.begin(), c.end());
      return v;
    };
    vapourEnthalpy.Set(tpx(60, 1, y));
    vapourDensity.Set(tpx(60, 1, y));
    liquidWeight.Set(x);
    vapourWeight.Set(y);
    liquidEnthalpy.Set(tpx(60, 1, x));
    liquidDensity.Set(tpx(60, 1, x));
    std::vector<double> e = y;
    e.insert(e.end(), x.begin(), x.end());
    e.insert(e.end(), x.size(), 1.0);
    e.insert(e.end(), {0.0, 60.0, 1.0});
    equilibrium.Set(e);
  }
  bool Ready() const { return equilibrium.routine != nullptr && vapourEnthalpy.routine != nullptr; }
  void Evaluate(int i) {
    const double t = 60.0 * (1.0 + 1e-7 * (i & 1));
    for (Routine* r : {&vapourEnthalpy, &vapourDensity, &liquidEnthalpy, &liquidDensity}) {
      r->block[0] = t;
      benchmark::DoNotOptimize(r->Call());
    }
    equilibrium.block[static_cast<std::size_t>(3 * n + 1)] = t;
    benchmark::DoNotOptimize(equilibrium.Call());
    for (Routine* r : {&liquidWeight, &vapourWeight}) {
      benchmark::DoNotOptimize(r->Call());
      r->Differences(0);
    }
  }
};

// Each size's two sides, printed after the table; the object that prints
// them holds them, so that they are there when it does, at exit.
struct Sizes {
  std::map<int, qvbench::Pair> pairs;
  ~Sizes() {
    if (pairs.empty()) return;
    std::printf(
        "\nPROPS_FLASH2 at its solution, one residual and one Jacobian evaluation, rigorous path, "
        "interleaved with the same routine calls made directly:\n");
    for (const auto& [n, p] : pairs)
      std::printf("  %2d components: %9.0f ns, direct calls %9.0f ns, ratio %.2f (%lld calls a side)\n", n, p.b, p.a,
                  p.Ratio(), static_cast<long long>(p.calls));
  }
} sizes;

void BM_FlashEvaluation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Library();
  Direct d(n);
  if (!d.Ready()) {
    state.SkipWithError("routine libraries not found");
    return;
  }
  Flash f(n);
  if (!f.solved) {
    state.SkipWithError(("the case does not solve: " + f.why).c_str());
    return;
  }
  if (!f.Evaluate(1)) {
    state.SkipWithError("the temperature does not move");
    return;
  }
  QV_PropertyContextPush(n, d.names.data());
  int i = 0, j = 0;
  const std::function<void()> direct = [&] { d.Evaluate(++i); };
  const std::function<void()> flash = [&] { f.Evaluate(++j); };
  const int batch = std::max(1, std::min(qvbench::BatchFor(direct), qvbench::BatchFor(flash)));
  qvbench::Pair& pair = sizes.pairs[n];
  int round = 0;
  for (auto _ : state) qvbench::Round(pair, direct, flash, batch, round++);
  QV_PropertyContextPop();
  state.counters["x_direct"] = pair.Ratio();
  state.counters["direct_ns"] = pair.a;
  state.counters["calls"] = static_cast<double>(pair.calls);
}
BENCHMARK(BM_FlashEvaluation)->Arg(2)->Arg(5)->Arg(10)->Arg(kMost);

}  // namespace
