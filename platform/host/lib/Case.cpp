#include "qvhost/Case.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "Components.h"
#include "qvcompat/Platform.h"
#include "qvcompat/Tools.h"

namespace qvhost {

const char* const kDefaultListName = "GLOBAL";

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& place, const std::string& what) {
  throw HostError("case: " + place + ": " + what);
}

const char* const kKeys[] = {"model", "components", "component_options", "component_lists",
                             "globals", "set", "fix", "guess"};

enum class Section { Set, Fix, Guess };

const char* Missing(Section section) { return section == Section::Set ? "no such property" : "no such variable"; }

std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", x);
  return text;
}

// A JSON value as a host value: numbers, texts, true/false, and lists of
// texts or of integers as sets.
JTValue ToValue(const json& value, const std::string& place) {
  JTValue out;
  if (value.is_number_integer()) {
    long long i = value.get<long long>();
    if (i >= -2147483647LL - 1 && i <= 2147483647LL)
      out.SetInteger(static_cast<int>(i));
    else
      out.SetReal(static_cast<double>(i));
  } else if (value.is_number()) {
    out.SetReal(value.get<double>());
  } else if (value.is_string()) {
    out.SetText(value.get<std::string>().c_str());
  } else if (value.is_boolean()) {
    out.SetLogical(value.get<bool>());
  } else if (value.is_array()) {
    bool texts = value.empty() || value.front().is_string();
    out.SetEmptySet(texts);
    for (const json& member : value) {
      if (texts && member.is_string()) {
        out += member.get<std::string>().c_str();
      } else if (!texts && member.is_number_integer() && member.get<long long>() >= -2147483647LL - 1 &&
                 member.get<long long>() <= 2147483647LL) {
        out += static_cast<int>(member.get<long long>());
      } else {
        Fail(place, "a list holds texts or integers, all of one kind");
      }
    }
  } else {
    Fail(place, "needs a value, not " + value.dump());
  }
  return out;
}

const char* KindWanted(unsigned short kind) {
  switch (kind) {
    case QV_VT_REAL: return "a number";
    case QV_VT_INTEGER: return "an integer";
    case QV_VT_LOGICAL: return "true or false";
    case QV_VT_SPEC: return "a specification";
    case QV_VT_TEXT: return "a text";
    case QV_VT_STRSET: return "a list of texts";
    case QV_VT_INTSET: return "a list of integers";
    default: return "another kind of value";
  }
}

// Says why the property refused the user's value.
[[noreturn]] void Refused(int status, const QV_VarParamProp& target, const JTValue& value,
                          const std::string& place) {
  if (status == -1) Fail(place, std::string("a value of the wrong kind: ") + KindWanted(target.Kind()) + " expected");
  const auto* owner = dynamic_cast<const QV_VarParam*>(&target);
  unsigned short kind = value.ValueType();
  if (owner != nullptr && (kind == QV_VT_REAL || kind == QV_VT_INTEGER))
    Fail(place, Number(value.Real()) + " lies outside the bounds [" + Number(owner->QV_LOWERValue()) + ", " +
                    Number(owner->QV_UPPERValue()) + "]");
  if (owner != nullptr && kind == QV_VT_TEXT)
    Fail(place, std::string("\"") + value.String() + "\" is not one of the valid values " +
                    owner->QV_VALIDValue().ToText());
  Fail(place, std::string("the value ") + value.ToText() + " is refused");
}

void AssignUser(QV_VarParamProp& target, const JTValue& value, const std::string& place) {
  int status = target.AssignUser(value);
  if (status < 0) Refused(status, target, value, place);
}

