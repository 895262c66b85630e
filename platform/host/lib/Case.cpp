#include "qvhost/Case.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <unordered_set>
#include <utility>
#include <vector>

#include "CaseBounds.h"
#include "CaseBudget.h"
#include "CaseText.h"
#include "Components.h"
#include "qvcompat/Platform.h"
#include "qvcompat/Tools.h"
#include "qvhost/Compositions.h"

namespace qvhost {

using casetext::Fail;
using casetext::Folded;

const char* const kDefaultListName = "GLOBAL";

namespace {

using nlohmann::json;

const char* const kKeys[] = {
    "model", "components", "component_options", "component_lists", "structures", "choose", "globals", "set", "bounds",
    "fix",   "guess"};

// The options of a component list that the models and routines read.
const char* const kComponentOptions[] = {"SEGMENTS"};

enum class Section { Set, Bounds, Fix, Guess };

const char* NoSuch(Section section) { return section == Section::Set ? "no such property" : "no such variable"; }

// Case files are read whole up to this size; nesting past this depth is no
// case's.
const std::size_t kLargestCaseFile = std::size_t(32) << 20;
const std::size_t kDeepestNesting = 64;
// The most objects and lists a case file holds: a case whose sizes the
// limits accept holds a few tens of thousands.
const std::size_t kMostContainers = 1000000;
// The longest file name a structures section may give, and the longest
// part of it between separators.
const std::size_t kLongestPath = 4096;
const std::size_t kLongestPathPart = 255;

// A text as a message shows it: a NUL as \0.
std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\0')
      out += "\\0";
    else
      out += c;
  }
  return out;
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
    case QV_VT_REAL:
      return "a number";
    case QV_VT_INTEGER:
      return "an integer";
    case QV_VT_LOGICAL:
      return "true or false";
    case QV_VT_SPEC:
      return "a specification";
    case QV_VT_TEXT:
      return "a text";
    case QV_VT_STRSET:
      return "a list of texts";
    case QV_VT_INTSET:
      return "a list of integers";
    default:
      return "another kind of value";
  }
}

// Where a model sizes a variable's bounds by a whole-number setting the case
// left at its default (SIGNALSELECTOR's SELSIG within 1 to NSIGNAL): that
// setting, as the cause of the bound `x` lies past.
std::string BoundSetBy(const QV_VarParam& variable, double x) {
  const double bound = x > variable.QV_UPPERValue() ? variable.QV_UPPERValue() : variable.QV_LOWERValue();
  QV_Containable* model = variable.Owner();
  if (model == nullptr || !model->IsModel()) return "";
  std::vector<std::string> settings;
  for (int i = 0; i < model->PropertyCount(); ++i) {
    auto* setting = dynamic_cast<QV_VarParam*>(model->PropertyAt(i));
    if (setting == nullptr || dynamic_cast<QV_Variable*>(setting) != nullptr || setting->Name() == nullptr ||
        setting->Kind() != QV_VT_INTEGER || setting->Source() == QV_SOURCE_USER || !setting->HasValue())
      continue;
    if (setting->Real() == bound) settings.emplace_back(setting->Name());
  }
  if (settings.size() != 1) return "";
  return ": " + settings.front() + ", left at its default " + Exact(bound) + ", sets that bound; give it under \"set\"";
}

// Says why the property refused the user's value.
[[noreturn]] void Refused(int status, const QV_VarParamProp& target, const JTValue& value, const std::string& place) {
  if (status == -1) Fail(place, std::string("a value of the wrong kind: ") + KindWanted(target.Kind()) + " expected");
  const auto* owner = dynamic_cast<const QV_VarParam*>(&target);
  unsigned short kind = value.ValueType();
  if (owner != nullptr && (kind == QV_VT_REAL || kind == QV_VT_INTEGER))
    Fail(place, Exact(value.Real()) + " lies outside the bounds [" + Exact(owner->QV_LOWERValue()) + ", " +
                    Exact(owner->QV_UPPERValue()) + "]" + BoundSetBy(*owner, value.Real()));
  if (owner != nullptr && kind == QV_VT_TEXT)
    Fail(place,
         std::string("\"") + value.String() + "\" is not one of the valid values " + owner->QV_VALIDValue().ToText());
  Fail(place, std::string("the value ") + value.ToText() + " is refused");
}

void AssignUser(QV_VarParamProp& target, const JTValue& value, const std::string& place) {
  int status = target.AssignUser(value);
  if (status < 0) Refused(status, target, value, place);
}

