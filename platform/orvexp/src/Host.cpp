/*
 * Keeps what a model run looks up by name: globals, structures and component lists with their
 * options, along with the messages the run gave. Each scope has its own record of these, and the
 * host's calls work on the record rep_ points at, so switching scope means pointing rep_
 * elsewhere. The routine directory, the generation count and the list of scopes are shared by all
 * scopes. Changes are announced through three counters: the list links, the generation and the
 * change stamp, which callers compare to learn whether what they found earlier still stands. Names
 * match without regard to ASCII case, by a scan for globals and options and by a folded hash key
 * for structures and lists.
 */
#include "orvexp/Host.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Internal.h"
#include "orvexp/Container.h"
#include "orvexp/PropertyContext.h"
#include "orvexp/VarParam.h"
#include "qvcompat/Platform.h"

namespace orvexp_detail {
unsigned long listLinks = 1;
void ListLinksChanged() {
  // The wrap from the largest value steps over 0 to 1, which leaves 0 free to mean that no list
  // has been found yet.
  if (++listLinks == 0) listLinks = 1;
}
bool watching = false;
unsigned long long treeStamp = 1;
// Starts at the value that goes with watching being false, twenty one-bits or 1048575.
// WatchChanges sets the two together, and a change to one start value needs the matching change to
// the other.
unsigned inPlaceStamps = (1U << JTValue::Rep::kStampBits) - 1;
void MovedForGood() {
  static unsigned long long serial = 0;
  // A term XORed in twice cancels out. The serial makes each call's term a new one, so two
  // structural changes in a row do not bring the stamp back to where it was.
  Toggle(Mixed(0x464f5200ULL, ++serial));
}
}  // namespace orvexp_detail

namespace {

// One counter for all lists, so that a version never repeats, even for a new
// list made where an old one used to be.
unsigned long NextVersion() {
  // The first version handed out is 1, so a stored 0 can stand for "not made yet".
  static unsigned long counter = 0;
  // A component list property keeps its members while the links stay: a
  // list's new members are a change of what it links to.
  orvexp_detail::ListLinksChanged();
  return ++counter;
}

template <class T>
T* FindByName(const std::vector<std::pair<std::string, T*>>& entries, const char* name) {
  if (name == nullptr) return nullptr;
  for (const auto& entry : entries)
    if (orvexp_detail::SameText(entry.first.c_str(), name)) return entry.second;
  return nullptr;
}

// Erases the first match and leaves at once, since erasing invalidates the iterator the loop runs
// on. A name that is not there changes nothing.
void ForgetStandIn(std::vector<std::string>& standIns, const char* name) {
  for (auto it = standIns.begin(); it != standIns.end(); ++it)
    if (orvexp_detail::SameText(it->c_str(), name)) {
      standIns.erase(it);
      return;
    }
}

}  // namespace

// ---------------------------------------------------------------- QV_ComponentList

struct QV_ComponentList::Rep {
  std::string name;
  QV_SetValue components;
  std::vector<std::pair<std::string, QV_SetValue>> options;
  // Even an empty new list draws a version of its own, and drawing it also moves the list links.
  unsigned long version = NextVersion();
  // The arrays a property call is bracketed with, made again after a change
  // (viewsVersion behind version); they point into the members above.
  std::vector<const char*> names;
  std::vector<std::vector<const char*>> optionMembers;
  std::vector<QV_PropertyOption> optionViews;
  // No version is 0 at the start, so the first push finds the views out of date and makes them.
  unsigned long viewsVersion = 0;

  // Rebuilds the arrays of pointers from the sets. With two options of 3 and 0 members,
  // optionViews gets two entries with counts 3 and 0, each pointing at its own row of
  // optionMembers. The texts are borrowed from components and options, so the views are good only
  // until one of those changes.
  void MakeViews() {
    names.resize(static_cast<std::size_t>(components.SetSize()));
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = components.String(static_cast<int>(i));
    optionMembers.resize(options.size());
    // Both outer vectors get their full size before any address is taken, because a later resize
    // could move what the views point at.
    optionViews.resize(options.size());
    for (std::size_t k = 0; k < options.size(); ++k) {
      const QV_SetValue& value = options[k].second;
      std::vector<const char*>& members = optionMembers[k];
      members.resize(static_cast<std::size_t>(value.SetSize()));
      for (std::size_t i = 0; i < members.size(); ++i) members[i] = value.String(static_cast<int>(i));
      optionViews[k] = QV_PropertyOption{options[k].first.c_str(), static_cast<int>(members.size()), members.data()};
    }
    // Set last, once every view is filled, so that the next push with the same version reuses
    // them.
    viewsVersion = version;
  }
};