void ApplyValue(QV_Containable& target, const json& value, const std::string& place, Section section) {
  if (section == Section::Set) {
    if (auto* list = dynamic_cast<QV_COMPONENTLISTNAME*>(&target)) {
      if (!value.is_string()) Fail(place, "needs the name of a component list");
      std::string name = value.get<std::string>();
      if (QV_Host::Instance().FindList(name.c_str()) == nullptr) Fail(place, "no component list " + name);
      list->SetListName(name.c_str());
      return;
    }
    auto* parameter = dynamic_cast<QV_VarParam*>(&target);
    if (parameter == nullptr) Fail(place, "cannot be set");
    if (dynamic_cast<QV_Variable*>(parameter) != nullptr)
      Fail(place, "is a variable: give its value under fix or guess");
    AssignUser(*parameter, ToValue(value, place), place);
    return;
  }
  auto* variable = dynamic_cast<QV_Variable*>(&target);
  if (variable == nullptr) Fail(place, "is not a variable");
  if (!value.is_number()) Fail(place, "needs a number");
  if (section == Section::Guess && variable->IsFixed()) Fail(place, "is fixed: give its value under fix");
  JTValue number;
  number.SetReal(value.get<double>());
  AssignUser(*variable, number, place);
  if (section == Section::Fix) {
    JTValue spec;
    spec.SetSpec(QV_SPEC_FIXED);
    AssignUser(variable->SPEC(), spec, place + ".SPEC");
  }
}

void ApplyTo(QV_Containable& target, const json& value, const std::string& place, Section section) {
  const bool composite = target.IsAnArray() || target.IsModel();
  if (value.is_object()) {
    if (!composite) Fail(place, "takes a value, not an object");
    for (const auto& item : value.items()) {
      const std::string inner = place + "." + item.key();
      QV_Containable* child = FindIn(target, item.key());
      if (child == nullptr) Fail(inner, Missing(section));
      ApplyTo(*child, item.value(), inner, section);
    }
    return;
  }
  if (composite) Fail(place, "holds several values: give them as an object");
  ApplyValue(target, value, place, section);
}

const json* SectionOf(const json& document, const char* name) {
  auto found = document.find(name);
  if (found == document.end()) return nullptr;
  if (!found->is_object()) Fail(name, "needs an object");
  return &*found;
}

// Applies one section. With `deferred`, entries that are not a plain value at
// a path found now are kept there for later (sizes may change first).
void ApplySection(System& system, const json& document, const char* name, Section section,
                  std::vector<std::string>* deferred, const std::vector<std::string>* only = nullptr) {
  const json* entries = SectionOf(document, name);
  if (entries == nullptr) return;
  for (const auto& item : entries->items()) {
    if (only != nullptr && std::find(only->begin(), only->end(), item.key()) == only->end()) continue;
    const std::string place = std::string(name) + "." + item.key();
    QV_Containable* target = system.Find(item.key());
    if (deferred != nullptr && (target == nullptr || item.value().is_object())) {
      deferred->push_back(item.key());
      continue;
    }
    if (target == nullptr) Fail(place, Missing(section));
    ApplyTo(*target, item.value(), place, section);
  }
}

std::vector<std::string> Names(const json& list, const std::string& place) {
  if (!list.is_array()) Fail(place, "needs a list of names");
  std::vector<std::string> names;
  for (const json& entry : list) {
    if (!entry.is_string() || entry.get<std::string>().empty()) Fail(place, "needs a list of names");
    std::string text = entry.get<std::string>();
    for (const std::string& earlier : names)
      if (qvcompat::StrICmp(earlier.c_str(), text.c_str()) == 0) Fail(place, text + " is given twice");
    names.push_back(text);
  }
  return names;
}

void LoadComponents(const json& document) {
  QV_Host& host = QV_Host::Instance();
  std::vector<std::string> components;
  auto found = document.find("components");
  const bool haveComponents = found != document.end();
  if (haveComponents) {
    components = Names(*found, "components");
    QV_ComponentList* list = host.AddList(kDefaultListName);
    for (const std::string& name : components) list->AddComponent(name.c_str());
  }
  if (const json* options = SectionOf(document, "component_options")) {
    if (!haveComponents) Fail("component_options", "needs components");
    QV_ComponentList* list = host.FindList(kDefaultListName);
    for (const auto& item : options->items()) {
      const std::string place = "component_options." + item.key();
      if (!item.value().is_array() && !item.value().is_string()) Fail(place, "needs a list");
      list->SetOption(item.key().c_str(), ToValue(item.value(), place));
    }
  }
  if (const json* lists = SectionOf(document, "component_lists")) {
    if (!haveComponents) Fail("component_lists", "needs components");
    for (const auto& item : lists->items()) {
      const std::string place = "component_lists." + item.key();
      if (item.key().empty() || host.FindList(item.key().c_str()) != nullptr) Fail(place, "names a list already");
      std::vector<std::string> members = Names(item.value(), place);
      for (const std::string& member : members) {
        bool known = false;
        for (const std::string& c : components) known = known || qvcompat::StrICmp(c.c_str(), member.c_str()) == 0;
        if (!known) Fail(place, "unknown component " + member);
      }
      QV_ComponentList* list = host.AddList(item.key().c_str());
      for (const std::string& member : members) list->AddComponent(member.c_str());
    }
  }
}

}  // namespace

