#include "procedures/CatalogEntry.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"

// The one place these procedures' template instances are made.
QV_DEFINE_PROCEDURES(QV_EQUILIBRIUM_PROCEDURES)

namespace qv {

void AddEquilibriumProcedures(std::vector<ProcedureInfo>& catalogue) { QV_EQUILIBRIUM_PROCEDURES(QV_CATALOG_ENTRY) }

}  // namespace qv
