// Setting a system up from a case, in SetUpCase's order (qvhost/Case.h):
// the keys and the model checked, the structures, the model, its holders'
// classes, the globals, then the sections' values; and the cause a failed
// set-up leads with. The steps' parts are in the Case*.cpp beside it
// (CaseSetUp.h).
#include "qvhost/Case.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CaseBudget.h"
#include "CaseSetUp.h"
#include "CaseText.h"
#include "Components.h"
#include "qvcompat/Platform.h"
#include "qvhost/Names.h"

namespace qvhost {

using casetext::Fail;
using casetext::Folded;
using namespace casesetup;

const char* const kDefaultListName = "GLOBAL";

namespace {

// Sets the system up from the case for the model `name`.
void SetUpModel(System& system, const json& document, const std::string& name, const std::string& caseDirectory);

// Each of the case's keys is one of kKeys. The keys, unlike the names of
// the models' properties, are compared as written: one in other letters is
// named as such.
void CheckCaseKeys(const json& document) {
  const std::vector<std::string> keys(std::begin(kKeys), std::end(kKeys));
  for (const auto& item : document.items()) {
    if (std::find(keys.begin(), keys.end(), item.key()) != keys.end()) continue;
    for (const std::string& key : keys)
      if (qvcompat::StrICmp(item.key().c_str(), key.c_str()) == 0)
        throw HostError("case: unknown key \"" + item.key() +
                        "\": the case's keys are written in lower case; did you mean " + key + "?");
    const std::string near = DidYouMean(item.key(), keys);
    // What other tools call the model's settings.
    const std::string folded = Folded(item.key());
    const bool settings = folded == "options" || folded == "settings" || folded == "parameters" || folded == "params";
    throw HostError("case: unknown key \"" + item.key() + "\"" +
                    (settings ? ": a model's settings go under \"set\", its fixed values under \"fix\"" : "") +
                    (near.empty() ? " (a case's keys are " + NameSome(keys, keys.size()) + ")" : near));
  }
}

// The model the caller names, else the case's "model".
std::string ModelOfCase(const json& document, const std::string& model) {
  if (!model.empty()) return model;
  auto found = document.find("model");
  if (found == document.end()) Fail("model", "missing");
  if (!found->is_string()) Fail("model", "needs the model's name");
  return found->get<std::string>();
}

// "what failed then: ...": a failure's text after the cause that leads it.
std::string Then(const std::string& failure) { return failure.rfind("case: ", 0) == 0 ? failure.substr(6) : failure; }

// The cause a failed set-up of the case's own model (not one the caller
// names) leads with: that the model is a part a holder declares. A part
// reaches nothing and so passes the check before the set-up; telling it
// reads every class of the library, so only a failed case with
// structures, which such parts read, pays for it. Empty otherwise.
std::string PartThatFailed(System& system, const json& document, const std::string& name, const std::string& failure) {
  if (!document.contains("structures")) return "";
  PartHolders holders(system);
  const std::string className = ClassName(system, name);
  if (!holders.Listed(className)) return "";
  std::string then = Then(failure);
  // What the failure said of the part the lead says already.
  const std::string repeated[] = {", a part of another model", "; " + className + " is a part of another model"};
  for (const std::string& again : repeated) {
    const std::size_t at = then.find(again);
    if (at != std::string::npos) then.erase(at);
  }
  return "case: model: " + holders.Cause(className, true) + "; what failed then: " + then;
}

}  // namespace

void SetUpCase(System& system, const json& document, const std::string& model, const std::string& caseDirectory) {
  if (!document.is_object()) throw HostError("case: needs a JSON object");
  CheckCaseKeys(document);
  const std::string name = ModelOfCase(document, model);
  // A part that reaches an enclosing model's properties, named as the
  // case's model, could never find them: refused before anything else. A
  // name the caller gives (a test's model inside its own) is taken as given.
  if (model.empty()) {
    const std::string part = PartHolders(system).Cause(ClassName(system, name));
    if (!part.empty()) Fail("model", part);
  }
  try {
    SetUpModel(system, document, name, caseDirectory);
  } catch (const HostError& error) {
    const std::string part = model.empty() ? PartThatFailed(system, document, name, error.what()) : "";
    if (!part.empty()) throw HostError(part);
    // One species under two names: a model finds no component of the name
    // it was given, and says so of the name, not of the species.
    const std::string cause = SpeciesNamedOtherwise(system, document, error.what(), caseDirectory);
    if (cause.empty()) throw;
    throw HostError("case: " + cause + "; what failed then: " + Then(error.what()));
  }
}

namespace {

// The species an unreached element names, where the routines know it and
// the case's components leave it out; empty otherwise.
std::string ComponentLeftOut(const json& document, const Unreached& unreached) {
  if (!unreached.element) return "";
  const std::size_t dot = unreached.place.rfind('.');
  if (dot == std::string::npos) return "";
  const std::string key = unreached.place.substr(dot + 1);
  const int known = qvr::FindComponent(key.c_str());
  if (known < 0) return "";
  const json* components = document.is_object() && document.contains("components") ? &document["components"] : nullptr;
  if (components != nullptr && components->is_array())
    for (const json& c : *components)
      if (c.is_string() && qvr::FindComponent(c.get<std::string>().c_str()) == known) return "";
  return key;
}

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
// integer that asked for it (in "globals", "set" or a structure's "set").
void SettleSizes(System& system, const json& document, const json* structures) {
  try {
    system.Settle();
  } catch (const HostError& error) {
    std::string found;
    for (const char* section : {"globals", "set"}) {
      auto entries = document.find(section);
      if (entries != document.end() && LargeInteger(*entries, section, QV_LARGEST_SET, &found))
        throw HostError("case: " + found + " would size an array past the limit of " + std::to_string(QV_LARGEST_SET) +
                        " elements");
    }
    if (structures != nullptr)
      for (const auto& item : structures->items()) {
        auto entries = item.value().find("set");
        if (entries != item.value().end() &&
            LargeInteger(*entries, "structures." + item.key() + ".set", QV_LARGEST_SET, &found))
          throw HostError("case: " + found + " would size an array past the limit of " +
                          std::to_string(QV_LARGEST_SET) + " elements");
      }
    throw;
  }
}

// Creates the case's structures, settles them and gives them their values,
// in passes with a settle between.
void SetUpStructures(System& system, const json& document, const json& structures, Budget& budget,
                     Unreached* unreached) {
  if (structures.is_null()) return;
  std::vector<std::pair<QV_ModelType*, const json*>> made;
  for (const auto& item : structures.items()) {
    const std::string place = "structures." + item.key();
    const json& spec = item.value();
    if (!spec.is_object()) Fail(place, "needs an object with its class");
    for (const auto& key : spec.items())
      if (key.key() != "class" && key.key() != "set" && key.key() != "fix") {
        // The case's own sections given to a structure.
        const bool caseKey = key.key() == "guess" || key.key() == "bounds" || key.key() == "choose";
        Fail(place, "unknown key \"" + key.key() + "\"" +
                        (caseKey ? ": a structure takes \"class\", \"set\" and \"fix\"; \"" + key.key() +
                                       "\" is a key of the case's top level, for the model's paths"
                                 : DidYouMean(key.key(), {"class", "set", "fix"})));
      }
    auto cls = spec.find("class");
    if (cls == spec.end() || !cls->is_string()) Fail(place + ".class", "needs the structure's class");
    try {
      made.emplace_back(&system.CreateStructure(item.key(), ClassName(system, cls->get<std::string>())), &spec);
    } catch (const HostError& error) {
      Fail(place, error.what());
    }
  }
  SettleSizes(system, document, &structures);
  std::vector<SectionValues> settings, values;
  for (const auto& m : made) {
    const std::string prefix = "structures." + std::string(m.first->Name()) + ".";
    AddSection(*m.first, *m.second, "set", prefix, Section::Set, settings);
    AddSection(*m.first, *m.second, "fix", prefix, Section::Fix, values);
  }
  auto settle = [&] { SettleSizes(system, document, &structures); };
  ApplyInPasses(settings, budget, settle, system, unreached);
  ApplyInPasses(values, budget, settle, system, unreached);
}

// The case's "choose": each holder linked to its class. A holder the model
// `name` lacks, where it is a part of another model, names that model.
// The holder at a "choose" path (the holder itself, not what it links);
// null where there is none.
QV_VirtualBase* HolderAt(System& system, const std::string& path) {
  const std::size_t dot = path.rfind('.');
  QV_Containable* owner = dot == std::string::npos ? &system.Top() : system.Find(path.substr(0, dot));
  if (owner == nullptr || owner->IsAnArray()) return nullptr;
  const std::string last = dot == std::string::npos ? path : path.substr(dot + 1);
  return dynamic_cast<QV_VirtualBase*>(owner->FindProperty(last.c_str()));
}

// A class the library lacks, met with the classes the holder takes: another
// near it would be refused there.
std::string UnknownClass(System& system, const std::string& path, const std::string& className) {
  QV_VirtualBase* holder = HolderAt(system, path);
  std::vector<std::string> fitting;
  try {
    if (holder != nullptr) fitting = system.ClassesFitting(*holder);
  } catch (const HostError&) {
  }
  const std::string near = DidYouMean(className, fitting);
  if (near.empty() && !fitting.empty())
    return "unknown class " + className + " (" + NameSome(fitting, 6) + (fitting.size() == 1 ? " fits)" : " fit)");
  return "unknown class " + className + near;
}

void ApplyChoices(System& system, const json& choices, const std::string& name) {
  for (const auto& item : choices.items()) {
    const std::string place = "choose." + item.key();
    if (!item.value().is_string()) Fail(place, "needs the name of a class");
    const std::string className = ClassName(system, item.value().get<std::string>());
    try {
      system.Choose(item.key(), className);
    } catch (const HostError& error) {
      // The holder of another model, run by itself (KORRXNCFGMODEL with
      // the container's choices): the model that holds the one run.
      const std::string held =
          std::string(error.what()) == "no such holder" ? PartHolders(system).HeldBy(ClassName(system, name)) : "";
      if (!held.empty()) Fail(place, "no such holder in " + name + ", a part of another model: " + held);
      if (system.FactoryOf(className) == nullptr && HolderAt(system, item.key()) != nullptr)
        Fail(place, UnknownClass(system, item.key(), className));
      Fail(place, error.what());
    }
  }
}

// The library's classes a case runs as its model: neither its structures
// nor the parts of other models.
std::vector<std::string> RunnableModels(System& system) {
  std::vector<std::string> models = system.Exported(false);
  const std::vector<std::string> parts = system.PartClasses(models);
  models.erase(
      std::remove_if(models.begin(), models.end(),
                     [&](const std::string& m) { return std::find(parts.begin(), parts.end(), m) != parts.end(); }),
      models.end());
  return models;
}

// The case's "globals", each counted and given as the user's.
void ApplyGlobals(System& system, const json& globals, Budget& budget) {
  // A global given twice in other letter case would keep only one.
  std::map<std::string, std::string> seen;  // folded name -> the key that gave it
  for (const auto& item : globals.items()) {
    auto found = seen.emplace(Folded(item.key()), item.key());
    if (!found.second)
      Fail("globals." + item.key(),
           "is given twice (under \"" + found.first->second + "\" and under \"" + item.key() + "\")");
  }
  for (const auto& item : globals.items()) {
    const std::string place = "globals." + item.key();
    QV_VarParamProp* global = system.FindGlobal(item.key());
    if (global == nullptr) {
      // The names near, else (TEMP for T) the globals there are.
      const std::vector<std::string> names = system.GlobalNames();
      const std::string near = DidYouMean(item.key(), names);
      Fail(place,
           "no such global parameter" +
               (near.empty() && !names.empty() ? " (the models' globals are " + NameSome(names, 16) + ")" : near));
    }
    budget.CountSetting(*global, item.value(), {item.key()}, place);
    AssignUser(*global, ToValue(item.value(), place), place);
  }
  budget.Check();
}

// What SetUpCase does once the case's keys and model name are checked.
void SetUpSteps(System& system, const json& document, const std::string& name, const std::string& caseDirectory,
                Unreached* unreached) {
  // Structures before the model: a reference finds them and makes no stand-in.
  json file;
  const json* held = StructuresOf(document, caseDirectory, &file);
  const json none;
  const json& structures = held != nullptr ? *held : none;
  Budget budget;
  budget.CountCase(document, structures);
  LoadComponents(document);
  SetUpStructures(system, document, structures, budget, unreached);
  try {
    system.Create(ClassName(system, name));
  } catch (const HostError& error) {
    // A name the library lacks is met with names near it; a part among
    // them would be refused in its place, so where one is, only the models
    // a case runs are named.
    if (system.FactoryOf(ClassName(system, name)) == nullptr &&
        !system.PartClasses(NearNames(name, system.Exported(false))).empty())
      Fail("model",
           "unknown model " + name + DidYouMean(name, RunnableModels(system)) + " (qvhost list names the models)");
    Fail("model", error.what());
  }
  if (const json* choices = SectionOf(document, "choose")) ApplyChoices(system, *choices, name);
  const json* blame = structures.is_null() ? nullptr : &structures;
  SettleSizes(system, document, blame);

  if (const json* globals = SectionOf(document, "globals")) ApplyGlobals(system, *globals, budget);
  // The settings first, settled, since they decide sizes and bounds; then
  // the values.
  std::vector<SectionValues> settings, values;
  AddSection(system.Top(), document, "set", "", Section::Set, settings);
  // The bounds before the values, which must lie within them.
  AddSection(system.Top(), document, "bounds", "", Section::Bounds, values);
  AddSection(system.Top(), document, "fix", "", Section::Fix, values);
  AddSection(system.Top(), document, "guess", "", Section::Guess, values);
  auto settle = [&] { SettleSizes(system, document, blame); };
  try {
    ApplyInPasses(settings, budget, settle, system, unreached);
    ApplyInPasses(values, budget, settle, system, unreached);
    if (CountValues(values) == 0) settle();
  } catch (const HostError& error) {
    // Whatever failed, a structure under the wrong name came first.
    const std::string cause = StructureUnderOtherName(system);
    if (cause.empty() || !unreached->Empty()) throw;
    std::string then = error.what();
    if (then.rfind("case: ", 0) == 0) then.erase(0, 6);
    throw HostError("case: " + cause + "; what failed then: " + then);
  }
}

void SetUpModel(System& system, const json& document, const std::string& name, const std::string& caseDirectory) {
  Unreached unreached;
  std::string error;
  try {
    SetUpSteps(system, document, name, caseDirectory, &unreached);
  } catch (const HostError& failed) {
    if (unreached.Empty()) throw;
    error = failed.what();
    if (error.rfind("case: ", 0) == 0) error.erase(0, 6);
    // Past a path the set-up could not reach, that path is the case's first
    // fault; a model's own failure may say why it is missing.
    if (std::string(failed.what()).rfind("case: ", 0) != 0 && unreached.cause.empty()) unreached.cause = failed.what();
  }
  if (unreached.Empty()) return;
  // An element named for a species the case left out of its components:
  // that is the fault, and what the models made of the rest follows from it.
  const std::string component = ComponentLeftOut(document, unreached);
  if (!component.empty()) {
    throw HostError("case: " + unreached.place + ": " + unreached.what + ": " + component +
                    " is not one of the case's components: add it to \"components\", or leave it out" +
                    (error.empty() ? "" : "; what failed then: " + error));
  }
  std::string cause = unreached.cause;
  if (cause.empty()) {
    const std::vector<std::string> structures = StructureCauses(system);
    for (const std::string& text : structures) cause += (cause.empty() ? "" : "; ") + text;
  }
  // An element its array has not: the models, built as far as the case
  // reached, may say what should have sized it.
  if (cause.empty() && unreached.element && system.Created() && !system.Built()) {
    try {
      system.Build();
    } catch (const HostError& error) {
      cause = error.what();
    }
  }
  // "SetUpEquations of M failed (result -2): why": the why.
  const std::size_t failed = cause.find(" failed (result ");
  const std::size_t why = failed == std::string::npos ? failed : cause.find("): ", failed);
  if (why != std::string::npos) cause.erase(0, why + 3);
  // A part run by itself lacks the settings its holder has (the
  // container's IMAXCFGS set on KORRXNCFGMODEL): the model that holds it.
  // Asked only of a setting the model's top lacks, since it makes every
  // class of the library.
  std::string held;
  const std::string set = "set.";
  if (cause.empty() && unreached.place.rfind(set, 0) == 0 && unreached.place.find('.', set.size()) == std::string::npos)
    held = PartHolders(system).HeldBy(ClassName(system, name), unreached.place.substr(set.size()));
  throw HostError("case: " + (cause.empty() ? "" : cause + "; what failed then: ") + unreached.place + ": " +
                  unreached.what + (held.empty() ? "" : "; " + name + " is a part of another model: " + held));
}

}  // namespace

}  // namespace qvhost
