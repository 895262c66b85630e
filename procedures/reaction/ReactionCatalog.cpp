// The one file that makes these procedures' template instances.
#define QV_PROCEDURE_INSTANCES_HERE

#include "procedures/CatalogEntry.h"
#include "procedures/reaction/ReactionProcedures.h"

QV_DEFINE_PROCEDURES(QV_REACTION_PROCEDURES)

namespace qv {

void AddReactionProcedures(std::vector<ProcedureInfo>& catalogue) { QV_REACTION_PROCEDURES(QV_CATALOG_ENTRY) }

}  // namespace qv
