#include "models/common/Composition.h"

#include <cmath>
#include <cstdio>

#include "models/common/Messages.h"

namespace qv {
namespace props {

namespace {
namespace composition {

// Once the sum is off: only where every element is fixed. Typed fractions
// within typing of 1 are scaled to sum to 1, else refused. Values a model
// gave are its own to keep: taken within the rounding of its arithmetic.
QV_RARE bool Settle(Walker& w, const JTValue& members, MoleFractions& z, double sum, int given,
                    const QV_Containable& model, const char* containerId) {
  const auto elements = z.Elements(members);
  const int n = elements.Count();
  bool typed = true;
  for (int k = 0; k < n; ++k) {
    if (!elements[k].IsFixed()) return true;
    typed = typed && elements[k].Source() == QV_SOURCE_USER;
  }
  if (!typed && std::fabs(sum - 1.0) <= kCompositionRounding) return true;
  const ShownName label = Label(model, containerId);
  if (typed && std::fabs(sum - 1.0) <= kCompositionTyping * given) {
    bool taken = true;
    for (int k = 0; k < n && taken; ++k) {
      JTValue scaled;
      scaled.SetReal(elements[k].Real() / sum);
      taken = elements[k].AssignUser(scaled) == 0;
    }
    if (taken) {
      // The library's formatter has no precision: the sum as the refusal
      // shows it, formatted here.
      char text[1024];
      std::snprintf(text, sizeof text,
                    "%s: the fixed composition %s sums to %.10g; taken as typed rounding and scaled to sum to 1",
                    label.text, NameOf(z, "Z").text, sum);
      JtPrint(0, "%s", text);
      return true;
    }
  }
  w.Fail(kFaultResult, "%s: the fixed composition %s sums to %.10g, not 1; give fractions that sum to 1", label.text,
         NameOf(z, "Z").text, sum);
  return false;
}

bool Check(Walker& w, const JTValue& members, MoleFractions& z, const QV_Containable& model, const char* containerId) {
  const auto elements = z.Elements(members);
  const int n = elements.Count();
  // An empty list is no composition; the models refuse it on their own.
  if (n == 0) return true;
  double sum = 0.0;
  int given = 0;
  for (int k = 0; k < n; ++k) {
    const double x = elements[k].Real();
    sum += x;
    given += x != 0.0;
  }
  // Written so that a sum that is not a number is off too.
  if (std::fabs(sum - 1.0) <= kCompositionRoundOff * (given > 1 ? given : 1)) return true;
  return Settle(w, members, z, sum, given, model, containerId);
}

}  // namespace composition
}  // namespace

bool FixedCompositionSumsToOne(Walker& w, const JTValue& members, MoleFractions& z, const QV_Containable& model,
                               const char* containerId) {
  bool sound = true;
  const auto check = [&] { sound = composition::Check(w, members, z, model, containerId); };
  w.At(Walker::When::Counting, check);
  w.At(Walker::When::Evaluating, check);
  return sound;
}

}  // namespace props
}  // namespace qv
