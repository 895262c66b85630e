// What the routines' data reach for a case's components, and the case's
// values past it where a routine evaluates a property there: temperatures
// outside every correlation, and pressures above every component's vapour
// pressure (its critical pressure) where vapour pressures meet the
// pressure, whether the case fixes them or the solve finds them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Components.h"
#include "orvexp/ModelRecord.h"
#include "qvhost/BoilingWarning.h"
#include "qvhost/Case.h"
#include "qvhost/DataRange.h"
#include "qvhost/Numbers.h"

namespace qvhost {

namespace {

struct DataRange {
  // The temperatures the data reach (K): the widest range of any of the
  // components' correlations.
  double lowest = HUGE_VAL, highest = -HUGE_VAL;
  // The highest pressure (Pa) a vapour pressure of theirs reaches: the
  // largest critical pressure. Above it no component boils, and the
  // correlations are extrapolated past their critical points.
  double pressure = -HUGE_VAL;
  // The densest liquid of theirs (kmol/m3), each at the lowest temperature
  // of its data: no phase of theirs is denser.
  double density = -HUGE_VAL;
  bool Known() const { return lowest <= highest; }
};

DataRange RangeOf(System& system) {
  system.Activate();
  DataRange range;
  if (const QV_ComponentList* list = QV_Host::Instance().FindList(kDefaultListName)) {
    const QV_SetValue& members = list->Components();
    for (int i = 0; i < members.SetSize(); ++i) {
      const int index = qvr::FindComponent(members.String(i));
      if (index < 0) continue;
      const qvr::Component& c = qvr::Components()[static_cast<std::size_t>(index)];
      range.lowest = std::min({range.lowest, c.psatTmin, c.cpTmin});
      range.highest = std::max({range.highest, c.psatTmax, c.cpTmax});
      range.pressure = std::max(range.pressure, c.pc);
      range.density = std::max(range.density, qvr::LiquidDensity(c, std::min(c.psatTmin, c.cpTmin)).v / c.mw);
    }
  }
  return range;
}

bool Is(const char* text, const char* wanted) { return text != nullptr && std::strcmp(text, wanted) == 0; }

// Whether a quantity is one of a phase's own properties (an enthalpy, a
// density, a molar weight, a transport property): not a state of an
// equilibrium (a temperature, a pressure, a fraction or composition), nor
// a ratio without a quantity (K-values, fugacity coefficients, activities).
bool PhaseProperty(const char* quantity) {
  if (quantity == nullptr || *quantity == '\0') return false;
  for (const char* state : {"Temperature", "Pressure", "MoleFraction", "MassFraction"})
    if (Is(quantity, state)) return false;
  return true;
}

// A routine that gives only a phase's own properties evaluates them at T and
// P without setting a vapour pressure against P (the plain, polymer and
// local forms of the vapour's, the liquids' and free water's properties
// alike), whatever its name: read off what it gives.
bool GivesPhasePropertiesOnly(const QV_ProcedureType& routine) {
  bool any = false;
  for (int k = 0; const QV_VarParam* v = routine.OutputVar(k); ++k) {
    if (!PhaseProperty(v->PhysicalQuantity())) return false;
    any = true;
  }
  return any;
}

// The routines that give quantities besides a phase's properties yet
// evaluate no vapour pressure against the pressure: the splits into two
// liquids or a liquid and free water (their K-values, plain, polymer and
// local), the fits of the single-phase and split models (which give only
// their sets' identifiers), the vapour's fugacity coefficients (an ideal
// gas's), and the reactions' activities and equilibrium constants. Every
// other routine that gives more than a phase's properties may (K-values,
// flashes and their fits, bubble and dew points, a liquid's fugacities).
// clang-format off
const char* const kNoVapourPressure[] = {
    "JT55IF_gpidvfu",
    "JT55IF_gplvpr",  "JT55IF_gplvsp",  "JT55IF_gpllpr",  "JT55IF_gpllsp",  "JT55IF_gplwpr",  "JT55IF_gplwsp",
    "JT55IF_gpidkll", "JT55IF_gpipkll", "JT55IF_gppkll",  "JT55IF_gpiklw",  "JT55IF_gpipklw", "JT55IF_gppklw",
    "JT55IF_gpllle",  "JT55IF_gplllekc", "JT55IF_gpllwe",
    "JT55IF_gpilax",  "JT55IF_gpizgx_idlgas", "JT55IF_gpikeq_elec",
};
// clang-format on

bool TakesNoVapourPressure(const QV_ProcedureType& routine) {
  if (GivesPhasePropertiesOnly(routine)) return true;
  for (const char* name : kNoVapourPressure)
    if (Is(routine.ProcedureName(), name)) return true;
  return false;
}

// The variables a routine takes or gives (the properties of the routines'
// data are evaluated there), and those of them at which one may evaluate
// vapour pressures against the pressure. A value no routine sees (a rate
// law's reference temperature, a reactor's pressure that only its
// concentrations read) extrapolates nothing.
struct Evaluated {
  std::unordered_set<const QV_VarParam*> any, vapourPressure;
};

Evaluated EvaluatedVariables(const System& system) {
  Evaluated out;
  for (const ModelSlot& slot : system.Slots())
    for (const QV_ProcedureSlot& call : slot.model->Record().procedures) {
      if (call.procedure == nullptr) continue;
      const bool vapour = !TakesNoVapourPressure(*call.procedure);
      for (int i = 0; i < call.procedure->ElementVariableCount(); ++i)
        if (const QV_VarParam* v = call.procedure->ElementVariable(i)) {
          out.any.insert(v);
          if (vapour) out.vapourPressure.insert(v);
        }
    }
  return out;
}

// A temperature (C) outside the data, or a pressure (bar) above it, where
// a routine evaluates the data there: the value `x` of `value` and its unit
// as a message names it; empty otherwise.
std::string PastDataAt(const QV_VarParam& value, double x, const DataRange& range, const Evaluated& evaluated,
                       bool* pressure) {
  if (!range.Known()) return "";
  // An absolute temperature, not a difference (whose unit is C too).
  if (Is(value.PhysicalQuantity(), "Temperature") && Is(value.BaseUnit(), "C") && evaluated.any.count(&value) != 0) {
    const double kelvin = x + 273.15;
    if (kelvin < range.lowest || kelvin > range.highest) return Short(x) + " C";
  }
  if (Is(value.PhysicalQuantity(), "Pressure") && Is(value.BaseUnit(), "bar") && x * 1e5 > range.pressure &&
      evaluated.vapourPressure.count(&value) != 0) {
    *pressure = true;
    return Short(x) + " bar";
  }
  return "";
}

// The same of a variable's value.
std::string PastData(const QV_VarParam& value, const DataRange& range, const Evaluated& evaluated, bool* pressure) {
  return value.Kind() == QV_VT_REAL ? PastDataAt(value, value.Real(), range, evaluated, pressure) : "";
}

// The warning of the values past the data, "fixed" or "solved"; empty when
// there are none.
std::string PastDataText(const char* how, const DataRange& range, const std::vector<std::string>& temperatures,
                         const std::vector<std::string>& pressures) {
  std::string text;
  if (!temperatures.empty())
    text = std::string(how) + " temperatures outside the routines' data for these components (" +
           Short(range.lowest - 273.15) + " to " + Short(range.highest - 273.15) +
           " C), where their properties are extrapolated: " + NameSome(temperatures, 4);
  if (!pressures.empty())
    text += (text.empty() ? "" : "; ") + std::string(how) +
            " pressures above the routines' data for these components (their vapour pressures reach " +
            Short(range.pressure / 1e5) +
            " bar, the highest critical pressure), where their properties are extrapolated: " + NameSome(pressures, 4);
  return text;
}

}  // namespace

std::string FarFixedValues(System& system) {
  const DataRange range = RangeOf(system);
  const Evaluated evaluated = EvaluatedVariables(system);
  QV_Host& host = QV_Host::Instance();
  std::vector<std::string> far, temperatures, pressures;
  TreeVisitor visitor;
  std::string prefix;
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    if (dynamic_cast<QV_Variable*>(&value) == nullptr || !value.IsFixed() || value.Kind() != QV_VT_REAL) return;
    const QV_Value* typical = value.QV_DefaultVALUE();
    const double size = typical != nullptr ? std::fabs(typical->Real()) : 0.0;
    const std::string unit = value.BaseUnit() != nullptr ? value.BaseUnit() : "";
    std::string path = prefix;
    for (const std::string& key : keys) path += (path.empty() ? "" : ".") + key;
    // A temperature outside every correlation of the data: the routines
    // extrapolate, and their answer means little.
    bool pressure = false;
    const std::string past = PastData(value, range, evaluated, &pressure);
    if (!past.empty() && !pressure) {
      temperatures.push_back(path + " " + past);
      return;
    }
    // A value without a unit (the connectors' export side, in SI) is far
    // only past any unit's reach. A pressure so far (in Pa, say) is a unit
    // slip before it is one past the data.
    const double limit = unit.empty() ? 1e12 : 1e4 * size;
    if (size > 0.0 && std::fabs(value.Real()) > limit) {
      far.push_back(path + " " + Sci(value.Real()) + (unit.empty() ? "" : " " + unit) + " (its type's typical " +
                    Sci(size) + ")");
    } else if (!past.empty()) {
      // A pressure no component boils at, as extrapolated.
      pressures.push_back(path + " " + past);
    }
  };
  WalkTree(system.Top(), visitor);
  for (int i = 0; i < host.StructureCount(); ++i) {
    prefix = host.StructureName(i);
    WalkTree(*host.StructureAt(i), visitor);
  }
  std::string text;
  if (!far.empty())
    text = "fixed values far beyond their types' typical sizes: " + NameSome(far, 4) +
           "; check their units: the models take C, bar, kmol/hr and GJ/kmol, the connectors' export side SI";
  const std::string past = PastDataText("fixed", range, temperatures, pressures);
  if (!past.empty()) text += (text.empty() ? "" : "; ") + past;
  return text;
}

