// Every warning of a set-up case, gathered above the case reader and the
// reaction checks it draws on.
#include "qvhost/CaseWarnings.h"

#include "qvhost/Case.h"
#include "qvhost/ReactionWarnings.h"

namespace qvhost {

std::vector<std::string> CaseWarnings(System& system) {
  std::vector<std::string> warnings = ValueWarnings(system);
  for (std::string& warning : ReactionBalanceWarnings(system)) warnings.push_back(std::move(warning));
  for (std::string& warning : system.ModelWarnings()) warnings.push_back(std::move(warning));
  return warnings;
}

}  // namespace qvhost