QV_ComponentList::QV_ComponentList(const char* name) : rep_(new Rep) { rep_->name = name ? name : ""; }
QV_ComponentList::~QV_ComponentList() { delete rep_; }

const char* QV_ComponentList::Name() const { return rep_->name.c_str(); }
const QV_SetValue& QV_ComponentList::Components() const { return rep_->components; }

void QV_ComponentList::SetComponents(const QV_SetValue& components) {
  rep_->components = QV_StrSetValue(components);
  rep_->version = NextVersion();
}

void QV_ComponentList::AddComponent(const char* name) {
  rep_->components += name;
  rep_->version = NextVersion();
}

// Replaces the members of an option already there, keeping its position and the spelling it was
// first given: "WATER" set after "Water" stays listed as "Water". A new name goes at the end. Both
// ways change the content, so the version is drawn before the search.
void QV_ComponentList::SetOption(const char* name, const JTValue& value) {
  if (name == nullptr) return;
  QV_SetValue set(value);
  rep_->version = NextVersion();
  for (auto& entry : rep_->options)
    if (orvexp_detail::SameText(entry.first.c_str(), name)) {
      entry.second = set;
      return;
    }
  rep_->options.emplace_back(name, set);
}

bool QV_ComponentList::HasOption(const char* name) const {
  if (name == nullptr) return false;
  for (const auto& entry : rep_->options)
    if (orvexp_detail::SameText(entry.first.c_str(), name)) return true;
  return false;
}

// A missing option reads as a shared empty set, so it looks the same as an option without members;
// HasOption tells them apart. The reference points into the options vector, and adding another
// option may move it.
const QV_SetValue& QV_ComponentList::Option(const char* name) const {
  static const QV_SetValue empty;
  if (name == nullptr) return empty;
  for (const auto& entry : rep_->options)
    if (orvexp_detail::SameText(entry.first.c_str(), name)) return entry.second;
  return empty;
}

int QV_ComponentList::OptionCount() const { return static_cast<int>(rep_->options.size()); }

const char* QV_ComponentList::OptionName(int i) const {
  if (i < 0 || i >= OptionCount()) return nullptr;
  return rep_->options[static_cast<std::size_t>(i)].first.c_str();
}

unsigned long QV_ComponentList::Version() const { return rep_->version; }

void QV_ComponentList::PushPropertyContext() const {
  // The views are remade only when the version has moved since they were last built, so repeated
  // property calls on an unchanged list cost one comparison here.
  if (rep_->viewsVersion != rep_->version) rep_->MakeViews();
  QV_PropertyContextPushShared(static_cast<int>(rep_->names.size()), rep_->names.data(),
                               static_cast<int>(rep_->optionViews.size()), rep_->optionViews.data(), rep_->version);
}

// ---------------------------------------------------------------- QV_Host

namespace orvexp_detail {

// Names compared by the look-ups of structures and component lists: each
// hashed look-up compares the names that share its hash, so a count that
// grows faster than the look-ups shows a hash that no longer spreads them.
unsigned long long g_nameComparisons = 0;

struct CountedEqual {
  // Plain equality is enough, since the keys on both sides were folded before they reached the
  // map.
  bool operator()(const std::string& a, const std::string& b) const {
    ++g_nameComparisons;
    return a == b;
  }
};

}  // namespace orvexp_detail

