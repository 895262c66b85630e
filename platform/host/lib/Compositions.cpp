// The fixed compositions a case gives, checked once the model is built.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "qvcompat/Tools.h"
#include "qvhost/Case.h"

namespace qvhost {

namespace {

std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", x);
  return text;
}

}  // namespace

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

}  // namespace

std::vector<std::string> CompositionWarnings(System& system) {
  // Per one-index array of mole or mass fractions: the sum, and whether every
  // element is fixed.
  struct Composition {
    std::string path;
    double sum = 0.0;
    bool allFixed = true;
    bool userFixed = false;
  };
  std::vector<Composition> seen;
  const std::size_t none = std::size_t(-1);
  std::map<const QV_Containable*, std::size_t> index;  // array -> its composition, or none
  TreeVisitor visitor;
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    auto* array = dynamic_cast<QV_Matrix*>(value.Owner());
    if (array == nullptr || array->Dimensions() != 1 || keys.size() < 2) return;
    auto found = index.find(array);
    if (found == index.end()) {
      const std::string quantity = value.PhysicalQuantity() ? value.PhysicalQuantity() : "";
      const bool fractions = quantity == "MoleFraction" || quantity == "MassFraction" || ExportedMoleFractions(*array);
      found = index.emplace(array, fractions ? seen.size() : none).first;
      if (fractions) {
        std::string path;
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) path += (i ? "." : "") + keys[i];
        seen.push_back({path});
      }
    }
    if (found->second == none) return;
    Composition& c = seen[found->second];
    c.sum += value.Real();
    c.allFixed = c.allFixed && value.IsFixed();
    // A composition the models fix is theirs, not the user's mistake.
    auto* variable = dynamic_cast<QV_Variable*>(&value);
    c.userFixed = c.userFixed || (variable != nullptr && variable->SPEC().Source() == QV_SOURCE_USER);
  };
  WalkTree(system.Top(), visitor);
  std::vector<std::string> warnings;
  for (const Composition& c : seen)
    if (c.allFixed && c.userFixed && std::fabs(c.sum - 1.0) > 1e-6)
      warnings.push_back("the fixed composition " + c.path + " sums to " + Number(c.sum) + ", not 1");
  return warnings;
}

}  // namespace qvhost