void ApplyValue(QV_Containable& target, const json& value, const std::string& place, Section section,
                bool repeated = false) {
  if (section == Section::Bounds) return ApplyCaseBounds(target, value, place, repeated);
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
  if (variable == nullptr && (dynamic_cast<QV_VarParam*>(&target) != nullptr || target.IsComponentListName()))
    Fail(place, "is a setting, not a variable: give it under set");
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

const json* SectionOf(const json& document, const char* name, const std::string& place = "") {
  auto found = document.find(name);
  if (found == document.end()) return nullptr;
  if (!found->is_object()) Fail(place.empty() ? name : place, "needs an object");
  return &*found;
}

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

// A path's hash as the host compares names: each segment of its keys folded
// and followed by a separator (FNV-1a).
const std::uint64_t kPathHashBasis = 14695981039346656037ULL;
std::uint64_t MixKey(std::uint64_t hash, const std::string& key) {
  for (char c : key) {
    const unsigned char byte =
        c == '.' ? 0x1f : static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
    hash = (hash ^ byte) * 1099511628211ULL;
  }
  return (hash ^ 0x1fU) * 1099511628211ULL;
}

// The values of a section's object in the case's order (an empty object is
// one): `f(value, place, hash, top)` with the value's place
// ("fix.PROD.Z.Water"), its path's hash and the section's key it stands
// under.
template <typename F>
void ForEachValue(const json& object, std::string& place, std::uint64_t hash, const std::string* top, const F& f) {
  for (const auto& member : object.get_ref<const json::object_t&>()) {
    const std::size_t length = place.size();
    place += '.';
    place += member.first;
    const std::uint64_t path = MixKey(hash, member.first);
    const std::string& under = top != nullptr ? *top : member.first;
    if (member.second.is_object() && !member.second.empty())
      ForEachValue(member.second, place, path, &under, f);
    else
      f(member.second, place, path, under);
    place.resize(length);
  }
}

void AddSection(QV_Containable& root, const json& owner, const char* name, const std::string& prefix, Section section,
                std::vector<SectionValues>& out) {
  const std::string place = prefix + name;
  const json* values = SectionOf(owner, name, place);
  if (values == nullptr) return;
  // One value per path: "Z.BENZENE" beside "Z": {"BENZENE": ...} would keep
  // only the later one. Bounds given twice merge, the wider side holding: a
  // stop's advice beside the case's own bound widens it. Names are matched
  // as the host matches them. The paths' hashes are compared first, the
  // paths themselves only where two hashes meet.
  std::string at = place;
  std::vector<std::uint64_t> hashes;
  ForEachValue(
      *values, at, kPathHashBasis, nullptr,
      [&](const json&, const std::string&, std::uint64_t hash, const std::string&) { hashes.push_back(hash); });
  const std::size_t count = hashes.size();
  std::sort(hashes.begin(), hashes.end());
  std::vector<std::uint64_t> met;  // the hashes of more than one value
  for (std::size_t i = 1; i < hashes.size(); ++i)
    if (hashes[i] == hashes[i - 1] && (met.empty() || met.back() != hashes[i])) met.push_back(hashes[i]);
  std::vector<std::uint64_t>().swap(hashes);
  std::set<std::string> repeated;
  if (!met.empty()) {
    std::map<std::string, std::string> seen;  // path -> the section's key that gave it
    ForEachValue(*values, at, kPathHashBasis, nullptr,
                 [&](const json&, const std::string& leaf, std::uint64_t hash, const std::string& top) {
                   if (!std::binary_search(met.begin(), met.end(), hash)) return;
                   std::string path = Folded(leaf.substr(place.size() + 1));
                   std::replace(path.begin(), path.end(), '.', '\x1f');
                   path += '\x1f';
                   auto found = seen.emplace(path, top);
                   if (found.second) return;
                   if (section == Section::Bounds) {
                     repeated.insert(path);
                     return;
                   }
                   Fail(leaf, "is given twice (under \"" + found.first->second + "\" and under \"" + top + "\")");
                 });
  }
  out.push_back({&root, place, values, section, count, std::move(repeated)});
}

// How many values the sections hold.
std::size_t CountValues(const std::vector<SectionValues>& sections) {
  std::size_t n = 0;
  for (const SectionValues& s : sections) n += s.count;
  return n;
}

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
};

// Why a path below a holder the case chose no class for is missing.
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

// What a missing path's message adds: the elements an array has, or the
// names near the one not found that the same place takes, or where the
// name is another object's.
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

// A class or model name as the library spells it: names in a case are not
// case-sensitive, the exports are (upper case).
std::string ClassName(const System& system, const std::string& name) {
  if (system.FactoryOf(name) != nullptr) return name;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return system.FactoryOf(upper) != nullptr ? upper : name;
}

// The first path of a case that the set-up could not reach, and why.
struct Unreached {
  std::string place;
  std::string what;
  bool element = false;  // an element its array has not
  std::string cause;     // a holder the case chose no class for
  bool Empty() const { return place.empty(); }
};

// Gives the values of the sections in passes, `settle` after each: a value
// whose path does not exist yet (an element of an array a setting sizes, an
// object a choice brings) waits for the next pass. A pass that lands nothing
// ends them; the first missing path of the case is kept in `unreached`, and
// the set-up goes on without them, so that the models can say why. A pass
// walks the case's objects in order and resolves a path once for all the
// values below it; what waits is a bit per value.
class ValuePasses {
 public:
  ValuePasses(const std::vector<SectionValues>& sections, Budget& budget, System& system)
      : sections_(sections), budget_(budget), system_(system) {}

