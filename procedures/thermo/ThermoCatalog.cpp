// The one file that makes these procedures' template instances.
#define QV_PROCEDURE_INSTANCES_HERE

#include "procedures/CatalogEntry.h"
#include "procedures/thermo/ThermoProcedures.h"

QV_DEFINE_PROCEDURES(QV_THERMO_PROCEDURES)

namespace qv {

void AddThermoProcedures(std::vector<ProcedureInfo>& catalogue) { QV_THERMO_PROCEDURES(QV_CATALOG_ENTRY) }

}  // namespace qv
