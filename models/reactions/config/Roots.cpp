/*
 * Gives two structure classes their construction, sizing and assignments by passing each call up
 * to the base class, the second one also registering its own member RXNCLASS.
 */
#include "models/reactions/config/Roots.h"

#include "identity/ModelExports.h"

QV_KORRXNATTRDEF::QV_KORRXNATTRDEF(bool reg) : NoEquations(false) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_KORRXNATTRDEF, QV_GENERICSTRUCTURE, "Structure KORRXNATTRDEF")

void QV_KORRXNATTRDEF::Construct() { QV_GENERICSTRUCTURE::Construct(); }

void QV_KORRXNATTRDEF::SetDims() { QV_GENERICSTRUCTURE::SetDims(); }

long QV_KORRXNATTRDEF::ExecuteAssignments(int level, int second) {
  return QV_GENERICSTRUCTURE::ExecuteAssignments(level - 1, second);
}

QV_EXPORT_STRUCTURE(KORRXNATTRDEF)

QV_RXNCLSDEFSTRUCT::QV_RXNCLSDEFSTRUCT(bool reg) : NoEquations(false), RXNCLASS(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_RXNCLSDEFSTRUCT, QV_KORRXNATTRDEF, "Structure RXNCLSDEFSTRUCT")

void QV_RXNCLSDEFSTRUCT::Construct() {
  QV_KORRXNATTRDEF::Construct();
  qv::Own(this, {{RXNCLASS, "RXNCLASS"}});
}

void QV_RXNCLSDEFSTRUCT::SetDims() { QV_KORRXNATTRDEF::SetDims(); }

// Each step up takes one off level: a call here with 3 reaches QV_KORRXNATTRDEF with 2 and
// QV_GENERICSTRUCTURE with 1, while second passes unchanged.
long QV_RXNCLSDEFSTRUCT::ExecuteAssignments(int level, int second) {
  return QV_KORRXNATTRDEF::ExecuteAssignments(level - 1, second);
}

QV_EXPORT_STRUCTURE(RXNCLSDEFSTRUCT)
