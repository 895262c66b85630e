// The solver's parts that the host's lower files take (the wide-row LU,
// the bound advice, the determinacy check): below Solver.h, needing none
// of it.
#pragma once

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

}  // namespace qvhost
