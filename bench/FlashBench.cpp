// What the two-phase flash costs over the routines it calls: one residual and
// one Jacobian evaluation of PROPS_FLASH2 (equation form, rigorous path)
// against the same routine calls made directly: the two phase-factor calls,
// the calls that depend on the temperature (the vapour's enthalpy and
// density, the liquid's enthalpy and density, the equilibrium terms), and the
// two molar weights, which have no derivatives of their own: a call for the
// residual and one per composition element for the Jacobian's forward
// differences. The temperature moves between evaluations; the phase-factor
// calls, whose inputs stay, are skipped on both sides. Each size
// reports its time per evaluation and its ratio to the direct calls
// ("x_direct"); a summary follows the table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orvexp/Host.h"
#include "orvexp/PropertyContext.h"
#include "orvexp/orvexp.h"
#include "procedures/thermo/ProcedureTemplate.h"
#include "qvcompat/Platform.h"
#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/System.h"

namespace {

using nlohmann::json;

// Light components first, so that every size flashes at 60 °C and 1 bar.
const char* const kComponents[] = {"METHANE", "BENZENE",  "TOLUENE",  "N-HEXANE",        "N-HEPTANE",     "WATER",
                                   "METHANOL", "ETHANOL", "ACETONE", "ETHYL-ACETATE",  "1-BUTANOL",     "ACETIC-ACID",
                                   "NITROGEN", "OXYGEN",  "HYDROGEN", "CARBON-MONOXIDE", "CARBON-DIOXIDE"};
constexpr int kMost = static_cast<int>(sizeof kComponents / sizeof kComponents[0]);

std::string BinDirectory() { return QV_BINARY_DIR "/bin/"; }

qvhost::Loader& Library() {
  static qvhost::Loader loader;
  if (!loader.IsOpen()) {
    loader.Open(qvhost::Loader::DefaultLibraryPath());
    QV_Host::Instance().SetRoutineDirectory(BinDirectory().c_str());
  }
  return loader;
}

// The flash of n components: T, P and Z given.
json FlashCase(int n) {
  json z = json::object(), y = json::object();
  for (int i = 0; i < n; ++i) {
    z[kComponents[i]] = 1.0 / n;
    y[kComponents[i]] = (i == 0 ? 2.0 : 1.0) / (n + 1);
  }
  return {{"model", "PROPS_FLASH2"},
          {"components", std::vector<std::string>(kComponents, kComponents + n)},
          {"set", {{"PROPMODE", "Rigorous"}}},
          {"fix", {{"T", 60.0}, {"P", 1.0}, {"Z", z}}},
          {"guess", {{"VF", 0.3}, {"LF", 0.7}, {"Y", y}}}};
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
  }
  // Moves the temperature a little, then one residual and one Jacobian pass.
  // T is fixed, so it moves as the user moves it: a calculated write would
  // be refused, and the flash would skip every call that depends on T.
  // False when T did not move.
  bool Evaluate(int i) {
    JTValue t;
    t.SetReal(60.0 * (1.0 + 1e-7 * (i & 1)));
    if (T == nullptr || T->AssignUser(t) != 0 || T->Real() != t.Real()) return false;
    QV_ModelType& model = system.Top();
    benchmark::DoNotOptimize(model.Residuals(residuals.data(), 0, 0));
    benchmark::DoNotOptimize(model.Jacobian(jacobian.data(), 0, 0));
    return true;
  }
};

// One routine called as the procedure template calls it: scalar or array
// inputs (sizes), one scalar or array output, with derivatives or not.
struct Routine {
  QV_RoutinePointer routine = nullptr;
  std::vector<int> inputSizes;
  int outputs;
  bool derivatives;
  std::vector<double> block, deriv;
  std::vector<int> dims, inOffsets, outOffsets;
  int inputDims = 0;
  int inputElements = 0;
  double work[256] = {};

