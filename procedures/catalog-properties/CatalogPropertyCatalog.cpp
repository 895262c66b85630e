#include "procedures/CatalogEntry.h"

namespace qv {

void AddCatalogPropertyProcedures(std::vector<ProcedureInfo>& catalogue) { (void)catalogue; }

}  // namespace qv
