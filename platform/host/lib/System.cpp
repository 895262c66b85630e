#include "qvhost/System.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "orvexp/Initialization.h"
#include "orvexp/ModelRecord.h"
#include "orvexp/Procedure.h"
#include "qvcompat/CastByClass.h"
#include "qvcompat/Platform.h"
#include "qvhost/Names.h"

namespace qvhost {

namespace {

// Entries outside what a call may write hold this value before the call; a
// model never computes it.
const double kMarker = -9.87654321012345e299;
const int kGuard = 16;
const int kRowMarker = -777777;
// No system of this host comes near it; it keeps the arrays' sizes in int.
const long long kLargestSystem = 50000000;

using ZDInitializeFn = int (*)(const DLLInitializationData*);

std::string Join(const std::vector<std::string>& keys) {
  std::string path;
  for (const std::string& key : keys) path += (path.empty() ? "" : ".") + key;
  return path;
}

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = path.find('.', start);
    parts.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

// The object a reference stands for; anything else is itself.
QV_Containable* Follow(QV_Containable* found) {
  if (found == nullptr || !found->IsReference()) return found;
  if (auto* holder = dynamic_cast<QV_VirtualBase*>(found)) return holder->VirtualLink();
  if (auto* external = dynamic_cast<QV_ExternalBase*>(found)) return external->ExternalLink();
  if (auto* global = dynamic_cast<QV_GlobalBase*>(found)) return global->GlobalLink();
  if (auto* structure = dynamic_cast<QV_GlobalStructureRefBase*>(found)) return structure->Dereference();
  return found;
}

// The element of `array` of index `key`. Its elements are made only when
// the key names none made yet: making them all for every lookup would make
// setting a case's arrays quadratic in their size.
QV_Containable* Element(QV_Matrix& array, const std::string& key) {
  if (QV_Containable* made = array.FindProperty(key.c_str())) return made;
  int n = array.ElementCount();
  for (int i = 0; i < n; ++i) array.ElementAt(i);
  return array.FindProperty(key.c_str());
}

// The index text of an element's name ("Water" of "Z(Water)"), as a span of
// the name.
std::pair<const char*, std::size_t> KeySpan(const QV_Containable& element) {
  const char* name = element.Name();
  if (name == nullptr) return {"", 0};
  const std::size_t length = std::strlen(name);
  const char* open = static_cast<const char*>(std::memchr(name, '(', length));
  const char* close = name + length;
  while (close != name && close[-1] != ')') --close;
  if (open == nullptr || close == name || close - 1 < open) return {name, length};
  return {open + 1, static_cast<std::size_t>(close - 1 - (open + 1))};
}

// The objects a walk has met: open addressing in one array, kept from walk
// to walk. A node per object (a hash set's) made a large tree's walk
// allocate and free an object's worth of blocks every round, and its time
// grew faster than the tree.
class SeenSet {
 public:
  // Costs what the last walk met, not the array's size: a settling walks
  // many small structures after the large tree.
  void Clear() {
    for (std::size_t i : used_) slots_[i] = nullptr;
    used_.clear();
  }
  // True when the object is new.
  bool Insert(const void* object) {
    if (2 * (used_.size() + 1) > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(object) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == object) return false;
      if (slots_[i] == nullptr) {
        slots_[i] = object;
        used_.push_back(i);
        return true;
      }
    }
  }

 private:
  static std::size_t Hash(const void* object) {
    const std::uint64_t bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 24);
  }
  void Grow() {
    std::vector<const void*> old(slots_.empty() ? 256 : 2 * slots_.size(), nullptr);
    old.swap(slots_);
    used_.clear();
    for (const void* object : old)
      if (object != nullptr) Insert(object);
  }
  std::vector<const void*> slots_;
  std::vector<std::size_t> used_;
};

// The walk of WalkTree, over a visitor with the members Push(key, length),
// Pop(), EnterModel, LeaveModel, Variable and Reference: the path is the
// visitor's to keep, as keys or as text. A visitor without kPaths is handed
// no keys, one without kValues no variables or references: a walk for the
// models' order alone reads no names and no values.
template <class Visit>
struct Walk {
  Visit& visit;
  SeenSet& seen;

  void Model(QV_ModelType& model) {
    if (!seen.Insert(&model)) return;
    visit.EnterModel(model);
    int n = model.PropertyCount();
    for (int i = 0; i < n; ++i) {
      // A walk without values meets models alone: a leaf (a variable, a set)
      // is passed by unread, one cache line fewer per variable every round.
      if constexpr (!Visit::kValues)
        if (model.PropertyIsLeaf(i)) continue;
      QV_Containable* property = model.PropertyAt(i);
      if (property == nullptr) continue;
      if constexpr (Visit::kPaths) {
        const char* name = property->Name();
        visit.Push(name, name == nullptr ? 0 : std::strlen(name));
      }
      Object(*property);
      if constexpr (Visit::kPaths) visit.Pop();
    }
    visit.LeaveModel(model);
  }

  void Object(QV_Containable& object) {
    if (object.IsReference()) {
      if constexpr (Visit::kValues) visit.Reference(object);
      // Only a virtual holder's object belongs to the tree.
      // Asked once per class: every reference is met at every round.
      if (auto* holder = qvcompat::CastByClass<QV_VirtualBase>(&object))
        if (QV_Type* linked = holder->VirtualLink()) Object(*linked);
      return;
    }
    if (object.IsAnArray()) {
      // Only an array answers IsAnArray, only a model IsModel.
      auto* array = static_cast<QV_Matrix*>(&object);
      if (!seen.Insert(array)) return;
      int n = array->ElementCount();
      for (int i = 0; i < n; ++i) {
        // Made here when missing, whatever the walk reads of it.
        QV_Type* element = array->ElementAt(i);
        if (element == nullptr) continue;
        if constexpr (!Visit::kValues)
          if (array->ElementsAreLeaves()) continue;
        if constexpr (Visit::kPaths) {
          const auto key = KeySpan(*element);
          visit.Push(key.first, key.second);
        }
        Object(*element);
        if constexpr (Visit::kPaths) visit.Pop();
      }
      return;
    }
    if (object.IsModel()) {
      Model(static_cast<QV_ModelType&>(object));
      return;
    }
    // Only a variable answers IsValue. No cast searches the class tree here:
    // across the libraries it compares type names.
    if constexpr (Visit::kValues) {
      if (object.IsValue()) {
        auto* value = static_cast<QV_VarParam*>(&object);
        if (seen.Insert(value)) visit.Variable(*value);
      }
    }
  }
};

// A TreeVisitor's walk: the path as keys.
struct KeysVisit {
  static constexpr bool kPaths = true, kValues = true;
  const TreeVisitor& visitor;
  std::vector<std::string> keys;
  void Push(const char* key, std::size_t length) { keys.emplace_back(key, length); }
  void Pop() { keys.pop_back(); }
  void EnterModel(QV_ModelType& model) {
    if (visitor.enterModel) visitor.enterModel(model, keys);
  }
  void LeaveModel(QV_ModelType& model) {
    if (visitor.leaveModel) visitor.leaveModel(model, keys);
  }
  void Variable(QV_VarParam& value) {
    if (visitor.variable) visitor.variable(value, keys);
  }
  void Reference(QV_Containable& reference) {
    if (visitor.reference) visitor.reference(reference, keys);
  }
};

bool ValidModelName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace

std::vector<int> GuardedCall::WrittenEntries() const {
  std::vector<int> entries;
  for (std::size_t i = 0; i < written.size(); ++i)
    if (written[i]) entries.push_back(static_cast<int>(i));
  return entries;
}

void WalkTree(QV_ModelType& top, const TreeVisitor& visitor) {
  KeysVisit keys{visitor, {}};
  SeenSet seen;
  Walk<KeysVisit> walk{keys, seen};
  walk.Model(top);
}

std::string ElementKey(const QV_Containable& element) {
  std::string name = element.Name();
  std::size_t open = name.find('(');
  std::size_t close = name.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return name;
  return name.substr(open + 1, close - open - 1);
}

