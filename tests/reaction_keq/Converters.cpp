/*
 * Builds the reactor registered under kConverters from a configuration held in a file-level
 * variable. WithTypes composes such a configuration, UseConfiguration stores it, and
 * MakeConverters passes it to the fixture before constructing the reactor. The reactor sizes its
 * converters by the configuration's concentration types and assigns each type's basis and phase to
 * the converter of the same index. UseConfiguration must run before a system is created, since it
 * also registers the model.
 */
#include "Converters.h"

#include <algorithm>

namespace keqtest {

Converters::Converters() : NoEquations(false), CONFIGURATIONS(true), IDRVFORCE(true) {
  Base::Construct();
  qv::Own(this, {{CONFIGURATIONS, "CONFIGURATIONS"},
                 {IRXNCFGMODEL, "IRXNCFGMODEL"},
                 {DRVFORCE, "DRVFORCE"},
                 {IDRVFORCE, "IDRVFORCE"}});
}

void Converters::SetDims() {
  IRXNCFGMODEL.SetDim(CONFIGURATIONS);
  // DRVFORCE takes its size from the configuration model, so it is left alone until IRXNCFG
  // resolves to one.
  if (IRXNCFG.Dereference() != nullptr) DRVFORCE.SetDim((*IRXNCFG).CONCTYPESET);
  Base::SetDims();
}

// The reaction model's statements on its converters: each type's basis and
// phase; ICFG 1 with one configuration model.
long Converters::ExecuteAssignments(int level, int second) {
  const long base = Base::ExecuteAssignments(level - 1, second);
  const qv::Assigner a(level, second);
  a(ICFG, 1, 1);
  a(CONFIGURATIONS, qv::rxn::Range(1), 2);
  // ICFG and CONFIGURATIONS are assigned above this return because they need no configuration
  // model; the assignments below read through it.
  if (IRXNCFG.Dereference() == nullptr) return base;
  QV_KORRXNBASECFG& cf = *IRXNCFG;
  qv::rxn::EachInteger(cf.CONCTYPESET.fv(), [&](int d) {
    QV_MF2CONC* c = qv::rxn::Target(DRVFORCE, d);
    QV_STRINGPARAMETER* phase = qv::rxn::Target(cf.ACTIVECONCTYPE, d, 1);
    QV_STRINGPARAMETER* basis = qv::rxn::Target(cf.ACTIVECONCTYPE, d, 2);
    // A type that lacks its converter, phase or basis entry is skipped, and the other types are
    // still assigned.
    if (c == nullptr || phase == nullptr || basis == nullptr) return;
    a(c->CBASIS, basis->fv(), 3);
    a(c->PHASE, phase->fv(), 4);
  });
  return base;
}

namespace {

json g_configuration;

QV_ModelType* MakeConverters() {
  rxncfgtest::Configuration(g_configuration);
  auto* reactor = qv::New<Converters>();
  if (reactor == nullptr) return nullptr;
  reactor->AddRef();
  rxncfgtest::Settle(*reactor);
  return reactor;
}

}  // namespace

void UseConfiguration(const json& values) {
  static const bool registered = [] {
    qvtest::RegisterModel(kConverters, &MakeConverters);
    return true;
  }();
  (void)registered;
  // Kept for every later build until another call replaces it.
  g_configuration = values;
}

json WithTypes(const std::vector<std::pair<std::string, std::string>>& types) {
  json c = {{"NCLS", 1}, {"NCONCTYPE", static_cast<int>(types.size())}, {"ACTIVECLS", {{"1", "PowerLaw"}}}};
  std::vector<std::string> phases;
  for (std::size_t d = 0; d < types.size(); ++d) {
    const std::string key = std::to_string(d + 1);
    c["ACTIVECONCTYPE"][key + ",1"] = types[d].first;
    c["ACTIVECONCTYPE"][key + ",2"] = types[d].second;
    // Phases keep their order of first appearance: types in Vapor, Liquid, Vapor give three
    // concentration types but two reactions, R1 in Vapor and R2 in Liquid.
    if (std::find(phases.begin(), phases.end(), types[d].first) == phases.end()) phases.push_back(types[d].first);
  }
  for (std::size_t k = 0; k < phases.size(); ++k) {
    const std::string r = "R" + std::to_string(k + 1);
    c["RXNSET"].push_back(r);
    c["RXNLIST"][std::to_string(k + 1)] = r;
    c["RXNCLS"][r + ",1"] = 1;
    c["RXNCLS"][r + ",2"] = 1;
    c["RXNPARAM"][r] = {{"PHASE", phases[k]}};
  }
  return c;
}

}  // namespace keqtest
