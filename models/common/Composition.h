// A composition the case fixes whole (a flash's feed Z, the liquid of a
// bubble point, the vapour of a dew point) is an input the balances must
// meet as given. Fractions that do not sum to 1 leave them nothing true to
// meet: the equation forms converge to phases that share the shortfall,
// the procedure forms balance the feed scaled to 1 instead. Such a
// composition is refused before anything is solved, naming it and its sum.
#pragma once

#include "containers/Containers.h"
#include "frame/Protocol.h"
#include "models/common/Arguments.h"

namespace qv {
namespace props {

// How far off 1 a sum may lie and still be taken as rounding: the host's
// own warning uses the same bound.
constexpr double kCompositionRounding = 1e-6;

// True where `z` over `members` may be solved: some element is free (fed by
// a port, solved), or the sum lies within rounding of 1. Otherwise the
// operation fails with "<model>: the fixed composition <path> sums to <s>,
// not 1". Checked when the structure is counted and at every evaluation (a
// value changed since); the other passes take it as sound.
bool FixedCompositionSumsToOne(Walker& w, const JTValue& members, MoleFractions& z, const QV_Containable& model,
                               const char* containerId);

}  // namespace props
}  // namespace qv
