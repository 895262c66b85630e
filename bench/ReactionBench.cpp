// What the reaction model costs: one residual and one Jacobian evaluation of
// the whole tree (configuration model, reaction model, converter and
// distributor, class holder, dispatchers and power-law rate models) of N
// irreversible reactions over 10 components, for N = 1, 2, 5, 10 and 20.
// Each reaction turns one component into the next on the molarity of the
// vapour. The summary gives the cost per reaction and the ratio of 20
// reactions to 10 (about 2 when the cost grows linearly).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qvhost/Case.h"
#include "qvhost/Loader.h"
#include "qvhost/System.h"

namespace {

using nlohmann::json;

constexpr int kComponents = 10;

std::string Component(int i) { return "C" + std::to_string(i % kComponents + 1); }
std::string Reaction(int r) { return "R" + std::to_string(r + 1); }

qvhost::Loader& ReactionLibrary() {
  static qvhost::Loader loader;
  if (!loader.IsOpen()) loader.Open(qvhost::Loader::DefaultLibraryPath());
  return loader;
}

// The case of N reactions as the host reads it: the configuration under
// "structures", the container's reaction model and configuration model
// chosen, the vapour's state.
json TreeCase(int reactions) {
  std::vector<std::string> components, names;
  json z = json::object(), mws = json::object();
  for (int j = 0; j < kComponents; ++j) {
    components.push_back(Component(j));
    z["Vapor," + Component(j)] = 1.0 / kComponents;
    mws[Component(j)] = 20.0 + j;
  }
  json set = {{"NCLS", 1},
              {"NCONCTYPE", 1},
              {"ACTIVECLS", {{"1", "PowerLaw"}}},
              {"ACTIVECONCTYPE", {{"1,1", "Vapor"}, {"1,2", "Molarity"}}},
              {"CLSCONCTYPE", {{"1", 1}}}};
  json fix = json::object();
  for (int r = 0; r < reactions; ++r) {
    const std::string name = Reaction(r);
    names.push_back(name);
    set["RXNLIST"][std::to_string(r + 1)] = name;
    set["RXNCLS"][name + ",1"] = 1;
    set["RXNCLS"][name + ",2"] = 1;
    set["RXNCONCTYPE"][name] = 1;
    set["RXNPARAM"][name] = {
        {"ACTIVECOMPS", {Component(r)}}, {"REACTANTS", {Component(r)}}, {"PRODUCTS", {Component(r + 1)}}};
    fix["RXNPARAM"][name] = {{"PRE_EXP", 1.0 + 0.01 * r}, {"ACT_ENERGY", 0.01}};
    fix["CSTOICH"]["Vapor," + Component(r)]["COEF"][name] = -1.0;
    fix["CSTOICH"]["Vapor," + Component(r + 1)]["COEF"][name] = 1.0;
  }
  set["RXNSET"] = names;
  for (int j = 0; j < kComponents; ++j) {
    json taking = json::array();
    for (int r = 0; r < reactions; ++r)
      if (r % kComponents == j || (r + 1) % kComponents == j) taking.push_back(Reaction(r));
    set["CSTOICH"]["Vapor," + Component(j)]["ACTIVERXN"] = taking;
  }
  return {{"model", "KORRXNCONTAINER"},
          {"components", components},
          {"structures", {{"IRXNCFG", {{"class", "KORRXNCFG"}, {"set", set}, {"fix", fix}}}}},
          {"choose", {{"IRXNMODEL", "KORRXNMODEL"}, {"IRXNCFGMODEL", "KORRXNCFGMODEL"}}},
          {"set", {{"IMAXCFGS", 1}, {"IRXNMODEL.ICFG", 1}}},
          {"fix",
           {{"IRXNMODEL",
             {{"T", 150.0}, {"P", 5.0}, {"Z", z}, {"RHO", {{"Vapor", 0.5}}}, {"HOLDUP", {{"Vapor", 1.0}}}}},
            {"IRXNCFGMODEL", {{"1", {{"MWS", mws}}}}}}}};
}

// The tree of N reactions built by the host and evaluated as it evaluates:
// every model's residuals, then every model's Jacobian values.
struct Tree {
  qvhost::System system{ReactionLibrary()};
  QV_VarParam* T = nullptr;
  explicit Tree(int reactions) {
    qvhost::SetUpCase(system, TreeCase(reactions));
    system.Build();
    T = dynamic_cast<QV_VarParam*>(system.Find("IRXNMODEL.T"));
  }
  void Evaluate(int i) {
    T->SetCurrentValue(150.0 * (1.0 + 1e-7 * (i & 1)));
    benchmark::DoNotOptimize(system.Residuals());
    benchmark::DoNotOptimize(system.JacobianValues());
  }
};

// The time per evaluation by number of reactions, and the summary after
// the table (the map is the summary's own, so that it outlives nothing it
// reads).
struct Summary {
  std::map<int, double> times;
  ~Summary() {
    if (times.empty()) return;
    std::printf("\nKORRXNMODEL over 10 components, one residual and one Jacobian evaluation:\n");
    for (const auto& [n, ns] : times) std::printf("  %2d reactions: %9.0f ns, %8.0f ns per reaction\n", n, ns, ns / n);
    const auto ten = times.find(10), twenty = times.find(20);
    if (ten != times.end() && twenty != times.end() && ten->second > 0.0)
      std::printf("  20 reactions / 10 reactions: %.2f\n", twenty->second / ten->second);
  }
} summary;

void BM_ReactionModelEvaluation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  try {
    Tree tree(n);
    int i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) tree.Evaluate(++i);
    const auto end = std::chrono::steady_clock::now();
    summary.times[n] = std::chrono::duration<double, std::nano>(end - start).count() /
                 static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["equations"] = tree.system.Equations();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ReactionModelEvaluation)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20);


}  // namespace