std::string SolvedPastData(System& system) {
  const DataRange range = RangeOf(system);
  const Evaluated evaluated = EvaluatedVariables(system);
  std::vector<std::string> temperatures, pressures;
  for (int j = 0; j < system.Unknowns(); ++j) {
    bool pressure = false;
    const std::string past = PastData(system.Unknown(j), range, evaluated, &pressure);
    if (!past.empty()) (pressure ? pressures : temperatures).push_back(system.UnknownName(j) + " " + past);
  }
  return PastDataText("solved", range, temperatures, pressures);
}

std::string StartsPastData(System& system, const nlohmann::json& document) {
  auto guess = document.is_object() ? document.find("guess") : document.end();
  if (!document.is_object() || guess == document.end() || !guess->is_object()) return "";
  const DataRange range = RangeOf(system);
  const Evaluated evaluated = EvaluatedVariables(system);
  std::vector<std::string> temperatures, pressures;
  std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& value,
                                                                            const std::string& path) {
    if (value.is_object()) {
      for (const auto& item : value.items()) walk(item.value(), path.empty() ? item.key() : path + "." + item.key());
      return;
    }
    const auto* variable = value.is_number() ? dynamic_cast<const QV_VarParam*>(system.Find(path)) : nullptr;
    if (variable == nullptr) return;
    bool pressure = false;
    const std::string past = PastDataAt(*variable, value.get<double>(), range, evaluated, &pressure);
    if (!past.empty()) (pressure ? pressures : temperatures).push_back("guess." + path + " " + past);
  };
  walk(*guess, "");
  std::string text;
  if (!temperatures.empty())
    text = "start values outside the routines' data for these components (" + Short(range.lowest - 273.15) + " to " +
           Short(range.highest - 273.15) + " C): " + NameSome(temperatures, 4);
  if (!pressures.empty())
    text += (text.empty() ? "" : "; ") + std::string("start values above the routines' data for these components ") +
            "(their vapour pressures reach " + Short(range.pressure / 1e5) + " bar): " + NameSome(pressures, 4);
  return text.empty() ? "" : text + ": start within the data";
}