  void Run(const std::function<void()>& settle, Unreached* unreached) {
    std::size_t remaining = CountValues(sections_);
    done_.assign(remaining, false);
    while (remaining > 0) {
      landed_ = 0;
      ordinal_ = 0;
      haveFirst_ = false;
      for (const SectionValues& s : sections_) {
        section_ = &s;
        place_ = s.place;
        path_.clear();
        keys_.clear();
        levels_.clear();
        chain_.clear();
        Walk(*s.values);
      }
      if (landed_ == 0) {
        if (unreached->Empty())
          *unreached = {first_.place, std::string(NoSuch(first_.section)) + NotFound(first_),
                        first_.parent->IsAnArray(), Unchosen(system_, first_)};
        return;
      }
      budget_.Check();
      try {
        settle();
      } catch (const HostError& error) {
        // A settle that fails on what the case seems not to have given
        // ("RXNCLS(MEOH, 1) is 0") may fail for a key it gave that no path
        // took ("RXNCLS": {"MEOH": 1}): that key. A path the settle has made
        // by now ("ACTIVECLS.1" once NCLS took effect) was only waiting for
        // it: what failed is the cause.
        if (!haveFirst_ || FindChild(*first_.parent, first_.key) != nullptr) throw;
        throw HostError("case: " + first_.place + ": " + NoSuch(first_.section) + NotFound(first_) +
                        "; what failed then: " + error.what());
      }
      remaining -= landed_;
    }
    budget_.Check();
  }

 private:
  // The path resolved through one key of the case: where it leads (null
  // where a segment is missing), the lengths of the place, path and
  // segments after it, and a holder on the way that holds its default class
  // because the case chose none.
  struct Level {
    QV_Containable* at;
    std::size_t place, path, keys;
    std::string unchosen;
    QV_VirtualBase* holder;
  };

  void Walk(const json& object) {
    for (const auto& member : object.get_ref<const json::object_t&>()) {
      chain_.push_back(&member.first);
      if (member.second.is_object() && !member.second.empty())
        Walk(member.second);
      else
        Value(member.second);
      chain_.pop_back();
      if (levels_.size() > chain_.size()) Truncate(chain_.size());
    }
  }

  void Truncate(std::size_t n) {
    levels_.resize(n);
    if (n == 0) {
      place_.resize(section_->place.size());
      path_.clear();
      keys_.clear();
    } else {
      place_.resize(levels_.back().place);
      path_.resize(levels_.back().path);
      keys_.resize(levels_.back().keys);
    }
  }

  // Resolves the next key of the chain, segment by segment.
  void ResolveKey(const std::string& key) {
    QV_Containable* at = levels_.empty() ? section_->root : levels_.back().at;
    std::string unchosen = levels_.empty() ? std::string() : levels_.back().unchosen;
    QV_VirtualBase* holder = levels_.empty() ? nullptr : levels_.back().holder;
    std::size_t start = 0;
    for (;;) {
      const std::size_t dot = key.find('.', start);
      segment_.assign(key, start, dot == std::string::npos ? std::string::npos : dot - start);
      if (!at->IsAnArray() && !at->IsModel()) Fail(place_, "takes a value, not an object");
      QV_Containable* child = FindChild(*at, segment_);
      if (child == nullptr) {
        missingParent_ = at;
        missingSegment_ = segment_;
        missingLastSegment_ = dot == std::string::npos;
        missingRest_ = missingLastSegment_ ? std::string() : key.substr(dot + 1);
        levels_.push_back({nullptr, place_.size(), path_.size(), keys_.size(), std::move(unchosen), holder});
        return;
      }
      if (!at->IsAnArray())
        if (auto* virtualHolder = dynamic_cast<QV_VirtualBase*>(at->FindProperty(segment_.c_str())))
          if (!system_.Chosen(virtualHolder)) {
            unchosen = path_.empty() ? segment_ : path_ + "." + segment_;
            holder = virtualHolder;
          }
      place_ += '.';
      place_ += segment_;
      if (!path_.empty()) path_ += '.';
      path_ += segment_;
      keys_.push_back(segment_);
      at = child;
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    levels_.push_back({at, place_.size(), path_.size(), keys_.size(), std::move(unchosen), holder});
  }

  // The target of the value the chain leads to; null while a segment of its
  // path does not exist yet.
  QV_Containable* Resolve() {
    while (levels_.size() < chain_.size() && (levels_.empty() || levels_.back().at != nullptr))
      ResolveKey(*chain_[levels_.size()]);
    return levels_.back().at;
  }

  void Value(const json& value) {
    const std::size_t ordinal = ordinal_++;
    if (done_[ordinal]) return;
    QV_Containable* target = Resolve();
    if (target == nullptr) {
      if (!haveFirst_) {
        const Level& missing = levels_.back();
        const bool last = missingLastSegment_ && levels_.size() == chain_.size();
        first_ = Missing();
        first_.place = place_ + "." + missingSegment_;
        first_.parent = missingParent_;
        first_.parentPath = path_;
        first_.key = missingSegment_;
        first_.last = last;
        first_.section = section_->section;
        first_.unchosen = missing.unchosen;
        first_.holder = missing.holder;
        first_.rest = missingRest_;
        for (std::size_t k = levels_.size(); k < chain_.size(); ++k)
          first_.rest += (first_.rest.empty() ? "" : ".") + *chain_[k];
        first_.object = value.is_object();
        first_.sectionPlace = section_->place;
        first_.root = section_->root;
        haveFirst_ = true;
      }
      return;
    }
    const bool composite = target->IsAnArray() || target->IsModel();
    if (value.is_object()) {
      // An empty object: nothing to give.
      if (!composite) Fail(place_, "takes a value, not an object");
    } else {
      if (composite && section_->section != Section::Bounds) {
        ClassUnderSet(*target, value);
        Fail(place_, "holds several values: give them as an object");
      }
      if (section_->section == Section::Set) budget_.CountSetting(*target, value, keys_, place_);
      ApplyValue(*target, value, place_, section_->section, !section_->repeated.empty() && Repeated());
    }
    done_[ordinal] = true;
    ++landed_;
  }

  // Whether the value's path is one of its section's repeated ones.
  bool Repeated() const {
    std::string path = Folded(place_.substr(std::min(place_.size(), section_->place.size() + 1))) + '.';
    std::replace(path.begin(), path.end(), '.', '\x1f');
    return section_->repeated.count(path) > 0;
  }

  // A holder's class given under the model's "set" ({"IRXNCFGMODEL":
  // "KORRXNCFGMODEL"}): a class is chosen under "choose", for the holder
  // (an array of models takes its elements' class).
  void ClassUnderSet(QV_Containable& target, const json& value) {
    if (section_->section != Section::Set || section_->root != &system_.Top() || !value.is_string()) return;
    const std::string given = value.get<std::string>();
    const std::string cls = ClassName(system_, given);
    if (system_.FactoryOf(cls) == nullptr) return;
    std::string holder = path_;
    const QV_Containable* owner = target.Owner();
    if (owner != nullptr && owner->IsAnArray() && holder.rfind('.') != std::string::npos)
      holder.erase(holder.rfind('.'));
    Fail(place_, "\"" + given + "\" is a class, and a holder's class is chosen under \"choose\", not \"set\": give " +
                     "\"choose\": {\"" + holder + "\": \"" + cls + "\"}");
  }

  const std::vector<SectionValues>& sections_;
  Budget& budget_;
  System& system_;
  std::vector<bool> done_;  // per value, in the case's order
  std::size_t landed_ = 0, ordinal_ = 0;
  bool haveFirst_ = false;
  Missing first_;  // the pass's first value whose path is missing
  // The walk: the section, the case's keys to the value, the levels of
  // them resolved, and the place, path and segments so far.
  const SectionValues* section_ = nullptr;
  std::vector<const std::string*> chain_;
  std::vector<Level> levels_;
  std::string place_, path_, segment_;
  std::vector<std::string> keys_;
  // Where the last level went missing.
  QV_Containable* missingParent_ = nullptr;
  std::string missingSegment_, missingRest_;
  bool missingLastSegment_ = false;
};

void ApplyInPasses(const std::vector<SectionValues>& sections, Budget& budget, const std::function<void()>& settle,
                   System& system, Unreached* unreached) {
  ValuePasses(sections, budget, system).Run(settle, unreached);
}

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

struct TextPosition {
  std::size_t line = 1, column = 1;
};

TextPosition PositionOf(const std::string& text, std::size_t at) {
  TextPosition p;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
  }
  return p;
}

