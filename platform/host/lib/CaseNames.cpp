// The names a case gives: a path that leads nowhere, met with the names near
// it that the same place takes; classes and models as the library spells
// them; the components, each a species the routines know, given once; and a
// species the case's settings name otherwise than its components do.
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "CaseSetUp.h"
#include "CaseText.h"
#include "Components.h"
#include "qvcompat/Platform.h"
#include "qvhost/Case.h"

namespace qvhost {

using casetext::Fail;
using casetext::Folded;
using namespace casesetup;

namespace {

// The names of the properties of a model that a path may go on with: for
// its last segment those of the section's kind (parameters to set,
// variables to fix or guess), else objects with properties of their own.
std::vector<std::string> NamesBelow(QV_Containable& parent, bool last, Section section) {
  std::vector<std::string> names;
  for (int i = 0; i < parent.PropertyCount(); ++i) {
    QV_Containable* property = parent.PropertyAt(i);
    if (property == nullptr || property->Name() == nullptr) continue;
    const bool composite = property->IsAnArray() || property->IsModel() || property->IsReference();
    const bool variable = dynamic_cast<QV_Variable*>(property) != nullptr;
    const bool value = dynamic_cast<QV_VarParam*>(property) != nullptr || property->IsComponentListName();
    if (composite || (last && value && variable == (section != Section::Set))) names.emplace_back(property->Name());
  }
  return names;
}

// Whether the entry lands with `name` in place of its missing key: its
// path goes on below it and ends where its section takes its value (a
// variable to fix, guess or bound, a parameter to set, an object for an
// empty one). A name the same place refuses is no name to suggest.
bool Takes(const Missing& m, QV_Containable& parent, const std::string& name) {
  QV_Containable* at = FindChild(parent, name);
  if (at != nullptr && !m.rest.empty()) at = FindIn(*at, m.rest);
  if (at == nullptr) return false;
  const bool composite = at->IsAnArray() || at->IsModel();
  if (m.object) return composite;
  if (composite) return m.section == Section::Bounds;
  if (at->IsComponentListName()) return m.section == Section::Set;
  const bool variable = dynamic_cast<QV_Variable*>(at) != nullptr;
  return dynamic_cast<QV_VarParam*>(at) != nullptr && variable == (m.section != Section::Set);
}

// Those of `names` under `parent` that the entry lands with.
std::vector<std::string> Taken(const Missing& m, QV_Containable& parent, const std::vector<std::string>& names) {
  std::vector<std::string> taken;
  for (const std::string& name : names)
    if (Takes(m, parent, name)) taken.push_back(name);
  return taken;
}

// The key as another object of the section's tree has it, where the entry
// lands there (MWS, a configuration model's, given under the reaction
// model): " (MWS is not IRXNMODEL's: give it as fix.IRXNCFGMODEL.1.MWS)".
// Empty where none has.
std::string HeldElsewhere(const Missing& m) {
  auto* root = dynamic_cast<QV_ModelType*>(m.root);
  if (root == nullptr || m.parent->IsAnArray()) return "";
  std::vector<std::string> places;
  TreeVisitor visitor;
  visitor.enterModel = [&](QV_ModelType& model, const std::vector<std::string>& keys) {
    if (&model == m.parent || !Takes(m, model, m.key)) return;
    std::string place = m.sectionPlace;
    for (const std::string& key : keys) place += "." + key;
    places.push_back(place + "." + m.key);
  };
  WalkTree(*root, visitor);
  if (places.empty()) return "";
  const std::string owner = m.parentPath.empty() ? "the model" : m.parentPath;
  return " (" + m.key + " is not " + owner + "'s: give it as " +
         (places.size() == 1 ? places[0] : "one of " + NameSome(places, 4)) + ")";
}

}  // namespace

namespace casesetup {

std::string Unchosen(System& system, const Missing& m) {
  if (m.holder == nullptr) return "";
  std::string text = "\"choose\" names no class for " + m.unchosen +
                     ", whose default class has no such property: choose its class under \"choose\"";
  std::vector<std::string> fitting;
  try {
    fitting = system.ClassesFitting(*m.holder);
  } catch (const HostError&) {
  }
  if (!fitting.empty()) text += " (" + NameSome(fitting, 6) + (fitting.size() == 1 ? " fits)" : " fit)");
  return text;
}

std::string NotFound(const Missing& m) {
  const std::string parent = m.parentPath.empty() ? "the model" : m.parentPath;
  // A section of the case given inside another ("fix": {"bounds": ...}).
  if (m.parentPath.empty() && m.place.size() > m.key.size())
    for (const char* key : kKeys)
      if (m.key == key)
        return " (\"" + m.key + "\" is a key of the case's top level: give it there, not under " +
               m.place.substr(0, m.place.size() - m.key.size() - 1) + ")";
  if (m.parent->IsAnArray()) {
    auto* array = dynamic_cast<QV_Matrix*>(m.parent);
    std::vector<std::string> keys;
    const int n = array != nullptr ? array->ElementCount() : 0;
    for (int i = 0; i < n; ++i)
      if (QV_Type* element = array->ElementAt(i)) keys.push_back(ElementKey(*element));
    if (keys.empty()) return " (" + parent + " has no elements: a setting of the case sizes it)";
    const std::size_t shown = 8;
    return " (" + parent + " has the elements " + NameSome(keys, shown) + ")" +
           (keys.size() > shown ? DidYouMean(m.key, Taken(m, *m.parent, keys)) : "");
  }
  const std::vector<std::string> names = NamesBelow(*m.parent, m.last, m.section);
  const std::string near = DidYouMean(m.key, Taken(m, *m.parent, names));
  if (near.empty()) {
    const std::string elsewhere = HeldElsewhere(m);
    if (!elsewhere.empty()) return elsewhere;
  }
  // Nothing near (TEMP for T): what there is, so that the name is found. On
  // the way to a value, the objects a path may go through.
  if (near.empty() && !names.empty())
    return " (" + parent + (m.last ? " has " : " holds the objects ") + NameSome(names, 16) + ")";
  if (near.empty() && !m.last) return " (" + parent + " holds no objects a path goes through)";
  return near;
}

std::string ClassName(const System& system, const std::string& name) {
  if (system.FactoryOf(name) != nullptr) return name;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return system.FactoryOf(upper) != nullptr ? upper : name;
}

}  // namespace casesetup

namespace {

// The options of a component list that the models and routines read.
const char* const kComponentOptions[] = {"SEGMENTS"};

// A list of distinct names. `check` sees each name before it is compared
// with the earlier ones, so that a list of unknown names fails on the first.
std::vector<std::string> Names(const json& list, const std::string& place,
                               const std::function<void(const std::string&)>& check = nullptr) {
  if (!list.is_array()) Fail(place, "needs a list of names");
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  // One species under two names ("BENZENE" and "C6H6", "N-HEXANE" and
  // "N_HEXANE") would be two components of one substance, each with its own
  // fractions: the species the routines know, by the name that gave it.
  std::map<int, std::string> species;
  for (const json& entry : list) {
    if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) Fail(place, "needs a list of names");
    const std::string& text = entry.get_ref<const std::string&>();
    const int known = qvr::FindComponent(text.c_str());
    if (known >= 0) {
      auto found = species.emplace(known, text);
      const std::string& before = found.first->second;
      if (!found.second && Folded(before) != Folded(text))
        Fail(place,
             before + " and " + text + " name one species (" + qvr::Components()[known].name + "): give it once");
    }
    if (check) check(text);
    if (!seen.insert(Folded(text)).second) Fail(place, text + " is given twice");
    names.push_back(text);
  }
  return names;
}

}  // namespace