// What one scope of the host holds (see OpenScope).
struct QV_Host::Rep {
  // Kept in the order of adding, which Reset follows backwards when it destroys them.
  std::vector<std::pair<std::string, QV_Containable*>> globals;   // owned
  std::vector<std::pair<std::string, QV_ModelType*>> structures;  // owned
  // Holds positions rather than pointers, so replacing a structure in its entry needs no change
  // here. Positions stay right because entries are never removed singly; Reset empties both
  // containers.
  std::unordered_map<std::string, std::size_t, std::hash<std::string>, orvexp_detail::CountedEqual>
      structureAt;  // folded name -> index
  std::vector<std::string> standIns;
  std::vector<std::pair<std::string, std::string>> fitting;  // stand-in, given
  // Owned through pointers, so a list keeps its address when this vector grows; listNamed and
  // defaultList rely on that.
  std::vector<std::unique_ptr<QV_ComponentList>> lists;
  std::unordered_map<std::string, QV_ComponentList*, std::hash<std::string>, orvexp_detail::CountedEqual>
      listNamed;  // folded name -> list
  QV_ComponentList* defaultList = nullptr;
  std::vector<std::string> messages;
  long sizeRefusals = 0;
};

namespace {

// What every scope shares.
struct Shared {
  std::string routineDirectory;
  // Kept apart from the text, so that a directory deliberately set to empty is not replaced by the
  // default one.
  bool routineDirectorySet = false;
  unsigned long generation = 1;
  std::vector<std::pair<int, QV_Host::Rep*>> scopes;  // the base scope 0 first
  // Only counts up, so the id of a closed scope is not handed out again and cannot come to mean
  // another scope.
  int nextScope = 1;
};

// Made at first use and never destroyed, so it can be reached during static construction and at
// exit alike.
Shared& TheShared() {
  static Shared* shared = new Shared();
  return *shared;
}

}  // namespace

QV_Host& QV_Host::Instance() {
  // Never destroyed: at exit the model library that made the globals may be
  // gone already, and their destructors with it.
  static QV_Host* host = new QV_Host();
  return *host;
}

// The record made with the host is the base scope, entered under id 0, which CloseScope refuses to
// close.
QV_Host::QV_Host() : rep_(new Rep) { TheShared().scopes.emplace_back(0, rep_); }
QV_Host::~QV_Host() = default;

// Empties the current scope only; the other scopes keep their contents, though the generation they
// share moves.
void QV_Host::Reset() {
  // Structures first: they may refer to globals.
  std::vector<std::pair<std::string, QV_ModelType*>> structures;
  // The entries are moved out before any is destroyed. A destructor that asks the host then finds
  // no half-destroyed structure, and the loop below runs over a vector that such calls cannot
  // change.
  structures.swap(rep_->structures);
  rep_->structureAt.clear();
  // Last added goes first, so a structure added later may still use an earlier one while it is
  // being destroyed.
  for (auto it = structures.rbegin(); it != structures.rend(); ++it) it->second->Destroy();
  rep_->standIns.clear();
  rep_->fitting.clear();
  std::vector<std::pair<std::string, QV_Containable*>> globals;
  globals.swap(rep_->globals);
  for (auto it = globals.rbegin(); it != globals.rend(); ++it) it->second->Destroy();
  rep_->defaultList = nullptr;
  rep_->lists.clear();
  rep_->listNamed.clear();
  orvexp_detail::ListLinksChanged();
  rep_->messages.clear();
  ++TheShared().generation;
  orvexp_detail::MovedForGood();
}

// The new scope starts empty and becomes the current one at once. The scope left behind keeps its
// contents and can be returned to by its id.
int QV_Host::OpenScope() {
  Shared& shared = TheShared();
  Rep* scope = new Rep;
  const int id = shared.nextScope++;
  shared.scopes.emplace_back(id, scope);
  rep_ = scope;
  // The lists a property follows are the current scope's.
  orvexp_detail::ListLinksChanged();
  orvexp_detail::MovedForGood();
  return id;
}

bool QV_Host::ActivateScope(int id) {
  for (const auto& scope : TheShared().scopes)
    if (scope.first == id) {
      // Activating the scope that is already current moves no counter, so what was found before
      // stays valid.
      if (rep_ != scope.second) {
        orvexp_detail::ListLinksChanged();
        orvexp_detail::MovedForGood();
      }
      rep_ = scope.second;
      return true;
    }
  return false;
}