// Before parsing: objects and lists nested deeper than any case needs (the
// parser's values are destroyed and copied recursively), more of them than
// any case holds (each costs some 50 bytes of the document or more, past 20
// times its text), and numbers past the range of a double, each by line and
// column.
void ScanText(const std::string& path, const std::string& text) {
  std::size_t depth = 0, containers = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    auto at = [&](std::size_t where) {
      const TextPosition p = PositionOf(text, where);
      return "case: " + path + ": line " + std::to_string(p.line) + ", column " + std::to_string(p.column) + ": ";
    };
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kDeepestNesting)
        throw HostError(at(i) + "objects and lists nest more than " + std::to_string(kDeepestNesting) + " levels deep");
      if (++containers > kMostContainers)
        throw HostError(at(i) + "the file holds more than " + std::to_string(kMostContainers) +
                        " objects and lists, more than any case needs");
    } else if (c == '}' || c == ']') {
      if (depth > 0) --depth;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t end = i;
      while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) != nullptr && text[end] != '\0') ++end;
      const std::string number = text.substr(i, end - i);
      if (!std::isfinite(std::strtod(number.c_str(), nullptr)))
        throw HostError(at(i) + "the number " + number + " is out of range");
      i = end - 1;
    }
  }
}

// Builds the document from the parser's events, refusing a key given twice
// in one object and a key or a text holding a NUL (the host's names end at
// one). Each value is placed as it comes, so that reading costs about the
// size of the text (the parser's callback form searched an object's members
// at the end of each member object).
class CaseBuilder {
 public:
  CaseBuilder(std::string path, const std::string& text) : path_(std::move(path)), text_(text) {}
  json Take() { return std::move(root_); }

  bool null() { return Place(json()); }
  bool boolean(bool value) { return Place(value); }
  bool number_integer(json::number_integer_t value) { return Place(value); }
  bool number_unsigned(json::number_unsigned_t value) { return Place(value); }
  bool number_float(json::number_float_t value, const json::string_t&) { return Place(value); }
  bool string(json::string_t& value) {
    if (value.find('\0') != std::string::npos) Refuse("the text holds a NUL character");
    return Place(std::move(value));
  }
  bool binary(json::binary_t&) { return Place(json()); }
  bool start_object(std::size_t) {
    Open(json::object());
    return true;
  }
  bool start_array(std::size_t) {
    Open(json::array());
    return true;
  }
  bool end_object() {
    open_.pop_back();
    return true;
  }
  bool end_array() { return end_object(); }
  bool key(json::string_t& key) {
    Frame& frame = open_.back();
    frame.key = std::move(key);
    if (frame.key.find('\0') != std::string::npos) Refuse("a key holds a NUL character");
    // The member is made here, its value placed when it comes: one search
    // of the object per key.
    auto made = frame.value->get_ref<json::object_t&>().emplace(frame.key, nullptr);
    if (!made.second) Refuse("the key is given twice");
    frame.member = &made.first->second;
    return true;
  }
  [[noreturn]] bool parse_error(std::size_t byte, const std::string&, const std::exception& error) {
    // The parser counts bytes; a person counts lines and columns.
    const TextPosition position = PositionOf(text_, std::min<std::size_t>(byte > 0 ? byte - 1 : 0, text_.size()));
    std::string what = error.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 9: syntax error ...": keep the reason.
    const std::size_t reason = what.find(": ");
    if (reason != std::string::npos) what = what.substr(reason + 2);
    throw HostError("case: " + path_ + " is not valid JSON: line " + std::to_string(position.line) + ", column " +
                    std::to_string(position.column) + ": " + what);
  }

