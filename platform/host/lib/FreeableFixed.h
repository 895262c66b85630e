// Which fixed variables an over-specified system may free: those whose
// freeing can leave its Jacobian structurally nonsingular, as a maximum
// matching on its pattern shows, without a solve.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "qvhost/System.h"

namespace qvhost {

// (equation, fixed variable) for each fixed input of a procedure call, in
// each of the call's rows: a call lists only its free inputs in the
// pattern, yet freeing a fixed one gives its rows that column.
std::vector<std::pair<int, int>> ProcedureFixedUses(const std::vector<ModelSlot>& slots,
                                                    const std::vector<QV_VarParam*>& fixed);

// `unknownsOfRow`: each equation's unknowns, columns 0 to unknowns - 1;
// `fixedUses`: (equation, fixed variable) for each fixed variable an
// equation uses; `candidates`: the fixed variables the case may free.
// Returns those of them that some choice of as many as the system has
// equations over its unknowns, it among them, frees to a pattern with a
// perfect matching. Such a choice holds c exactly where one matching takes
// every unknown and c, and another every equation (the two make one that
// takes all three at once).
std::vector<int> StructurallyFreeable(const std::vector<std::vector<int>>& unknownsOfRow, int unknowns,
                                      const std::vector<std::pair<int, int>>& fixedUses,
                                      const std::vector<int>& candidates);

// "free 1 of the fixed variables its equations use (...)" over the
// freeable, with what a matching showed of them and of the rest.
std::string FreeFixedText(int extra, const std::vector<std::string>& freeable, const std::vector<std::string>& rest);

}  // namespace qvhost
