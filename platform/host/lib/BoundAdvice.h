// What a stopped solve says of the unknowns it left at their bounds: which
// are held, which the answer lies past, and the "bounds" entry that widens
// them.
#pragma once

#include <string>
#include <vector>

#include "qvhost/DataRange.h"
#include "qvhost/SolverParts.h"
#include "qvhost/System.h"

namespace qvhost {

// The point a solve stopped at, as Newton holds it.
struct StopPoint {
  System& system;
  const std::vector<double>& x;
  const std::vector<double>& f;
  // The Jacobian's values in the system's pattern order.
  const std::vector<double>& jacobian;
  // The merit's row scales at x.
  const std::vector<double>& scale;
  const std::vector<double>& lower;
  const std::vector<double>& upper;
  // What each unknown near zero is measured against.
  const std::vector<double>& floor;
  // The Newton step from x, bounds ignored; null where the Jacobian gave none.
  const std::vector<double>* newtonStep = nullptr;
  // How far the routines' data reach for each unknown; null for no limit.
  const std::vector<DataReach>* data = nullptr;
};

// What the stop says of the bounds: its text, the advice it gives, and the
// sentence of the text that gives it (which a tried advice replaces).
struct BoundsAtStop {
  std::string text;
  std::vector<AdvisedBound> advice;
  std::string widened;
};

// "held at bounds: ..." with, where the merit's descent would take some of
// them past their bound, the bounds the answer lies past and the "bounds"
// entry that widens every one of them, and every bound of the case's own
// that the Newton step crosses, past where the step ends; where the answer
// lies past what the quantity holds (absolute zero, a pressure's 0, a
// fraction's 0 and 1, the 0 of a quantity never negative or always
// positive), that in place of a bound, and where it lies past the
// routines' data, their range and the fixed values whose unit may have
// slipped. Led by the case's own narrower bounds that the step crosses or
// the solve is held at (or, without a step, all of them); where any is
// named, the stop says to widen it first, not to look at what the case
// fixes. Empty where no unknown is held and no such bound is crossed.
BoundsAtStop HeldAtBounds(const StopPoint& at);

// "the answer lies past T's upper bound 8.000e+01: a case widens ... as
// "bounds": {"T": [null, 800]}".
std::string WidenedSentence(const std::vector<AdvisedBound>& advice);

// The bound past `bound` that lets the solve reach an answer at `target`
// (NaN where unknown), as HeldAtBounds widens one; false where no bound
// reaches it (the quantity's limit, the routines' data).
bool WidenPast(const QV_VarParam& variable, bool lower, double bound, double target, const DataReach* data,
               double* wider);

// The sides of the unknowns' bounds that the case narrowed from its
// types', each with its type's bound as the advice, where the type has one.
std::vector<AdvisedBound> CaseNarrowedBounds(const System& system);

}  // namespace qvhost
