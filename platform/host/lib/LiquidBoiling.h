// Where a flash's feed boils: a liquid-only model's liquids where a vapour
// would form (qvhost/BoilingWarning.h), the bubble point of the feed's
// liquids as another model splits them, and what the three-phase flash
// holds at an answer's state.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Mixture.h"
#include "qvhost/BoilingWarning.h"
#include "qvhost/BubbleCrossing.h"
#include "qvhost/Loader.h"
#include "qvhost/Solver.h"
#include "qvhost/System.h"

namespace qvhost {

// What PROPS_FLASH3's own flash (its Procedure form, the case's
// components and PROPMODE, LLSTABILITYCHECK On) holds at the T, P and Z of
// `system`'s answer: its vapour and liquids with their fractions, and,
// where the answer holds no vapour or that flash holds none, the feed's
// bubble point at P split into two liquids. Where that flash does not
// converge, only that PROPS_FLASH3 holds two liquids.
std::string ThreePhaseFlashHolds(Loader& library, const nlohmann::json& document, const std::string& directory,
                                 const NewtonOptions& options, System& system);

// ln of sum_i exp(d_i) Psat_i(t) / p over the feed's liquids at t, split
// as a model splits them: beside free water (`decant`), the organic liquid
// whose water is at unit activity; else its split into two liquids, or
// the feed as one liquid. Above 0 a vapour forms.
double FeedBoils(const qvr::Mixture& mixture, const std::vector<double>& z, double t, double p, bool decant);

// The feed's bubble point at p (K), searched from t (K) where `boils` is
// FeedBoils there (or the same measure over the answer's liquids): down
// where it is above 0, else up, within the routines' data for the
// mixture. `past` gets -1 where the feed boils at the data's lowest T, +1
// where it boils nowhere up to their highest, 0 otherwise; NaN where it is
// past the data or not found.
double FeedBubblePoint(const qvr::Mixture& mixture, const std::vector<double>& z, double p, bool decant, double t,
                       double boils, int* past);

// The lowest and highest T (K) of the routines' data for the mixture: the
// widest range of any of its components' correlations.
void DataTemperatures(const qvr::Mixture& mixture, double* lowest, double* highest);

}  // namespace qvhost
