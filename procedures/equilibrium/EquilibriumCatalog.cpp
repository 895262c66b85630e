// The one file that makes these procedures' template instances.
#define QV_PROCEDURE_INSTANCES_HERE

#include "procedures/CatalogEntry.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"

QV_DEFINE_PROCEDURES(QV_EQUILIBRIUM_PROCEDURES)

namespace qv {

void AddEquilibriumProcedures(std::vector<ProcedureInfo>& catalogue) { QV_EQUILIBRIUM_PROCEDURES(QV_CATALOG_ENTRY) }

}  // namespace qv
