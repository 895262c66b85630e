// The global parameters the library's models reference: the name under which
// a model registers its QV_Global<T>, the reference's T, the description given
// at registration, and the value every referencing model assigns to it. Every
// model that references a global assigns it the same value, before any
// statement of its own and in registration order (byte order of the names).
#pragma once

#include <cstring>

#include "frame/Faults.h"
#include "orvexp/orvexp.h"

namespace qv {

// The T of the QV_Global<T> that reaches a global parameter.
enum class GlobalReference {
  PropertyMode,     // QV_PROPERTYMODE
  FlashMode,        // QV_FLASHMODE
  FlashSmoothTol,   // QV_FLASHSMOOTHTOL
  OnOff,            // QV_ONOFF
  StringParameter,  // QV_STRINGPARAMETER
  StringSet,        // QV_STRINGSET
  RealParameter,    // QV_REALPARAMETER
};

struct GlobalParameter {
  const char* name;
  GlobalReference reference;
  const char* description;  // null: registered without one
  const char* text;         // the value of a text global; null otherwise
  double real;              // the value of a real global
};

// A string-set global has neither text nor real: its value is the empty set.
inline constexpr GlobalParameter kGlobalParameters[] = {
    // name                     reference                          description text         real
    {"GLOBALPROPMODE", GlobalReference::PropertyMode, "Global property mode", "Local", 0},
    {"GLOBALFLASHBASIS", GlobalReference::FlashMode, "Global flash calculation method", "Equation", 0},
    {"GLOBALFLASHSMOOTHTOL", GlobalReference::FlashSmoothTol, "Global tolerance for SmoothEquation flash", nullptr,
     1e-6},
    {"GLOBALPROPDAMPING", GlobalReference::OnOff, "Flag for damping local property coefficients", "Off", 0},
    {"GLOBALLLSTABILITYCHECK", GlobalReference::OnOff,
     "Check for liquid-liquid stability - requires the use of tearing", "Off", 0},
    {"NONCONDENSIBLES", GlobalReference::StringSet, nullptr, nullptr, 0},
    {"NONVOLATILES", GlobalReference::StringSet, nullptr, nullptr, 0},
    {"WATERID", GlobalReference::StringParameter, "Water component ID", "Water", 0},
    {"MWW", GlobalReference::RealParameter, nullptr, nullptr, 18.01528},
    {"UCF12", GlobalReference::RealParameter, nullptr, nullptr, 1.0},
    {"C_TO_K", GlobalReference::RealParameter, nullptr, nullptr, 273.15},
    {"HR_TO_S", GlobalReference::RealParameter, nullptr, nullptr, 3600},
    {"R", GlobalReference::RealParameter, "Ideal gas constant (kJ/kmol/k)", nullptr, 8.31433},
    {"GJ_TO_KJ", GlobalReference::RealParameter, nullptr, nullptr, 1e6},
    {"BAR_TO_N_M2", GlobalReference::RealParameter, nullptr, nullptr, 1e5},
    {"KMOLE_TO_MOLE", GlobalReference::RealParameter, nullptr, nullptr, 1000},
};

// The row of a global parameter by its exact name; null for a name the
// library does not reference.
inline const GlobalParameter* FindGlobalParameter(const char* name) {
  if (name == nullptr) return nullptr;
  for (const GlobalParameter& global : kGlobalParameters) {
    if (std::strcmp(global.name, name) == 0) return &global;
  }
  return nullptr;
}

// Registers a model's reference to the global `name`, with the description of
// the table (null for a name the table lacks).
inline void RegisterGlobal(QV_GlobalBase& reference, QV_Containable* owner, const char* name) {
  const GlobalParameter* global = FindGlobalParameter(name);
  reference.AddProperty(owner, name, global != nullptr ? global->description : nullptr, 0, false);
}

// Assigns the table's value of the global `name` to `target` (the dereferenced
// global), as the statement with the given level and ordinal. A name the
// table lacks is a fault and assigns nothing.
inline void AssignGlobalDefault(QV_VarParamProp& target, const char* name, unsigned second, int level, int ordinal) {
  const GlobalParameter* global = FindGlobalParameter(name);
  if (global == nullptr) {
    ReportFault("No default for global parameter %s", name != nullptr ? name : "(null)");
    return;
  }
  if (global->reference == GlobalReference::StringSet) {
    QV_Value value(QV_StrSetValue(nullptr), second, level, ordinal);
    target.Assign(&value);
  } else if (global->text != nullptr) {
    QV_Value value(global->text, second, level, ordinal);
    target.Assign(&value);
  } else {
    QV_Value value(global->real, second, level, ordinal);
    target.Assign(&value);
  }
}

}  // namespace qv
