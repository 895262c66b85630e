// The model tree of a system: its walk for the host's visitors, an
// element's key, and the look-up of a path, a global and the globals' names.
#include "qvhost/System.h"

#include <set>
#include <string>
#include <vector>

#include "TreeWalk.h"
#include "qvcompat/Platform.h"

namespace qvhost {

using namespace tree;

namespace {

// Cuts at each dot and keeps empty parts: "A.B" gives "A" and "B", "A..B" has an empty middle key,
// and "" gives one empty key. FindChild answers an empty key with null, so an empty path finds
// nothing, not the start itself.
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
  // One link is followed, not a chain: a target that is itself a reference comes back as it
  // stands.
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
  // Called for its side effect, the making of element i, which lets the second FindProperty see
  // the key.
  for (int i = 0; i < n; ++i) array.ElementAt(i);
  return array.FindProperty(key.c_str());
}

// A TreeVisitor's walk: the path as keys.
struct KeysVisit {
  static constexpr bool kPaths = true, kValues = true;
  const TreeVisitor& visitor;
  // Walk pairs each Push with a Pop, so these are the keys from the top, itself at no keys, down
  // to the object at hand. Callbacks get this live vector and must copy what they keep.
  std::vector<std::string> keys;
  void Push(const char* key, std::size_t length) { keys.emplace_back(key, length); }
  void Pop() { keys.pop_back(); }
  void EnterModel(QV_ModelType& model) {
    // A callback left unset is skipped; FindGlobal and GlobalNames set enterModel alone.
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

}  // namespace

void WalkTree(QV_ModelType& top, const TreeVisitor& visitor) {
  KeysVisit keys{visitor, {}};
  // New for each walk: a model, array or variable reached by two paths is reported once, under the
  // first. References are reported each time they are met.
  SeenSet seen;
  Walk<KeysVisit> walk{keys, seen};
  walk.Model(top);
}

std::string ElementKey(const QV_Containable& element) {
  std::string name = element.Name();
  // First opening and last closing bracket, so that nested ones stay in the key: "Z(A(1))" gives
  // "A(1)". A name without the pair is its own key.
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
    // A key that found nothing leaves null here, which the next key must not dereference; after
    // the last key the null is simply returned.
    if (at == nullptr) return nullptr;
    at = FindChild(*at, key);
  }
  return at;
}

QV_Containable* System::Find(const std::string& path) {
  Activate();
  return FindIn(Top(), path);
}

QV_VarParamProp* System::FindGlobal(const std::string& name) {
  Activate();
  QV_Containable* global = QV_Host::Instance().FindGlobal(name.c_str());
  // The host's own table had no such name: the tree's references are tried, without regard to
  // case.
  if (global == nullptr) {
    TreeVisitor visitor;
    visitor.enterModel = [&](QV_ModelType& model, const std::vector<std::string>&) {
      // The walk can't be stopped early, so once a link is found this test makes the loop end at
      // once in every later model. A null link lets the search go on.
      for (int i = 0; global == nullptr && i < model.PropertyCount(); ++i) {
        auto* reference = dynamic_cast<QV_GlobalBase*>(model.PropertyAt(i));
        if (reference != nullptr && qvcompat::StrICmp(reference->Name(), name.c_str()) == 0)
          global = reference->GlobalLink();
      }
    };
    WalkTree(Top(), visitor);
  }
  // Null too when the global found is of another type.
  return dynamic_cast<QV_VarParamProp*>(global);
}

std::vector<std::string> System::GlobalNames() {
  Activate();
  // Sorts the names and drops repeats, but by exact case: "Comp" and "comp" are both listed.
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

}  // namespace qvhost
