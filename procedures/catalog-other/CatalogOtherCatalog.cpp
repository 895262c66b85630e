// The one file that makes these procedures' template instances.
#define QV_PROCEDURE_INSTANCES_HERE

#include "procedures/CatalogEntry.h"
#include "procedures/catalog-other/CatalogOtherProcedures.h"

QV_DEFINE_PROCEDURES(QV_CATALOG_OTHER_PROCEDURES)

namespace qv {

void AddCatalogOtherProcedures(std::vector<ProcedureInfo>& catalogue) { QV_CATALOG_OTHER_PROCEDURES(QV_CATALOG_ENTRY) }

}  // namespace qv