 private:
  struct Frame {
    json* value;
    std::string key;         // an object's current key
    json* member = nullptr;  // and its member
  };
  // The new value's place: the root, the end of the open list or the open
  // object's current key.
  json& Slot(json&& value) {
    if (open_.empty()) return root_ = std::move(value);
    Frame& frame = open_.back();
    if (frame.value->is_array()) {
      frame.value->push_back(std::move(value));
      return frame.value->back();
    }
    return *frame.member = std::move(value);
  }
  bool Place(json&& value) {
    Slot(std::move(value));
    return true;
  }
  void Open(json&& value) { open_.push_back({&Slot(std::move(value)), {}, nullptr}); }
  [[noreturn]] void Refuse(const std::string& what) const {
    std::string place;
    for (const Frame& frame : open_)
      if (frame.value->is_object()) place += (place.empty() ? "" : ".") + Printable(frame.key);
    throw HostError("case: " + path_ + ": " + (place.empty() ? "" : place + ": ") + what);
  }

  std::string path_;
  const std::string& text_;
  json root_;
  std::vector<Frame> open_;
};

}  // namespace

namespace {

// A case file near the name given: one that differs only in letter case
// (file names are compared as written), else those whose name before its
// extension is the one given but for letter case ("flash" or "flash.jsn" of
// flash.json, beside flush.json), else those whose name before its
// extension is near the one given ("GOOD.JSON" is not near "loop.json").
std::string NearFile(const std::string& given, const std::vector<std::string>& files) {
  for (const std::string& file : files)
    if (Folded(file) == Folded(given))
      return "; did you mean " + file + "? (file names are compared in their letter case)";
  auto stem = [](const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  };
  std::vector<std::string> stems;
  for (const std::string& file : files) stems.push_back(stem(file));
  std::vector<std::string> near;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (Folded(stems[i]) == Folded(stem(given))) near.push_back(files[i]);
  if (near.empty())
    for (const std::string& name : NearNames(stem(given), stems))
      for (std::size_t i = 0; i < files.size(); ++i)
        if (stems[i] == name && std::find(near.begin(), near.end(), files[i]) == near.end()) near.push_back(files[i]);
  if (near.empty()) return "";
  std::string text = "; did you mean ";
  for (std::size_t i = 0; i < near.size(); ++i) text += (i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") + near[i];
  return text + "?";
}

}  // namespace

json ReadCase(const std::string& path) {
  std::string text, error;
  if (!qvcompat::ReadRegularFile(path.c_str(), kLargestCaseFile, &text, &error)) {
    // A file name mistyped: the case files near it in its directory.
    std::vector<std::string> files;
    std::error_code failed;
    const std::filesystem::path given(path);
    const std::filesystem::path directory = given.has_parent_path() ? given.parent_path() : ".";
    if (!std::filesystem::exists(given, failed))
      for (std::filesystem::directory_iterator it(directory, failed), end; !failed && it != end; it.increment(failed))
        if (it->path().extension() == ".json") files.push_back(it->path().filename().string());
    std::sort(files.begin(), files.end());
    throw HostError("case: " + error + NearFile(given.filename().string(), files));
  }
  ScanText(path, text);
  CaseBuilder builder(path, text);
  json::sax_parse(text, &builder);
  return builder.Take();
}

namespace {

// A structure the case gives under one name where a reference looked for one
// of its kind under another (and got an empty stand-in): what to rename.
// Empty when there is none.
std::string StructureUnderOtherName(System& system) {
  QV_Host& host = QV_Host::Instance();
  for (const std::string& wanted : system.StandIns())
    if (const char* given = host.FindStructure(wanted.c_str()) ? host.FittingStructure(wanted.c_str()) : nullptr)
      return std::string("structures.") + given + ": a reference looks for this kind of structure as " + wanted +
             ", not " + given + " (rename it " + wanted + ")";
  return "";
}

}  // namespace

namespace {

// The structures a reference made empty because the case gave none of its
// name, or the one it gave under another name: what a path the set-up
// cannot reach most likely comes of.
std::vector<std::string> StructureCauses(System& system) {
  const std::string renamed = StructureUnderOtherName(system);
  if (!renamed.empty()) return {renamed};
  std::vector<std::string> causes;
  for (const std::string& name : system.StandIns()) {
    std::string kind = QV_Host::Instance().FindStructure(name.c_str())->QV_DefaultDESCRIPTION();
    if (kind.rfind("Structure ", 0) == 0) kind.erase(0, 10);
    causes.push_back("no structure " + name + " was given: an empty " + kind +
                     " stands in (give it under \"structures\")");
  }
  return causes;
}

}  // namespace

std::vector<std::string> ExportUnitWarnings(System& system) {
  std::vector<std::string> warnings;
  TreeVisitor visitor;
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    // The export side is in SI, without a quantity: a pressure below 1000 Pa
    // there is a bar value typed as it would be on the model's side.
    QV_Containable* port = value.Owner();
    if (keys.size() < 2 || port == nullptr || !port->IsAPort() || FindChild(*port, "EXPORTAS") == nullptr ||
        (value.PhysicalQuantity() != nullptr && *value.PhysicalQuantity() != '\0') ||
        qvcompat::StrICmp(keys.back().c_str(), "P") != 0 || !value.IsFixed() || value.Source() != QV_SOURCE_USER ||
        value.Kind() != QV_VT_REAL || !(value.Real() > 0.0 && value.Real() < 1000.0))
      return;
    std::string path;
    for (const std::string& key : keys) path += (path.empty() ? "" : ".") + key;
    warnings.push_back("the fixed " + path + " is " + Exact(value.Real()) +
                       " Pa: the export side is in Pa, so a pressure of " + Exact(value.Real()) + " bar is " +
                       Exact(value.Real() * 1e5) + " Pa");
  };
  WalkTree(system.Top(), visitor);
  return warnings;
}

