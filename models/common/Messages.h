// Messages of the property, split and flash models: what they say when an
// option leaves them without equations, through the library's formatter.
#pragma once

#include <cstdio>

#include "containers/Placeholder.h"
#include "frame/JtPrint.h"
#include "orvexp/Host.h"
#include "orvexp/orvexp.h"

namespace qv {
namespace props {

// A model's name for messages: its path in the flowsheet, else its class
// identifier; a copy (see ShownName), so that a message may name it twice.
inline ShownName Label(const QV_Containable& model, const char* containerId) { return NameOf(model, containerId); }

// "<model>: <option> "<value>" is none of <known>; <consequence>", once, at
// severity 0.
inline void ReportUnmatchedOption(const QV_Containable& model, const char* containerId, const char* option,
                                  const char* value, const char* known, const char* consequence) {
  char text[512];
  std::snprintf(text, sizeof text, "%s: %s \"%s\" is none of %s; %s", Label(model, containerId).text, option,
                value != nullptr ? value : "", known, consequence);
  JtPrint(0, "%s", text);
}

// Whether a component name stands for water, as the host resolves it: any
// name, formula or CAS number of water is water, as the routines that form
// and price the free water take it.
inline QV_Water IsWater(const char* component) { return QV_Host::Instance().IsWater(component); }

// "<model>: WATERID "<id>" is not water; <consequence>", once, at severity
// 0, where WATERID names another component. Where the host cannot tell,
// nothing is said.
inline void ReportWaterIdNotWater(const QV_Containable& model, const char* containerId, const char* id,
                                  const char* consequence) {
  if (id == nullptr || IsWater(id) != QV_Water::kNo) return;
  char text[1024];
  std::snprintf(text, sizeof text, "%s: WATERID \"%s\" is not water; %s", Label(model, containerId).text, id,
                consequence);
  JtPrint(0, "%s", text);
}

}  // namespace props
}  // namespace qv
