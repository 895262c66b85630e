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

#include "models/reactions/ReactionModel.h"
#include "orvexp/Host.h"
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

// ExecuteAssignments and SetDims on every model of a tree, sub-objects
// first, round after round: the configuration's sets size the arrays whose
// elements bring sets of their own.
void Settle(QV_ModelType& top) {
  for (int round = 0; round < 8; ++round) {
    std::vector<QV_ModelType*> order;
    qvhost::TreeVisitor visitor;
    visitor.leaveModel = [&](QV_ModelType& m, const std::vector<std::string>&) { order.push_back(&m); };
    qvhost::WalkTree(top, visitor);
    for (QV_ModelType* m : order) {
      m->ExecuteAssignments(0, 0);
      m->SetDims();
    }
  }
}

JTValue Text(const std::string& s) {
  JTValue v;
  v.SetText(s.c_str());
  return v;
}
JTValue Number(double x) {
  JTValue v;
  v.SetReal(x);
  return v;
}
JTValue Integer(int i) { return Number(i); }
JTValue Texts(const std::vector<std::string>& members) {
  JTValue v;
  v.SetEmptySet(true);
  for (const std::string& m : members) v += m.c_str();
  return v;
}

// The user's value at `path` below `top`; a variable given a number is fixed.
void Give(QV_ModelType& top, const std::string& path, const JTValue& value) {
  auto* target = dynamic_cast<QV_VarParam*>(qvhost::FindIn(top, path));
  if (target == nullptr) {
    std::fprintf(stderr, "reaction benchmark: no %s\n", path.c_str());
    return;
  }
  target->AssignUser(value);
  if (dynamic_cast<QV_Variable*>(target) != nullptr) {
    JTValue fixed;
    fixed.SetSpec(QV_SPEC_FIXED);
    target->SPEC().AssignUser(fixed);
  }
}

int g_reactions = 1;

// The configuration of g_reactions reactions, as the host's IRXNCFG.
void Configure() {
  auto* cf = static_cast<QV_KORRXNCFG*>(KORRXNCFGFactory());
  QV_Host::Instance().AddStructure("IRXNCFG", cf);
  std::vector<std::string> reactions;
  for (int r = 0; r < g_reactions; ++r) reactions.push_back(Reaction(r));
  Give(*cf, "RXNSET", Texts(reactions));
  Give(*cf, "NCLS", Integer(1));
  Give(*cf, "NCONCTYPE", Integer(1));
  Settle(*cf);
  Give(*cf, "ACTIVECLS.1", Text("PowerLaw"));
  Give(*cf, "ACTIVECONCTYPE.1,1", Text("Vapor"));
  Give(*cf, "ACTIVECONCTYPE.1,2", Text("Molarity"));
  Give(*cf, "CLSCONCTYPE.1", Integer(1));
  for (int r = 0; r < g_reactions; ++r) {
    const std::string name = Reaction(r);
    Give(*cf, "RXNLIST." + std::to_string(r + 1), Text(name));
    Give(*cf, "RXNCLS." + name + ",1", Integer(1));
    Give(*cf, "RXNCLS." + name + ",2", Integer(1));
    Give(*cf, "RXNCONCTYPE." + name, Integer(1));
    Give(*cf, "RXNPARAM." + name + ".ACTIVECOMPS", Texts({Component(r)}));
    Give(*cf, "RXNPARAM." + name + ".REACTANTS", Texts({Component(r)}));
    Give(*cf, "RXNPARAM." + name + ".PRODUCTS", Texts({Component(r + 1)}));
  }
  Settle(*cf);
  for (int j = 0; j < kComponents; ++j) {
    std::vector<std::string> taking;
    for (int r = 0; r < g_reactions; ++r)
      if (r % kComponents == j || (r + 1) % kComponents == j) taking.push_back(Reaction(r));
    Give(*cf, "CSTOICH.Vapor," + Component(j) + ".ACTIVERXN", Texts(taking));
  }
  Settle(*cf);
  for (int r = 0; r < g_reactions; ++r) {
    const std::string name = Reaction(r);
    Give(*cf, "RXNPARAM." + name + ".PRE_EXP", Number(1.0 + 0.01 * r));
    Give(*cf, "RXNPARAM." + name + ".ACT_ENERGY", Number(0.01));
    Give(*cf, "CSTOICH.Vapor," + Component(r) + ".COEF." + name, Number(-1.0));
    Give(*cf, "CSTOICH.Vapor," + Component(r + 1) + ".COEF." + name, Number(1.0));
  }
  Settle(*cf);
}

// The container with its reaction model and one configuration model.
QV_ModelType* MakeTree() {
  Configure();
  auto* container = static_cast<QV_KORRXNCONTAINER*>(KORRXNCONTAINERFactory());
  container->IRXNCFGMODEL.SetVirtualLink(qv::New<QV_ARRAY_I<QV_KORRXNCFGMODEL, QV_KORRXNCFGMODEL>>(), true);
  container->IRXNMODEL.SetVirtualLink(KORRXNMODELFactory(), true);
  Give(*container, "IMAXCFGS", Integer(1));
  Give(*container, "IRXNMODEL.ICFG", Integer(1));
  Settle(*container);
  return container;
}

json TreeCase() {
  std::vector<std::string> components;
  json z = json::object(), mws = json::object();
  for (int j = 0; j < kComponents; ++j) {
    components.push_back(Component(j));
    z["Vapor," + Component(j)] = 1.0 / kComponents;
    mws[Component(j)] = 20.0 + j;
  }
  return {{"components", components},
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
    g_reactions = reactions;
    system.AddFactory("RXN_TREE", &MakeTree);
    qvhost::SetUpCase(system, TreeCase(), "RXN_TREE");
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
