#include "CaseBudget.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>

#include "CaseText.h"
#include "orvexp/VarParam.h"
#include "qvhost/System.h"

namespace qvhost {

using casetext::Fail;
using casetext::Folded;

const long long kCaseSizeBudget = 10000;
const long long kCaseElementsBudget = 200000;

namespace {

using nlohmann::json;

// A count as a whole number ("2600000"); one past every integer in
// exponent form.
std::string Whole(double n) {
  if (n < 1e15) return std::to_string(static_cast<long long>(n));
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", n);
  return text;
}

// A size the case gives: a list's members, or a whole number not below 0;
// -1 for anything else (which the property itself refuses, naming it).
double SizeOf(const json& value) {
  if (value.is_array()) return static_cast<double>(value.size());
  if (!value.is_number()) return -1;
  const double n = value.get<double>();
  return n >= 0 && std::floor(n) == n ? n : -1;
}

// The settings of the library's models that size arrays, with the least
// value each takes: below it a model would make fewer members than it
// needs, or none, and go on in silence (SELSIG of no signals).
struct LeastSize {
  const char* name;  // folded
  int least;
};
const LeastSize kLeastSizes[] = {{"nsignal", 1}, {"imaxcfgs", 1}, {"nconctype", 0}, {"ncls", 0},
                                 {"nrxn", 0},    {"nsubcls", 1},  {"nadsterm", 0},  {"nintervals", 0}};

// Each value of a "set" section with its place and its name (the last
// segment of its key, folded), through nested objects and dotted keys.
void EachSetting(const json& section, const std::string& place,
                 const std::function<void(const std::string&, const std::string&, const json&)>& visit) {
  if (!section.is_object()) return;
  for (const auto& item : section.items()) {
    const std::string at = place + "." + item.key();
    if (item.value().is_object()) {
      EachSetting(item.value(), at, visit);
      continue;
    }
    const std::size_t dot = item.key().rfind('.');
    visit(Folded(dot == std::string::npos ? item.key() : item.key().substr(dot + 1)), at, item.value());
  }
}

// What a setting adds to the elements of a case.
struct Contribution {
  std::string place, what;
  double elements = 0;
};

struct Elements {
  std::vector<Contribution> parts;
  double total = 0;
  void Add(Contribution part) {
    total += part.elements;
    parts.push_back(std::move(part));
  }
  const Contribution& Largest() const {
    const Contribution* most = &parts.front();
    for (const Contribution& part : parts)
      if (part.elements > most->elements) most = &part;
    return *most;
  }
};

// The sizes a case's settings give, the largest of each kind with its
// place, gathered over "set" and the structures' "set".
struct CaseSizes {
  double components = 0;
  double reactions = 0, allReactions = 0, classes = 1, configurations = 1, terms = 0, squares = 0, expressions = 0,
         mostTerms = -1, subclasses = 0, mostSubclasses = -1, types = 0, mostTypes = -1;
  std::string reactionsAt, configurationsAt, termsAt, subclassesAt, typesAt;
  // Another model's IMAXCFGS is no setting of it, and is named as unknown.
  bool container = false;

  // The largest `n` of a kind so far, with its place.
  static void Most(double n, const std::string& place, double* most, std::string* at) {
    if (n <= *most) return;
    *most = n;
    *at = place;
  }

