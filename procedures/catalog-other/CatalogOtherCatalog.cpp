#include "procedures/CatalogEntry.h"

namespace qv {

void AddCatalogOtherProcedures(std::vector<ProcedureInfo>& catalogue) { (void)catalogue; }

}  // namespace qv
