#include "Reactor.h"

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
QV_ModelType* MakeReactor() {
  rxncfgtest::Configuration(g_configuration);
  auto* reactor = qv::New<Reactor<Law>>();
  if (reactor == nullptr) return nullptr;
  reactor->AddRef();
  rxncfgtest::Settle(*reactor);
  return reactor;
}

}  // namespace

void UseConfiguration(const json& values) {
  static const bool registered = [] {
    qvtest::RegisterModel("RX_POWERLAW", &MakeReactor<QV_POWERLAWRXNRATE>);
    qvtest::RegisterModel("RX_LHHW", &MakeReactor<QV_LHHWRXNRATE>);
    qvtest::RegisterModel("RX_GLHHW", &MakeReactor<QV_GLHHWRXNRATE>);
    return true;
  }();
  (void)registered;
  g_configuration = values;
}

}  // namespace ratetest