  void Visit(const std::string& name, const std::string& place, const json& value) {
    // No reaction: the reactor has no phases (they come of its reactions),
    // and every path into them would fail, none naming the cause.
    if (name == "rxnset" && value.is_array() && value.empty())
      Fail(place,
           "names no reaction: a reaction configuration needs one at least (the reactor's phases are "
           "those of its reactions)");
    const double n = SizeOf(value);
    if (n < 0) return;
    if (name == "rxnset" && value.is_array()) {
      allReactions += n;
      Most(n, place, &reactions, &reactionsAt);
    } else if (name == "nsubcls" && value.is_number()) {
      subclasses += n;
      Most(n, place, &mostSubclasses, &subclassesAt);
    } else if (name == "nconctype" && value.is_number()) {
      types += n;
      Most(n, place, &mostTypes, &typesAt);
    } else if (name == "rxnactdef" && value.is_array()) {
      classes = std::max(classes, n);
    } else if (name == "nadsterm" && value.is_number()) {
      terms += n;
      squares += n * n;
      ++expressions;
      Most(n, place, &mostTerms, &termsAt);
    } else if (name == "imaxcfgs" && value.is_number() && container && place.rfind("set.", 0) == 0 &&
               place.find('.', 4) == std::string::npos) {
      configurations = n;
      configurationsAt = place;
    }
  }
};

CaseSizes ReadSizes(const json& document, const json& structures) {
  CaseSizes sizes;
  auto found = document.find("components");
  if (found != document.end() && found->is_array()) sizes.components = static_cast<double>(found->size());
  auto model = document.find("model");
  sizes.container =
      model != document.end() && model->is_string() && Folded(model->get<std::string>()) == "korrxncontainer";
  auto visit = [&](const std::string& name, const std::string& place, const json& value) {
    sizes.Visit(name, place, value);
  };
  if (structures.is_object())
    for (const auto& item : structures.items())
      if (item.value().is_object() && item.value().contains("set"))
        EachSetting(item.value()["set"], "structures." + item.key() + ".set", visit);
  if (found = document.find("set"); found != document.end()) EachSetting(*found, "set", visit);
  return sizes;
}

// The elements a case would create, from the sizes it gives, before
// anything is made; each term bounds what the models make of a size, and
// sizes that multiply are multiplied:
// - per reaction of RXNSET (of every configuration), its rate model and
//   parameters, and per subclass of NSUBCLS (of every class), its adsorption
//   block: 20 + 2 per component;
// - per configuration model (IMAXCFGS, 1 when not given), its totals over
//   the reactions (of the largest RXNSET) and activity classes: 4 per
//   reaction, 2 per activity class of RXNACTDEF, 2 per component;
// - per adsorption term (NADSTERM, of every expression that gives one):
//   10 + 1 per component, and per expression the square of its terms,
//   which the solver's damped step couples pairwise;
// - per concentration type (NCONCTYPE, of every configuration): its
//   converter's five arrays over the components and their equations, 10 +
//   16 per component, and twice the square of the components: an activity
//   or fugacity basis takes each coefficient from every mole fraction, a
//   block the damped step squares.
// The components, lists and structures are the sizes' own count (CountCase).
Elements CountElements(const json& document, const json& structures) {
  const CaseSizes z = ReadSizes(document, structures);
  const double components = z.components;
  // No place of its own: the configuration models count with the reactions.
  const double perConfiguration = 4 * z.reactions + 2 * z.classes + 2 * components;
  Elements elements;
  elements.Add({z.reactionsAt, "RXNSET of " + Whole(z.allReactions) + " reactions",
                z.allReactions * (20 + 2 * components) +
                    (z.configurationsAt.empty() ? z.configurations * perConfiguration : 0)});
  if (!z.configurationsAt.empty())
    elements.Add(
        {z.configurationsAt,
         "IMAXCFGS of " + Whole(z.configurations) + " configuration models over " + Whole(z.reactions) + " reactions",
         z.configurations * perConfiguration});
  if (z.expressions > 0)
    elements.Add({z.termsAt,
                  "NADSTERM of " + Whole(z.terms) + " adsorption terms in " + Whole(z.expressions) + " expressions (" +
                      Whole(z.mostTerms) + " the most)",
                  z.terms * (10 + components) + z.squares});
  if (!z.subclassesAt.empty())
    elements.Add(
        {z.subclassesAt, "NSUBCLS of " + Whole(z.subclasses) + " subclasses", z.subclasses * (20 + 2 * components)});
  if (!z.typesAt.empty())
    elements.Add({z.typesAt,
                  "NCONCTYPE of " + Whole(z.types) + " concentration types over " + Whole(components) + " components",
                  z.types * (10 + 16 * components + 2 * components * components)});
  return elements;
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
    if (count.n > 0)
      largest_[std::string(" ") + count.place] = {static_cast<double>(count.n), count.place,
                                                  "holds " + std::to_string(count.n) + " " + count.what};
  }
  if (total_ > kCaseSizeBudget)
    Fail(largest->place, "holds " + std::to_string(largest->n) + " " + largest->what + ": " + Totals() +
                             std::to_string(total_) + Past());
  const Elements elements = CountElements(document, structures);
  if (elements.total > static_cast<double>(kCaseElementsBudget)) {
    const Contribution& most = elements.Largest();
    Fail(most.place, most.what + " (" + Whole(most.elements) + " elements) contributes most of the " +
                         Whole(elements.total) + " elements (unknowns, equations and Jacobian entries, at most) " +
                         "the case would create, past the limit of " + std::to_string(kCaseElementsBudget));
  }
}

void Budget::CountSetting(QV_Containable& target, const json& value, const std::vector<std::string>& keys,
                          const std::string& place) {
  const auto* property = dynamic_cast<const QV_VarParamProp*>(&target);
  double size = 0;
  const bool integer = value.is_number() && property != nullptr && property->Kind() == QV_VT_INTEGER;
  if (value.is_array())
    size = static_cast<double>(value.size());
  else if (integer)
    size = value.get<double>();
  // An array's element counts under the array's name ("RXNCLS" for "W,1").
  std::string name, given;
  for (const std::string& key : keys) {
    const bool element =
        !key.empty() && (std::isdigit(static_cast<unsigned char>(key[0])) || key.find(',') != std::string::npos);
    if (name.empty() || !element) {
      name = Folded(key);
      given = key;
    }
  }
  if (integer)
    for (const LeastSize& least : kLeastSizes)
      if (name == least.name && size < least.least)
        Fail(place, "asks for " + value.dump() + ": " + given + " sizes arrays and takes at least " +
                        std::to_string(least.least));
  // A fraction is no integer: the property refuses it, naming it.
  if (!(size > 0) || std::floor(size) != size) return;
  Given& largest = largest_[name];
  if (size <= largest.size) return;
  // Quoted as given; a size past every integer is told beside the rest.
  const std::string asked = value.is_array() ? std::to_string(value.size()) : value.dump();
  if (size > static_cast<double>(kCaseSizeBudget)) {
    const long long rest = total_ - static_cast<long long>(largest.size);
    Fail(place, "asks for " + asked + ": " + Totals() +
                    (size < 1e15 ? std::to_string(rest + static_cast<long long>(size))
                                 : asked + (rest > 0 ? " and " + std::to_string(rest) : "")) +
                    Past());
  }
  total_ += static_cast<long long>(size) - static_cast<long long>(largest.size);
  largest = {size, place, "asks for " + asked};
}

void Budget::Check() const {
  if (total_ > kCaseSizeBudget) Refuse();
}

// Past the limit: the largest size is named, not the one that crossed it
// (a chain of reactions is its RXNSET, not the last reaction's setting).
void Budget::Refuse() const {
  const Given* most = nullptr;
  for (const auto& entry : largest_)
    if (most == nullptr || entry.second.size > most->size) most = &entry.second;
  Fail(most->place, most->says + ": " + Totals() + std::to_string(total_) + Past());
}

std::string Budget::Totals() {
  return "the sizes of a case (the largest integer and the longest list of each setting, its components, "
         "component lists and their members, and its structures) total ";
}

std::string Budget::Past() { return ", past the limit of " + std::to_string(kCaseSizeBudget) + " a case may create"; }

}  // namespace qvhost
