#include "procedures/CatalogEntry.h"
#include "procedures/thermo/ThermoProcedures.h"

namespace qv {

void AddThermoProcedures(std::vector<ProcedureInfo>& catalogue) { QV_THERMO_PROCEDURES(QV_CATALOG_ENTRY) }

}  // namespace qv
