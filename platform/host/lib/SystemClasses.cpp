// The library's classes in a system: its factories and exports, the
// structures among them, the class a case chooses for a holder, the classes
// that fit one, and the parts of other models.
#include "qvhost/System.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TreeWalk.h"
#include "qvhost/Names.h"

namespace qvhost {

using namespace tree;

namespace {

bool ValidModelName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace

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

bool IsStructureClass(Loader& library, const std::string& name) {
  if (!ValidModelName(name)) return false;
  // The block's words: length, layout, identifier, 1 for a structure.
  const auto* block = static_cast<const std::int32_t*>(library.Find(("_JacData" + name).c_str()));
  return block != nullptr && block[0] >= 4 && block[3] == 1;
}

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

}  // namespace qvhost