QV_Containable* FindChild(QV_Containable& at, const std::string& key) {
  if (key.empty()) return nullptr;
  QV_Containable* found = nullptr;
  if (at.IsAnArray()) {
    if (auto* array = dynamic_cast<QV_Matrix*>(&at)) found = Element(*array, key);
  } else {
    found = at.FindProperty(key.c_str());
  }
  return Follow(found);
}

QV_Containable* FindIn(QV_Containable& start, const std::string& path) {
  QV_Containable* at = &start;
  for (const std::string& key : Split(path)) {
    if (at == nullptr) return nullptr;
    at = FindChild(*at, key);
  }
  return at;
}

// ------------------------------------------------------------------ System

namespace {

// The systems alive, oldest first, and the one the library and the host
// serve now.
std::vector<System*>& LiveSystems() {
  static std::vector<System*> live;
  return live;
}
System* g_current = nullptr;

}  // namespace

System::System(Loader& library) : library_(library) {
  scope_ = QV_Host::Instance().OpenScope();
  LiveSystems().push_back(this);
  try {
    Activate();
  } catch (...) {
    LiveSystems().pop_back();
    QV_Host::Instance().CloseScope(scope_);
    g_current = nullptr;
    throw;
  }
}

void System::Activate() {
  if (g_current == this) return;
  QV_Host::Instance().ActivateScope(scope_);
  auto initialize = library_.FindAs<ZDInitializeFn>("ZDInitialize");
  if (initialize == nullptr) throw HostError(std::string(library_.Path()) + " has no export ZDInitialize");
  DLLInitializationData record = {3, &sink_, &handler_, nullptr};
  if (initialize(&record) != 1) throw HostError(std::string(library_.Path()) + " refused the initialisation record");
  g_current = this;
}

System::~System() {
  try {
    Activate();
    if (precalled_ && !postcalled_) Postcall();
  } catch (const HostError&) {
  }
  if (top_ != nullptr) top_->Release();
  top_ = nullptr;
  // The globals and structures the library made go while it is loaded.
  QV_Host::Instance().CloseScope(scope_);
  auto& live = LiveSystems();
  live.erase(std::find(live.begin(), live.end(), this));
  g_current = nullptr;
  // The sink goes with this system: the library must not keep it. A system
  // made before this one and still alive takes the library back.
  try {
    if (!live.empty()) {
      live.back()->Activate();
      return;
    }
  } catch (const HostError&) {
  }
  if (auto initialize = library_.FindAs<ZDInitializeFn>("ZDInitialize")) {
    DLLInitializationData none = {1, nullptr, nullptr, nullptr};
    initialize(&none);
  }
}

void System::AddFactory(const std::string& name, ModelFactory factory) { factories_[name] = factory; }

ModelFactory System::FactoryOf(const std::string& name) const {
  // The name only ever selects an export; it never names a file.
  if (!ValidModelName(name)) return nullptr;
  auto own = factories_.find(name);
  if (own != factories_.end()) return own->second;
  return library_.FindAs<ModelFactory>((name + "Factory").c_str());
}

std::vector<std::string> System::Exported(bool structures) {
  std::vector<std::string> exported, out;
  std::string error;
  if (ExportedModels(library_.Path(), &exported, &error))
    for (const std::string& name : exported)
      if (IsStructureClass(library_, name) == structures) out.push_back(name);
  return out;
}

QV_ModelType& System::CreateStructure(const std::string& name, const std::string& className) {
  Activate();
  QV_Host& host = QV_Host::Instance();
  if (name.empty()) throw HostError("a structure needs a name");
  if (host.FindStructure(name.c_str()) != nullptr) throw HostError("a structure " + name + " exists already");
  ModelFactory factory = FactoryOf(className);
  if (factory == nullptr)
    throw HostError("unknown structure class " + className + DidYouMean(className, Exported(true)));
  QV_ModelType* structure = factory();
  if (structure == nullptr) throw HostError("the factory of " + className + " made no structure");
  if (!structure->IsStructureType()) {
    structure->Release();
    throw HostError(className + " is a model, not a structure");
  }
  // The host keeps it from here, under its name.
  host.AddStructure(name.c_str(), structure);
  ownStructures_.push_back(structure);
  return *structure;
}

std::vector<std::string> System::StandIns() const {
  std::vector<std::string> names;
  QV_Host& host = QV_Host::Instance();
  for (int i = 0; i < host.StructureCount(); ++i)
    if (host.IsStandIn(host.StructureName(i))) names.emplace_back(host.StructureName(i));
  return names;
}

namespace {

// An integer-indexed array of the host whose elements come from a factory
// the case chose; the library reaches it only through the array base.
class ChosenArray final : public QV_BASE_I {
 public:
  explicit ChosenArray(ModelFactory factory) : factory_(factory) {}
  QV_Type* NewElement() override { return factory_(); }

 private:
  ModelFactory factory_;
};

// Releases an object made only to be asked something.
struct Released {
  QV_Type* object;
  ~Released() {
    if (object != nullptr) object->Destroy();
  }
};

}  // namespace

void System::Choose(const std::string& path, const std::string& className) {
  Activate();
  if (built_) throw HostError("the system is built: its structure cannot change");
  QV_Containable* found = nullptr;
  {
    // The holder itself, not the object it links: the last segment is looked
    // up without following.
    const std::size_t dot = path.rfind('.');
    QV_Containable* owner = dot == std::string::npos ? &Top() : Find(path.substr(0, dot));
    const std::string last = dot == std::string::npos ? path : path.substr(dot + 1);
    if (owner != nullptr && !owner->IsAnArray()) found = owner->FindProperty(last.c_str());
  }
  auto* holder = dynamic_cast<QV_VirtualBase*>(found);
  if (holder == nullptr)
    throw HostError(found == nullptr ? "no such holder" : "is not a holder whose content can be chosen");
  ModelFactory factory = FactoryOf(className);
  if (factory == nullptr) throw HostError("unknown class " + className + DidYouMean(className, Exported(false)));
  bool array = false;
  const std::string wanted = HeldClass(*holder, &array);
  if (array) {
    Released chosen{factory()};
    if (chosen.object == nullptr) throw HostError("no element of " + className + " could be made");
    if (!chosen.object->ContainerDerivesFrom(wanted.c_str()))
      throw HostError(className + " is not a " + wanted + ", which the array's elements must be");
    auto* made = new ChosenArray(factory);
    if (made == nullptr) throw HostError("no memory for the array of " + className);
    holder->SetVirtualLink(made, true);
    chosen_.insert(holder);
    return;
  }
  QV_ModelType* chosen = factory();
  if (chosen == nullptr) throw HostError("the factory of " + className + " made nothing");
  if (!chosen->ContainerDerivesFrom(wanted.c_str())) {
    chosen->Release();
    throw HostError(className + " is not a " + wanted);
  }
  holder->SetVirtualLink(chosen, true);
  chosen_.insert(holder);
}

std::string System::HeldClass(QV_VirtualBase& holder, bool* array) {
  *array = false;
  Released standard{holder.NewDefaultVirtual()};
  if (standard.object == nullptr) throw HostError("the holder makes no default to compare a class with");
  if (!standard.object->IsAnArray()) return holder.VirtualBaseType();
  auto* elements = dynamic_cast<QV_BASE_I*>(standard.object);
  if (elements == nullptr) throw HostError("holds an array that is not indexed by integers");
  Released element{elements->NewElement()};
  if (element.object == nullptr) throw HostError("the holder's array makes no element to compare a class with");
  *array = true;
  return element.object->QV_DefaultDESCRIPTION();
}

