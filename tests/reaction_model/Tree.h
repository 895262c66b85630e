// The reaction model in the library's own tree, as a case places it: a
// container whose reaction model is a KORRXNMODEL and whose one
// configuration model is a KORRXNCFGMODEL (IMAXCFGS and ICFG 1), over the
// configuration the test gives, all set up by the host from the case. Below
// the reaction model everything is the library's: converters, distributor,
// class holders, dispatchers and the rate models they hold.
#pragma once

#include <string>
#include <vector>

#include "../reaction_config/Fixture.h"
#include "models/reactions/model/ReactionModel.h"
#include "support/Harness.h"

namespace treetest {

using rxncfgtest::json;

// The tree's model is the one its case names; the cases made from now on
// are over the configuration `values`.
constexpr const char* kTree = qvtest::kCaseModel;
void UseConfiguration(const json& values);

// A case of the tree over `components`, with `extra`'s sections.
json Case(const std::vector<std::string>& components, const json& extra = json::object());

// The reaction model of a built tree, and RXNPARAM(reaction) of the host's
// configuration (to write what a case cannot).
QV_KORRXNMODEL& ReactionModel(qvtest::ModelSystem& s);
QV_KORRXNPARAMUNION& Parameters(const char* reaction);

// A statement of an enclosing level: not held to the valid set.
inline void Write(QV_VarParamProp& target, const char* text) {
  QV_Value v(text, 0u, 9, 1);
  target.Assign(&v);
}

// The messages that reached a system while `code` ran.
template <class F>
std::vector<std::string> MessagesOf(qvtest::ModelSystem& s, F&& code) {
  const std::size_t before = s.Messages().size();
  code();
  std::vector<std::string> all = s.Messages();
  return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
}

}  // namespace treetest
