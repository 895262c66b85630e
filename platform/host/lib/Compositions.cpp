// The compositions of a case: those it fixes, checked once the model is
// built, and those of a solved flash or liquid split (qvhost/Compositions.h).
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CaseText.h"
#include "FlashAnswer.h"
#include "orvexp/Host.h"
#include "qvcompat/Tools.h"
#include "qvhost/Case.h"
#include "qvhost/Compositions.h"

namespace qvhost {

namespace {

// The Z of a port the flowsheet simulator takes as a mole-fraction port (its
// EXPORTAS): mole fractions, though its variables carry no quantity.
bool ExportedMoleFractions(QV_Matrix& array) {
  QV_Containable* port = array.Owner();
  if (port == nullptr || qvcompat::StrICmp(array.QV_Containable::Name(), "Z") != 0) return false;
  const auto* as = dynamic_cast<const QV_VarParam*>(FindChild(*port, "EXPORTAS"));
  return as != nullptr && as->Kind() == QV_VT_TEXT && as->String() != nullptr &&
         qvcompat::StrICmp(as->String(), "MoleFractionPort") == 0;
}

bool Fractions(QV_VarParam& value, QV_Matrix& array) {
  const std::string quantity = value.PhysicalQuantity() ? value.PhysicalQuantity() : "";
  return quantity == "MoleFraction" || quantity == "MassFraction" || ExportedMoleFractions(array);
}

// Where a value came from: never given (the type's default), a model's
// statement, or the user.
QV_AssignSource ValueSource(const QV_VarParam& value) { return value.Source(); }

bool IsComponent(const std::string& name) {
  const QV_ComponentList* list = QV_Host::Instance().DefaultList();
  return list != nullptr && list->Components().Contains(name.c_str());
}

// The composition a fraction at `keys` of `array` belongs to: the array's
// path, and for a two-index array over phases and components the phase
// ("Z of Vapor"). False where it is no composition.
bool CompositionOf(QV_Matrix& array, const std::vector<std::string>& keys, std::string* path) {
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) *path += (i ? "." : "") + keys[i];
  if (array.Dimensions() == 1) return true;
  if (array.Dimensions() != 2) return false;
  // Each phase's fractions are a composition of their own: the index that
  // is not the components names it.
  const std::string& key = keys.back();
  const std::string::size_type comma = key.find(',');
  if (comma == std::string::npos) return false;
  const std::string first = key.substr(0, comma), second = key.substr(comma + 1);
  if (IsComponent(second))
    *path += " of " + first;
  else if (IsComponent(first))
    *path += " of " + second;
  else
    return false;
  return true;
}

}  // namespace

std::vector<std::string> CompositionWarnings(System& system) {
  // Per composition (a one-index array of mole or mass fractions, or one row
  // of a two-index one over phases and components): the sum, and who fixed
  // and gave its elements.
  struct Composition {
    std::string path;
    double sum = 0.0;
    int given = 0;  // elements other than 0
    bool allFixed = true;
    bool userFixed = false;
    bool stream = false;   // a port's
    bool defaults = true;  // every value the type's default
  };
  std::vector<Composition> seen;
  std::map<std::string, std::size_t> index;  // path -> its composition
  TreeVisitor visitor;
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    auto* array = dynamic_cast<QV_Matrix*>(value.Owner());
    if (array == nullptr || keys.size() < 2 || !Fractions(value, *array)) return;
    std::string path;
    if (!CompositionOf(*array, keys, &path)) return;
    auto found = index.find(path);
    if (found == index.end()) {
      found = index.emplace(path, seen.size()).first;
      seen.push_back({path});
      seen.back().stream = array->Owner() != nullptr && array->Owner()->IsAPort();
    }
    Composition& c = seen[found->second];
    c.sum += value.Real();
    if (value.Real() != 0.0) ++c.given;
    c.allFixed = c.allFixed && value.IsFixed();
    // A composition the models fix is theirs, not the user's mistake, unless
    // it is a stream's that no one gave a value at all.
    auto* variable = dynamic_cast<QV_Variable*>(&value);
    c.userFixed = c.userFixed || (variable != nullptr && variable->SPEC().Source() == QV_SOURCE_USER);
    c.defaults = c.defaults && ValueSource(value) <= QV_SOURCE_TYPE;
  };
  WalkTree(system.Top(), visitor);
  std::vector<std::string> warnings;
  for (const Composition& c : seen) {
    // Off by more than the round-off of summing typed decimals in binary:
    // the same bound as the models' (models/common/Composition.h).
    if (!c.allFixed || !(std::fabs(c.sum - 1.0) > 1e-15 * (c.given > 1 ? c.given : 1))) continue;
    if (c.userFixed)
      warnings.push_back("the fixed composition " + c.path + " sums to " + Exact(c.sum) + ", not 1");
    else if (c.defaults && c.stream)
      warnings.push_back("the composition " + c.path + " was left at its defaults, which sum to " + Exact(c.sum) +
                         ", not 1");
  }
  return warnings;
}