int QV_Host::CurrentScope() const {
  for (const auto& scope : TheShared().scopes)
    if (scope.second == rep_) return scope.first;
  return 0;
}

// Closes a scope whether or not it is the current one. With scopes 0, 1 and 2 open and 2 current,
// closing 1 leaves 2 current, while closing 2 makes 1 current. An unknown id does nothing.
void QV_Host::CloseScope(int id) {
  Shared& shared = TheShared();
  if (id == 0) return;
  for (auto it = shared.scopes.begin(); it != shared.scopes.end(); ++it) {
    if (it->first != id) continue;
    Rep* closing = it->second;
    Rep* was = rep_;
    // Its globals and structures go while their scope is the current one.
    rep_ = closing;
    // Works through rep_, which is why the closing scope was made current first.
    Reset();
    shared.scopes.erase(it);
    delete closing;
    // Closing the current scope falls back to the last one still in the list; the base scope is
    // never erased, so there is one.
    rep_ = was != closing ? was : shared.scopes.back().second;
    return;
  }
}

void QV_Host::SetRoutineDirectory(const char* directory) {
  std::string dir = directory ? directory : "";
  // Callers can append a file name directly: "lib" becomes "lib/", while a path already ending in
  // either slash, or an empty one, is left alone.
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  TheShared().routineDirectory = dir;
  TheShared().routineDirectorySet = true;
}

const char* QV_Host::RoutineDirectory() const {
  Shared& shared = TheShared();
  if (!shared.routineDirectorySet) {
    // Its address lies in the module this code was linked into, which is how the default directory
    // is found when none was set.
    static const char anchor = 0;  // any address inside orvexp
    shared.routineDirectory = qvcompat::ModuleDirectory(&anchor);
    shared.routineDirectorySet = true;
  }
  return shared.routineDirectory.c_str();
}

QV_Water QV_Host::IsWater(const char* component) const {
  // The property routines' (gpp's) own resolution, found once: a library
  // stays loaded, and where it cannot be loaded it is looked for again.
  using Identity = int (*)(const char*);
  // Atomic because several threads may ask at once. Two that both find it empty do the search
  // twice and store the same function.
  static std::atomic<Identity> identity{nullptr};
  Identity ask = identity.load();
  if (ask == nullptr) {
    const char* why = "";
    std::string detail;
    void* module = orvexp_detail::RoutineLibrary("gpp", &why, &detail);
    ask = module != nullptr ? reinterpret_cast<Identity>(qvcompat::FindSymbol(module, "QVR_IsWater")) : nullptr;
    // The failure is not stored, so the next call tries the library again.
    if (ask == nullptr) return QV_Water::kUnknown;
    identity.store(ask);
  }
  if (component == nullptr) return QV_Water::kUnknown;
  const int answer = ask(component);
  // A positive answer means yes, 0 means no, and a negative one such as -1 leaves it unknown.
  return answer > 0 ? QV_Water::kYes : answer == 0 ? QV_Water::kNo : QV_Water::kUnknown;
}

QV_Containable* QV_Host::FindGlobal(const char* name) const { return FindByName(rep_->globals, name); }

// A global is met by no walk of the trees: what its making put into the
// settling's change stamp comes out, and its values leave it from now on.
void QV_Host::Unwatch(QV_Containable& global) {
  using namespace orvexp_detail;
  auto* value = dynamic_cast<QV_VarParamProp*>(&global);
  // The terms below are taken out by XOR, so doing it twice would put them back in. The flag stops
  // a second pass.
  if (value != nullptr && (value->attribute_ & QV_VarParamProp::kUnwatched) != 0) return;
  // The base class's Name is called by its qualified name, past any override, since a term cancels
  // only when it is built from the same name it went in with.
  if (watching) Toggle(NameTerm(&global, global.Owner(), global.QV_Containable::Name()));
  if (value == nullptr) return;
  if (watching) Toggle(ValueTerm(value, value->Value()));
  value->attribute_ |= QV_VarParamProp::kUnwatched;
  // A variable's attributes are in it by their writes (AttributeTerm).
  if (auto* variable = dynamic_cast<QV_VarParam*>(&global))
    for (QV_VarParamProp* attribute : {&variable->SPEC(), &variable->LOWER(), &variable->UPPER(), &variable->VALID()}) {
      if (watching) Toggle(AttributeTerm(attribute->StampKey(), attribute->kind_, attribute->value_));
      attribute->attribute_ |= QV_VarParamProp::kUnwatched;
    }
}

