#include "procedures/CatalogEntry.h"
#include "procedures/catalog-other/CatalogOtherProcedures.h"

namespace qv {

void AddCatalogOtherProcedures(std::vector<ProcedureInfo>& catalogue) { QV_CATALOG_OTHER_PROCEDURES(QV_CATALOG_ENTRY) }

}  // namespace qv
