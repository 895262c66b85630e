// What a case's size costs in time: reading a case of N and 4N object
// members, reading and setting up (until refused) a case of N and 4N unknown
// keys, and finding N and 4N component lists and structures by name,
// interleaved (Interleave.h); and, on request, the worst cases the limits
// accept, run whole (AcceptedWorst, below). The tests count the same work
// (CaseSize.ReadingAllocatesLinearly, CaseSize.UnknownKeysCostLittleBesideTheirDocument,
// CaseSize.LookUpsCompareAFewNamesEach); the times here are for a run of
// their own, x_size near 4 when linear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Interleave.h"
#include "orvexp/Host.h"
#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/SolveCase.h"
#include "qvhost/Solver.h"
#include "qvhost/System.h"
#include "stemvale/Stemvale.h"
#include "tests/support/ReactionChain.h"

namespace {

// `n` members of an object, each itself an object: "k0": {"a": 1}, ...
std::string CaseOfMembers(int n) {
  std::string text = R"({"model": "SIGNALSELECTOR", "fix": {)";
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + std::string("\"k") + std::to_string(i) + "\": {\"a\": 1}";
  return text + "}}";
}

struct BenchFile {
  BenchFile(const std::string& name, const std::string& text) : path(std::string(QV_BINARY_DIR) + "/bin/" + name) {
    std::ofstream(path, std::ios::binary) << text;
  }
  ~BenchFile() { std::remove(path.c_str()); }
  std::string path;
};

// N against 4N, interleaved; x_size is the ratio of the best batches.
void Sizes(benchmark::State& state, const std::function<void()>& a, const std::function<void()>& b) {
  qvbench::Interleaved(state, a, b, "x_size");
}

void BM_CaseReading(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const BenchFile small("case-size-bench-small.json", CaseOfMembers(n));
  const BenchFile large("case-size-bench-large.json", CaseOfMembers(4 * n));
  Sizes(
      state, [&] { benchmark::DoNotOptimize(qvhost::ReadCase(small.path)); },
      [&] { benchmark::DoNotOptimize(qvhost::ReadCase(large.path)); });
}
BENCHMARK(BM_CaseReading)->Arg(2500);

// `n` keys to fix that the model has not: "k0": 0, ...
std::string CaseOfUnknownKeys(int n) {
  std::string text = R"({"model": "SIGNALSELECTOR", "fix": {)";
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + std::string("\"k") + std::to_string(i) + "\": 0";
  return text + "}}";
}

qvhost::Loader& SelectorLibrary() {
  static qvhost::Loader loader;
  if (!loader.IsOpen()) loader.Open(qvhost::Loader::DefaultLibraryPath());
  return loader;
}

// Read and set up until the first unknown key is refused.
void SetUpRefused(const std::string& path) {
  qvhost::System system(SelectorLibrary());
  try {
    qvhost::SetUpCase(system, qvhost::ReadCase(path));
  } catch (const qvhost::HostError&) {
  }
}

void BM_CaseUnknownKeys(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const BenchFile small("case-size-bench-unknown-small.json", CaseOfUnknownKeys(n));
  const BenchFile large("case-size-bench-unknown-large.json", CaseOfUnknownKeys(4 * n));
  Sizes(
      state, [&] { SetUpRefused(small.path); }, [&] { SetUpRefused(large.path); });
}
BENCHMARK(BM_CaseUnknownKeys)->Arg(25000);

// Lists and structures added in a scope of their own, then all found by
// their names in other letter case.
struct Named {
  explicit Named(int n) {
    QV_Host& host = QV_Host::Instance();
    was = host.CurrentScope();
    scope = host.OpenScope();
    for (int i = 0; i < n; ++i) {
      const std::string name = "name" + std::to_string(i);
      host.AddList(name.c_str());
      host.AddStructure(name.c_str(), new QV_GENERICSTRUCTURE(true));
      upper.push_back("NAME" + std::to_string(i));
    }
    host.ActivateScope(was);
  }
  ~Named() {
    QV_Host& host = QV_Host::Instance();
    host.CloseScope(scope);
    host.ActivateScope(was);
  }
  void FindAll() const {
    QV_Host& host = QV_Host::Instance();
    host.ActivateScope(scope);
    for (const std::string& name : upper) {
      benchmark::DoNotOptimize(host.FindList(name.c_str()));
      benchmark::DoNotOptimize(host.FindStructure(name.c_str()));
    }
    host.ActivateScope(was);
  }
  int was = 0, scope = 0;
  std::vector<std::string> upper;
};

void BM_NameLookUps(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Named small(n), large(4 * n);
  Sizes(
      state, [&] { small.FindAll(); }, [&] { large.FindAll(); });
}
BENCHMARK(BM_NameLookUps)->Arg(500);

// The worst cases the limits accept, each run whole in its own process
// (`QV_BENCH_WORST=1 bin/qvbench --benchmark_filter=AcceptedWorst/Chain`):
// CPU time per run and the process's peak resident size (peak_MB, read
// after the run: one benchmark a process). Registered only when
// QV_BENCH_WORST is set: each takes seconds, the test suite's short run of
// every benchmark would too.

// The peak resident size of this process so far, in MB.
double PeakMegabytes() {
#if defined(__linux__)
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
  std::fclose(status);
  return kb / 1024;
#else
  return 0;
#endif
}

// Set up, built and solved as qvhost runs it, with the answer's
// determinacy check (the solve may stop short); whether it converged.
bool RunCase(const nlohmann::json& document) {
  qvhost::System system(SelectorLibrary());
  qvhost::SetUpCase(system, document);
  system.Build();
  return qvhost::SolveCase(SelectorLibrary(), system, document).result.converged;
}

void Worst(benchmark::State& state, const std::function<void()>& run) {
  for (auto _ : state) run();
  state.counters["peak_MB"] = PeakMegabytes();
}

// A case that must converge: a run that stops short is an error.
void WorstSolved(benchmark::State& state, const nlohmann::json& document) {
  for (auto _ : state)
    if (!RunCase(document)) state.SkipWithError("the case did not converge");
  state.counters["peak_MB"] = PeakMegabytes();
}

// `types` concentration types, each the liquid's fugacity over all 17
// components the routines know, and one reaction: at 232 types the most
// the element limit accepts, and a case that does not converge (the
// fugacity coefficients stop at their bounds), so that Newton takes all its
// iterations.
nlohmann::json FugacityTypes(int types) {
  using nlohmann::json;
  const char* const names[] = {"WATER",          "METHANOL",      "ETHANOL", "1-BUTANOL", "ACETONE",
                               "ACETIC-ACID",    "ETHYL-ACETATE", "BENZENE", "TOLUENE",   "N-HEXANE",
                               "N-HEPTANE",      "NITROGEN",      "OXYGEN",  "HYDROGEN",  "CARBON-MONOXIDE",
                               "CARBON-DIOXIDE", "METHANE"};
  json components = json::array(), z = json::object(), mws = json::object(), phases = json::object();
  for (int i = 0; i < 17; ++i) {
    components.push_back(names[i]);
    z[std::string("Liquid,") + names[i]] = 1.0 / 17;
    mws[names[i]] = 20.0 + i;
  }
  for (int t = 1; t <= types; ++t) {
    phases[std::to_string(t) + ",1"] = "Liquid";
    phases[std::to_string(t) + ",2"] = "Fugacity";
  }
  const std::string a = std::string("Liquid,") + names[0], b = std::string("Liquid,") + names[1];
  json set = {
      {"NCLS", 1},
      {"NCONCTYPE", types},
      {"ACTIVECLS", {{"1", "PowerLaw"}}},
      {"ACTIVECONCTYPE", phases},
      {"CLSCONCTYPE", {{"1", 1}}},
      {"RXNSET", {"R1"}},
      {"RXNLIST", {{"1", "R1"}}},
      {"RXNCLS", {{"R1,1", 1}, {"R1,2", 1}}},
      {"RXNCONCTYPE", {{"R1", 1}}},
      {"RXNPARAM",
       {{"R1",
         {{"PHASE", "Liquid"}, {"ACTIVECOMPS", {names[0]}}, {"REACTANTS", {names[0]}}, {"PRODUCTS", {names[1]}}}}}},
      {"CSTOICH", {{a, {{"ACTIVERXN", {"R1"}}}}, {b, {{"ACTIVERXN", {"R1"}}}}}}};
  json fix = {{"RXNPARAM", {{"R1", {{"PRE_EXP", 1.0}, {"ACT_ENERGY", 0.01}}}}},
              {"CSTOICH", {{a, {{"COEF", {{"R1", -1.0}}}}}, {b, {{"COEF", {{"R1", 1.0}}}}}}}};
  return {
      {"model", "KORRXNCONTAINER"},
      {"components", components},
      {"structures", {{"IRXNCFG", {{"class", "KORRXNCFG"}, {"set", set}, {"fix", fix}}}}},
      {"choose", {{"IRXNMODEL", "KORRXNMODEL"}, {"IRXNCFGMODEL", "KORRXNCFGMODEL"}}},
      {"set", {{"IMAXCFGS", 1}, {"IRXNMODEL.ICFG", 1}}},
      {"fix",
       {{"IRXNMODEL", {{"T", 70.0}, {"P", 5.0}, {"Z", z}, {"RHO", {{"Liquid", 14.0}}}, {"HOLDUP", {{"Liquid", 1.0}}}}},
        {"IRXNCFGMODEL", {{"1", {{"MWS", mws}}}}}}}};
}

// The largest case file: 32 MiB, a million lists (the most a case file may
// hold) and the rest numbers in one list, as wide as the file allows.
std::string MostLists() {
  std::string text = R"({"model": "PROPS_FLASH2", "fix": {"T": [)";
  for (int i = 0; i < 499990; ++i) text += "[[1]],";
  const std::size_t size = std::size_t(32) << 20;
  while (text.size() + 6 < size) text += "1,";
  text.pop_back();
  return text + "]}}";
}

// The most reactions of the chain the case-size limit accepts.
constexpr int kMostChainReactions = 4536;

struct RegisterWorst {
  RegisterWorst() {
    if (std::getenv("QV_BENCH_WORST") == nullptr) return;
    auto add = [](const char* name, std::function<void()> run) {
      benchmark::RegisterBenchmark(name, [run](benchmark::State& state) { Worst(state, run); })
          ->Iterations(1)
          ->Unit(benchmark::kSecond);
    };
    // Each rate law's chain at the most reactions the limits accept,
    // reversible and not: the component balances are rows over a fifth of
    // the reactions, which Newton's LU and the determinacy check take apart.
    // Each document is made when its benchmark runs, so that a run's peak
    // holds its own case and none of the others'.
    for (const char* law : {"PowerLaw", "LHHW", "GLHHW"})
      for (bool reversible : {false, true}) {
        const std::string name = std::string("AcceptedWorst/Chain") + std::to_string(kMostChainReactions) + law +
                                 (reversible ? "Reversible" : "");
        benchmark::RegisterBenchmark(name.c_str(),
                                     [law, reversible](benchmark::State& state) {
                                       WorstSolved(state,
                                                   qvtest::RateLawChainCase(kMostChainReactions, law, reversible));
                                     })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
      }
    // The equilibrium law's chain, whose fixed compositions leave its rates
    // to no equation: it runs until its Jacobian is found singular.
    for (bool reversible : {false, true}) {
      const std::string name = std::string("AcceptedWorst/Chain") + std::to_string(kMostChainReactions) + "Equil" +
                               (reversible ? "Reversible" : "");
      benchmark::RegisterBenchmark(name.c_str(),
                                   [reversible](benchmark::State& state) {
                                     const nlohmann::json document =
                                         qvtest::RateLawChainCase(kMostChainReactions, "Equil", reversible);
                                     Worst(state, [&document] { RunCase(document); });
                                   })
          ->Iterations(1)
          ->Unit(benchmark::kSecond);
    }
    add("AcceptedWorst/FugacityTypes232", [] { RunCase(FugacityTypes(232)); });
    add("AcceptedWorst/CaseFileOfMostLists", [] {
      static const BenchFile file("case-size-bench-lists.json", MostLists());
      try {
        qvhost::System system(SelectorLibrary());
        qvhost::SetUpCase(system, qvhost::ReadCase(file.path));
      } catch (const qvhost::HostError&) {
      }
    });
    add("AcceptedWorst/LongStructuresName", [] {
      std::string name;
      while (name.size() < (std::size_t(32) << 20) - 64) name += "a/";
      try {
        qvhost::System system(SelectorLibrary());
        qvhost::SetUpCase(system, {{"model", "PROPS_FLASH2"}, {"structures", name}});
      } catch (const qvhost::HostError&) {
      }
    });
  }
} g_registerWorst;

}  // namespace
