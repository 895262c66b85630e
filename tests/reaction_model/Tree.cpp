#include "Tree.h"

namespace treetest {

namespace {

json g_configuration;

QV_ModelType* MakeTree() {
  rxncfgtest::Configuration(g_configuration);
  auto* container = static_cast<QV_KORRXNCONTAINER*>(KORRXNCONTAINERFactory());
  if (container == nullptr) return nullptr;
  auto* configurations = qv::New<QV_ARRAY_I<QV_KORRXNCFGMODEL, QV_KORRXNCFGMODEL>>();
  QV_ModelType* model = KORRXNMODELFactory();
  if (configurations == nullptr || model == nullptr) return container;
  container->IRXNCFGMODEL.SetVirtualLink(configurations, true);
  container->IRXNMODEL.SetVirtualLink(model, true);
  rxncfgtest::Apply(*container, {{"IMAXCFGS", 1}, {"IRXNMODEL", {{"ICFG", 1}}}});
  return container;
}

}  // namespace

void UseConfiguration(const json& values) {
  static const bool registered = [] {
    qvtest::RegisterModel(kTree, &MakeTree);
    return true;
  }();
  (void)registered;
  g_configuration = values;
}

json Case(const std::vector<std::string>& components, const json& extra) {
  json c = extra;
  c["components"] = components;
  return c;
}

QV_KORRXNMODEL& ReactionModel(qvtest::ModelSystem& s) {
  return static_cast<QV_KORRXNMODEL&>(*static_cast<QV_KORRXNCONTAINER&>(s.Model()).IRXNMODEL.VirtualLink());
}

QV_KORRXNPARAMUNION& Parameters(const char* reaction) {
  auto* cf = dynamic_cast<QV_KORRXNCFG*>(QV_Host::Instance().FindStructure("IRXNCFG"));
  return cf->RXNPARAM(reaction);
}

}  // namespace treetest