std::vector<std::string> ValueWarnings(System& system) {
  std::vector<std::string> warnings = StructureCauses(system);
  for (std::string& warning : CompositionWarnings(system)) warnings.push_back(std::move(warning));
  for (std::string& warning : StreamDefaultWarnings(system)) warnings.push_back(std::move(warning));
  for (std::string& warning : ExportUnitWarnings(system)) warnings.push_back(std::move(warning));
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

// Why the structures file `name` below `directory` is no regular file, as
// the case file's own read says it (a loop of links, a FIFO, a directory),
// naming the directory searched: through a link to the case, that of the
// file the link names. A link to nothing names what it points at.
std::string NotAFile(const std::string& directory, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code failed;
  fs::path where = directory.empty() ? fs::current_path(failed) : fs::path(directory);
  const std::string path = (where / fs::path(name)).lexically_normal().string();
  const fs::file_status link = fs::symlink_status(path, failed);
  if (!failed && fs::is_symlink(link)) {
    const fs::file_status target = fs::status(path, failed);
    if (failed == std::errc::no_such_file_or_directory || (!failed && !fs::exists(target))) {
      std::error_code unread;
      const fs::path points = fs::read_symlink(path, unread);
      return path + " is a link to " + (unread ? std::string("a file") : points.string()) + ", which does not exist";
    }
  }
  std::string text, error;
  if (qvcompat::ReadRegularFile(path.c_str(), kLargestCaseFile, &text, &error)) return path + " changed while read";
  return error;
}

// The "structures" section: an object, or the name of a file beside the case
// that holds one. The name stays below the case's directory: no absolute
// path, no "..", a regular file.
// A structures object that is one structure ({"class": ...}) in place of
// structures keyed by their names.
void CheckNotOneStructure(const json& structures, const std::string& place) {
  auto cls = structures.find("class");
  if (cls == structures.end() || !cls->is_string()) return;
  const std::string& name = cls->get_ref<const std::string&>();
  // The reaction models look for their configuration as IRXNCFG.
  const bool reaction = Folded(name) == "korrxncfg";
  Fail(place, "holds one structure (of class " + name +
                  ") where structures keyed by their names are wanted: give it under the name the models look for, "
                  "as {\"" +
                  (reaction ? "IRXNCFG" : "NAME") + "\": {\"class\": \"" + name + "\", ...}}");
}

// The case's structures: its "structures" object, or the one the file it
// names holds, read into `file`; null where there are none. The case's own
// object is used where it stands: a large one is never copied.
const json* StructuresOf(const json& document, const std::string& caseDirectory, json* file) {
  auto found = document.find("structures");
  if (found == document.end()) return nullptr;
  if (found->is_object()) {
    CheckNotOneStructure(*found, "structures");
    return &*found;
  }
  if (!found->is_string()) Fail("structures", "needs an object, or the name of a file beside the case");
  const std::string& name = found->get_ref<const std::string&>();
  // Longer than a path or a name of a component may be (Linux's limits;
  // other systems refuse at their own): refused before any work on it, and
  // not quoted whole.
  std::size_t longestPart = 0;
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    longestPart = std::max(longestPart, end - start);
    start = end + 1;
  }
  if (name.size() > kLongestPath || longestPart > kLongestPathPart)
    Fail("structures (" + name.substr(0, 40) + "...)",
         "the file name is " + std::to_string(name.size()) + " characters long" +
             (name.size() > kLongestPath ? ", past the " + std::to_string(kLongestPath) + " a path may have"
                                         : ", with a part past the " + std::to_string(kLongestPathPart) +
                                               " characters a file or directory name may have") +
             ": give the name of a file beside the case");
  const std::string place = "structures (" + name + ")";
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
    Fail(place, "needs a file name relative to the case's directory");
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find_first_of("/\\", start);
    if (name.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
      Fail(place, "may not leave the case's directory");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Every link of every component resolved, and the file it ends at still
  // below the case's directory.
  const std::string given = caseDirectory.empty() ? name : caseDirectory + "/" + name;
  if (!qvcompat::IsRegularFile(given.c_str()))
    Fail(place, "is not a file beside the case: " + NotAFile(caseDirectory, name));
  std::string path, error;
  if (!qvcompat::ResolveBelow(caseDirectory, name, &path, &error)) Fail(place, error);
  *file = ReadCase(path);
  if (!file->is_object()) Fail(place, "needs an object of structures");
  // A case's own keys, whose values are no structures: the file is a case.
  for (const char* key : {"model", "structures", "components"}) {
    auto at = file->find(key);
    if (at != file->end() && !(at->is_object() && at->contains("class")))
      Fail(place, std::string("looks like a whole case file (it gives \"") + key +
                      "\"), not an object of structures: give a file that holds only the structures, each a name " +
                      "with its \"class\", as the case's \"structures\" object does");
  }
  CheckNotOneStructure(*file, place);
  return file;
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
  std::string Cause(const std::string& name, bool known = false) {
    if (!known && !system_.IsPartClass(name)) return "";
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
    if (direct.size() == 1 && direct.front()->chosen && !isPart(direct.front()->owner))
      return text + Choice(*direct.front(), name, part);
    return text + "; run " + NameSome(runnable, 4) + (runnable.size() == 1 ? ", which holds" : ", which hold") +
           " it further in";
  }

  // Whether the library lists `name` among its parts: one that reaches an
  // enclosing model's properties, one a holder of another model declares,
  // or one derived from such. Reads every class of the library.
  bool Listed(const std::string& name) {
    ReadClasses(name);
    if (!listed_) return false;
    const std::vector<std::string> parts = system_.PartClasses(classes_);
    return std::find(parts.begin(), parts.end(), name) != parts.end();
  }

  // The models that hold `name` and as what ("KORRXNCONTAINER as
  // IRXNCFGMODEL holds it"), and what to run in its place; only those that
  // own a property `wanted` where it is given. Empty where no model of the
  // library holds it.
  std::string HeldBy(const std::string& name, const std::string& wanted = "") {
    ReadClasses(name);
    if (!listed_) return "";
    FindSlots();
    std::vector<std::string> shown, owners;
    for (const Slot& slot : slots_) {
      if (!Holds(slot, name)) continue;
      QV_ModelType* owner = Made(slot.owner);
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

 private:
  // A property of class `owner` that holds a model of class `held` or of
  // one derived from it; `chosen` where "choose" decides which.
  struct Slot {
    std::string owner, property, held;
    bool chosen;
  };

  // The names of the enclosing model's properties that `part` reaches.
  static std::vector<std::string> Reached(QV_ModelType* part) {
    std::vector<std::string> reached;
    for (int i = 0; part != nullptr && i < part->PropertyCount(); ++i)
      if (auto* external = dynamic_cast<QV_ExternalBase*>(part->PropertyAt(i)))
        if (external->Name() != nullptr) reached.emplace_back(external->Name());
    return reached;
  }

  // `text` ended for a part no model of the library holds.
  std::string Unheld(const std::string& name, const std::vector<std::string>& reached, std::string text) {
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

  // The models a case can run that hold `name`, through other parts.
  std::vector<std::string> Runnable(const std::string& name, const std::vector<std::string>& parts) {
    auto isPart = [&](const std::string& c) { return std::find(parts.begin(), parts.end(), c) != parts.end(); };
    std::vector<std::string> runnable, frontier{name}, seen{name};
    while (!frontier.empty()) {
      std::vector<std::string> next;
      for (const std::string& held : frontier)
        for (const Slot& slot : slots_) {
          if (!Holds(slot, held) || std::find(seen.begin(), seen.end(), slot.owner) != seen.end()) continue;
          seen.push_back(slot.owner);
          (isPart(slot.owner) ? next : runnable).push_back(slot.owner);
        }
      frontier.swap(next);
    }
    return runnable;
  }

  // A base class the holder declares: what runs there is the class the
  // library derives from it (a base of the reaction models holds none).
  std::string Choice(const Slot& holder, const std::string& name, QV_ModelType* part) {
    std::vector<std::string> derived;
    const std::string id = part != nullptr ? part->QV_DefaultDESCRIPTION() : name;
    for (const std::string& c : classes_)
      if (c != name && Made(c) != nullptr && Made(c)->ContainerDerivesFrom(id.c_str())) derived.push_back(c);
    return "; run " + holder.owner + " with \"choose\": {\"" + holder.property + "\": \"" +
           (derived.empty() ? name : derived.front()) + "\"}" +
           (derived.empty() ? "" : ", " + derived.front() + " being the library's class derived from it");
  }

  // The library's models, not parts, that own a property of each name in
  // `reached`; only those whose names begin the part's where there are any
  // ("PROPS_FLASH2" of "PROPS_FLASH2_EXT").
  std::vector<std::string> Owners(const std::string& name, const std::vector<std::string>& reached) {
    if (reached.empty()) return {};
    const std::vector<std::string> parts = system_.PartClasses(classes_);
    std::vector<std::string> owners;
    for (const std::string& c : classes_) {
      if (c == name || std::find(parts.begin(), parts.end(), c) != parts.end()) continue;
      QV_ModelType* model = Made(c);
      bool all = model != nullptr;
      for (const std::string& property : reached) {
        QV_Containable* own = all ? model->FindProperty(property.c_str()) : nullptr;
        all = own != nullptr && dynamic_cast<QV_ExternalBase*>(own) == nullptr;
      }
      if (all) owners.push_back(c);
    }
    std::vector<std::string> named;
    for (const std::string& c : owners)
      if (name.compare(0, c.size(), c) == 0) named.push_back(c);
    return named.empty() ? owners : named;
  }

  // The library's classes. The system keeps its library's path to itself:
  // the export table read is that of the model library in the directory of
  // the file that holds the model's factory, taken where it exports that
  // model.
  void ReadClasses(const std::string& name) {
    if (read_) return;
    read_ = true;
    std::vector<std::string> exported = system_.Exported(false);
    if (std::find(exported.begin(), exported.end(), name) == exported.end())
      exported = {name};
    else
      listed_ = true;
    for (const std::string& c : exported) {
      QV_ModelType* model = Made(c);
      if (model != nullptr && !model->IsStructureType()) classes_.push_back(c);
    }
  }

  QV_ModelType* Made(const std::string& name) {
    auto found = made_.find(name);
    if (found != made_.end()) return found->second;
    const ModelFactory factory = system_.FactoryOf(name);
    QV_ModelType* model = factory != nullptr ? factory() : nullptr;
    if (model != nullptr) made_.emplace(name, model);
    return model;
  }

  // The class an array of models makes its elements of; "" for other arrays.
  static std::string ElementClass(QV_Containable& array) {
    auto* matrix = dynamic_cast<QV_Matrix*>(&array);
    QV_Type* element = matrix != nullptr ? matrix->NewElement() : nullptr;
    if (element == nullptr) return "";
    const std::string held = element->IsModel() ? element->QV_DefaultDESCRIPTION() : "";
    element->Destroy();
    return held;
  }

  void FindSlots() {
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
          held = standard->IsAnArray() ? ElementClass(*standard) : holder->VirtualBaseType();
          standard->Destroy();
        } else if (dynamic_cast<QV_ExternalBase*>(property) != nullptr || property->IsReference()) {
          continue;
        } else if (property->IsModel()) {
          if (auto* type = dynamic_cast<QV_Type*>(property)) held = type->QV_DefaultDESCRIPTION();
        } else if (property->IsAnArray()) {
          held = ElementClass(*property);
        }
        if (!held.empty()) slots_.push_back({owner, property->Name(), held, chosen});
      }
    }
  }

  bool Holds(const Slot& slot, const std::string& name) {
    QV_ModelType* model = Made(name);
    return model != nullptr && slot.owner != name && model->ContainerDerivesFrom(slot.held.c_str());
  }

  System& system_;
  bool read_ = false;
  bool listed_ = false;  // the library's classes were read, not only the part's
  std::vector<std::string> classes_;
  std::map<std::string, QV_ModelType*> made_;
  std::vector<Slot> slots_;
};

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

}  // namespace

