// A stop's bound advice tried before it is given: the solve again from its
// start with the advised bounds; where that does not converge, with the
// case's own narrowed bounds widened to their types' too and, where that
// converges, with those the answer lies past (a bound may hold the answer
// out though the stop is not held at it). The stop then gives the advice
// that converged, or the one it tried with what that met, and the system
// is left as the stop left it.
#pragma once

#include <functional>
#include <vector>

#include "qvhost/Solver.h"

namespace qvhost {

// `solve` solves the system again from the stop's start (its values put
// back first), as the stop's own solve did, without trying its advice.
void TryAdvice(System& system, const std::function<NewtonResult()>& solve, NewtonResult& result);

}  // namespace qvhost
