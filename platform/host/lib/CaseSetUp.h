// What the files that set a system up from a case share: the case's
// sections and the passes that give their values, a path the set-up could
// not reach and the names near it, the case's structures, and the parts of
// other models. SetUpCase (Case.cpp) runs them in its order.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "CaseBudget.h"
#include "qvhost/System.h"

namespace qvhost {
namespace casesetup {

using nlohmann::json;

// The keys of a case's top level.
inline const char* const kKeys[] = {
    "model", "components", "component_options", "component_lists", "structures", "choose", "globals", "set", "bounds",
    "fix",   "guess"};

enum class Section { Set, Bounds, Fix, Guess };

// One section's values: its object in the case, the model or structure its
// paths start at, and its place ("fix", "structures.IRXNCFG.set"). Values
// are read where the case holds them, never copied out one by one: a case of
// millions of values then costs little beside its document.
struct SectionValues {
  QV_Containable* root;
  std::string place;
  const json* values;
  Section section;
  std::size_t count;               // of values, an empty object counting as one
  std::set<std::string> repeated;  // folded paths of "bounds" given twice, which merge
};

// Where the path of an entry ends short: its place up to the segment not
// found, the object that lacks it, and a holder on the way that holds its
// default class because the case chose none.
struct Missing {
  std::string place;  // "fix.IRXNMODEL.HOLDUP.Vapor"
  QV_Containable* parent = nullptr;
  std::string parentPath;  // "IRXNMODEL.HOLDUP"
  std::string key;         // "Vapor"
  bool last = false;       // the entry's last segment
  Section section = Section::Set;
  std::string unchosen;  // "IRXNCFGMODEL"
  QV_VirtualBase* holder = nullptr;
  // The entry's path after the key ("CARBON-MONOXIDE" of "MWS.CARBON-MONOXIDE"),
  // whether its value is an (empty) object, and its section's place and root.
  std::string rest;
  bool object = false;
  std::string sectionPlace;  // "fix", "structures.IRXNCFG.set"
  QV_Containable* root = nullptr;
  // The object is no array and has no property of the key's name: a
  // model's properties are its class's, so no later pass makes one.
  bool lacking = false;
};

// The first path of a case that the set-up could not reach, and why.
struct Unreached {
  std::string place;
  std::string what;
  bool element = false;  // an element its array has not
  std::string cause;     // a holder the case chose no class for
  bool Empty() const { return place.empty(); }
};

// A JSON value as a host value: numbers, texts, true/false, and lists of
// texts or of integers as sets.
JTValue ToValue(const json& value, const std::string& place);

// Gives the property the user's value; refused, naming `place`, where it
// does not take it.
void AssignUser(QV_VarParamProp& target, const JTValue& value, const std::string& place);

// The case's section `name`, an object; null where the case has none.
const json* SectionOf(const json& document, const char* name, const std::string& place = "");

// The values of `owner`'s section `name` (at `prefix` + `name`), with the
// paths given twice refused or, for "bounds", merged.
void AddSection(QV_Containable& root, const json& owner, const char* name, const std::string& prefix, Section section,
                std::vector<SectionValues>& out);

// How many values the sections hold.
std::size_t CountValues(const std::vector<SectionValues>& sections);

// Gives the values of `sections` in passes, `settle` after each
// (ValuePasses, CaseValues.cpp).
void ApplyInPasses(const std::vector<SectionValues>& sections, Budget& budget, const std::function<void()>& settle,
                   System& system, Unreached* unreached);

// Why a path below a holder the case chose no class for is missing.
std::string Unchosen(System& system, const Missing& m);

// What a missing path's message adds: the elements an array has, or the
// names near the one not found that the same place takes, or where the
// name is another object's.
std::string NotFound(const Missing& m);

// A class or model name as the library spells it: names in a case are not
// case-sensitive, the exports are (upper case).
std::string ClassName(const System& system, const std::string& name);

// The case's components and component lists, given to the host.
void LoadComponents(const json& document);

// The case's structures: its "structures" object, or the one the file it
// names holds, read into `file`; null where there are none. The case's own
// object is used where it stands: a large one is never copied.
const json* StructuresOf(const json& document, const std::string& caseDirectory, json* file);

// A structure the case gives under one name where a reference looked for one
// of its kind under another (and got an empty stand-in): what to rename.
// Empty when there is none.
std::string StructureUnderOtherName(System& system);

// The structures a reference made empty because the case gave none of its
// name, or the one it gave under another name: what a path the set-up
// cannot reach most likely comes of.
std::vector<std::string> StructureCauses(System& system);

// A part of another model named as a case's model: what it reaches of the
// model that holds it, and which models hold it (a sub-model, an array of
// them, a holder "choose" fills), so that the case runs one of those.
class PartHolders {
 public:
  explicit PartHolders(System& system) : system_(system) {}
  PartHolders(const PartHolders&) = delete;
  PartHolders& operator=(const PartHolders&) = delete;
  ~PartHolders() {
    for (auto& made : made_) made.second->Release();
  }

  // Empty unless `name` reaches an enclosing model's properties, which
  // asks only the class itself: the library's other classes are read only
  // for a part. `known` where the caller knows it to be one (a class a
  // holder declares, which reaches nothing).
  std::string Cause(const std::string& name, bool known = false);

  // Whether the library lists `name` among its parts: one that reaches an
  // enclosing model's properties, one a holder of another model declares,
  // or one derived from such. Reads every class of the library.
  bool Listed(const std::string& name);

  // The models that hold `name` and as what ("KORRXNCONTAINER as
  // IRXNCFGMODEL holds it"), and what to run in its place; only those that
  // own a property `wanted` where it is given. Empty where no model of the
  // library holds it.
  std::string HeldBy(const std::string& name, const std::string& wanted = "");

 private:
  // A property of class `owner` that holds a model of class `held` or of
  // one derived from it; `chosen` where "choose" decides which.
  struct Slot {
    std::string owner, property, held;
    bool chosen;
  };

  // The names of the enclosing model's properties that `part` reaches.
  static std::vector<std::string> Reached(QV_ModelType* part);

  // `text` ended for a part no model of the library holds.
  std::string Unheld(const std::string& name, const std::vector<std::string>& reached, std::string text);

  // The models a case can run that hold `name`, through other parts.
  std::vector<std::string> Runnable(const std::string& name, const std::vector<std::string>& parts);

  // A base class the holder declares: what runs there is the class the
  // library derives from it (a base of the reaction models holds none).
  std::string Choice(const Slot& holder, const std::string& name, QV_ModelType* part);

  // The library's models, not parts, that own a property of each name in
  // `reached`; only those whose names begin the part's where there are any
  // ("PROPS_FLASH2" of "PROPS_FLASH2_EXT").
  std::vector<std::string> Owners(const std::string& name, const std::vector<std::string>& reached);

  // The library's classes. The system keeps its library's path to itself:
  // the export table read is that of the model library in the directory of
  // the file that holds the model's factory, taken where it exports that
  // model.
  void ReadClasses(const std::string& name);

  QV_ModelType* Made(const std::string& name);

  // The class an array of models makes its elements of; "" for other arrays.
  static std::string ElementClass(QV_Containable& array);

  void FindSlots();

  bool Holds(const Slot& slot, const std::string& name);

  System& system_;
  bool read_ = false;
  bool listed_ = false;  // the library's classes were read, not only the part's
  std::vector<std::string> classes_;
  std::map<std::string, QV_ModelType*> made_;
  std::vector<Slot> slots_;
};

}  // namespace casesetup
}  // namespace qvhost