json ReadCase(const std::string& path) {
  if (qvcompat::IsDirectory(path.c_str())) throw HostError("case: " + path + " is a directory, not a case file");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw HostError("case: cannot read " + path);
  std::stringstream buffer;
  buffer << file.rdbuf();
  const std::string text = buffer.str();
  try {
    return json::parse(text);
  } catch (const json::parse_error& error) {
    // The parser counts bytes; a person counts lines and columns.
    const std::size_t at = std::min<std::size_t>(error.byte > 0 ? error.byte - 1 : 0, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string what = error.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 9: syntax error ...": keep the reason.
    const std::size_t reason = what.find(": ");
    if (reason != std::string::npos) what = what.substr(reason + 2);
    throw HostError("case: " + path + " is not valid JSON: line " + std::to_string(line) + ", column " +
                    std::to_string(column) + ": " + what);
  }
}

std::vector<std::string> CompositionWarnings(System& system) {
  // Per one-index array of mole or mass fractions: the sum, and whether every
  // element is fixed.
  struct Composition {
    std::string path;
    double sum = 0.0;
    bool allFixed = true;
  };
  std::vector<Composition> seen;
  std::map<const QV_Containable*, std::size_t> index;
  TreeVisitor visitor;
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    auto* array = dynamic_cast<const QV_Matrix*>(value.Owner());
    const std::string quantity = value.PhysicalQuantity() ? value.PhysicalQuantity() : "";
    if (array == nullptr || array->Dimensions() != 1 || keys.size() < 2 ||
        (quantity != "MoleFraction" && quantity != "MassFraction"))
      return;
    auto found = index.find(array);
    if (found == index.end()) {
      std::string path;
      for (std::size_t i = 0; i + 1 < keys.size(); ++i) path += (i ? "." : "") + keys[i];
      found = index.emplace(array, seen.size()).first;
      seen.push_back({path});
    }
    Composition& c = seen[found->second];
    c.sum += value.Real();
    c.allFixed = c.allFixed && value.IsFixed();
  };
  WalkTree(system.Top(), visitor);
  std::vector<std::string> warnings;
  for (const Composition& c : seen)
    if (c.allFixed && std::fabs(c.sum - 1.0) > 1e-6)
      warnings.push_back("the fixed composition " + c.path + " sums to " + Number(c.sum) + ", not 1");
  return warnings;
}

namespace {

// The first integer of the case's settings past `limit`, with its place.
bool LargeInteger(const json& value, const std::string& place, long long limit, std::string* found) {
  if (value.is_number_integer()) {
    if (value.get<long long>() <= limit) return false;
    *found = place + ": " + value.dump();
    return true;
  }
  if (value.is_object())
    for (const auto& item : value.items())
      if (LargeInteger(item.value(), place + "." + item.key(), limit, found)) return true;
  return false;
}

// Settles the system; a set refused for its size is blamed on the case's
// integer that asked for it.
void SettleSizes(System& system, const json& document) {
  try {
    system.Settle();
  } catch (const HostError& error) {
    std::string found;
    for (const char* section : {"globals", "set"}) {
      auto entries = document.find(section);
      if (entries != document.end() && LargeInteger(*entries, section, QV_LARGEST_SET, &found))
        throw HostError("case: " + found + " would size an array past the limit of " +
                        std::to_string(QV_LARGEST_SET) + " elements");
    }
    throw;
  }
}

}  // namespace