std::string System::UnchosenEmptyModel() {
  Activate();
  if (!built_) return "";
  // The holders of the tree by path: a holder's object has the holder's path.
  std::map<std::string, QV_VirtualBase*> holders;
  TreeVisitor visitor;
  visitor.reference = [&](QV_Containable& reference, const std::vector<std::string>& keys) {
    if (auto* holder = dynamic_cast<QV_VirtualBase*>(&reference)) holders[Join(keys)] = holder;
  };
  WalkTree(Top(), visitor);
  std::string text;
  std::set<std::string> named;
  for (const ModelSlot& slot : slots_) {
    if (slot.equations != 0 || slot.path.empty()) continue;
    // A model of its own, or an element of an array its holder makes.
    std::string path = slot.path;
    auto found = holders.find(path);
    if (found == holders.end()) {
      const std::size_t dot = path.rfind('.');
      if (dot == std::string::npos) continue;
      path.erase(dot);
      found = holders.find(path);
      if (found == holders.end()) continue;
    }
    if (Chosen(found->second)) continue;
    const std::vector<std::string> fitting = ClassesFitting(*found->second);
    if (fitting.empty()) continue;
    if (!named.insert(path).second) continue;
    bool array = false;
    std::string held = HeldClass(*found->second, &array);
    if (held.rfind("Model ", 0) == 0) held.erase(0, 6);
    text += (text.empty() ? "" : "; ") + path + " holds " + (array ? "elements of " : "") + "the default class " +
            held + ", which has no equations: \"choose\" names no class for it; choose one, as \"choose\": {\"" + path +
            "\": \"" + fitting.front() + "\"}" +
            (fitting.size() > 1 ? " (or " + NameSome({fitting.begin() + 1, fitting.end()}, 4) + ")" : "");
  }
  return text;
}

std::vector<std::string> System::ClassesFitting(QV_VirtualBase& holder) {
  Activate();
  std::vector<std::string> fitting, exported;
  std::string error;
  bool array = false;
  const std::string wanted = HeldClass(holder, &array);
  if (!ExportedModels(library_.Path(), &exported, &error)) return fitting;
  for (const std::string& name : exported) {
    ModelFactory factory = IsStructureClass(library_, name) ? nullptr : FactoryOf(name);
    Released made{factory != nullptr ? factory() : nullptr};
    if (made.object != nullptr && made.object->ContainerDerivesFrom(wanted.c_str()) &&
        wanted != made.object->QV_DefaultDESCRIPTION())
      fitting.push_back(name);
  }
  return fitting;
}

void System::Create(const std::string& name) {
  Activate();
  if (top_ != nullptr) throw HostError("the system has a model already");
  ModelFactory factory = FactoryOf(name);
  if (factory == nullptr) {
    // The classes a case can run: the system's own and the library's models.
    std::vector<std::string> models, exported;
    for (const auto& own : factories_) models.push_back(own.first);
    std::string error;
    if (ExportedModels(library_.Path(), &exported, &error))
      for (const std::string& model : exported)
        if (!IsStructureClass(library_, model)) models.push_back(model);
    throw HostError("unknown model " + name + DidYouMean(name, models) + " (qvhost list names the models)");
  }
  QV_ModelType* model = factory();
  if (model == nullptr) throw HostError("the factory of " + name + " made no model");
  if (model->IsStructureType()) {
    model->Release();
    throw HostError(name + " is a structure, not a model: give it under \"structures\" for the model that uses it");
  }
  top_ = model;
  name_ = name;
}

bool System::IsPartClass(const std::string& name) {
  Activate();
  ModelFactory factory = FactoryOf(name);
  QV_ModelType* model = factory != nullptr ? factory() : nullptr;
  if (model == nullptr) return false;
  bool part = false;
  for (int i = 0; i < model->PropertyCount() && !part; ++i)
    part = dynamic_cast<QV_ExternalBase*>(model->PropertyAt(i)) != nullptr;
  model->Release();
  return part;
}

std::vector<std::string> System::PartClasses(const std::vector<std::string>& classes) {
  Activate();
  // The classes the holders of the others declare: what a choice links
  // into a model, never a model of its own.
  std::set<std::string> held;
  std::vector<std::string> parts;
  for (const std::string& name : classes) {
    ModelFactory factory = FactoryOf(name);
    QV_ModelType* model = factory != nullptr ? factory() : nullptr;
    if (model == nullptr) continue;
    bool external = false;
    for (int i = 0; i < model->PropertyCount(); ++i) {
      QV_Containable* property = model->PropertyAt(i);
      external = external || dynamic_cast<QV_ExternalBase*>(property) != nullptr;
      if (auto* holder = dynamic_cast<QV_VirtualBase*>(property)) {
        bool array = false;
        try {
          held.insert(HeldClass(*holder, &array));
        } catch (const HostError&) {
          // A holder that makes no default declares nothing to compare.
        }
      }
    }
    model->Release();
    if (external) parts.push_back(name);
  }
  for (const std::string& name : classes) {
    if (std::find(parts.begin(), parts.end(), name) != parts.end()) continue;
    ModelFactory factory = FactoryOf(name);
    QV_ModelType* model = factory != nullptr ? factory() : nullptr;
    if (model == nullptr) continue;
    bool part = false;
    for (const std::string& base : held) part = part || model->ContainerDerivesFrom(base.c_str());
    model->Release();
    if (part) parts.push_back(name);
  }
  return parts;
}

QV_ModelType& System::Top() {
  if (top_ == nullptr) throw HostError("no model has been created");
  return *top_;
}

namespace {

// What a round leaves: the order in which the next round meets the models,
// sub-objects before their owner, each with whether its failure is the
// system's to report; and, where the trees are written out, one entry per
// model, value and reference of the trees, with its path, in walk order.
// The entries are one text with their ends, the path kept as text while the
// walk goes: a round costs the size of the trees, not an allocation per
// entry.
struct Survey {
  std::string text;
  std::vector<std::size_t> ends;
  std::vector<std::pair<QV_ModelType*, bool>> order;

  std::size_t Count() const { return ends.size(); }
  std::string Entry(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return text.substr(begin, ends[i] - begin);
  }
  bool operator==(const Survey& other) const { return ends == other.ends && text == other.text; }
  // The path of the first entry that differs from `other`'s.
  std::string FirstDifference(const Survey& other) const {
    std::size_t i = 0;
    while (i < other.Count() && i < Count() && other.Entry(i) == Entry(i)) ++i;
    const std::string changing = i < Count() ? Entry(i) : other.Entry(i);
    return changing.substr(0, changing.find(' '));
  }
  void Clear() {
    text.clear();
    ends.clear();
    order.clear();
  }

  // With `written`, the tree as text beside the order.
  void Add(QV_ModelType& top, const std::string& prefix, bool reported, SeenSet& seen, bool written) {
    seen.Clear();
    if (written) {
      Visit visit{*this, prefix, {}, reported};
      Walk<Visit> walk{visit, seen};
      walk.Model(top);
    } else {
      Order visit{order, reported};
      Walk<Order> walk{visit, seen};
      walk.Model(top);
    }
  }

 private:
  struct Order {
    static constexpr bool kPaths = false, kValues = false;
    std::vector<std::pair<QV_ModelType*, bool>>& order;
    bool reported;
    void EnterModel(QV_ModelType&) {}
    void LeaveModel(QV_ModelType& model) { order.emplace_back(&model, reported); }
  };
  struct Visit {
    static constexpr bool kPaths = true, kValues = true;
    Survey& survey;
    std::string path;
    std::vector<std::size_t> marks;
    bool reported;

