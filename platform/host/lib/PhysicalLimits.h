// The limits no value of a quantity passes, whatever bounds a case gives:
// absolute zero, a pressure's 0, a fraction's 0 and 1, the 0 of a quantity
// that is never negative or always positive. The variable types say what
// a variable holds (its quantity and unit, and the sign of its bounds).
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
  std::string what;
  // Whether a case may bound the quantity past it: a fraction's bounds
  // may be widened a little, as a smoothed flash's answer asks.
  bool hard = false;
  // Whether the limit itself lies outside (a pressure's 0, a molar
  // weight's 0: no such quantity is 0).
  bool open = false;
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

// The sign a variable's type gives its quantity: 1 where it bounds it
// above 0 (a molar weight, a density, a K-value: always positive), 0 where
// at 0 (a flow, a coefficient, a concentration: never negative), -1 where
// the quantity may be negative or the type says nothing. Such a type's 0 is
// the quantity's sign, not a range that a case may need wider; as for a
// fraction, a variable bounded below 0 by its model or its case is none.
// The limit is the sign's 0, never the type's bound (a K-value's 1e-14):
// a message names it so.
inline int TypeSign(const QV_VarParam& variable) {
  const QV_Value* lower = variable.QV_DefaultLOWER();
  if (lower == nullptr || !(lower->Real() >= 0.0) || !(variable.QV_LOWERValue() >= 0.0)) return -1;
  return lower->Real() > 0.0 ? 1 : 0;
}

// "molar weight" of "MolarWeight".
inline std::string Words(const char* quantity) {
  std::string words;
  for (const char* c = quantity; c != nullptr && *c != '\0'; ++c) {
    const bool upper = *c >= 'A' && *c <= 'Z';
    if (upper && !words.empty()) words += ' ';
    words += upper ? static_cast<char>(*c - 'A' + 'a') : *c;
  }
  return words;
}

}  // namespace physical

// The limit of the lower (or upper) side of what `variable` may hold, where
// its type's quantity has one.
inline PhysicalLimit LimitOf(const QV_VarParam& variable, bool lower) {
  using physical::Is;
  PhysicalLimit limit;
  if (lower && Is(variable.PhysicalQuantity(), "Temperature") && Is(variable.BaseUnit(), "C")) {
    limit = {true, -273.15, "absolute zero", true};
  } else if (lower && Is(variable.PhysicalQuantity(), "Pressure") && Is(variable.BaseUnit(), "bar")) {
    limit = {true, 0.0, "a pressure's 0", true, true};
  } else if (physical::Fraction(variable)) {
    limit =
        lower ? PhysicalLimit{true, 0.0, "a fraction's 0", false} : PhysicalLimit{true, 1.0, "a fraction's 1", false};
  } else if (lower) {
    const int sign = physical::TypeSign(variable);
    if (sign < 0) return limit;
    const char* unit = variable.BaseUnit();
    const bool unitless = unit == nullptr || *unit == '\0';
    const std::string what = !unitless && variable.PhysicalQuantity() != nullptr && *variable.PhysicalQuantity() != '\0'
                                 ? "a " + physical::Words(variable.PhysicalQuantity()) + "'s 0"
                             : sign > 0 ? "0: it is always positive"
                                        : "0: it is never negative";
    limit = {true, 0.0, what, false, sign > 0};
  }
  return limit;
}

// Whether `x` lies past the limit on its side (on it counts as past only
// where the limit is open).
inline bool PastLimit(const PhysicalLimit& limit, bool lower, double x) {
  if (!limit.known) return false;
  return lower ? (limit.open ? x <= limit.value : x < limit.value) : x > limit.value;
}

}  // namespace qvhost