void CheckComponentNames(const json& document) {
  if (!document.is_object()) return;
  auto found = document.find("components");
  if (found == document.end()) return;
  for (const std::string& name : Names(*found, "components")) {
    if (qvr::FindComponent(name.c_str()) >= 0) continue;
    std::string known;
    for (const qvr::Component& c : qvr::Components()) known += (known.empty() ? "" : ", ") + c.name;
    Fail("components", "unknown component " + name + "; the routines know " + known);
  }
}

void SetUpCase(System& system, const json& document, const std::string& model) {
  if (!document.is_object()) throw HostError("case: needs a JSON object");
  for (const auto& item : document.items()) {
    bool known = false;
    for (const char* key : kKeys) known = known || item.key() == key;
    if (!known) throw HostError("case: unknown key \"" + item.key() + "\"");
  }
  std::string name = model;
  if (name.empty()) {
    auto found = document.find("model");
    if (found == document.end()) Fail("model", "missing");
    if (!found->is_string()) Fail("model", "needs the model's name");
    name = found->get<std::string>();
  }

  LoadComponents(document);
  try {
    system.Create(name);
  } catch (const HostError& error) {
    Fail("model", error.what());
  }
  system.Settle();

  if (const json* globals = SectionOf(document, "globals")) {
    for (const auto& item : globals->items()) {
      const std::string place = "globals." + item.key();
      QV_VarParamProp* global = system.FindGlobal(item.key());
      if (global == nullptr) Fail(place, "no such global parameter");
      AssignUser(*global, ToValue(item.value(), place), place);
    }
  }
  std::vector<std::string> later;
  ApplySection(system, document, "set", Section::Set, &later);
  SettleSizes(system, document);
  ApplySection(system, document, "set", Section::Set, nullptr, &later);
  ApplySection(system, document, "fix", Section::Fix, nullptr);
  ApplySection(system, document, "guess", Section::Guess, nullptr);
  SettleSizes(system, document);
}

namespace {

// Builds a nested object from paths that come in walk order. Members are
// appended, not looked up (a JSON object searches its members one by one),
// and the objects of the last path are kept open, so that n paths cost
// about n.
class PathTree {
 public:
  nlohmann::ordered_json& Leaf(const std::vector<std::string>& keys) {
    std::size_t depth = 0;
    while (depth < open_.size() && depth + 1 < keys.size() && open_[depth].first == keys[depth]) ++depth;
    open_.resize(depth);
    nlohmann::ordered_json* at = depth == 0 ? &root_ : open_[depth - 1].second;
    for (std::size_t i = depth; i + 1 < keys.size(); ++i) {
      at = &Append(*at, keys[i]);
      open_.emplace_back(keys[i], at);
    }
    return Append(*at, keys.back());
  }
  nlohmann::ordered_json Take() { return std::move(root_); }

 private:
  // A walk reaches each object once, so a key is never appended twice.
  static nlohmann::ordered_json& Append(nlohmann::ordered_json& object, const std::string& key) {
    if (!object.is_object()) object = nlohmann::ordered_json::object();
    auto& members = object.get_ref<nlohmann::ordered_json::object_t&>();
    members.emplace_back(key, nullptr);
    return members.back().second;
  }

  nlohmann::ordered_json root_ = nlohmann::ordered_json::object();
  std::vector<std::pair<std::string, nlohmann::ordered_json*>> open_;
};

}  // namespace

nlohmann::ordered_json VariablesJson(System& system) {
  PathTree tree;
  TreeVisitor visitor;
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    if (dynamic_cast<QV_Variable*>(&value) == nullptr || keys.empty()) return;
    double x = value.Real();
    tree.Leaf(keys) = std::isfinite(x) ? nlohmann::ordered_json(x) : nlohmann::ordered_json();
  };
  WalkTree(system.Top(), visitor);
  return tree.Take();
}

nlohmann::ordered_json UnitsJson(System& system) {
  PathTree tree;
  TreeVisitor visitor;
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    const char* unit = value.BaseUnit();
    if (dynamic_cast<QV_Variable*>(&value) == nullptr || keys.empty() || unit == nullptr || *unit == '\0') return;
    tree.Leaf(keys) = unit;
  };
  WalkTree(system.Top(), visitor);
  return tree.Take();
}

}  // namespace qvhost
