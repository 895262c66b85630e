/*
 * Gathers the rows of the five procedure groups into one table at first use and answers queries by
 * count, index and name from it. The table is not changed afterwards, so entries handed out stay
 * valid.
 */
#include "procedures/Catalog.h"

#include <cstring>
#include <vector>

#include "procedures/CatalogEntry.h"
#include "qvcompat/Platform.h"

namespace qv {
namespace {

const std::vector<ProcedureInfo>& Catalogue() {
  static const std::vector<ProcedureInfo> catalogue = [] {
    std::vector<ProcedureInfo> all;
    AddThermoProcedures(all);
    AddEquilibriumProcedures(all);
    AddCatalogPropertyProcedures(all);
    AddCatalogOtherProcedures(all);
    AddReactionProcedures(all);
    return all;
  }();
  return catalogue;
}

}  // namespace

int ProcedureCount() { return static_cast<int>(Catalogue().size()); }

// i counts from 0 and must be below ProcedureCount().
const ProcedureInfo& ProcedureAt(int i) { return Catalogue()[static_cast<std::size_t>(i)]; }

const ProcedureInfo* FindProcedure(const char* name) {
  if (name == nullptr) return nullptr;
  for (const ProcedureInfo& p : Catalogue()) {
    if (qvcompat::StrICmp(p.name, name) == 0) return &p;
    // Skips the seven characters of the prefix, so PLIMIT finds QVProc_PLIMIT.
    if (std::strncmp(p.name, "QVProc_", 7) == 0 && qvcompat::StrICmp(p.name + 7, name) == 0) return &p;
  }
  return nullptr;
}

}  // namespace qv