namespace casesetup {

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
      const char* known = nullptr;
      for (const char* option : kComponentOptions)
        if (qvcompat::StrICmp(option, item.key().c_str()) == 0) known = option;
      if (known == nullptr) {
        std::string names;
        for (const char* option : kComponentOptions) names += (names.empty() ? "" : ", ") + std::string(option);
        Fail(place, "no such option of a component list (the options read are " + names + ")");
      }
      if (!item.value().is_array() && !item.value().is_string()) Fail(place, "needs a list");
      list->SetOption(known, ToValue(item.value(), place));
    }
  }
  if (const json* lists = SectionOf(document, "component_lists")) {
    if (!haveComponents) Fail("component_lists", "needs components");
    std::unordered_set<std::string> known;
    for (const std::string& name : components) known.insert(Folded(name));
    for (const auto& item : lists->items()) {
      const std::string place = "component_lists." + item.key();
      if (item.key().empty() || host.FindList(item.key().c_str()) != nullptr) Fail(place, "names a list already");
      std::vector<std::string> members = Names(item.value(), place, [&](const std::string& member) {
        if (known.count(Folded(member)) == 0) Fail(place, "unknown component " + member);
      });
      QV_ComponentList* list = host.AddList(item.key().c_str());
      for (const std::string& member : members) list->AddComponent(member.c_str());
    }
  }
}

}  // namespace casesetup

