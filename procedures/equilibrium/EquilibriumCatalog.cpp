#include "procedures/CatalogEntry.h"

namespace qv {

void AddEquilibriumProcedures(std::vector<ProcedureInfo>& catalogue) { (void)catalogue; }

}  // namespace qv
