// A composition the case fixes whole (a flash's feed Z, the liquid of a
// bubble point, the vapour of a dew point) is an input the balances must
// meet as given. Fractions that do not sum to 1 leave them nothing true to
// meet: the equation forms converge to phases that share the shortfall,
// the procedure forms balance the feed scaled to 1 instead. Such a
// composition is refused before anything is solved, naming it and its sum,
// unless the rounding of typed fractions explains the sum: that one is
// scaled to 1 (and said so), so that every form meets the same feed and an
// answer does not move with the last digit typed.
#pragma once

#include "containers/Containers.h"
#include "frame/Protocol.h"
#include "models/common/Arguments.h"

namespace qv {
namespace props {

// Round-off of summing fractions typed in decimal, per element other than 0:
// a sum within it is 1, and left exactly as given.
constexpr double kCompositionRoundOff = 1e-15;
// Fractions a model gave (not typed): the rounding of its arithmetic, as
// they were always taken, unscaled.
constexpr double kCompositionRounding = 1e-6;
// Typing to 4 decimals, per element other than 0: each typed fraction lies
// within a unit of its last place of what was meant, rounded or cut short
// (0.3333 x 3 is 1e-4 short, within 3e-4; 0.6666 and 0.3333 within 2e-4;
// 0.333333 x 3 well within). 0.99 of three elements is no rounding.
constexpr double kCompositionTyping = 1e-4;

// True where `z` over `members` may be solved: some element is free (fed by
// a port, solved), the sum lies within round-off of 1, or, typed, within
// typing of 1, when every element is divided by the sum (the user's value,
// once, with a warning naming the sum); given by a model, within its
// rounding. Otherwise the operation fails with "<model>:
// the fixed composition <path> sums to <s>, not 1". Checked when the
// structure is counted and at every evaluation (a value changed since); the
// other passes take it as sound.
bool FixedCompositionSumsToOne(Walker& w, const JTValue& members, MoleFractions& z, const QV_Containable& model,
                               const char* containerId);

}  // namespace props
}  // namespace qv
