#include "procedures/CatalogEntry.h"
#include "procedures/catalog-properties/CatalogPropertyProcedures.h"

// The one place these procedures' template instances are made.
QV_DEFINE_PROCEDURES(QV_CATALOG_PROPERTY_PROCEDURES)

namespace qv {

void AddCatalogPropertyProcedures(std::vector<ProcedureInfo>& catalogue) {
  QV_CATALOG_PROPERTY_PROCEDURES(QV_CATALOG_ENTRY)
}

}  // namespace qv
