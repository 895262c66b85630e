// A part of another model named as a case's model or holder: what it
// reaches of the model that holds it, which models of the library hold it,
// and what to run in its place.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CaseSetUp.h"
#include "qvhost/Case.h"
#include "qvhost/Names.h"

namespace qvhost {

using namespace casesetup;

namespace casesetup {

// Builds the message in stages, from the part itself to its holders and then the models to run.
// With no holder, Unheld finishes it. A sole holder that lets the case choose the class and runs
// by itself gets a ready "choose" setting from Choice. Otherwise the models found further up by
// Runnable are named.
std::string PartHolders::Cause(const std::string& name, bool known) {
  if (!known && !system_.IsPartClass(name)) return "";
  // ReadClasses has to come before FindSlots, which goes through the classes_ it fills; slots_ in
  // turn feeds the search below and Runnable.
  ReadClasses(name);
  std::string text = name + " is a part of another model, not one a case runs by itself";
  QV_ModelType* part = Made(name);
  const std::vector<std::string> reached = Reached(part);
  if (!reached.empty()) text += " (it reaches " + NameSome(reached, 6) + " of the model that holds it)";
  FindSlots();
  std::vector<const Slot*> direct;
  for (const Slot& slot : slots_)
    if (Holds(slot, name)) direct.push_back(&slot);
  if (direct.empty()) return Unheld(name, reached, text);
  std::vector<std::string> shown;
  for (const Slot* slot : direct) shown.push_back(slot->owner + " as " + slot->property);
  text += ": " + NameSome(shown, 4) + (direct.size() == 1 ? " holds it" : " hold it");
  const std::vector<std::string> parts = system_.PartClasses(classes_);
  auto isPart = [&](const std::string& c) { return std::find(parts.begin(), parts.end(), c) != parts.end(); };
  const std::vector<std::string> runnable = Runnable(name, parts);
  if (runnable.empty()) return text + ", and no model a case runs holds that";
  // A "choose" entry can be suggested only where the slot's class is open to choice and its owner
  // is no part, since a part as owner would itself need a holder.
  if (direct.size() == 1 && direct.front()->chosen && !isPart(direct.front()->owner))
    return text + Choice(*direct.front(), name, part);
  return text + "; run " + NameSome(runnable, 4) + (runnable.size() == 1 ? ", which holds" : ", which hold") +
         " it further in";
}

// False for a name the library does not export, even if it is a part class, because listed_ is set
// only when ReadClasses finds the name among the exported ones.
bool PartHolders::Listed(const std::string& name) {
  ReadClasses(name);
  if (!listed_) return false;
  const std::vector<std::string> parts = system_.PartClasses(classes_);
  return std::find(parts.begin(), parts.end(), name) != parts.end();
}

std::string PartHolders::HeldBy(const std::string& name, const std::string& wanted) {
  ReadClasses(name);
  if (!listed_) return "";
  FindSlots();
  std::vector<std::string> shown, owners;
  for (const Slot& slot : slots_) {
    if (!Holds(slot, name)) continue;
    QV_ModelType* owner = Made(slot.owner);
    // A non-empty `wanted` keeps only the holders that have a child of that name; an empty one
    // keeps every holder.
    if (!wanted.empty() && (owner == nullptr || FindChild(*owner, wanted) == nullptr)) continue;
    shown.push_back(slot.owner + " as " + slot.property);
    owners.push_back(slot.owner);
  }
  if (shown.empty()) return "";
  std::string text = NameSome(shown, 4) + (shown.size() == 1 ? " holds it" : " hold it");
  const std::vector<std::string> runnable = Runnable(name, system_.PartClasses(classes_));
  if (!runnable.empty()) text += "; run " + NameSome(runnable, 4) + " in its place";
  return text;
}

// The part's external properties stand for what it takes from its holder, so their names are the
// answer. A null part gives an empty list through the loop's condition.
std::vector<std::string> PartHolders::Reached(QV_ModelType* part) {
  std::vector<std::string> reached;
  for (int i = 0; part != nullptr && i < part->PropertyCount(); ++i)
    if (auto* external = dynamic_cast<QV_ExternalBase*>(part->PropertyAt(i)))
      if (external->Name() != nullptr) reached.emplace_back(external->Name());
  return reached;
}

std::string PartHolders::Unheld(const std::string& name, const std::vector<std::string>& reached, std::string text) {
  // Without listed_, classes_ has at most the name itself, so finding no holder says nothing about
  // the library and the message must not claim it does.
  if (!listed_) return text + ": run the model that holds it (qvhost list names the models)";
  // Held by a model of the user's own: the library's models that own,
  // each as a property of its own, everything the part reaches run the
  // same by themselves.
  const std::vector<std::string> owners = Owners(name, reached);
  text += ": no model of the library holds it";
  if (owners.empty()) return text + " (qvhost list names the models)";
  return text + "; run " + owners.front() +
         (owners.size() == 1 ? "" : " (or " + NameSome({owners.begin() + 1, owners.end()}, 3) + ")") +
         " in its place, a model that owns what it reaches";
}

// Searches breadth first from the part up through its holders. An owner that is itself a part goes
// into the next round, any other is a result and is not searched above. If part A is held by part
// B and B by model M, the first round yields B and the second M, so nearer models come first.
// Needs slots_ filled.
std::vector<std::string> PartHolders::Runnable(const std::string& name, const std::vector<std::string>& parts) {
  auto isPart = [&](const std::string& c) { return std::find(parts.begin(), parts.end(), c) != parts.end(); };
  std::vector<std::string> runnable, frontier{name}, seen{name};
  while (!frontier.empty()) {
    std::vector<std::string> next;
    for (const std::string& held : frontier)
      for (const Slot& slot : slots_) {
        // `seen` starts with the name itself and keeps each owner to one visit, which ends the
        // search when parts hold each other in a circle.
        if (!Holds(slot, held) || std::find(seen.begin(), seen.end(), slot.owner) != seen.end()) continue;
        seen.push_back(slot.owner);
        (isPart(slot.owner) ? next : runnable).push_back(slot.owner);
      }
    frontier.swap(next);
  }
  return runnable;
}

// Suggests the first library class derived from the part, where there is one, rather than the part
// itself. Without an instance of the part, its name serves as the class to derive from.
std::string PartHolders::Choice(const Slot& holder, const std::string& name, QV_ModelType* part) {
  std::vector<std::string> derived;
  const std::string id = part != nullptr ? part->QV_DefaultDESCRIPTION() : name;
  for (const std::string& c : classes_)
    if (c != name && Made(c) != nullptr && Made(c)->ContainerDerivesFrom(id.c_str())) derived.push_back(c);
  return "; run " + holder.owner + " with \"choose\": {\"" + holder.property + "\": \"" +
         (derived.empty() ? name : derived.front()) + "\"}" +
         (derived.empty() ? "" : ", " + derived.front() + " being the library's class derived from it");
}

std::vector<std::string> PartHolders::Owners(const std::string& name, const std::vector<std::string>& reached) {
  // With nothing reached, the test below would hold for every model that can be made, so no owner
  // is named.
  if (reached.empty()) return {};
  const std::vector<std::string> parts = system_.PartClasses(classes_);
  std::vector<std::string> owners;
  for (const std::string& c : classes_) {
    if (c == name || std::find(parts.begin(), parts.end(), c) != parts.end()) continue;
    QV_ModelType* model = Made(c);
    bool all = model != nullptr;
    for (const std::string& property : reached) {
      QV_Containable* own = all ? model->FindProperty(property.c_str()) : nullptr;
      // An external property of the same name does not count, since that model would also be
      // reaching for it elsewhere. Once `all` is false, FindProperty is no longer called, which
      // also covers a null model.
      all = own != nullptr && dynamic_cast<QV_ExternalBase*>(own) == nullptr;
    }
    if (all) owners.push_back(c);
  }
  // Owners whose class name begins the part's name are preferred: for a part ABCD, owner ABC is
  // kept and XYZ dropped. If none matches, all owners stand.
  std::vector<std::string> named;
  for (const std::string& c : owners)
    if (name.compare(0, c.size(), c) == 0) named.push_back(c);
  return named.empty() ? owners : named;
}

void PartHolders::ReadClasses(const std::string& name) {
  // Runs once per object: the first name asked about settles classes_ and listed_ for all later
  // calls.
  if (read_) return;
  read_ = true;
  std::vector<std::string> exported = system_.Exported(false);
  if (std::find(exported.begin(), exported.end(), name) == exported.end())
    exported = {name};
  else
    listed_ = true;
  for (const std::string& c : exported) {
    QV_ModelType* model = Made(c);
    // Structure types and classes that cannot be made are left out, so they appear neither as
    // holders nor as owners.
    if (model != nullptr && !model->IsStructureType()) classes_.push_back(c);
  }
}

// Keeps one instance per class name and hands the same one to later callers, who must not destroy
// it. A failed creation is not remembered and is tried again on the next call.
QV_ModelType* PartHolders::Made(const std::string& name) {
  auto found = made_.find(name);
  if (found != made_.end()) return found->second;
  const ModelFactory factory = system_.FactoryOf(name);
  QV_ModelType* model = factory != nullptr ? factory() : nullptr;
  if (model != nullptr) made_.emplace(name, model);
  return model;
}

// The element class is learned by making an element and asking it. The name is copied into a
// string before the element is destroyed. Empty for anything but a matrix of models.
std::string PartHolders::ElementClass(QV_Containable& array) {
  auto* matrix = dynamic_cast<QV_Matrix*>(&array);
  QV_Type* element = matrix != nullptr ? matrix->NewElement() : nullptr;
  if (element == nullptr) return "";
  const std::string held = element->IsModel() ? element->QV_DefaultDESCRIPTION() : "";
  element->Destroy();
  return held;
}

void PartHolders::FindSlots() {
  for (const std::string& owner : classes_) {
    QV_ModelType* model = Made(owner);
    for (int i = 0; model != nullptr && i < model->PropertyCount(); ++i) {
      QV_Containable* property = model->PropertyAt(i);
      if (property == nullptr || property->Name() == nullptr) continue;
      std::string held;
      bool chosen = false;
      if (auto* holder = dynamic_cast<QV_VirtualBase*>(property)) {
        chosen = true;
        QV_Type* standard = holder->NewDefaultVirtual();
        if (standard == nullptr) continue;
        // The base type is recorded rather than the default's class, so that any class derived
        // from the base counts as fitting. For an array, the class of its elements counts.
        held = standard->IsAnArray() ? ElementClass(*standard) : holder->VirtualBaseType();
        standard->Destroy();
      } else if (dynamic_cast<QV_ExternalBase*>(property) != nullptr || property->IsReference()) {
        // Externals and references point to objects kept elsewhere, so they do not make this class
        // a holder.
        continue;
      } else if (property->IsModel()) {
        if (auto* type = dynamic_cast<QV_Type*>(property)) held = type->QV_DefaultDESCRIPTION();
      } else if (property->IsAnArray()) {
        held = ElementClass(*property);
      }
      // Plain values leave `held` empty and make no slot.
      if (!held.empty()) slots_.push_back({owner, property->Name(), held, chosen});
    }
  }
}

// A slot accepts classes derived from the one it declares, not just an exact match. A class with a
// slot for its own kind is not counted as its own holder.
bool PartHolders::Holds(const Slot& slot, const std::string& name) {
  QV_ModelType* model = Made(name);
  return model != nullptr && slot.owner != name && model->ContainerDerivesFrom(slot.held.c_str());
}

}  // namespace casesetup

std::string PartOfAnotherModel(System& system, const std::string& name) {
  // Passing true skips the IsPartClass test, so the caller must already know that the name is a
  // part. ClassName first settles the spelling, as the lookups compare names exactly.
  return PartHolders(system).Cause(ClassName(system, name), true);
}

}  // namespace qvhost
