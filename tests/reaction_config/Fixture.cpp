#include "Fixture.h"

#include <cstdio>

#include "qvhost/System.h"
#include "support/Harness.h"

namespace rxncfgtest {

namespace {

// What a round leaves: every model and every value of the tree, as text.
std::string Snapshot(QV_ModelType& top) {
  std::string text;
  qvhost::TreeVisitor visitor;
  visitor.enterModel = [&](QV_ModelType&, const std::vector<std::string>& keys) {
    text += "[";
    for (const std::string& k : keys) text += k + ".";
    text += "]";
  };
  visitor.variable = [&](QV_VarParam& v, const std::vector<std::string>&) {
    text += v.Value().ToText();
    text += v.IsFixed() ? "!" : ";";
  };
  qvhost::WalkTree(top, visitor);
  return text;
}

JTValue ToValue(const json& value) {
  JTValue out;
  if (value.is_string()) {
    out.SetText(value.get<std::string>().c_str());
  } else if (value.is_number_integer()) {
    out.SetInteger(value.get<int>());
  } else if (value.is_number()) {
    out.SetReal(value.get<double>());
  } else if (value.is_array()) {
    const bool texts = value.empty() || value[0].is_string();
    out.SetEmptySet(texts);
    for (const json& member : value) {
      if (texts)
        out += member.get<std::string>().c_str();
      else
        out += member.get<int>();
    }
  }
  return out;
}

void Flatten(const json& values, const std::string& prefix, std::vector<std::pair<std::string, json>>* out) {
  for (const auto& item : values.items()) {
    const std::string path = prefix.empty() ? item.key() : prefix + "." + item.key();
    if (item.value().is_object())
      Flatten(item.value(), path, out);
    else
      out->push_back({path, item.value()});
  }
}

json g_configuration;

template <QV_ModelType* (*Factory)()>
QV_ModelType* WithConfiguration() {
  Configuration(g_configuration);
  return Factory();
}

struct TestFactory {
  const char* name;
  qvhost::ModelFactory factory;
};
const TestFactory kFactories[] = {
    {"CFG_KORRXNCFGMODEL", &WithConfiguration<&KORRXNCFGMODELFactory>},
    {"CFG_KORRXNBASEMODEL", &WithConfiguration<&KORRXNBASEMODELFactory>},
    {"CFG_KORRXNCONTAINER", &WithConfiguration<&KORRXNCONTAINERFactory>},
};

}  // namespace

void FreshHost(const std::vector<std::string>& components) {
  QV_Host& host = QV_Host::Instance();
  host.Reset();
  QV_ComponentList* list = host.AddList("default");
  for (const std::string& c : components) list->AddComponent(c.c_str());
}

int Settle(QV_ModelType& top, std::vector<std::string>* failures) {
  std::string before = Snapshot(top);
  for (int round = 1; round <= 12; ++round) {
    std::vector<QV_ModelType*> order;
    qvhost::TreeVisitor visitor;
    visitor.leaveModel = [&](QV_ModelType& m, const std::vector<std::string>&) { order.push_back(&m); };
    qvhost::WalkTree(top, visitor);
    if (failures != nullptr) failures->clear();
    for (QV_ModelType* m : order) {
      if (m->ExecuteAssignments(0, 0) < 0 && failures != nullptr) failures->push_back(qv::rxn::Label(*m).text);
      m->SetDims();
    }
    std::string after = Snapshot(top);
    if (after == before) return round;
    before = after;
  }
  ADD_FAILURE() << "the tree does not settle in 12 rounds";
  return 12;
}

void Apply(QV_ModelType& top, const json& values) {
  std::vector<std::pair<std::string, json>> entries;
  Flatten(values, "", &entries);
  while (!entries.empty()) {
    std::vector<std::pair<std::string, json>> waiting;
    for (const auto& entry : entries) {
      auto* target = dynamic_cast<QV_VarParam*>(qvhost::FindIn(top, entry.first));
      if (target == nullptr) {
        waiting.push_back(entry);
        continue;
      }
      EXPECT_EQ(target->AssignUser(ToValue(entry.second)), 0) << entry.first;
      if (dynamic_cast<QV_Variable*>(target) != nullptr) {
        JTValue fixed;
        fixed.SetSpec(QV_SPEC_FIXED);
        target->SPEC().AssignUser(fixed);
      }
    }
    Settle(top);
    if (waiting.size() == entries.size()) {
      ADD_FAILURE() << "no such path: " << waiting.front().first;
      return;
    }
    entries = waiting;
  }
}

QV_KORRXNCFG& Configuration(const json& values) {
  auto* cf = static_cast<QV_KORRXNCFG*>(KORRXNCFGFactory());
  // The host owns it from here (its reference is the factory's).
  QV_Host::Instance().AddStructure("IRXNCFG", cf);
  Settle(*cf);
  Apply(*cf, values);
  return *cf;
}

void UseConfiguration(const json& values) {
  static const bool registered = [] {
    for (const TestFactory& f : kFactories) qvtest::RegisterModel(f.name, f.factory);
    return true;
  }();
  (void)registered;
  g_configuration = values;
}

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
