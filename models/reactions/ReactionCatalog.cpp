/*
 * Expands the reaction procedure list macro into entries for the caller's catalogue.
 */
#include "models/reactions/ReactionProcedures.h"
#include "procedures/CatalogEntry.h"

namespace qv {

void AddReactionProcedures(std::vector<ProcedureInfo>& catalogue) { QV_REACTION_PROCEDURES(QV_CATALOG_ENTRY) }

}  // namespace qv