std::vector<std::string> StreamDefaultWarnings(System& system) {
  std::vector<std::string> warnings;
  TreeVisitor visitor;
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    // A stream's fixed pressure that no one gave: the type's 1 Pa is no
    // pressure anyone meant. An exported port's variables carry no quantity
    // nor unit: the flowsheet simulator's are SI.
    QV_Containable* port = value.Owner();
    if (keys.size() < 2 || port == nullptr || !port->IsAPort() || qvcompat::StrICmp(keys.back().c_str(), "P") != 0 ||
        !value.IsFixed() || ValueSource(value) > QV_SOURCE_TYPE)
      return;
    const std::string quantity = value.PhysicalQuantity() ? value.PhysicalQuantity() : "";
    std::string unit = value.BaseUnit() ? value.BaseUnit() : "";
    const auto* exported = dynamic_cast<const QV_VarParam*>(FindChild(*port, "EXPORTAS"));
    if (quantity.empty() && exported != nullptr)
      unit = "Pa";
    else if (quantity != "Pressure")
      return;
    std::string path;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) path += (i ? "." : "") + keys[i];
    warnings.push_back("the stream " + path + "'s " + keys.back() + " was left at its default " + Exact(value.Real()) +
                       (unit.empty() ? "" : " " + unit));
  };
  WalkTree(system.Top(), visitor);
  return warnings;
}

std::string CompositionSums(System& system) {
  FlashAnswer f;
  if (!ReadFlashAnswer(system, &f)) return "";
  // The equations hold each phase's sum plus its factor alike across the
  // phases, and the feed's sum to what the case gives: a fixed Z summing to
  // 1 makes every present phase's 1 less its factor, plus the phases' share
  // of the factors (the smooth form's FLASHSMOOTHTOL/4 each). Beyond that
  // and the answer's convergence a sum is off.
  const double kSlack = 1e-5;
  auto factorOf = [](const AnswerPhase& ph) { return std::isfinite(ph.factor) ? std::fabs(ph.factor) : 0.0; };
  double shared = 0;
  for (const AnswerPhase& ph : f.phases) shared += std::fabs(ph.fraction) * factorOf(ph);
  std::vector<std::pair<std::string, double>> off;
  for (const AnswerPhase& ph : f.phases) {
    if (ph.fraction <= f.present || ph.xPath.empty()) continue;
    const double sum = ph.rawSum;
    if (std::isfinite(sum) && std::fabs(sum - 1) > kSlack + shared + factorOf(ph))
      off.emplace_back(ph.xPath.substr(f.at.size()), sum);
  }
  const bool hasZ = f.hasZ;
  const double zSum = hasZ ? f.zRawSum : 1.0;
  if (std::isfinite(zSum) && std::fabs(zSum - 1) > kSlack) off.emplace_back("Z", zSum);
  if (off.empty()) return "";
  std::string text;
  for (std::size_t i = 0; i < off.size(); ++i) {
    const std::string number = Short(off[i].second);
    text += (i == 0                ? ""
             : i + 1 == off.size() ? " and "
                                   : ", ") +
            off[i].first + (i == 0 ? " sums to " : " to ") + number;
  }
  text += " at the answer";
  // What holds the sums: a fixed feed. Compositions of the phases fixed in
  // its place state nothing of them.
  std::vector<std::string> fixed;
  for (const AnswerPhase& ph : f.phases)
    if (ph.fixed) fixed.push_back(ph.xPath.substr(f.at.size()));
  std::string listed;
  for (std::size_t i = 0; i < fixed.size(); ++i)
    listed += (i == 0 ? "" : i + 1 == fixed.size() ? " and " : ", ") + fixed[i];
  const bool zFixed = hasZ && f.zFixed;
  if (hasZ && !zFixed)
    text += "; the case leaves Z free" + (fixed.empty() ? std::string() : " and fixes " + listed) +
            ", and no equation then holds a composition's sum to 1: fix Z, summing to 1" +
            (fixed.empty() ? std::string() : ", in place of " + listed);
  else if (!fixed.empty())
    text += "; the case fixes " + listed + (hasZ ? " besides Z" : "") + ": free " + listed +
            (hasZ ? ", or fix each to sum to 1" : ", or fix it to sum to 1");
  else
    text += ": fix Z, summing to 1";
  return text;
}

}  // namespace qvhost