    void Push(const char* key, std::size_t length) {
      marks.push_back(path.size());
      if (marks.size() > 1) path += '.';
      path.append(key, length);
    }
    void Pop() {
      path.resize(marks.back());
      marks.pop_back();
    }
    void Entry(const char* what, const char* value, std::size_t length) {
      survey.text += path;
      survey.text += what;
      survey.text.append(value, length);
      survey.ends.push_back(survey.text.size());
    }
    void Entry(const char* what, const char* value) { Entry(what, value, std::strlen(value)); }
    void EnterModel(QV_ModelType&) { Entry(" {", ""); }
    void LeaveModel(QV_ModelType& model) { survey.order.emplace_back(&model, reported); }
    void Variable(QV_VarParam& value) {
      // A number is compared by its bits, not by its printed text: a round
      // of a large tree printed every number it held.
      // A text, an integer or a logical is written as ToText writes it but
      // from the value itself: ToText copies it into a rendering of the
      // value's own, a block more to touch per variable on every round.
      const JTValue& held = value.Value();
      switch (held.ValueType()) {
        case QV_VT_REAL: {
          char bits[sizeof(double)];
          const double real = held.Real();
          std::memcpy(bits, &real, sizeof bits);
          Entry(" = ", bits, sizeof bits);
          break;
        }
        case QV_VT_TEXT:
          Entry(" = ", held.String());
          break;
        case QV_VT_INTEGER: {
          char digits[16];
          std::snprintf(digits, sizeof digits, "%d", held.Integer());
          Entry(" = ", digits);
          break;
        }
        case QV_VT_LOGICAL:
          Entry(" = ", held.Logical() ? "true" : "false");
          break;
        default:
          Entry(" = ", held.ToText());
      }
      if (value.IsFixed()) {
        survey.text += " fixed";
        survey.ends.back() = survey.text.size();
      }
    }
    void Reference(QV_Containable& reference) {
      if (auto* named = dynamic_cast<QV_VarParamProp*>(&reference)) Entry(" -> ", named->Value().ToText());
    }
  };
};

// A settling's survey holds the system's kept buffers while it runs; they go
// back whichever way the settling ends.
struct KeptBuffers {
  Survey& survey;
  std::string& text;
  std::vector<std::size_t>& ends;
  KeptBuffers(Survey& s, std::string& t, std::vector<std::size_t>& e) : survey(s), text(t), ends(e) {
    survey.text.swap(text);
    survey.ends.swap(ends);
  }
  ~KeptBuffers() {
    survey.text.swap(text);
    survey.ends.swap(ends);
  }
};

// The host stamps every change while a settling runs, and goes back to
// what it did before whichever way the settling ends.
struct WatchedChanges {
  QV_Host& host;
  const bool was;
  explicit WatchedChanges(QV_Host& h) : host(h), was(h.WatchChanges(true)) {}
  ~WatchedChanges() { host.WatchChanges(was); }
};

// The first few failures of a settled round, one error: each failing object
// says its own reason.
[[noreturn]] void ThrowFailures(const std::vector<std::string>& failures) {
  std::string text;
  const std::size_t shown = 4;
  for (std::size_t i = 0; i < failures.size() && i < shown; ++i) text += (i ? "; " : "") + failures[i];
  if (failures.size() > shown) text += " (and " + std::to_string(failures.size() - shown) + " more)";
  throw HostError(text);
}

// Every structure (its failures reported where the system made it or a
// reference stood it in) and the model tree, into `out`.
void SurveyTrees(Survey& out, bool written, SeenSet& seen, const std::vector<const QV_ModelType*>& own,
                 QV_ModelType* top) {
  QV_Host& host = QV_Host::Instance();
  out.Clear();
  for (int i = 0; i < host.StructureCount(); ++i) {
    QV_ModelType* structure = host.StructureAt(i);
    const bool reported = std::count(own.begin(), own.end(), structure) > 0 || host.IsStandIn(host.StructureName(i));
    out.Add(*structure, std::string(host.StructureName(i)) + ":", reported, seen, written);
  }
  if (top != nullptr) out.Add(*top, "", true, seen, written);
}

}  // namespace

// One round of the assignments, in `order`: the failures of the objects
// whose failures are reported, each with its reason.
std::vector<std::string> System::AssignRound(const std::vector<std::pair<QV_ModelType*, bool>>& order) {
  QV_Host& host = QV_Host::Instance();
  std::vector<std::string> failures;
  const long refusals = host.SizeRefusals();
  for (const auto& entry : order) {
    QV_ModelType* model = entry.first;
    // The top model has no name of its own: it goes by its class, as in
    // the evaluation's messages.
    auto label = [&] { return model == top_ || *model->FullName() == '\0' ? name_ : std::string(model->FullName()); };
    MarkCall();
    const long result = model->ExecuteAssignments(0, 0);
    if (result < 0 && entry.second) {
      std::string failure = "ExecuteAssignments of " + label() + " failed (result " + std::to_string(result) + ")";
      const std::vector<std::string> why = MessagesOfCall();
      if (!why.empty()) failure += ": " + why.front();
      failures.push_back(failure);
    }
    model->SetDims();
    // A refused set would leave its arrays empty and the system wrong.
    if (host.SizeRefusals() != refusals)
      throw HostError("the assignments of " + label() + " make a set of more than " + std::to_string(QV_LARGEST_SET) +
                      " members");
  }
  return failures;
}

void System::Settle() {
  Activate();
  if (built_) throw HostError("the system is built: its structure cannot change");
  QV_Host& host = QV_Host::Instance();
  // Every structure and the model tree: the order of the next round, and
  // the trees written out where `written` asks for it. Two surveys filled in
  // turn: a large tree's text keeps its buffer from round to round rather
  // than growing a fresh one by copies each time.
  SeenSet seen;
  auto survey = [&](Survey& out, bool written) { SurveyTrees(out, written, seen, ownStructures_, top_); };
  Survey before, after;
  KeptBuffers keepBefore{before, surveyText_[0], surveyEnds_[0]}, keepAfter{after, surveyText_[1], surveyEnds_[1]};
  // A round that leaves the host's change stamp where it was has changed
  // nothing the trees show. The trees are written out only before and after
  // the last round, to name what still changes, and at every round where a
  // check compares the two.
  WatchedChanges watch{host};
  const bool checked = check_ != nullptr;
  if (checked) ++check_->settlings;
  survey(before, checked || kSettleRounds == 1);
  unsigned long long stamp = host.ChangeStamp();
  for (int round = 1; round <= kSettleRounds; ++round) {
    const int lines = sink_.LineCount(), messages = sink_.MessageCount(), hostMessages = host.MessageCount();
    const std::vector<std::string> failures = AssignRound(before.order);
    const bool moved = host.ChangeStamp() != stamp;
    const bool last = round == kSettleRounds;
    bool settled = !moved;
    if (checked) {
      ++check_->rounds;
      survey(after, true);
      const bool same = after == before;
      if (!same && !moved) check_->unseen.push_back(after.FirstDifference(before));
      if (same && moved) ++check_->idleMoves;
      if (last && moved) settled = same;
    } else if (moved) {
      survey(after, round + 1 >= kSettleRounds);
      if (last) settled = after == before;
    }
    if (settled) {
      // Each failing object says its own reason: a structure's fault need not
      // be the one a model meets.
      if (!failures.empty()) ThrowFailures(failures);
      return;
    }
    if (last)
      throw HostError("the assignments do not settle in " + std::to_string(kSettleRounds) +
                      " rounds: " + after.FirstDifference(before) + " still changes");
    // The round's messages speak of the order in which it met its objects.
    sink_.Rewind(lines, messages);
    host.DropMessagesFrom(hostMessages);
    std::swap(before, after);
    stamp = host.ChangeStamp();
  }
}

QV_Containable* System::Find(const std::string& path) {
  Activate();
  return FindIn(Top(), path);
}

QV_VarParamProp* System::FindGlobal(const std::string& name) {
  Activate();
  QV_Containable* global = QV_Host::Instance().FindGlobal(name.c_str());
  if (global == nullptr) {
    TreeVisitor visitor;
    visitor.enterModel = [&](QV_ModelType& model, const std::vector<std::string>&) {
      for (int i = 0; global == nullptr && i < model.PropertyCount(); ++i) {
        auto* reference = dynamic_cast<QV_GlobalBase*>(model.PropertyAt(i));
        if (reference != nullptr && qvcompat::StrICmp(reference->Name(), name.c_str()) == 0)
          global = reference->GlobalLink();
      }
    };
    WalkTree(Top(), visitor);
  }
  return dynamic_cast<QV_VarParamProp*>(global);
}

std::vector<std::string> System::GlobalNames() {
  Activate();
  std::set<std::string> names;
  TreeVisitor visitor;
  visitor.enterModel = [&](QV_ModelType& model, const std::vector<std::string>&) {
    for (int i = 0; i < model.PropertyCount(); ++i)
      if (auto* reference = dynamic_cast<QV_GlobalBase*>(model.PropertyAt(i)))
        if (reference->Name() != nullptr) names.insert(reference->Name());
  };
  WalkTree(Top(), visitor);
  return std::vector<std::string>(names.begin(), names.end());
}

std::string System::SlotName(std::size_t slot) const {
  if (slot >= slots_.size() || slots_[slot].path.empty()) return name_;
  return name_ + "." + slots_[slot].path;
}

