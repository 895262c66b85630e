#include "procedures/CatalogEntry.h"
#include "procedures/catalog-other/CatalogOtherProcedures.h"

// The one place these procedures' template instances are made.
QV_DEFINE_PROCEDURES(QV_CATALOG_OTHER_PROCEDURES)

namespace qv {

void AddCatalogOtherProcedures(std::vector<ProcedureInfo>& catalogue) { QV_CATALOG_OTHER_PROCEDURES(QV_CATALOG_ENTRY) }

}  // namespace qv
