#include "models/common/Composition.h"

#include <cmath>

#include "models/common/Messages.h"

namespace qv {
namespace props {

namespace {
namespace composition {

// The refusal, once the sum is off: only where every element is fixed.
QV_RARE bool Refuse(Walker& w, const JTValue& members, MoleFractions& z, double sum, const QV_Containable& model,
                    const char* containerId) {
  const auto elements = z.Elements(members);
  for (int k = 0; k < elements.Count(); ++k)
    if (!elements[k].IsFixed()) return true;
  w.Fail(kFaultResult, "%s: the fixed composition %s sums to %.10g, not 1; give fractions that sum to 1",
         Label(model, containerId).text, NameOf(z, "Z").text, sum);
  return false;
}

bool Check(Walker& w, const JTValue& members, MoleFractions& z, const QV_Containable& model, const char* containerId) {
  const auto elements = z.Elements(members);
  const int n = elements.Count();
  // An empty list is no composition; the models refuse it on their own.
  if (n == 0) return true;
  double sum = 0.0;
  for (int k = 0; k < n; ++k) sum += elements[k].Real();
  // Written so that a sum that is not a number is off too.
  if (std::fabs(sum - 1.0) <= kCompositionRounding) return true;
  return Refuse(w, members, z, sum, model, containerId);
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
