// Start values that follow from others, where a case frees a temperature
// or a pressure. Before Newton's method the system's equations are matched
// to its unknowns and taken in their block-triangular order (the strongly
// connected blocks of the matched graph, each after the blocks it uses).
// Of the blocks that hold a free temperature or pressure, and of those they
// use, each unknown that one equation gives by itself from fixed values and
// the unknowns before it starts at that equation's value, unless it has a
// start of its own (the case's, or a fit's identifier). A block of several
// that holds a temperature or pressure is taken apart from its starts: with
// the case's start, its equations give the rest in the direction they are
// written (a rate constant from the temperature's start, not from the rate
// the case fixes); without, from that temperature's own start, the rest
// matched to its equations. Where the case starts such a temperature or
// pressure, what follows from that start and nothing else unknown starts
// there too, though T's own determination does not use it (the other
// reactions' rate and equilibrium constants): left at their defaults of 1
// where a start of 0 C implies equilibrium constants of 2.5e5 and 3e13,
// Newton climbed their exponentials a step at a time and stopped. What a start the
// case did not give implies is left to Newton, as is what also uses another
// unknown. Left at their types' defaults, a fixed rate with
// a free temperature sent Newton's first step to a temperature where the
// rate constant underflows, and the solve stopped singular even from the
// answer. A case that fixes every temperature and pressure is left as it
// is: there Newton's first step gives what follows from them.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "qvhost/System.h"

namespace qvhost {

// Each such equation solved for its unknown by Newton's method on that one
// equation (its steps kept within the unknown's bounds, halved while they
// do not lower its residual), those of one stage at once. The unknowns
// named in `kept` (as UnknownName gives them) and the fits' identifiers
// keep their values. The values it gives go on the system too
// (System::DerivedStarts): the solve sizes those unknowns by them, not by
// their types' defaults. Returns the unknowns it moved; `taken` gets the
// temperatures and pressures it took at their starts, which no equation
// gave alone. A system that is not square or leaves an unknown unmatched,
// or whose evaluation fails, is left as it was.
std::vector<std::string> StartFollowingUnknowns(System& system, const std::set<std::string>& kept,
                                                std::vector<std::string>* taken);

}  // namespace qvhost