void System::TakeRecordErrors(std::size_t slot, const char* operation) {
  ModelSlot& s = slots_[slot];
  const QV_ModelRecord& record = s.model->Record();
  if (record.errorCount <= s.errorsSeen) return;
  std::string first = static_cast<std::size_t>(s.errorsSeen) < record.errors.size()
                          ? record.errors[static_cast<std::size_t>(s.errorsSeen)]
                          : std::string("(not kept)");
  int count = record.errorCount - s.errorsSeen;
  s.errorsSeen = record.errorCount;
  throw HostError(std::string(operation) + " of " + SlotName(slot) + ": " + first +
                  (count > 1 ? " (and " + std::to_string(count - 1) + " more)" : ""));
}

// The variables met by the walk, each kind in walk order with its path.
struct System::Columns {
  std::vector<QV_VarParam*> free, fixed;
  std::vector<std::string> freeNames, fixedNames;
  int freeCount = 0;
  long long count = 0;
};

void System::Build() {
  Activate();
  if (built_) throw HostError("the system is built already");
  QV_ModelType& top = Top();
  const Columns columns = CollectColumns(top);
  CountEquations();
  MakePattern(columns.count);
  NumberUnknowns(top, columns);
  built_ = true;
}

// Columns while the pattern is made: the free variables in walk order, then
// the fixed ones, so that the pattern tells which of each kind an equation
// uses; parameters -1. Only the used free variables keep theirs. The walk
// also gives each model its slot.
System::Columns System::CollectColumns(QV_ModelType& top) {
  slots_.clear();
  Columns columns;
  TreeVisitor visitor;
  visitor.enterModel = [&](QV_ModelType& model, const std::vector<std::string>& keys) {
    ModelSlot slot;
    slot.model = &model;
    slot.path = Join(keys);
    slot.errorsSeen = model.Record().errorCount;
    slots_.push_back(slot);
  };
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    value.SetColumn(-1);
    if (value.IsSolverVariable()) {
      columns.free.push_back(&value);
      columns.freeNames.push_back(Join(keys));
    } else if (dynamic_cast<QV_Variable*>(&value) != nullptr) {
      columns.fixed.push_back(&value);
      columns.fixedNames.push_back(Join(keys));
    }
  };
  WalkTree(top, visitor);
  columns.freeCount = static_cast<int>(columns.free.size());
  columns.count = static_cast<long long>(columns.free.size()) + static_cast<long long>(columns.fixed.size());
  if (columns.count > kLargestSystem) throw HostError("the system is too large");
  for (std::size_t j = 0; j < columns.free.size(); ++j) columns.free[j]->SetColumn(static_cast<int>(j));
  for (std::size_t j = 0; j < columns.fixed.size(); ++j)
    columns.fixed[j]->SetColumn(columns.freeCount + static_cast<int>(j));
  return columns;
}

// Each model's count of equations and non-zeros, and where its rows and
// non-zeros begin in the system's.
void System::CountEquations() {
  long long rows = 0, nonZeros = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    ModelSlot& slot = slots_[i];
    MarkCall();
    int count = slot.model->SetUpEquations();
    TakeRecordErrors(i, "SetUpEquations");
    if (count < 0) {
      // An empty stand-in for a structure the case did not give is the
      // likelier cause of what the model says of it.
      std::string standIns;
      for (const std::string& name : StandIns()) standIns += (standIns.empty() ? "" : ", ") + name;
      throw HostError(Failed("SetUpEquations", i, count) +
                      (standIns.empty() ? ""
                                        : "; no structure " + standIns +
                                              " was given, and an empty one stands in (give it under \"structures\")"));
    }
    int nz = slot.model->NonZeros();
    if (nz < 0) throw HostError("SetUpEquations of " + SlotName(i) + " counted " + std::to_string(nz) + " non-zeros");
    slot.equations = count;
    slot.nonZeros = nz;
    slot.firstRow = static_cast<int>(rows);
    slot.firstNonZero = static_cast<int>(nonZeros);
    rows += count;
    nonZeros += nz;
    if (rows > kLargestSystem || nonZeros > kLargestSystem) throw HostError("the system is too large");
  }
  equations_ = static_cast<int>(rows);
  nonZeros_ = static_cast<int>(nonZeros);
}

// Rows and the row and column lists, each model's part in its record. The
// lists carry guards either side: a model that writes past its part is
// named rather than left to spoil a neighbour's.
void System::MakePattern(long long columns) {
  std::vector<int> rowList(static_cast<std::size_t>(nonZeros_) + 2 * kGuard, kRowMarker);
  std::vector<int> colList(rowList.size(), kRowMarker);
  equationTable_.assign(static_cast<std::size_t>(equations_) + 1, nullptr);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    ModelSlot& slot = slots_[i];
    QV_ModelRecord& record = slot.model->Record();
    record.firstRow = slot.firstRow;
    record.rowCapacity = slot.equations;
    record.nzCapacity = slot.nonZeros;
    record.rowsBase = rowList.data() + kGuard + slot.firstNonZero;
    record.colsBase = colList.data() + kGuard + slot.firstNonZero;
    record.valueCapacity = std::max(equations_, nonZeros_);

    int* r = record.rowsBase;
    int* c = record.colsBase;
    MarkCall();
    int end = slot.model->JacPattern(r, c, equationTable_.data());
    TakeRecordErrors(i, "JacPattern");
    if (end < 0) throw HostError(Failed("JacPattern", i, end));
    CheckPattern(i, end, r, c, columns);
  }
  for (int g = 0; g < kGuard; ++g)
    if (rowList[static_cast<std::size_t>(g)] != kRowMarker || colList[static_cast<std::size_t>(g)] != kRowMarker ||
        rowList[rowList.size() - 1 - static_cast<std::size_t>(g)] != kRowMarker ||
        colList[colList.size() - 1 - static_cast<std::size_t>(g)] != kRowMarker)
      throw HostError("JacPattern wrote outside the host's row and column lists");
  rows_.assign(rowList.begin() + kGuard, rowList.end() - kGuard);
  cols_.assign(colList.begin() + kGuard, colList.end() - kGuard);
}

// What a model's JacPattern gave against what its SetUpEquations counted:
// the row it ended at, the non-zeros listed (`r` and `c` where it left
// off), the equations and conditional branches named, and every non-zero
// inside its rows and the columns.
void System::CheckPattern(std::size_t i, int end, const int* r, const int* c, long long columns) const {
  const ModelSlot& slot = slots_[i];
  const QV_ModelRecord& record = slot.model->Record();
  std::string name = SlotName(i);
  if (end != slot.firstRow + slot.equations)
    throw HostError("JacPattern of " + name + " ended at row " + std::to_string(end) + ", not " +
                    std::to_string(slot.firstRow + slot.equations));
  long listed = static_cast<long>(r - record.rowsBase);
  if (listed != slot.nonZeros || c - record.colsBase != listed)
    throw HostError("JacPattern of " + name + " listed " + std::to_string(listed) +
                    " non-zeros; SetUpEquations counted " + std::to_string(slot.nonZeros));
  if (static_cast<int>(record.equations.size()) != slot.equations)
    throw HostError("JacPattern of " + name + " named " + std::to_string(record.equations.size()) +
                    " equations; SetUpEquations counted " + std::to_string(slot.equations));
  if (static_cast<int>(record.conditionals.size()) != record.countedConditionals)
    throw HostError("JacPattern of " + name + " marked " + std::to_string(record.conditionals.size()) +
                    " conditional branches; SetUpEquations marked " + std::to_string(record.countedConditionals));
  for (int k = 0; k < slot.nonZeros; ++k) {
    int row = record.rowsBase[k];
    int col = record.colsBase[k];
    if (row < slot.firstRow || row >= slot.firstRow + slot.equations || col < -1 || col >= columns)
      throw HostError("JacPattern of " + name + " listed non-zero " + std::to_string(k + 1) + " at row " +
                      std::to_string(row) + ", column " + std::to_string(col) + ", outside its rows or the columns");
  }
}

