// A case's "bounds": the [lower, upper] a case gives a variable in place of
// its type's, as an equation-oriented host lets its user widen (or narrow)
// where the solve may take an unknown.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "qvhost/System.h"

namespace qvhost {

// Gives the variable at `target`, or each variable of the array at `target`
// (and of the arrays within it), the bounds of `value`: a list [lower,
// upper], either of them null to keep that bound. Refused, naming `place`,
// where the lower bound is not below the upper one, or where a value the
// case gave the variable lies outside the new bounds. `repeated`: the case
// gives this path's bounds more than once (nested and dotted, as a stop's
// advice beside the case's own entry); each side then keeps the wider of
// this pair's and the bound the case gave before.
void ApplyCaseBounds(QV_Containable& target, const nlohmann::json& value, const std::string& place,
                     bool repeated = false);

}  // namespace qvhost
