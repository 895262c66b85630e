// Every warning of a set-up case, gathered above the case reader and the
// reaction checks it draws on.
#pragma once

#include <string>
#include <vector>

#include "qvhost/System.h"

namespace qvhost {

// Every warning of a set-up system: ValueWarnings (qvhost/Case.h), the
// reaction warnings of the case's molar weights and coefficients
// (ReactionBalanceWarnings), then the models' own.
std::vector<std::string> CaseWarnings(System& system);

}  // namespace qvhost