// What the equations use: the pattern's columns, and the fixed inputs of
// procedure calls, which a call lists nowhere else.
std::vector<char> System::UsedColumns(long long columns) const {
  std::vector<char> used(static_cast<std::size_t>(columns), 0);
  for (int col : cols_)
    if (col >= 0) used[static_cast<std::size_t>(col)] = 1;
  for (const ModelSlot& slot : slots_)
    for (const QV_ProcedureSlot& call : slot.model->Record().procedures) {
      if (call.procedure == nullptr) continue;
      for (int e = 0; e < call.procedure->ElementVariableCount(); ++e) {
        const QV_VarParam* v = call.procedure->ElementVariable(e);
        if (v != nullptr && v->Column() >= 0 && v->Column() < columns) used[static_cast<std::size_t>(v->Column())] = 1;
      }
    }
  return used;
}

// The used free variables become the unknowns, numbered anew; the others
// keep their values and have no column, nor have the fixed ones.
void System::NumberUnknowns(QV_ModelType& top, const Columns& columns) {
  const std::vector<char> used = UsedColumns(columns.count);
  // Which fixed variables each row uses, for a row that uses no unknown.
  fixedUses_.clear();
  for (std::size_t k = 0; k < cols_.size(); ++k)
    if (cols_[k] >= columns.freeCount) fixedUses_.emplace_back(rows_[k], cols_[k] - columns.freeCount);
  fixedVariables_ = columns.fixed;
  fixedNames_ = columns.fixedNames;
  std::vector<int> renumbered(static_cast<std::size_t>(columns.count), -1);
  unknowns_.clear();
  unknownNames_.clear();
  ownUnknown_.clear();
  elementUnknown_.clear();
  unusedNames_.clear();
  fixedInEquations_.clear();
  for (std::size_t j = 0; j < columns.free.size(); ++j) {
    if (used[j] == 0) {
      unusedNames_.push_back(columns.freeNames[j]);
      columns.free[j]->SetColumn(-1);
      continue;
    }
    renumbered[j] = static_cast<int>(unknowns_.size());
    unknowns_.push_back(columns.free[j]);
    unknownNames_.push_back(columns.freeNames[j]);
    // The top model's own, or an element of an array of its own.
    const QV_Containable* owner = columns.free[j]->Owner();
    const bool element = owner != nullptr && owner != &top && owner->IsAnArray();
    if (element) owner = owner->Owner();
    ownUnknown_.push_back(owner == &top);
    elementUnknown_.push_back(element);
    columns.free[j]->SetColumn(renumbered[j]);
  }
  for (std::size_t j = 0; j < columns.fixed.size(); ++j) {
    // Only what the case fixed can it free: a variable the model fixes
    // itself (an efficiency, a residual) takes no "guess" in its place.
    if (used[columns.free.size() + j] && columns.fixed[j]->SPEC().Source() == QV_SOURCE_USER)
      fixedInEquations_.push_back(columns.fixedNames[j]);
    columns.fixed[j]->SetColumn(-1);
  }
  for (int& col : cols_)
    if (col >= 0) col = renumbered[static_cast<std::size_t>(col)];
  // The lists the records point at go now; evaluation does not use them.
  for (ModelSlot& slot : slots_) {
    slot.model->Record().rowsBase = nullptr;
    slot.model->Record().colsBase = nullptr;
  }
}

bool IsStructureClass(Loader& library, const std::string& name) {
  if (!ValidModelName(name)) return false;
  // The block's words: length, layout, identifier, 1 for a structure.
  const auto* block = static_cast<const std::int32_t*>(library.Find(("_JacData" + name).c_str()));
  return block != nullptr && block[0] >= 4 && block[3] == 1;
}

std::string NameSome(const std::vector<std::string>& names, std::size_t shown) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < shown; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
  return text;
}

std::string System::SquareProblem() const {
  const int m = Equations(), n = Unknowns();
  if (m == n) return "";
  std::string text =
      "the system is not square: " + std::to_string(m) + " equations, " + std::to_string(n) + " unknowns; ";
  if (n > m) {
    // The model's own first, then its parts', each with the single values
    // before the arrays' elements: what a user fixes is usually a state
    // (T, P), and lists over every reaction or component hid it.
    std::vector<std::string> names;
    for (int pass = 0; pass < 4; ++pass)
      for (std::size_t j = 0; j < unknownNames_.size(); ++j)
        if (elementUnknown_[j] == (pass >= 2) && ownUnknown_[j] == (pass % 2 == 0)) names.push_back(unknownNames_[j]);
    text += "it is under-specified: fix " + std::to_string(n - m) + " of its " + std::to_string(n) +
            " free variables (" + NameSome(names, 40) + ")";
  } else if (fixedInEquations_.empty()) {
    text += "it is over-specified, with no variable the case fixes in its equations to free";
  } else {
    text += "it is over-specified: free " + std::to_string(m - n) + " of the fixed variables its equations use (" +
            NameSome(fixedInEquations_, 12) + ")";
  }
  return text;
}

std::string System::OnlyFixedNote(int row) const {
  struct FixedUse {
    std::string name, unit;
  };
  std::vector<std::string> names;
  std::vector<FixedUse> used;
  for (const auto& use : fixedUses_) {
    const std::size_t j = static_cast<std::size_t>(use.second);
    if (use.first != row || std::find(names.begin(), names.end(), fixedNames_[j]) != names.end()) continue;
    names.push_back(fixedNames_[j]);
    const char* unit = fixedVariables_[j]->BaseUnit();
    used.push_back({fixedNames_[j], unit != nullptr ? unit : ""});
  }
  if (names.empty()) return "";
  std::string text = ", which uses only the fixed " + NameSome(names, 6);
  // The fixed ones all elements of one array ("X.BENZENE"), and an array of
  // unknowns with the same elements and unit ("Y.BENZENE"): the case fixed
  // the one in place of the other.
  auto split = [](const std::string& name, std::string* array, std::string* key) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    *array = name.substr(0, dot);
    *key = name.substr(dot + 1);
    return true;
  };
  std::string array, key, other;
  bool one = true;
  for (const FixedUse& use : used) {
    std::string a, k;
    one = one && split(use.name, &a, &k) && (array.empty() || a == array);
    array = a;
  }
  if (one && !array.empty()) {
    std::map<std::string, int> matches;  // unknown array -> elements matched
    for (const FixedUse& use : used) {
      std::string a, k;
      split(use.name, &a, &k);
      for (std::size_t j = 0; j < unknowns_.size(); ++j) {
        std::string ua, uk;
        const char* unit = unknowns_[j]->BaseUnit();
        if (split(unknownNames_[j], &ua, &uk) && uk == k && ua != array && (unit != nullptr ? unit : "") == use.unit)
          ++matches[ua];
      }
    }
    for (const auto& match : matches)
      if (match.second == static_cast<int>(used.size())) {
        other = match.first;
        break;
      }
  }
  return other.empty() ? "" : text + ": fix " + other + " in place of " + array;
}

std::string System::UnknownName(int column) const {
  if (column < 0 || column >= Unknowns()) return "";
  return unknownNames_[static_cast<std::size_t>(column)];
}

int System::SlotOfRow(int row) const {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (row >= slots_[i].firstRow && row < slots_[i].firstRow + slots_[i].equations) return static_cast<int>(i);
  return -1;
}

std::string System::EquationName(int row) const {
  int slot = SlotOfRow(row);
  if (slot < 0) return "";
  for (const QV_EquationRow& equation : slots_[static_cast<std::size_t>(slot)].model->Record().equations) {
    if (equation.row != row) continue;
    std::string name;
    for (const std::string& part : equation.names) name += (name.empty() ? "" : "|") + part;
    return name;
  }
  return "";
}

namespace {

template <class Call>
GuardedCall Guarded(int size, Call&& call) {
  std::vector<double> buffer(static_cast<std::size_t>(size) + 2 * kGuard, kMarker);
  GuardedCall out;
  out.result = call(buffer.data() + kGuard);
  out.values.assign(buffer.begin() + kGuard, buffer.end() - kGuard);
  out.written.resize(out.values.size());
  for (std::size_t i = 0; i < out.values.size(); ++i) out.written[i] = out.values[i] != kMarker;
  for (int g = 0; g < kGuard; ++g) {
    if (buffer[static_cast<std::size_t>(g)] != kMarker) ++out.guardWrites;
    if (buffer[buffer.size() - 1 - static_cast<std::size_t>(g)] != kMarker) ++out.guardWrites;
  }
  return out;
}

}  // namespace

