// The Gibbs energy and entropy of a solved flash's or liquid split's
// phases, by which two answers of one case are told apart.
#pragma once

#include "qvhost/System.h"

namespace qvhost {

// G/RT per mole of feed of a solved flash's or liquid split's phases at
// `tC` (Celsius) and `pBar` (its own T and P where they are NaN), the pure
// liquids the standard state, as the routines' stability test sees them;
// NaN where its phases are not recognised. Two answers' phases are splits
// of one feed: at one T and P the lower energy is nearer the stable state.
double GibbsEnergy(System& system, double tC, double pBar);

// S/R per mole of feed of a solved flash's or liquid split's phases at
// its own T and P, consistent with GibbsEnergy and the routines' enthalpy
// (S = (H - G) / T); NaN where its phases are not recognised. Two answers
// at one P and H are splits of one feed with the same enthalpy: the higher
// entropy is nearer the stable state, whatever their temperatures.
double Entropy(System& system);

}  // namespace qvhost
