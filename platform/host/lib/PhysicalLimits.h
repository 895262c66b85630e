// The limits no value of a quantity passes, whatever bounds a case gives:
// absolute zero, a pressure's 0, a fraction's 0 and 1, the 0 of a quantity
// that is never negative. The variable types say what a variable holds
// (its quantity and unit).
#pragma once

#include <cmath>
#include <cstring>
#include <string>

#include "qvhost/System.h"

namespace qvhost {

struct PhysicalLimit {
  bool known = false;
  double value = 0.0;
  // What reaching it means, for a message ("absolute zero").
  const char* what = "";
  // Whether a case may bound the quantity past it: a fraction's bounds
  // may be widened a little, as a smoothed flash's answer asks.
  bool hard = false;
};

namespace physical {

inline bool Is(const char* text, const char* wanted) { return text != nullptr && std::strcmp(text, wanted) == 0; }

// Whether `variable` holds a fraction of a whole: a mole or mass fraction,
// or a variable without a unit whose type bounds it to [0, 1] (a phase
// fraction or factor). A variable of a fraction's type that a model bounds
// wider (a flash's required vapour fraction VFR) is none.
inline bool Fraction(const QV_VarParam& variable) {
  const char* unit = variable.BaseUnit();
  const QV_Value* lower = variable.QV_DefaultLOWER();
  const QV_Value* upper = variable.QV_DefaultUPPER();
  const bool unitless = (unit == nullptr || *unit == '\0') && lower != nullptr && upper != nullptr &&
                        lower->Real() == 0.0 && upper->Real() == 1.0;
  return (Is(unit, "kmol/kmol") || Is(unit, "kg/kg") || unitless) && variable.QV_LOWERValue() >= 0.0 &&
         variable.QV_UPPERValue() <= 1.0;
}

// Whether `variable` holds a quantity that is never negative: one without
// a unit whose type bounds it below at 0 (a coefficient, a concentration,
// a product of them). Such a type's 0 is the quantity's sign, not a range
// that a case may need wider; as for a fraction, a variable bounded below 0
// by its model or its case is none.
inline bool NeverNegative(const QV_VarParam& variable) {
  const char* unit = variable.BaseUnit();
  const QV_Value* lower = variable.QV_DefaultLOWER();
  return (unit == nullptr || *unit == '\0') && lower != nullptr && lower->Real() == 0.0 &&
         variable.QV_LOWERValue() >= 0.0;
}

}  // namespace physical

// The limit of the lower (or upper) side of what `variable` may hold, where
// its type's quantity has one.
inline PhysicalLimit LimitOf(const QV_VarParam& variable, bool lower) {
  using physical::Is;
  PhysicalLimit limit;
  if (lower && Is(variable.PhysicalQuantity(), "Temperature") && Is(variable.BaseUnit(), "C"))
    limit = {true, -273.15, "absolute zero", true};
  else if (lower && Is(variable.PhysicalQuantity(), "Pressure") && Is(variable.BaseUnit(), "bar"))
    limit = {true, 0.0, "a pressure's 0", true};
  else if (physical::Fraction(variable))
    limit =
        lower ? PhysicalLimit{true, 0.0, "a fraction's 0", false} : PhysicalLimit{true, 1.0, "a fraction's 1", false};
  else if (lower && physical::NeverNegative(variable))
    limit = {true, 0.0, "its type's 0: it is never negative", false};
  return limit;
}

// Whether `x` lies past the limit on its side (on it counts as past only
// for a pressure's 0, which no pressure reaches).
inline bool PastLimit(const PhysicalLimit& limit, bool lower, double x) {
  if (!limit.known) return false;
  const bool open = std::strcmp(limit.what, "a pressure's 0") == 0;
  return lower ? (open ? x <= limit.value : x < limit.value) : x > limit.value;
}

}  // namespace qvhost