GuardedCall System::CallResiduals(std::size_t slot, int group) {
  Activate();
  if (!built_) throw HostError("the system is not built");
  if (!precalled_) Precall();
  ModelSlot& s = slots_.at(slot);
  s.model->Record().valueCapacity = equations_;
  MarkCall();
  return Guarded(equations_, [&](double* values) { return s.model->Residuals(values, group, s.firstRow); });
}

GuardedCall System::CallJacobian(std::size_t slot, int group) {
  Activate();
  if (!built_) throw HostError("the system is not built");
  if (!precalled_) Precall();
  ModelSlot& s = slots_.at(slot);
  s.model->Record().valueCapacity = nonZeros_;
  MarkCall();
  return Guarded(nonZeros_, [&](double* values) { return s.model->Jacobian(values, group, s.firstNonZero); });
}

void System::MarkCall() {
  linesAtCall_ = sink_.LineCount();
  messagesAtCall_ = sink_.MessageCount();
  hostMessagesAtCall_ = QV_Host::Instance().MessageCount();
}

namespace {

// Message i of the sink as one text: a long line was wrapped before its
// break character (a blank, mostly), which the continuation starts with.
std::string MessageText(const CollectingSink& sink, int i) {
  std::string text;
  const int end = i + 1 < sink.MessageCount() ? sink.MessageFirstLine(i + 1) : sink.LineCount();
  for (int line = sink.MessageFirstLine(i); line < end; ++line) {
    const char* next = sink.Line(line);
    const bool continues = !text.empty() && next[0] != '\0' && !std::isalnum(static_cast<unsigned char>(next[0]));
    text += (text.empty() || continues ? "" : " ") + std::string(next);
  }
  return text;
}

}  // namespace

std::vector<std::string> System::MessagesOfCall() const {
  std::vector<std::string> out;
  for (int i = messagesAtCall_; i < sink_.MessageCount(); ++i)
    if (sink_.MessageFirstLine(i) >= linesAtCall_) out.push_back(MessageText(sink_, i));
  QV_Host& host = QV_Host::Instance();
  for (int i = hostMessagesAtCall_; i < host.MessageCount(); ++i) out.emplace_back(host.MessageAt(i));
  return out;
}

namespace {

// What a negative result of the library's machinery means, for a call that
// left no message of its own (empty for a code it does not give).
const char* ResultMeaning(long result) {
  switch (result) {
    case QV_PROC_ROUTINE_FAILED:
      return "a routine it calls reported a failure";
    case QV_PROC_NOT_FOUND:
      return "a routine it calls, or that routine's library, was not found";
    case QV_PROC_NOT_FINITE:
      return "a routine it calls returned a value that is not finite";
    case QV_PROC_BROKEN:
      return "a procedure it calls was built inconsistently";
    case -2:  // the library's result for a fault it reported
      return "the model met a fault (a reference not linked, an array element missing or a name not found)";
    default:
      return "";
  }
}

}  // namespace

std::string System::Failed(const char* operation, std::size_t slot, long result) const {
  std::string text =
      std::string(operation) + " of " + SlotName(slot) + " failed (result " + std::to_string(result) + ")";
  // The model's and the routine's messages of the call say why; a few are
  // enough, a differenced Jacobian may repeat one for every column. Without
  // any, the result's meaning in words.
  const std::vector<std::string> why = MessagesOfCall();
  if (why.empty()) {
    const std::string meaning = ResultMeaning(result);
    return text + (meaning.empty() ? ": the model gave no reason" : ": " + meaning);
  }
  const std::size_t shown = 4;
  for (std::size_t i = 0; i < why.size() && i < shown; ++i) text += (i ? "; " : ": ") + why[i];
  if (why.size() > shown) text += " (and " + std::to_string(why.size() - shown) + " more messages)";
  return text;
}

void System::Check(std::size_t slot, const GuardedCall& call, bool jacobian, const char* operation) {
  const ModelSlot& s = slots_[slot];
  const int first = jacobian ? s.firstNonZero : s.firstRow;
  const int count = jacobian ? s.nonZeros : s.equations;
  if (call.result < 0) throw HostError(Failed(operation, slot, call.result));
  TakeRecordErrors(slot, operation);
  if (call.result != first + count) ThrowWrongEnd(slot, operation, call.result, first + count);
  if (call.guardWrites > 0)
    throw HostError(std::string(operation) + " of " + SlotName(slot) + " wrote outside the host's array");
  for (std::size_t i = 0; i < call.written.size(); ++i) {
    const int entry = static_cast<int>(i);
    const bool own = entry >= first && entry < first + count;
    if (call.written[i] && !own)
      throw HostError(std::string(operation) + " of " + SlotName(slot) + " wrote entry " + std::to_string(entry) +
                      " outside its entries " + std::to_string(first) + " to " + std::to_string(first + count - 1));
    if (!call.written[i] && own)
      throw HostError(std::string(operation) + " of " + SlotName(slot) + " left its entry " + std::to_string(entry) +
                      " unwritten");
  }
}

void System::ThrowWrongEnd(std::size_t slot, const char* operation, long result, int end) const {
  throw HostError(std::string(operation) + " of " + SlotName(slot) + " returned " + std::to_string(result) + ", not " +
                  std::to_string(end));
}

namespace {

// Bit for bit: a NaN a model computed is a value it wrote.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A fingerprint of entries first..first + count - 1, bit for bit: the sum of
// each entry's bits times an odd weight of its index. A change of one entry
// always changes it; changes of several cancel only by chance (one in 2^64).
std::uint64_t Fingerprint(const double* values, int first, int count) {
  std::uint64_t sum = 0;
  for (int k = first; k < first + count; ++k) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, values + k, sizeof bits);
    sum += bits * (2 * static_cast<std::uint64_t>(k) + 1);
  }
  return sum;
}

}  // namespace

std::vector<double> System::Evaluate(bool jacobian) {
  Activate();
  if (!built_) throw HostError("the system is not built");
  if (!precalled_) Precall();
  const char* operation = jacobian ? "Jacobian" : "Residuals";
  const int size = jacobian ? nonZeros_ : equations_;
  // One marked array for the whole pass, which becomes the result: each
  // model must find its own entries unwritten, write all of them, and leave
  // the others as it found them. The slots' ranges tile the array, so what a
  // model writes outside its own lands in a range checked before its
  // model's call (a later one) or in one whose fingerprint was taken already
  // (an earlier one), which the pass takes again at its end; the guard
  // entries show a write past either end. A second copy of the values would
  // double what a large system's evaluation reads.
  std::vector<double> marked(static_cast<std::size_t>(size) + 2 * kGuard, kMarker);
  double* values = marked.data() + kGuard;
  std::vector<std::uint64_t> fingerprints(slots_.size(), 0);
  bool faulty = false;
  for (std::size_t i = 0; i < slots_.size() && !faulty; ++i) {
    ModelSlot& s = slots_[i];
    const int first = jacobian ? s.firstNonZero : s.firstRow;
    const int count = jacobian ? s.nonZeros : s.equations;
    const double* own = values + first;
    if (!std::all_of(own, own + count, [](double v) { return Same(v, kMarker); })) {
      faulty = true;
      break;
    }
    s.model->Record().valueCapacity = size;
    MarkCall();
    const int result = jacobian ? s.model->Jacobian(values, 0, first) : s.model->Residuals(values, 0, first);
    if (result < 0) throw HostError(Failed(operation, i, result));
    TakeRecordErrors(i, operation);
    if (result != first + count) ThrowWrongEnd(i, operation, result, first + count);
    faulty = std::any_of(own, own + count, [](double v) { return Same(v, kMarker); });
    fingerprints[i] = Fingerprint(values, first, count);
  }
  if (!faulty) {
    for (int g = 0; g < kGuard; ++g)
      faulty = faulty || !Same(marked[static_cast<std::size_t>(g)], kMarker) ||
               !Same(marked[marked.size() - 1 - static_cast<std::size_t>(g)], kMarker);
    for (std::size_t i = 0; i < slots_.size() && !faulty; ++i) {
      const ModelSlot& s = slots_[i];
      faulty = Fingerprint(values, jacobian ? s.firstNonZero : s.firstRow, jacobian ? s.nonZeros : s.equations) !=
               fingerprints[i];
    }
  }
  if (faulty) Diagnose(jacobian, operation);
  marked.erase(marked.begin(), marked.begin() + kGuard);
  marked.resize(static_cast<std::size_t>(size));
  return marked;
}

