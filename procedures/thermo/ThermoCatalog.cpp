#include "procedures/CatalogEntry.h"
#include "procedures/thermo/ThermoProcedures.h"

// The one place these procedures' template instances are made.
QV_DEFINE_PROCEDURES(QV_THERMO_PROCEDURES)

namespace qv {

void AddThermoProcedures(std::vector<ProcedureInfo>& catalogue) { QV_THERMO_PROCEDURES(QV_CATALOG_ENTRY) }

}  // namespace qv
