#include "procedures/CatalogEntry.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"

namespace qv {

void AddEquilibriumProcedures(std::vector<ProcedureInfo>& catalogue) { QV_EQUILIBRIUM_PROCEDURES(QV_CATALOG_ENTRY) }

}  // namespace qv