void System::Diagnose(bool jacobian, const char* operation) {
  // Once more model by model, each on an array of its own, to name the one
  // at fault.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    GuardedCall call = jacobian ? CallJacobian(i, 0) : CallResiduals(i, 0);
    Check(i, call, jacobian, operation);
  }
  throw HostError(std::string(operation) + " of " + SlotName(0) +
                  ": a model wrote outside its entries in one evaluation, not when called alone");
}

std::vector<double> System::Residuals() { return Evaluate(false); }

std::vector<double> System::JacobianValues() { return Evaluate(true); }

std::vector<double> System::Values() const {
  std::vector<double> values;
  values.reserve(unknowns_.size());
  for (const QV_VarParam* unknown : unknowns_) values.push_back(unknown->Real());
  return values;
}

void System::SetValues(const std::vector<double>& values) {
  if (values.size() != unknowns_.size()) throw HostError("wrong number of values for the unknowns");
  for (std::size_t j = 0; j < values.size(); ++j)
    if (!unknowns_[j]->SetCurrentValue(values[j])) throw HostError("the value of " + unknownNames_[j] + " was refused");
}

std::vector<QV_ProcedureType*> System::Procedures() const {
  std::vector<QV_ProcedureType*> out;
  std::set<QV_ProcedureType*> seen;
  for (const ModelSlot& slot : slots_)
    for (const QV_ProcedureSlot& call : slot.model->Record().procedures)
      if (call.procedure != nullptr && seen.insert(call.procedure).second) out.push_back(call.procedure);
  return out;
}

void System::Precall() {
  Activate();
  postcalled_ = false;
  // A pre-call that failed is made again before the next evaluation: a fit
  // that failed in it may have left its set without the parts it fits.
  precalled_ = false;
  for (QV_ProcedureType* procedure : Procedures())
    if (procedure->Precall(true) < 0)
      throw HostError(std::string("the pre-call notification of ") + procedure->ProcedureName() + " failed");
  precalled_ = true;
  TakeFittedIdentifiers();
}

namespace {

// Rows of local-parameter equations, with the column of each one's output
// (the row's first non-zero).
std::vector<std::pair<int, int>> IdentifierRows(const std::vector<ModelSlot>& slots, const std::vector<int>& rows,
                                                const std::vector<int>& cols) {
  std::map<int, int> firstColumn;
  for (std::size_t k = 0; k < rows.size(); ++k) firstColumn.emplace(rows[k], cols[k]);
  std::vector<std::pair<int, int>> out;
  for (const ModelSlot& slot : slots)
    for (const QV_EquationRow& e : slot.model->Record().equations) {
      auto* p = dynamic_cast<QV_ProcedureEquationType*>(e.equation);
      if (p == nullptr || p->Flag() != 1) continue;
      auto it = firstColumn.find(e.row);
      if (it != firstColumn.end() && it->second >= 0) out.emplace_back(e.row, it->second);
    }
  return out;
}

}  // namespace

void System::HoldFits(bool hold) {
  for (const ModelSlot& slot : slots_)
    for (const QV_EquationRow& e : slot.model->Record().equations) {
      auto* p = dynamic_cast<QV_ProcedureEquationType*>(e.equation);
      if (p != nullptr && p->Flag() == 1 && p->Procedure() != nullptr) p->Procedure()->HoldRoutine(hold);
    }
}

std::vector<int> System::ForwardDifferenceRows() const {
  std::vector<int> out;
  for (const ModelSlot& slot : slots_)
    for (const QV_EquationRow& e : slot.model->Record().equations) {
      auto* p = dynamic_cast<QV_ProcedureEquationType*>(e.equation);
      // The derivative array exists from construction for a procedure whose
      // routine gives derivatives.
      if (p != nullptr && p->Procedure() != nullptr && p->Procedure()->DerivativeArray() == nullptr)
        out.push_back(e.row);
    }
  return out;
}

std::vector<int> System::IdentifierColumns() const {
  std::vector<int> out;
  for (const auto& rc : IdentifierRows(slots_, rows_, cols_)) out.push_back(rc.second);
  return out;
}

void System::TakeFittedIdentifiers() {
  Activate();
  const std::vector<std::pair<int, int>> identifiers = IdentifierRows(slots_, rows_, cols_);
  if (identifiers.empty()) return;
  // Each fit is called by itself, not through its model: a model's
  // evaluation stops at its first failing call, and a call that reads an
  // identifier before its fit stands fails while the identifier is stale.
  // Only the identifiers move; whatever else the fits write back stays.
  std::map<int, int> columnOfRow(identifiers.begin(), identifiers.end());
  std::vector<std::pair<QV_ProcedureType*, std::vector<std::pair<int, int>>>> fits;  // (equation number, column)
  for (const ModelSlot& slot : slots_)
    for (const QV_EquationRow& e : slot.model->Record().equations) {
      auto* p = dynamic_cast<QV_ProcedureEquationType*>(e.equation);
      auto column = columnOfRow.find(e.row);
      if (p == nullptr || p->Procedure() == nullptr || column == columnOfRow.end()) continue;
      auto fit = std::find_if(fits.begin(), fits.end(), [&](const auto& f) { return f.first == p->Procedure(); });
      if (fit == fits.end()) fit = fits.insert(fits.end(), {p->Procedure(), {}});
      fit->second.emplace_back(p->Number(), column->second);
    }
  const std::vector<double> before = Values();
  // Twice: a fit may read an identifier another fit sets.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& fit : fits) {
      int outputs = 0;
      for (const auto& nc : fit.second) outputs = std::max(outputs, nc.first);
      std::vector<double> residuals(static_cast<std::size_t>(outputs) + kGuard, kMarker);
      int position = 0;
      MarkCall();
      if (fit.first->Residuals(residuals.data(), position) < 0 || position > outputs) continue;
      for (const auto& nc : fit.second) {
        const double r = residuals[static_cast<std::size_t>(nc.first - 1)];
        if (nc.second < 0 || nc.second >= Unknowns()) continue;
        QV_VarParam& identifier = Unknown(nc.second);
        if (r != kMarker && std::isfinite(r)) identifier.SetCurrentValue(identifier.Real() - r);
      }
    }
  std::vector<double> x = before;
  for (const auto& rc : identifiers)
    if (rc.second >= 0 && rc.second < Unknowns()) x[static_cast<std::size_t>(rc.second)] = Unknown(rc.second).Real();
  SetValues(x);
}

void System::Postcall() {
  Activate();
  postcalled_ = true;
  // The next evaluation starts another round: the fits refit in its
  // pre-call, so that a set a failed refit left behind is not read again.
  precalled_ = false;
  for (QV_ProcedureType* procedure : Procedures())
    if (procedure->Postcall(true) < 0)
      throw HostError(std::string("the post-call notification of ") + procedure->ProcedureName() + " failed");
}

std::vector<std::string> System::ModelWarnings() const {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (int i = 0; i < sink_.MessageCount(); ++i) {
    if (sink_.MessageSeverity(i) < 0) continue;
    std::string text = MessageText(sink_, i);
    if (text.rfind("warning: ", 0) == 0) text.erase(0, 9);
    if (!text.empty() && seen.insert(text).second) out.push_back(text);
  }
  return out;
}

std::vector<std::string> System::Messages() const {
  std::vector<std::string> out;
  for (int i = 0; i < sink_.LineCount(); ++i) out.emplace_back(sink_.Line(i));
  QV_Host& host = QV_Host::Instance();
  for (int i = 0; i < host.MessageCount(); ++i) out.emplace_back(host.MessageAt(i));
  return out;
}

}  // namespace qvhost
