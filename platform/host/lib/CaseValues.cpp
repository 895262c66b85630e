// A case's values given to the set-up system: each section's values found
// where the case holds them, given in passes with a settle between, each
// checked as the user's (kind, bounds, valid set) and refused naming its
// place.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CaseBounds.h"
#include "CaseBudget.h"
#include "CaseSetUp.h"
#include "CaseText.h"

namespace qvhost {

using casetext::Fail;
using casetext::Folded;
using namespace casesetup;

namespace {

const char* NoSuch(Section section) { return section == Section::Set ? "no such property" : "no such variable"; }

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

// Gives the values of the sections in passes, `settle` after each: a value
// whose path does not exist yet (an element of an array a setting sizes, an
// object a choice brings) waits for the next pass. A pass that lands nothing
// ends them; the first missing path of the case is kept in `unreached`, and
// the set-up goes on without them, so that the models can say why. A name
// that its object has no property of is kept before any element: no pass
// makes it, and the elements missing may well wait for it (a misspelt
// "RXNSET" leaves the arrays over the reactions empty). A pass walks the
// case's objects in order and resolves a path once for all the values below
// it; what waits is a bit per value.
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
      const bool lacking =
          !missingParent_->IsAnArray() && missingParent_->FindProperty(missingSegment_.c_str()) == nullptr;
      if (!haveFirst_ || (lacking && !first_.lacking)) {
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
        first_.lacking = lacking;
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
  Missing first_;  // the pass's first value whose path is missing, a lacking name before any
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

}  // namespace

namespace casesetup {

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

void AssignUser(QV_VarParamProp& target, const JTValue& value, const std::string& place) {
  int status = target.AssignUser(value);
  if (status < 0) Refused(status, target, value, place);
}

const json* SectionOf(const json& document, const char* name, const std::string& place) {
  auto found = document.find(name);
  if (found == document.end()) return nullptr;
  if (!found->is_object()) Fail(place.empty() ? name : place, "needs an object");
  return &*found;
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

std::size_t CountValues(const std::vector<SectionValues>& sections) {
  std::size_t n = 0;
  for (const SectionValues& s : sections) n += s.count;
  return n;
}

void ApplyInPasses(const std::vector<SectionValues>& sections, Budget& budget, const std::function<void()>& settle,
                   System& system, Unreached* unreached) {
  ValuePasses(sections, budget, system).Run(settle, unreached);
}

}  // namespace casesetup

}  // namespace qvhost
