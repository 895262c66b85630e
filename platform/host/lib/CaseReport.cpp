// What the host says of a set-up system: the structures a reference stood
// in for, warnings of the values the case gave, holders left without a
// class, and the variables and their units as the answer shows them.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "CaseSetUp.h"
#include "qvcompat/Platform.h"
#include "qvhost/Case.h"
#include "qvhost/Compositions.h"
#include "qvhost/Names.h"
#include "qvhost/Numbers.h"

namespace qvhost {

using namespace casesetup;

namespace casesetup {

std::string StructureUnderOtherName(System& system) {
  QV_Host& host = QV_Host::Instance();
  for (const std::string& wanted : system.StandIns())
    if (const char* given = host.FindStructure(wanted.c_str()) ? host.FittingStructure(wanted.c_str()) : nullptr)
      return std::string("structures.") + given + ": a reference looks for this kind of structure as " + wanted +
             ", not " + given + " (rename it " + wanted + ")";
  return "";
}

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

}  // namespace casesetup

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
