/*
 * Turns a checked [lower, upper] pair from a case into bounds on one variable, or on each variable
 * of an array. ApplyCaseBounds tests the shape of the pair once, Bound walks down through nested
 * arrays to the variables, and BoundVariable merges, checks and assigns. For each variable the
 * checks come before the assignments, so a pair refused by them changes neither of its bounds.
 */
#include "CaseBounds.h"

#include <algorithm>

#include "CaseText.h"
#include "PhysicalLimits.h"

namespace qvhost {

using casetext::Fail;

namespace {

const char* const kForm = "needs [lower, upper]: two numbers, either of them null to keep that bound";

void SetBound(QV_VarParamProp& bound, double x, const std::string& place) {
  JTValue number;
  number.SetReal(x);
  if (bound.AssignUser(number) < 0) Fail(place, "the bound " + Exact(x) + " is refused");
}

// A null side takes the variable's current bound, so the checks see the pair that will be in
// force. With `repeated`, a bound already given by the user can only widen: [0, 10] followed by
// [2, 20] ends as [0, 20].
void BoundVariable(QV_Variable& variable, const nlohmann::json& value, const std::string& place, bool repeated) {
  const bool lowerGiven = !value[0].is_null(), upperGiven = !value[1].is_null();
  double lower = lowerGiven ? value[0].get<double>() : variable.QV_LOWERValue();
  double upper = upperGiven ? value[1].get<double>() : variable.QV_UPPERValue();
  if (repeated && variable.LOWER().Source() == QV_SOURCE_USER) lower = std::min(lower, variable.QV_LOWERValue());
  if (repeated && variable.UPPER().Source() == QV_SOURCE_USER) upper = std::max(upper, variable.QV_UPPERValue());
  // Equal bounds are refused too, and the negated test also catches NaN, which `lower >= upper`
  // would let through.
  if (!(lower < upper))
    Fail(place, "the lower bound " + Exact(lower) + " is not below the upper bound " + Exact(upper) +
                    " (to hold the variable at one value, fix it)");
  // No temperature lies below absolute zero, no pressure at 0 or below:
  // such a bound would let the solve take the routines there.
  const PhysicalLimit limit = LimitOf(variable, true);
  // Only a side the case gave is held to the physical limit; a bound kept through null is not
  // tested.
  if (limit.hard)
    for (const bool side : {true, false})
      if ((side ? lowerGiven : upperGiven) && PastLimit(limit, true, side ? lower : upper)) {
        const char* unit = variable.BaseUnit() != nullptr ? variable.BaseUnit() : "";
        Fail(place, std::string(side ? "the lower" : "the upper") + " bound " + Exact(side ? lower : upper) + " " +
                        unit + " lies " +
                        (limit.value == 0.0
                             ? "at or below 0 " + std::string(unit)
                             : "below " + std::string(limit.what) + " (" + Exact(limit.value) + " " + unit + ")") +
                        ", where no " + casetext::Folded(variable.PhysicalQuantity()) + " lies");
      }
  // A value the case gave stays within them: it is refused outside them as
  // it would be outside the type's.
  if (variable.Source() == QV_SOURCE_USER) {
    // A value exactly on a bound passes.
    const double x = variable.Real();
    if (x < lower || x > upper)
      Fail(place, "the value " + Exact(x) + " given under " + (variable.IsFixed() ? "fix" : "guess") +
                      " lies outside the bounds [" + Exact(lower) + ", " + Exact(upper) + "]");
  }
  // A null side is not assigned, so the merged value computed for it serves the checks only.
  if (lowerGiven) SetBound(variable.LOWER(), lower, place);
  if (upperGiven) SetBound(variable.UPPER(), upper, place);
}

// Recursion extends `place` with each element's key, so a refusal names the single element and not
// the whole array.
void Bound(QV_Containable& target, const nlohmann::json& value, const std::string& place, bool repeated) {
  if (target.IsAnArray()) {
    auto* array = dynamic_cast<QV_Matrix*>(&target);
    const int n = array != nullptr ? array->ElementCount() : 0;
    for (int i = 0; i < n; ++i)
      if (QV_Type* element = array->ElementAt(i)) Bound(*element, value, place + "." + ElementKey(*element), repeated);
    return;
  }
  auto* variable = dynamic_cast<QV_Variable*>(&target);
  // The dereference below relies on Fail not returning.
  if (variable == nullptr) Fail(place, "is not a variable: bounds are given to variables, or to arrays of them");
  BoundVariable(*variable, value, place, repeated);
}

}  // namespace

void ApplyCaseBounds(QV_Containable& target, const nlohmann::json& value, const std::string& place, bool repeated) {
  // The size test must come first, since the code below indexes value[0] and value[1].
  if (!value.is_array() || value.size() != 2) Fail(place, kForm);
  for (const nlohmann::json& side : value)
    if (!side.is_null() && !side.is_number()) Fail(place, kForm);
  if (value[0].is_null() && value[1].is_null()) Fail(place, "gives neither bound: " + std::string(kForm));
  Bound(target, value, place, repeated);
}

}  // namespace qvhost
