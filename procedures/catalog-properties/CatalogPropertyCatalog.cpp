#include "procedures/CatalogEntry.h"
#include "procedures/catalog-properties/CatalogPropertyProcedures.h"

namespace qv {

void AddCatalogPropertyProcedures(std::vector<ProcedureInfo>& catalogue) {
  QV_CATALOG_PROPERTY_PROCEDURES(QV_CATALOG_ENTRY)
}

}  // namespace qv