// The host takes ownership. Adding under a name already held destroys the earlier object and moves
// the generation, so that pointers kept from before are looked up again; a new name moves nothing.
void QV_Host::AddGlobal(const char* name, QV_Containable* global) {
  if (name == nullptr || global == nullptr) return;
  for (auto& entry : rep_->globals)
    if (orvexp_detail::SameText(entry.first.c_str(), name)) {
      // Adding the same object again must stop here, or the object just stored would be destroyed
      // as the old one.
      if (entry.second == global) return;
      Unwatch(*global);
      QV_Containable* old = entry.second;
      entry.second = global;
      ++TheShared().generation;
      // Comes after the entry holds the new object, so a look-up made during the destruction finds
      // the new one.
      old->Destroy();
      return;
    }
  Unwatch(*global);
  rep_->globals.emplace_back(name, global);
}

int QV_Host::GlobalCount() const { return static_cast<int>(rep_->globals.size()); }

QV_Containable* QV_Host::GlobalAt(int i) const {
  if (i < 0 || i >= GlobalCount()) return nullptr;
  return rep_->globals[static_cast<std::size_t>(i)].second;
}

QV_ModelType* QV_Host::FindStructure(const char* name) const {
  if (name == nullptr) return nullptr;
  auto found = rep_->structureAt.find(orvexp_detail::Folded(name));
  return found == rep_->structureAt.end() ? nullptr : rep_->structures[found->second].second;
}

void QV_Host::AddStructure(const char* name, QV_ModelType* structure) {
  if (name == nullptr || structure == nullptr) return;
  // A structure the host keeps answers to its name.
  if (structure->Owner() == nullptr && structure->Name()[0] == '\0') structure->SetOwnerAndName(nullptr, name);
  // The position is the size before the append, so the third structure gets 2. When the name is
  // taken, emplace inserts nothing and hands back the existing entry, which saves a separate
  // search.
  auto found = rep_->structureAt.emplace(orvexp_detail::Folded(name), rep_->structures.size());
  if (!found.second) {
    auto& entry = rep_->structures[found.first->second];
    if (entry.second == structure) return;
    QV_ModelType* old = entry.second;
    entry.second = structure;
    ++TheShared().generation;
    orvexp_detail::MovedForGood();
    old->Destroy();
    ForgetStandIn(rep_->standIns, name);
    return;
  }
  rep_->structures.emplace_back(name, structure);
  orvexp_detail::MovedForGood();
}

int QV_Host::StructureCount() const { return static_cast<int>(rep_->structures.size()); }

QV_ModelType* QV_Host::StructureAt(int i) const {
  if (i < 0 || i >= StructureCount()) return nullptr;
  return rep_->structures[static_cast<std::size_t>(i)].second;
}

const char* QV_Host::StructureName(int i) const {
  if (i < 0 || i >= StructureCount()) return nullptr;
  return rep_->structures[static_cast<std::size_t>(i)].first.c_str();
}

void QV_Host::AddStandIn(const char* name, QV_ModelType* structure) {
  if (name == nullptr || structure == nullptr) return;
  // Must come before the name is marked: replacing an earlier structure clears the mark.
  AddStructure(name, structure);
  if (!IsStandIn(name)) {
    rep_->standIns.emplace_back(name);
    orvexp_detail::MovedForGood();
  }
  std::string kind = structure->QV_DefaultDESCRIPTION();
  // Finding the prefix at position 0 is a test of how the text begins. The 10 characters dropped
  // are the word and its space, so "Structure Tank" is reported as "Tank".
  if (kind.rfind("Structure ", 0) == 0) kind.erase(0, 10);
  Message("no structure %s: an empty %s stands in", name, kind.c_str());
}

void QV_Host::NoteFittingStructure(const char* standIn, const char* given) {
  if (standIn == nullptr || given == nullptr || FittingStructure(standIn) != nullptr) return;
  rep_->fitting.emplace_back(standIn, given);
}