namespace {

// The atoms of each element a formula written as its groups gives (CH3OH:
// C 1, H 4, O 1); empty where it is no such formula.
std::map<std::string, int> Atoms(const std::string& formula) {
  std::map<std::string, int> atoms;
  for (std::size_t i = 0; i < formula.size();) {
    if (!std::isupper(static_cast<unsigned char>(formula[i]))) return {};
    std::string element(1, formula[i++]);
    if (i < formula.size() && std::islower(static_cast<unsigned char>(formula[i]))) element += formula[i++];
    int count = 0;
    while (i < formula.size() && std::isdigit(static_cast<unsigned char>(formula[i])) && count < 1000)
      count = 10 * count + (formula[i++] - '0');
    atoms[element] += count == 0 ? 1 : count;
  }
  return atoms;
}

// The known components whose molecular formula a formula written otherwise
// gives ("CH3OH" for METHANOL's CH4O), as a message names them.
std::string SameFormula(const std::string& name) {
  const std::map<std::string, int> atoms = Atoms(name);
  if (atoms.empty()) return "";
  std::vector<std::string> same;
  for (const qvr::Component& c : qvr::Components())
    if (!c.formula.empty() && Atoms(c.formula) == atoms) same.push_back(c.name + " (" + c.formula + ")");
  if (same.empty()) return "";
  return "; the routines know a formula as its molecular formula, and " + name + " is that of " + NameSome(same, 4) +
         ": give the name or that formula";
}

}  // namespace

void CheckComponentNames(const json& document) {
  if (!document.is_object()) return;
  auto found = document.find("components");
  if (found == document.end()) return;
  Names(*found, "components", [](const std::string& name) {
    if (qvr::FindComponent(name.c_str()) >= 0) return;
    std::string known;
    for (const qvr::Component& c : qvr::Components()) known += (known.empty() ? "" : ", ") + c.name;
    const std::string formula = SameFormula(name);
    if (!formula.empty()) Fail("components", "unknown component " + name + formula);
    Fail("components", "unknown component " + name + "; the routines know " + known);
  });
}

namespace {

// The species the routines know that a text names: by name, formula or
// CAS number, else by a formula written as its groups ("CH3OH"), where one
// species has it. -1 where none does.
int SpeciesOf(const std::string& text) {
  const int known = qvr::FindComponent(text.c_str());
  if (known >= 0) return known;
  const std::map<std::string, int> atoms = Atoms(text);
  if (atoms.empty()) return -1;
  int found = -1;
  const std::vector<qvr::Component>& components = qvr::Components();
  for (std::size_t k = 0; k < components.size(); ++k)
    if (!components[k].formula.empty() && Atoms(components[k].formula) == atoms) {
      if (found >= 0) return -1;
      found = static_cast<int>(k);
    }
  return found;
}

// The case's components: each species the routines know by the name the
// case gives it, and every name the case gives, folded.
struct CaseSpecies {
  std::map<int, std::string> named;
  std::unordered_set<std::string> names;

  explicit CaseSpecies(const json& document) {
    auto found = document.find("components");
    if (found == document.end() || !found->is_array()) return;
    for (const json& entry : *found) {
      if (!entry.is_string()) continue;
      const std::string& name = entry.get_ref<const std::string&>();
      names.insert(Folded(name));
      const int species = qvr::FindComponent(name.c_str());
      if (species >= 0) named.emplace(species, name);
    }
  }

