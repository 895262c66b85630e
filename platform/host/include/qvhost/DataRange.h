// What a case's values say of its units and of the routines' data: fixed
// values far beyond their types' sizes, and temperatures and pressures,
// fixed or solved, past the data where a routine evaluates a property
// there; and a liquid-only model's liquids where the feed would boil.
#pragma once

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qvhost/Loader.h"
#include "qvhost/Solver.h"
#include "qvhost/System.h"

namespace qvhost {

// What a case's fixed values say of its units and data, for a failed solve
// (named first, since a unit slip shows only as a bound reached or a
// singular Jacobian) and a converged one (a warning): values far beyond
// their types' typical sizes (a pressure in Pa where the models take bar);
// temperatures outside every correlation of the routines' data for the
// case's components, where a routine takes them; and pressures above their
// highest critical pressure, where a routine may evaluate vapour pressures
// against them (a flash, a bubble point, K-values: not a vapour's or a
// liquid's own properties, nor a split into two liquids). Over the model
// tree and the case's structures, of a built system; empty when there is
// nothing to say.
std::string FarFixedValues(System& system);

// The solved temperatures outside every correlation of the routines' data
// for the case's components, and the solved pressures above their highest
// critical pressure (where no component boils and the vapour pressures are
// extrapolated), where a routine evaluates them as FarFixedValues says of
// fixed ones; empty when there are none.
std::string SolvedPastData(System& system);

// The case's start values (its "guess") outside the routines' data as
// SolvedPastData says of solved ones (a bubble point guessed at 4,000 C),
// with what to do, for a failed solve: a start so far off leaves the
// routines' answers flat, and Newton's failure (a singular Jacobian) names
// only what it met there. Empty when there are none.
std::string StartsPastData(System& system, const nlohmann::json& document);

// How far the routines' data reach for an unknown, in its unit: the
// temperatures of every correlation of the case's components (for any
// temperature of theirs: a stream's that no routine here takes, the next
// model's will), the pressures up to their highest critical pressure
// where a routine weighs vapour pressures against it, and molar densities
// up to their densest liquid; unbounded elsewhere. `range` names the reach
// ("-223.15 to 726.85 C").
struct DataReach {
  double lowest = -HUGE_VAL, highest = HUGE_VAL;
  std::string range;
};

// The reach of each unknown of a built system, by column.
std::vector<DataReach> UnknownsDataReach(System& system);

// Where a free temperature `t` may go within its bounds and the routines'
// data for the case's components (their range narrowing its type's
// -246 to 5000 C), each side as a message names it ("-223.15 C", or
// "20 C (its lower bound)" where the bound is the narrower); `within` is
// " within the routines' data for these components" where the data narrow
// either side, else empty.
struct TemperatureReach {
  double lowest = 0.0, highest = 0.0;
  std::string lowSaid, highSaid, within;
};
TemperatureReach ReachOfT(System& system, const QV_VarParam& t);

// Both, and a liquid split's liquids where the feed would boil
// (LiquidsAboveBubblePoint, which solves the model that holds the vapour
// with the case's components), for a converged answer.
std::vector<std::string> AnswerWarnings(Loader& library, const nlohmann::json& document, const std::string& directory,
                                        const NewtonOptions& options, System& system);

}  // namespace qvhost
