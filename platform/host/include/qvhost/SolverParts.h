// The solver's parts that the host's lower files take (the wide-row LU,
// the bound advice, the determinacy check): below Solver.h, needing none
// of it.
#pragma once

#include <string>
#include <vector>

namespace qvhost {

// A maximum matching of equations to the unknowns they use (augmenting
// paths, searched without recursion): `columnsOfRow` the unknowns of each
// equation, `n` the unknowns. Element j is the equation matched to unknown
// j, or -1.
std::vector<int> MatchColumns(const std::vector<std::vector<int>>& columnsOfRow, int n);

// Newton's merit: half the sum of squares of the residuals, each divided by
// its row's scale; infinite when one is not a number.
double Merit(const std::vector<double>& f, const std::vector<double>& scale);

// One bound of a stop's advice: the unknown `name` (column `column`), its
// lower or upper bound `bound` at the stop, and `value`, the bound the
// advice gives it in its place. `caseBound`: the bound is the case's own,
// narrower than its type's.
struct AdvisedBound {
  std::string name;
  int column = -1;
  bool lower = false;
  double bound = 0.0;
  double value = 0.0;
  bool caseBound = false;
};

// The advice as a case's "bounds" entry takes it, one pair a bound, null
// keeping the other side: {"T": [null, 800], "P": [1e-30, null]}.
std::string BoundsEntry(const std::vector<AdvisedBound>& advice);

}  // namespace qvhost
