/*
 * Finds which fixed variables an over-specified system could free, judged only by the pattern of
 * its equations, and words the result. The uses of fixed variables by procedure equations are
 * gathered as pairs of row and variable, then added to the unknowns' pattern as extra columns
 * whose matchings decide. A row is an equation's index and a variable its position in `fixed`, so
 * the pairs and the candidates must share that numbering.
 */
#include "FreeableFixed.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "orvexp/ModelRecord.h"
#include "orvexp/Procedure.h"

#include "qvhost/SolverParts.h"
#include "qvhost/System.h"

namespace qvhost {

namespace {

int Matched(const std::vector<std::vector<int>>& columnsOfRow, int columns) {
  const std::vector<int> match = MatchColumns(columnsOfRow, columns);
  return static_cast<int>(std::count_if(match.begin(), match.end(), [](int row) { return row >= 0; }));
}

}  // namespace

std::vector<std::pair<int, int>> ProcedureFixedUses(const std::vector<ModelSlot>& slots,
                                                    const std::vector<QV_VarParam*>& fixed) {
  std::unordered_map<const QV_VarParam*, int> index;
  // Variables are told apart by address; emplace keeps the first position should one be listed
  // twice.
  for (std::size_t j = 0; j < fixed.size(); ++j) index.emplace(fixed[j], static_cast<int>(j));
  std::vector<std::pair<int, int>> uses;
  for (const ModelSlot& slot : slots)
    for (const QV_EquationType* equation : slot.model->Record().equationObjects) {
      const auto* call = dynamic_cast<const QV_ProcedureEquationType*>(equation);
      if (call == nullptr || call->Procedure() == nullptr) continue;
      const QV_ProcedureType& procedure = *call->Procedure();
      for (int e = 0; e < procedure.ElementVariableCount(); ++e) {
        const auto at = index.find(procedure.ElementVariable(e));
        if (at != index.end()) uses.emplace_back(call->Index(), at->second);
      }
    }
  return uses;
}

std::vector<int> StructurallyFreeable(const std::vector<std::vector<int>>& unknownsOfRow, int unknowns,
                                      const std::vector<std::pair<int, int>>& fixedUses,
                                      const std::vector<int>& candidates) {
  const int rows = static_cast<int>(unknownsOfRow.size());
  std::vector<int> freeable;
  // Every equation matched, the candidates all freed.
  std::vector<std::vector<int>> all = unknownsOfRow;
  // Freed candidates take the columns after the unknowns: with 5 unknowns and candidates 7 and 9,
  // variable 9 is column 6. If even all of them leave a row unmatched, no choice can work and the
  // list stays empty.
  for (const auto& [row, fixed] : fixedUses) {
    const auto at = std::find(candidates.begin(), candidates.end(), fixed);
    if (at != candidates.end())
      all[static_cast<std::size_t>(row)].push_back(unknowns + static_cast<int>(at - candidates.begin()));
  }
  if (Matched(all, unknowns + static_cast<int>(candidates.size())) < rows) return freeable;
  // Every unknown matched with the one candidate freed.
  for (const int candidate : candidates) {
    std::vector<std::vector<int>> one = unknownsOfRow;
    for (const auto& [row, fixed] : fixedUses)
      if (fixed == candidate) one[static_cast<std::size_t>(row)].push_back(unknowns);
    // One test per candidate is enough however many must be freed: the check above showed that
    // every row can be matched, so a matching covering the unknowns and this candidate can be
    // extended with further candidates until it covers the rows.
    if (Matched(one, unknowns + 1) == unknowns + 1) freeable.push_back(candidate);
  }
  return freeable;
}

std::string FreeFixedText(int extra, const std::vector<std::string>& freeable, const std::vector<std::string>& rest) {
  const std::string count = std::to_string(extra);
  // The names here come from `rest`, so it must hold the candidates when `freeable` is empty.
  if (freeable.empty())
    return "it is over-specified, and no " + count + " of the fixed variables its equations use (" +
           NameSome(rest, 12) + "), freed, leave its Jacobian structurally nonsingular (a matching on its pattern " +
           "shows it): its options select more equations over its unknowns than any choice can match";
  // With one to free, each name listed is enough alone; with 2, each belongs to some pair that
  // works, but not every pair need work.
  std::string text = "it is over-specified: free " + count + " of the fixed variables its equations use (" +
                     NameSome(freeable, 12) + "), " +
                     (extra == 1 ? std::string("each of which, freed, leaves")
                                 : "each of them one of " + count + " that, freed, leave") +
                     " its Jacobian structurally nonsingular (shown by a matching on its pattern, not tried)";
  if (!rest.empty())
    text += (extra == 1 ? "; freeing any other (" : "; no such choice frees any other (") + NameSome(rest, 12) + ")" +
            (extra == 1 ? " leaves it structurally singular" : "");
  return text;
}

}  // namespace qvhost
