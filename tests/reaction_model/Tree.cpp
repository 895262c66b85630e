/*
 * Case passes on whatever configuration UseConfiguration last stored, so that call comes first.
 * ReactionModel and Parameters downcast what the system's model and the host hold, and return
 * references into them rather than copies.
 */
#include "Tree.h"

namespace treetest {

namespace {

json g_configuration;

}  // namespace

void UseConfiguration(const json& values) { g_configuration = values; }

json Case(const std::vector<std::string>& components, const json& extra) {
  return rxncfgtest::ReactorCase(components, g_configuration, extra);
}

QV_KORRXNMODEL& ReactionModel(qvtest::ModelSystem& s) {
  return static_cast<QV_KORRXNMODEL&>(*static_cast<QV_KORRXNCONTAINER&>(s.Model()).IRXNMODEL.VirtualLink());
}

QV_KORRXNPARAMUNION& Parameters(const char* reaction) {
  auto* cf = dynamic_cast<QV_KORRXNCFG*>(QV_Host::Instance().FindStructure("IRXNCFG"));
  return cf->RXNPARAM(reaction);
}

}  // namespace treetest