std::string CaseDirectoryOf(const std::string& casePath) {
  const std::size_t slash = casePath.find_last_of("/\\");
  const std::string given = slash == std::string::npos ? std::string() : casePath.substr(0, slash == 0 ? 1 : slash);
  // A case run through a link takes its structures from beside the file the
  // link names; where that cannot be found, from beside the name given.
  try {
    std::error_code failed;
    const std::filesystem::path real = std::filesystem::canonical(std::filesystem::path(casePath), failed);
    if (failed || !real.has_parent_path()) return given;
    return real.parent_path().string();
  } catch (const std::exception&) {
    return given;
  }
}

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

std::string UnchosenHolders(System& system) {
  if (!system.Created()) return "";
  std::vector<std::string> named;
  std::string example;
  TreeVisitor visitor;
  visitor.reference = [&](QV_Containable& property, const std::vector<std::string>& keys) {
    auto* holder = dynamic_cast<QV_VirtualBase*>(&property);
    if (holder == nullptr || system.Chosen(holder) || keys.empty()) return;
    std::vector<std::string> fitting;
    try {
      fitting = system.ClassesFitting(*holder);
    } catch (const HostError&) {
    }
    if (fitting.empty()) return;
    std::string path;
    for (const std::string& key : keys) path += (path.empty() ? "" : ".") + key;
    named.push_back(path + " (" + NameSome(fitting, 4) + (fitting.size() == 1 ? " fits)" : " fit)"));
    if (example.empty()) example = "\"" + path + "\": \"" + fitting.front() + "\"";
  };
  WalkTree(system.Top(), visitor);
  if (named.empty()) return "";
  return "\"choose\" names no class for " + NameSome(named, 4) + ", whose default stands in: choose one, as " +
         "\"choose\": {" + example + "}";
}

std::string PartOfAnotherModel(System& system, const std::string& name) {
  return PartHolders(system).Cause(ClassName(system, name), true);
}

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
  const bool built = system.Built();
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    if (dynamic_cast<QV_Variable*>(&value) == nullptr || keys.empty()) return;
    // A free variable no equation uses holds what neither the case gave nor
    // the solve determined: it is named under "unused", not shown as an
    // answer.
    if (built && value.IsSolverVariable() && value.Column() < 0 && value.Source() != QV_SOURCE_USER) return;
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
