#include "Reactor.h"

#include <utility>

namespace ratetest {

long ClassHolder::ExecuteAssignments(int level, int second) {
  const long base = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  const qv::Assigner a(level, second);
  int subclasses = 0;
  if (IRXNCFG.Dereference() != nullptr && (*IRXNCFG).CLSSET.Contains(ICLS.fv()))
    if (QV_KORCLSPARAMUNION* cls = qv::rxn::Target((*IRXNCFG).CLSPARAM, ICLS.fv()))
      if ("GLHHW" == cls->RXNCLASS) subclasses = cls->NSUBCLS.fv();
  a(SUBCLASSES, qv::rxn::Range(subclasses), 1);
  qv::rxn::EachInteger(SUBCLASSES.fv(), [&](int s) {
    if (QV_GLHHWCLSDIST* model = qv::rxn::Target(GLHHW, s)) a(model->ISUBCLS, s, 2);
  });
  return base;
}

namespace {

json g_configuration;

template <class Law>
QV_ModelType* MakeReactor(const json& configuration) {
  rxncfgtest::Configuration(configuration);
  auto* reactor = qv::New<Reactor<Law>>();
  if (reactor == nullptr) return nullptr;
  reactor->AddRef();
  rxncfgtest::Settle(*reactor);
  return reactor;
}

template <class Law>
QV_ModelType* MakeCurrent() {
  return MakeReactor<Law>(g_configuration);
}

// Reactors that keep their own configuration: a model name per slot, so that
// one table can hold settings of several configurations.
constexpr int kSlots = 48;
json g_slots[kSlots];
int g_used = 0;

template <class Law, int N>
QV_ModelType* MakeSlot() {
  return MakeReactor<Law>(g_slots[N]);
}
template <class Law, std::size_t... N>
qvhost::ModelFactory SlotFactory(int n, std::index_sequence<N...>) {
  constexpr qvhost::ModelFactory factories[] = {&MakeSlot<Law, static_cast<int>(N)>...};
  return factories[n];
}

}  // namespace

void UseConfiguration(const json& values) {
  static const bool registered = [] {
    qvtest::RegisterModel("RX_POWERLAW", &MakeCurrent<QV_POWERLAWRXNRATE>);
    qvtest::RegisterModel("RX_LHHW", &MakeCurrent<QV_LHHWRXNRATE>);
    qvtest::RegisterModel("RX_GLHHW", &MakeCurrent<QV_GLHHWRXNRATE>);
    return true;
  }();
  (void)registered;
  g_configuration = values;
}

json OneReaction(const char* kind, const json& reaction, const json& extra) {
  json c = {{"RXNSET", {"R1"}},
            {"NCLS", 1},
            {"NCONCTYPE", 1},
            {"RXNLIST", {{"1", "R1"}}},
            {"ACTIVECLS", {{"1", kind}}},
            {"RXNCLS", {{"R1,1", 1}, {"R1,2", 1}}},
            {"ACTIVECONCTYPE", {{"1,1", "Vapor"}, {"1,2", "Molarity"}}},
            {"CLSCONCTYPE", {{"1", 1}}},
            {"RXNCONCTYPE", {{"R1", 1}}},
            {"RXNPARAM", {{"R1", reaction}}}};
  c.update(extra);
  return c;
}

json WorkedReaction(const json& extra) {
  json r = {{"ACTIVECOMPS", {"A", "B"}},
            {"EXPONENT", {{"A", 1.0}, {"B", 2.0}}},
            {"PRE_EXP", 2.0},
            {"ACT_ENERGY", 0.01},
            {"TEMP_EXP", 0.5}};
  r.update(extra);
  return r;
}

json State(const json& extra) {
  json c = {{"components", {"A", "B", "C"}},
            {"fix", {{"T", 100.0}, {"DRVFORCE", {{"1", {{"CONC", {{"A", 2.0}, {"B", 3.0}, {"C", 1.0}}}}}}}}}};
  for (const auto& item : extra.items()) {
    if (item.key() == "fix")
      c["fix"].update(item.value());
    else
      c[item.key()] = item.value();
  }
  return c;
}

std::string ReactorWith(const json& values) {
  const int n = g_used++;
  if (n >= kSlots) {
    ADD_FAILURE() << "more than " << kSlots << " reactor configurations";
    return "";
  }
  g_slots[n] = values;
  const std::string kind = values["ACTIVECLS"]["1"].get<std::string>();
  const std::string name = "RX_" + kind + "_" + std::to_string(n);
  const auto slots = std::make_index_sequence<kSlots>();
  qvtest::RegisterModel(name, kind == "LHHW"    ? SlotFactory<QV_LHHWRXNRATE>(n, slots)
                              : kind == "GLHHW" ? SlotFactory<QV_GLHHWRXNRATE>(n, slots)
                                                : SlotFactory<QV_POWERLAWRXNRATE>(n, slots));
  return name;
}

}  // namespace ratetest
