// The names a refusal offers (RunCase.h), each as the patch that puts it
// where the refusal names the mistake: a key renamed, a value put at the
// path it names, a component written as the case calls it.
#include "NameAdvice.h"

#include "qvhost/RunCase.h"

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace qvhost {

namespace {

using nlohmann::json;

// The object of the case that holds `path` (dotted through its objects
// as far as the case nests them), and its key there.
json* Holder(json& at, const std::string& path, std::string* key) {
  if (!at.is_object()) return nullptr;
  for (std::size_t dot = path.find('.');; dot = path.find('.', dot + 1)) {
    const std::string head = path.substr(0, dot);
    if (at.contains(head)) {
      if (dot == std::string::npos) {
        *key = head;
        return &at;
      }
      if (json* inner = Holder(at[head], path.substr(dot + 1), key)) return inner;
    }
    if (dot == std::string::npos) return nullptr;
  }
}

// `value` at a path of the case, under the deepest object of it the case
// has, the rest of the path as one dotted key.
void PutAt(json& c, const std::string& path, const json& value) {
  json* at = &c;
  std::string rest = path;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (std::size_t dot = rest.find('.'); dot != std::string::npos; dot = rest.find('.', dot + 1)) {
      const std::string head = rest.substr(0, dot);
      if (at->contains(head) && (*at)[head].is_object()) {
        at = &(*at)[head];
        rest = rest.substr(dot + 1);
        deeper = true;
        break;
      }
    }
  }
  (*at)[rest] = value;
}

// Every key and text `from` of a case as `to`.
json RenamedAll(const json& value, const std::string& from, const std::string& to) {
  if (value.is_string()) return value.get<std::string>() == from ? json(to) : value;
  if (value.is_array()) {
    json out = json::array();
    for (const json& v : value) out.push_back(RenamedAll(v, from, to));
    return out;
  }
  if (!value.is_object()) return value;
  json out = json::object();
  for (const auto& item : value.items()) out[item.key() == from ? to : item.key()] = RenamedAll(item.value(), from, to);
  return out;
}

// The cases a refusal's names make of the case: each name put in the
// place it names. Empty where it offers none.
std::vector<std::pair<std::string, json>> Followed(const json& c, const std::string& refusal) {
  std::vector<std::pair<std::string, json>> out;
  const std::string lead = "case: ";
  if (refusal.rfind(lead, 0) != 0) return out;
  const std::size_t placeEnd = refusal.find(": ", lead.size());
  const std::string place = refusal.substr(lead.size(), placeEnd - lead.size());
  std::smatch m;
  // "unknown key "fixed"; did you mean fix?", "...; did you mean A, B or C?"
  const std::size_t mean = refusal.find("did you mean ");
  if (mean != std::string::npos) {
    std::string names = refusal.substr(mean + 13, refusal.find('?', mean) - mean - 13);
    for (std::size_t at; (at = names.find(" or ")) != std::string::npos;) names.replace(at, 4, ", ");
    std::vector<std::string> offered;
    for (std::size_t from = 0; from <= names.size();) {
      const std::size_t comma = std::min(names.find(", ", from), names.size());
      offered.push_back(names.substr(from, comma - from));
      from = comma + 2;
    }
    const std::regex key("unknown key \"([^\"]+)\"");
    for (const std::string& name : offered) {
      json followed = c;
      if (std::regex_search(refusal, m, key)) {
        followed[name] = followed[m[1].str()];
        followed.erase(m[1].str());
      } else if (place == "model") {
        followed["model"] = name;
      } else {
        std::string last;
        json* holder = Holder(followed, place, &last);
        if (holder == nullptr) return {};
        (*holder)[name] = (*holder)[last];
        holder->erase(last);
      }
      out.push_back({name, followed});
    }
    return out;
  }
  // "(MWS is not IRXNMODEL's: give it as fix.IRXNCFGMODEL.1.MWS)"
  if (std::regex_search(refusal, m, std::regex("give it as (\\S+)\\)"))) {
    json followed = c;
    std::string last;
    json* holder = Holder(followed, place, &last);
    if (holder == nullptr) return {};
    const json value = (*holder)[last];
    holder->erase(last);
    PutAt(followed, m[1].str(), value);
    out.push_back({m[1].str(), followed});
    return out;
  }
  // ""H2" names HYDROGEN, a component of the case under that name: write
  // HYDROGEN", and "call it Water in "components"".
  if (std::regex_search(refusal, m,
                        std::regex("\"([^\"]+)\" names \\S+, a component of the case under that name: "
                                   "write ([^ ;]+)"))) {
    json followed = c;
    std::string last;
    json* holder = Holder(followed, place, &last);
    if (holder == nullptr) return {};
    (*holder)[last] = RenamedAll((*holder)[last], m[1].str(), m[2].str());
    out.push_back({m[2].str(), followed});
    return out;
  }
  if (std::regex_search(refusal, m, std::regex("the component the case calls (\\S+), .*: call it (\\S+) in"))) {
    out.push_back({m[2].str(), RenamedAll(c, m[1].str(), m[2].str())});
    return out;
  }
  // "unknown class KORRXNCFGMODL (KORRXNMODEL fits)"
  if (std::regex_search(refusal, m, std::regex("unknown class \\S+ \\((\\S+) fits\\)"))) {
    json followed = c;
    std::string last;
    json* holder = Holder(followed, place, &last);
    if (holder == nullptr) return {};
    (*holder)[last] = m[1].str();
    out.push_back({m[1].str(), followed});
  }
  return out;
}

}  // namespace

json MergePatchBetween(const json& from, const json& to) {
  if (!from.is_object() || !to.is_object()) return to;
  json patch = json::object();
  for (const auto& item : from.items())
    if (!to.contains(item.key())) patch[item.key()] = nullptr;
  for (const auto& item : to.items()) {
    auto before = from.find(item.key());
    if (before == from.end())
      patch[item.key()] = item.value();
    else if (*before != item.value())
      patch[item.key()] = MergePatchBetween(*before, item.value());
  }
  return patch;
}

std::vector<Statement> NameAdvice(const json& document, const std::string& refusal) {
  std::vector<Statement> said;
  for (auto& [name, followed] : Followed(document, refusal)) {
    Statement s;
    s.kind = StatementKind::kNearName;
    s.subject = refusal.substr(0, refusal.find(": ", 6));
    s.text = name;
    s.patch = MergePatchBetween(document, followed);
    said.push_back(std::move(s));
  }
  return said;
}

}  // namespace qvhost