  Routine(const char* library, const char* symbol, std::vector<int> sizes, int outputSize, bool withDerivatives)
      : inputSizes(sizes), outputs(outputSize), derivatives(withDerivatives) {
    void* module = qvcompat::OpenLibrary((BinDirectory() + library + qvcompat::ModuleSuffix()).c_str());
    if (module != nullptr) routine = reinterpret_cast<QV_RoutinePointer>(qvcompat::FindSymbol(module, symbol));
    int slot = 0;
    for (int s : inputSizes) {
      inOffsets.push_back(slot + 1);
      if (s > 1 || s == 0) dims.push_back(s);
      slot += s;
    }
    inputElements = slot;
    inputDims = static_cast<int>(dims.size());
    outOffsets.push_back(slot + 1);
    if (outputs > 1) dims.push_back(outputs);
    dims.push_back(0);  // so that the output dimensions have an address
    block.assign(static_cast<std::size_t>(slot + outputs), 0.0);
    deriv.assign(static_cast<std::size_t>(outputs * inputElements + 1), 0.0);
  }
  // The inputs from `values`, element after element.
  void Set(const std::vector<double>& values) {
    for (std::size_t k = 0; k < values.size() && k < block.size(); ++k) block[k] = values[k];
  }
  int Call() {
    int ifail = 1, aux = 0, length = static_cast<int>(deriv.size()) - 1, out = outputs, in = inputElements;
    int type = derivatives ? QV_CALL_DERIVATIVES : QV_CALL_VALUES;
    routine(block.data(), dims.data(), block.data(), dims.data() + inputDims, inOffsets.data(), outOffsets.data(),
            &ifail, &aux, deriv.data(), &length, work, &out, &in, &type);
    return ifail;
  }
  // Forward differences over the inputs from `first` on, a call each.
  void Differences(int first) {
    for (int e = first; e < inputElements; ++e) {
      const double saved = block[static_cast<std::size_t>(e)];
      block[static_cast<std::size_t>(e)] = saved + 1e-6;
      Call();
      block[static_cast<std::size_t>(e)] = saved;
    }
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

// Nanoseconds per evaluation, the flash's and the direct calls', by size; the
// summary after the table, with the ratio at each size and how each side
// grows from 2 components. The times live in the object that prints them, so
// that they are still there when it does, at exit.
struct Times {
  std::map<int, double> flash, direct;
  ~Times() {
    if (flash.empty() || direct.empty()) return;
    std::printf("\nPROPS_FLASH2, one residual and one Jacobian evaluation, rigorous path:\n");
    const double flash2 = flash.begin()->second, direct2 = direct.begin()->second;
    for (const auto& [n, ns] : flash) {
      auto d = direct.find(n);
      if (d == direct.end()) continue;
      std::printf("  %2d components: %9.0f ns, direct calls %9.0f ns, ratio %.2f; growth from 2: %.1fx and %.1fx\n",
                  n, ns, d->second, ns / d->second, ns / flash2, d->second / direct2);
    }
  }
} times;

template <class Body>
double Measure(benchmark::State& state, Body body) {
  int i = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body(++i);
  auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(end - start).count() /
         static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}

void BM_FlashDirectCalls(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Library();
  Direct d(n);
  if (!d.Ready()) {
    state.SkipWithError("routine libraries not found");
    return;
  }
  QV_PropertyContextPush(n, d.names.data());
  times.direct[n] = Measure(state, [&](int i) { d.Evaluate(i); });
  QV_PropertyContextPop();
}
BENCHMARK(BM_FlashDirectCalls)->Arg(2)->Arg(5)->Arg(10)->Arg(kMost);

void BM_FlashEvaluation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Flash f(n);
  if (!f.Evaluate(1)) {
    state.SkipWithError("the temperature does not move");
    return;
  }
  times.flash[n] = Measure(state, [&](int i) { f.Evaluate(i); });
  auto direct = times.direct.find(n);
  if (direct != times.direct.end() && direct->second > 0.0)
    state.counters["x_direct"] = times.flash[n] / direct->second;
}
BENCHMARK(BM_FlashEvaluation)->Arg(2)->Arg(5)->Arg(10)->Arg(kMost);

}  // namespace
