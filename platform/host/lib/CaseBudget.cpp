#include "CaseBudget.h"

#include <cctype>
#include <cmath>

#include "orvexp/VarParam.h"
#include "qvhost/System.h"

namespace qvhost {

const long long kCaseSizeBudget = 10000;

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& place, const std::string& what) {
  throw HostError("case: " + place + ": " + what);
}

// A name as the host compares names: ASCII letters folded.
std::string Folded(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void Budget::CountCase(const json& document, const json& structures) {
  struct Count {
    const char* place;
    const char* what;
    long long n;
  };
  auto members = [](const json* section) {
    long long n = 0;
    if (section != nullptr && section->is_object())
      for (const auto& item : section->items())
        n += 1 + (item.value().is_array() ? static_cast<long long>(item.value().size()) : 0);
    return n;
  };
  auto found = [&](const char* key) -> const json* {
    auto at = document.find(key);
    return at == document.end() ? nullptr : &*at;
  };
  const json* components = found("components");
  const Count counts[] = {
      {"components", "components",
       components != nullptr && components->is_array() ? static_cast<long long>(components->size()) : 0},
      {"component_options", "option members", members(found("component_options"))},
      {"component_lists", "component lists and their members", members(found("component_lists"))},
      {"structures", "structures", structures.is_object() ? static_cast<long long>(structures.size()) : 0},
  };
  const Count* largest = &counts[0];
  for (const Count& count : counts) {
    total_ += count.n;
    if (count.n > largest->n) largest = &count;
  }
  if (total_ > kCaseSizeBudget)
    Fail(largest->place, "holds " + std::to_string(largest->n) + " " + largest->what + ": " + Totals() +
                             std::to_string(total_) + Past());
}

void Budget::CountSetting(QV_Containable& target, const json& value, const std::vector<std::string>& keys,
                          const std::string& place) {
  const auto* property = dynamic_cast<const QV_VarParamProp*>(&target);
  double size = 0;
  if (value.is_array())
    size = static_cast<double>(value.size());
  else if (value.is_number() && property != nullptr && property->Kind() == QV_VT_INTEGER)
    size = value.get<double>();
  // A fraction is no integer: the property refuses it, naming it.
  if (!(size > 0) || std::floor(size) != size) return;
  // An array's element counts under the array's name ("RXNCLS" for "W,1").
  std::string name;
  for (const std::string& key : keys) {
    const bool element =
        !key.empty() && (std::isdigit(static_cast<unsigned char>(key[0])) || key.find(',') != std::string::npos);
    if (name.empty() || !element) name = Folded(key);
  }
  double& largest = largest_[name];
  if (size <= largest) return;
  // Quoted as given; a size past every integer is told beside the rest.
  const std::string asked = value.is_array() ? std::to_string(value.size()) : value.dump();
  if (size > static_cast<double>(kCaseSizeBudget)) {
    const long long rest = total_ - static_cast<long long>(largest);
    Fail(place, "asks for " + asked + ": " + Totals() +
                    (size < 1e15 ? std::to_string(rest + static_cast<long long>(size))
                                 : asked + (rest > 0 ? " and " + std::to_string(rest) : "")) +
                    Past());
  }
  total_ += static_cast<long long>(size) - static_cast<long long>(largest);
  largest = size;
  if (total_ > kCaseSizeBudget) Fail(place, "asks for " + asked + ": " + Totals() + std::to_string(total_) + Past());
}

std::string Budget::Totals() {
  return "the sizes of a case (the largest integer and the longest list of each setting, its components, "
         "component lists and their members, and its structures) total ";
}

std::string Budget::Past() { return ", past the limit of " + std::to_string(kCaseSizeBudget) + " a case may create"; }

}  // namespace qvhost
