/*
 * Turns configurations written as one JSON tree into host cases, and keeps the systems built from
 * them alive while a test uses their structures. Values are first split into settings and fixed
 * data, then wrapped as a "structures" entry, and a model system is built over the current
 * component list. The structure is then looked up in the host by name. The kept systems and the
 * component list are shared state: FreshHost replaces both, and the end of each test drops the
 * systems.
 */
#include "Fixture.h"

#include <memory>

#include "identity/ModelExports.h"

namespace rxncfgtest {

namespace {

std::vector<std::unique_ptr<qvtest::ModelSystem>>& Kept() {
  static std::vector<std::unique_ptr<qvtest::ModelSystem>> systems;
  return systems;
}

// The systems that hold a test's structures go when the test ends, newest
// first (each one's scope goes before the one it was made over), while the
// library is still loaded.
void Release() {
  while (!Kept().empty()) Kept().pop_back();
}
class Releaser : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { Release(); }
};
// Initialising this constant registers the listener before main runs the tests; the test framework
// takes ownership of the listener once it is appended.
const bool kReleasing = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new Releaser);
  return true;
}();

// The list outlives a test: the release at its end drops systems only, so a later test that skips
// FreshHost builds over the components set last.
std::vector<std::string>& Components() {
  static std::vector<std::string> components = {"A", "B", "C"};
  return components;
}

// The configuration's variables, by property name: everything below them is
// data to fix.
bool IsVariable(const std::string& name) {
  static const char* const variables[] = {"PRE_EXP",     "ACT_ENERGY", "TEMP_EXP", "TREF",     "EXPONENT",
                                          "EXPONENTREV", "KEQCOEF",    "DTEQ",     "KADSCOEF", "ADS_POWER",
                                          "AF",          "BF",         "CF",       "DF",       "AR",
                                          "BR",          "CR",         "DR",       "COEF",     "RXNACT"};
  for (const char* v : variables)
    if (name == v) return true;
  return false;
}

// Divides a tree by key while keeping each value's path. For example {"RXNPARAM": {"R1": {"PHASE":
// "Vapor", "PRE_EXP": 2}}} puts PHASE under RXNPARAM.R1 in `set` and PRE_EXP under RXNPARAM.R1 in
// `fix`. A variable's key takes its whole subtree to `fix`. An empty object counts as a setting,
// and branches left empty on one side are not written there.
void Split(const json& values, json& set, json& fix) {
  for (const auto& item : values.items()) {
    if (IsVariable(item.key())) {
      fix[item.key()] = item.value();
    } else if (item.value().is_object() && !item.value().empty()) {
      json s = json::object(), f = json::object();
      Split(item.value(), s, f);
      if (!s.empty()) set[item.key()] = s;
      if (!f.empty()) fix[item.key()] = f;
    } else {
      set[item.key()] = item.value();
    }
  }
}

}  // namespace

void FreshHost(const std::vector<std::string>& components) {
  // The kept systems go before the host is reset, so none of them is torn down after its host
  // state has been cleared.
  Release();
  QV_Host& host = QV_Host::Instance();
  host.Reset();
  QV_ComponentList* list = host.AddList("default");
  for (const std::string& c : components) list->AddComponent(c.c_str());
  Components() = components;
}

json Structures(const json& values, const std::string& name, const std::string& cls) {
  json set = json::object(), fix = json::object();
  Split(values, set, fix);
  return {{name, {{"class", cls}, {"set", set}, {"fix", fix}}}};
}

json ConfigurationCase(const std::string& model, const std::vector<std::string>& components, const json& values,
                       const json& extra) {
  json c = {{"model", model}, {"components", components}, {"structures", Structures(values)}};
  c.merge_patch(extra);
  return c;
}

json ReactorCase(const std::vector<std::string>& components, const json& values, const json& extra) {
  json c = ConfigurationCase("KORRXNCONTAINER", components, values,
                             {{"choose", {{"IRXNMODEL", "KORRXNMODEL"}, {"IRXNCFGMODEL", "KORRXNCFGMODEL"}}},
                              {"set", {{"IMAXCFGS", 1}, {"IRXNMODEL", {{"ICFG", 1}}}}}});
  // Merged last, so `extra` can override the reactor's own choices, such as IMAXCFGS, as well as
  // add to them.
  c.merge_patch(extra);
  return c;
}

QV_ModelType& Made(const std::string& cls, const json& values) {
  // The model only gives the case a tree; it holds nothing of the structure.
  const json c = {
      {"model", "KORRXNBASECFGMODEL"}, {"components", Components()}, {"structures", Structures(values, cls, cls)}};
  Kept().push_back(std::make_unique<qvtest::ModelSystem>(qvtest::kCaseModel, c, qvtest::When::Later));
  EXPECT_TRUE(Kept().back()->Ok()) << Kept().back()->Error();
  QV_ModelType* made = QV_Host::Instance().FindStructure(cls.c_str());
  if (made == nullptr) {
    ADD_FAILURE() << "the host holds no " << cls;
    // A reference must be returned even after the failure is recorded, so a detached object of the
    // class, created once, lets the test run on to its end.
    static QV_ModelType* none = qv::ModelFactoryAt(qv::FindModel(cls.c_str()))();
    return *none;
  }
  return *made;
}

QV_KORRXNCFG& Configuration(const json& values) {
  const json c = ConfigurationCase("KORRXNBASECFGMODEL", Components(), values);
  Kept().push_back(std::make_unique<qvtest::ModelSystem>(qvtest::kCaseModel, c, qvtest::When::Later));
  EXPECT_TRUE(Kept().back()->Ok()) << Kept().back()->Error();
  auto* made = dynamic_cast<QV_KORRXNCFG*>(QV_Host::Instance().FindStructure("IRXNCFG"));
  if (made == nullptr) {
    ADD_FAILURE() << "the host holds no configuration";
    static QV_KORRXNCFG none(true);
    return none;
  }
  return *made;
}

// Needs a Made or Configuration call since the last release; with nothing kept, back() is
// undefined.
qvhost::System& LastHost() { return Kept().back()->Host(); }

QV_VarParam& At(QV_ModelType& top, const std::string& path) {
  auto* v = dynamic_cast<QV_VarParam*>(qvhost::FindIn(top, path));
  if (v == nullptr) {
    ADD_FAILURE() << "no value at " << path;
    static QV_REALVARIABLE none(true);
    return none;
  }
  return *v;
}

}  // namespace rxncfgtest
