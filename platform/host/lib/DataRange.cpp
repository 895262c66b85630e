// What the routines' data reach for a case's components, and the case's
// values past it: temperatures outside every correlation, and pressures
// above every component's vapour pressure (its critical pressure), whether
// the case fixes them or the solve finds them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Components.h"
#include "qvhost/Case.h"
#include "qvhost/DataRange.h"
#include "qvhost/Solver.h"

namespace qvhost {

namespace {

// A temperature or pressure as a user writes it.
std::string Plain(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3e", x);
  return text;
}

struct DataRange {
  // The temperatures the data reach (K): the widest range of any of the
  // components' correlations.
  double lowest = HUGE_VAL, highest = -HUGE_VAL;
  // The highest pressure (Pa) a vapour pressure of theirs reaches: the
  // largest critical pressure. Above it no component boils, and the
  // correlations are extrapolated past their critical points.
  double pressure = -HUGE_VAL;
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
    }
  }
  return range;
}

bool Is(const char* text, const char* wanted) { return text != nullptr && std::strcmp(text, wanted) == 0; }

// A temperature (C) outside the data, or a pressure (bar) above it: its
// value and unit as the warning names it; empty otherwise.
std::string PastData(QV_VarParam& value, const DataRange& range, bool* pressure) {
  if (!range.Known() || value.Kind() != QV_VT_REAL) return "";
  const double x = value.Real();
  // An absolute temperature, not a difference (whose unit is C too).
  if (Is(value.PhysicalQuantity(), "Temperature") && Is(value.BaseUnit(), "C")) {
    const double kelvin = x + 273.15;
    if (kelvin < range.lowest || kelvin > range.highest) return Plain(x) + " C";
  }
  if (Is(value.PhysicalQuantity(), "Pressure") && Is(value.BaseUnit(), "bar") && x * 1e5 > range.pressure) {
    *pressure = true;
    return Plain(x) + " bar";
  }
  return "";
}

// The warning of the values past the data, "fixed" or "solved"; empty when
// there are none.
std::string PastDataText(const char* how, const DataRange& range, const std::vector<std::string>& temperatures,
                         const std::vector<std::string>& pressures) {
  std::string text;
  if (!temperatures.empty())
    text = std::string(how) + " temperatures outside the routines' data for these components (" +
           Plain(range.lowest - 273.15) + " to " + Plain(range.highest - 273.15) +
           " C), where their properties are extrapolated: " + NameSome(temperatures, 4);
  if (!pressures.empty())
    text += (text.empty() ? "" : "; ") + std::string(how) +
            " pressures above the routines' data for these components (their vapour pressures reach " +
            Plain(range.pressure / 1e5) +
            " bar, the highest critical pressure), where their properties are extrapolated: " + NameSome(pressures, 4);
  return text;
}

}  // namespace

std::string FarFixedValues(System& system) {
  const DataRange range = RangeOf(system);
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
    const std::string past = PastData(value, range, &pressure);
    if (!past.empty() && !pressure) {
      temperatures.push_back(path + " " + past);
      return;
    }
    // A value without a unit (the connectors' export side, in SI) is far
    // only past any unit's reach. A pressure so far (in Pa, say) is a unit
    // slip before it is one past the data.
    const double limit = unit.empty() ? 1e12 : 1e4 * size;
    if (size > 0.0 && std::fabs(value.Real()) > limit) {
      far.push_back(path + " " + Number(value.Real()) + (unit.empty() ? "" : " " + unit) + " (its type's typical " +
                    Number(size) + ")");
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
  std::vector<std::string> temperatures, pressures;
  for (int j = 0; j < system.Unknowns(); ++j) {
    bool pressure = false;
    const std::string past = PastData(system.Unknown(j), range, &pressure);
    if (!past.empty()) (pressure ? pressures : temperatures).push_back(system.UnknownName(j) + " " + past);
  }
  return PastDataText("solved", range, temperatures, pressures);
}

std::vector<std::string> AnswerWarnings(System& system) {
  std::vector<std::string> warnings;
  std::string past = SolvedPastData(system);
  if (!past.empty()) warnings.push_back(std::move(past));
  std::string boils = LiquidsAboveBubblePoint(system);
  if (!boils.empty()) warnings.push_back(std::move(boils));
  return warnings;
}

}  // namespace qvhost