const char* QV_Host::FittingStructure(const char* standIn) const {
  if (standIn == nullptr) return nullptr;
  for (const auto& entry : rep_->fitting)
    if (orvexp_detail::SameText(entry.first.c_str(), standIn)) return entry.second.c_str();
  return nullptr;
}

bool QV_Host::IsStandIn(const char* name) const {
  if (name == nullptr) return false;
  for (const std::string& standIn : rep_->standIns)
    if (orvexp_detail::SameText(standIn.c_str(), name)) return true;
  return false;
}

QV_ComponentList* QV_Host::FindList(const char* name) const {
  if (name == nullptr) return nullptr;
  auto found = rep_->listNamed.find(orvexp_detail::Folded(name));
  return found == rep_->listNamed.end() ? nullptr : found->second;
}

// A name already known gives back its list with the contents untouched. The first list added to a
// scope becomes its default until SetDefaultList picks another.
QV_ComponentList* QV_Host::AddList(const char* name) {
  if (QV_ComponentList* existing = FindList(name)) return existing;
  rep_->lists.emplace_back(new QV_ComponentList(name));
  QV_ComponentList* list = rep_->lists.back().get();
  rep_->listNamed.emplace(orvexp_detail::Folded(list->Name()), list);
  if (rep_->defaultList == nullptr) rep_->defaultList = list;
  orvexp_detail::ListLinksChanged();
  return list;
}

QV_ComponentList* QV_Host::DefaultList() const { return rep_->defaultList; }

void QV_Host::SetDefaultList(const char* name) {
  // An unknown name leaves the default as it was.
  if (QV_ComponentList* list = FindList(name)) rep_->defaultList = list;
  orvexp_detail::ListLinksChanged();
}

// Formats in two passes, first to measure and then to write. A text of 7 characters gets 8 bytes,
// for the terminating null, and is cut back to 7. If formatting fails or gives nothing, an empty
// line is still recorded.
void QV_Host::Message(const char* format, ...) {
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up its argument list, so the writing pass needs a copy taken
  // beforehand.
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string line;
  if (n > 0) {
    line.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(&line[0], line.size(), format, again);
    line.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  if (std::getenv("QV_HOST_VERBOSE") != nullptr) std::fprintf(stderr, "host: %s\n", line.c_str());
  rep_->messages.push_back(std::move(line));
}

int QV_Host::MessageCount() const { return static_cast<int>(rep_->messages.size()); }

const char* QV_Host::MessageAt(int i) const {
  if (i < 0 || i >= MessageCount()) return nullptr;
  return rep_->messages[static_cast<std::size_t>(i)].c_str();
}

void QV_Host::ClearMessages() { rep_->messages.clear(); }

// Keeps the first `count` messages: of 5, a count of 3 leaves 0 to 2. Passing an earlier
// MessageCount drops what was added since. A negative count, or one not below the present number,
// changes nothing.
void QV_Host::DropMessagesFrom(int count) {
  if (count >= 0 && static_cast<std::size_t>(count) < rep_->messages.size())
    rep_->messages.resize(static_cast<std::size_t>(count));
}

unsigned long QV_Host::Generation() const { return TheShared().generation; }

unsigned long long QV_Host::ChangeStamp() const { return orvexp_detail::treeStamp; }

// Returns the former setting so that a caller can put it back. The stamp itself is left as it
// stands, so it can be compared only across a stretch that was watched throughout.
bool QV_Host::WatchChanges(bool on) {
  const bool was = orvexp_detail::watching;
  orvexp_detail::watching = on;
  orvexp_detail::inPlaceStamps = on ? 0 : (1U << JTValue::Rep::kStampBits) - 1;
  return was;
}

void QV_Host::RefuseSize(long long members) {
  ++rep_->sizeRefusals;
  Message("a set of %lld members is refused: the limit is %d", members, QV_LARGEST_SET);
}

long QV_Host::SizeRefusals() const { return rep_->sizeRefusals; }

unsigned long long QV_Host::NameComparisons() { return orvexp_detail::g_nameComparisons; }