std::vector<DataReach> UnknownsDataReach(System& system) {
  std::vector<DataReach> reach(static_cast<std::size_t>(system.Unknowns()));
  const DataRange range = RangeOf(system);
  if (!range.Known()) return reach;
  const Evaluated evaluated = EvaluatedVariables(system);
  for (int j = 0; j < system.Unknowns(); ++j) {
    const QV_VarParam& value = system.Unknown(j);
    DataReach& r = reach[static_cast<std::size_t>(j)];
    if (Is(value.PhysicalQuantity(), "Temperature") && Is(value.BaseUnit(), "C")) {
      r.lowest = range.lowest - 273.15;
      r.highest = range.highest - 273.15;
      r.range = Short(r.lowest) + " to " + Short(r.highest) + " C";
    } else if (Is(value.PhysicalQuantity(), "Pressure") && Is(value.BaseUnit(), "bar") &&
               evaluated.vapourPressure.count(&value) != 0) {
      r.highest = range.pressure / 1e5;
      r.range = "up to " + Short(r.highest) + " bar, the highest critical pressure";
    } else if (Is(value.PhysicalQuantity(), "MolarDensity") && Is(value.BaseUnit(), "kmol/m3") &&
               std::isfinite(range.density)) {
      r.highest = range.density;
      r.range = "up to " + Short(r.highest) + " kmol/m3, their densest liquid";
    }
  }
  return reach;
}

TemperatureReach ReachOfT(System& system, const QV_VarParam& t) {
  const DataRange range = RangeOf(system);
  TemperatureReach reach;
  reach.lowest = t.QV_LOWERValue();
  reach.highest = t.QV_UPPERValue();
  bool lowData = false, highData = false;
  if (range.Known()) {
    lowData = range.lowest - 273.15 > reach.lowest;
    highData = range.highest - 273.15 < reach.highest;
    if (lowData) reach.lowest = range.lowest - 273.15;
    if (highData) reach.highest = range.highest - 273.15;
  }
  reach.lowSaid = Short(reach.lowest) + " C" + (lowData ? "" : " (its lower bound)");
  reach.highSaid = Short(reach.highest) + " C" + (highData ? "" : " (its upper bound)");
  if (lowData || highData) reach.within = " within the routines' data for these components";
  return reach;
}

std::vector<std::string> AnswerWarnings(Loader& library, const nlohmann::json& document, const std::string& directory,
                                        const NewtonOptions& options, System& system) {
  std::vector<std::string> warnings;
  std::string past = SolvedPastData(system);
  if (!past.empty()) warnings.push_back(std::move(past));
  std::string boils = LiquidsAboveBubblePoint(library, document, directory, options, system);
  if (!boils.empty()) warnings.push_back(std::move(boils));
  return warnings;
}

}  // namespace qvhost
