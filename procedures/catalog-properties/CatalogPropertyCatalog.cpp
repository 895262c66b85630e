// The one file that makes these procedures' template instances.
#define QV_PROCEDURE_INSTANCES_HERE

#include "procedures/CatalogEntry.h"
#include "procedures/catalog-properties/CatalogPropertyProcedures.h"

QV_DEFINE_PROCEDURES(QV_CATALOG_PROPERTY_PROCEDURES)

namespace qv {

void AddCatalogPropertyProcedures(std::vector<ProcedureInfo>& catalogue) {
  QV_CATALOG_PROPERTY_PROCEDURES(QV_CATALOG_ENTRY)
}

}  // namespace qv