  // The case's name for the species `text` names, where the case calls it
  // otherwise ("HYDROGEN" for "H2", "METHANOL" for "CH3OH"); "" where it
  // is a name the case gives, or no component's of the case.
  std::string OtherName(const std::string& text) const {
    if (names.count(Folded(text)) != 0) return "";
    auto found = named.find(SpeciesOf(text));
    return found != named.end() ? found->second : "";
  }

  // What to do where a model refused `text` as a component's name: write
  // the case's name for its species, or, for a species the routines know
  // that the case's components leave out, add it to them (under the name
  // the components take: "CH3OH" is no name of theirs). Empty where the
  // text names a component of the case, or no species.
  std::string Remedy(const std::string& text) const {
    const std::string name = OtherName(text);
    if (!name.empty())
      return "\"" + text + "\" names " + name + ", a component of the case under that name: write " + name +
             " (the models know a component by the one name the case gives it)";
    const int species = SpeciesOf(text);
    if (species < 0 || names.count(Folded(text)) != 0 || named.count(species) != 0) return "";
    if (qvr::FindComponent(text.c_str()) >= 0)
      return "\"" + text + "\" is not one of the case's components: add it to \"components\", or leave it out";
    const std::string& known = qvr::Components()[static_cast<std::size_t>(species)].name;
    return "\"" + text + "\" names " + known + ", which is not one of the case's components: add " + known +
           " to \"components\" and write " + known + ", or leave it out";
  }
};

// The first text of `value` (a text, a list of texts, or an object of them)
// that `failure` quotes and for which the case's components have a remedy,
// with its place.
bool NamedOtherwise(const json& value, const std::string& place, const CaseSpecies& species, const std::string& failure,
                    std::string* found) {
  if (value.is_object()) {
    for (const auto& item : value.items())
      if (NamedOtherwise(item.value(), place + "." + item.key(), species, failure, found)) return true;
    return false;
  }
  if (value.is_array()) {
    for (const json& member : value)
      if (member.is_string() && NamedOtherwise(member, place, species, failure, found)) return true;
    return false;
  }
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  if (failure.find("\"" + text + "\"") == std::string::npos) return false;
  const std::string remedy = species.Remedy(text);
  if (remedy.empty()) return false;
  *found = place + ": " + remedy;
  return true;
}

// The case's structures, inline or from their file; null where it has none
// or they cannot be read (their own fault is told elsewhere).
const json* CaseStructures(const json& document, const std::string& caseDirectory, json* file) {
  try {
    return StructuresOf(document, caseDirectory, file);
  } catch (const HostError&) {
    return nullptr;
  }
}

}  // namespace

std::string SpeciesNamedOtherwise(System& system, const json& document, const std::string& failure,
                                  const std::string& caseDirectory) {
  if (!document.is_object()) return "";
  const CaseSpecies species(document);
  if (species.named.empty()) return "";
  std::string found;
  for (const char* section : {"globals", "set"}) {
    const json* values = SectionOf(document, section);
    if (values != nullptr && NamedOtherwise(*values, section, species, failure, &found)) return found;
  }
  json file;
  const json* structures = CaseStructures(document, caseDirectory, &file);
  if (structures != nullptr && structures->is_object())
    for (const auto& item : structures->items()) {
      auto set = item.value().is_object() ? item.value().find("set") : item.value().end();
      if (set != item.value().end() &&
          NamedOtherwise(*set, "structures." + item.key() + ".set", species, failure, &found))
        return found;
    }
  // A global the case left at its default that names a component (WATERID
  // "Water" where the case calls water H2O).
  if (!system.Created()) return "";
  for (const std::string& name : system.GlobalNames()) {
    const QV_VarParamProp* global = system.FindGlobal(name);
    if (global == nullptr || global->Source() == QV_SOURCE_USER || global->Kind() != QV_VT_TEXT ||
        global->Value().String() == nullptr)
      continue;
    const std::string text = global->Value().String();
    const std::string other = species.OtherName(text);
    if (!other.empty() && failure.find("\"" + text + "\"") != std::string::npos)
      return "globals." + name + ": its default \"" + text + "\" names the component the case calls " + other +
             ", and the models know a component by the one name the case gives it: call it " + text +
             " in \"components\"";
  }
  return "";
}

}  // namespace qvhost
