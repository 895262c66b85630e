// Liquid-liquid stability by the tangent-plane distance. For a liquid of
// composition x at T, with d_i = ln x_i + ln gamma_i(x), a trial liquid w has
//   tm(w) = 1 - sum_i W_i,   W_i = exp(d_i - ln gamma_i(w)),
// at the stationary points that successive substitution w <- W / sum W
// reaches; tm < 0 at one of them means that a liquid of that composition
// lowers the Gibbs energy: x splits into two liquids. Trials start rich in
// each component in turn. The three-phase flash and the local three-phase
// fit use this one search.
#pragma once

#include <vector>

#include "Mixture.h"

namespace qvr {

// A trial liquid this far below the tangent plane splits the liquid: the
// flash and the three-phase fit decide alike.
constexpr double kTrialTolerance = 1e-8;

struct LiquidTrial {
  double tm;              // tangent-plane distance at the stationary point
  std::vector<double> x;  // its composition, normalised
};

// d_i = ln x_i + ln gamma_i(x) of a liquid (-inf where x_i is 0).
std::vector<double> LiquidPotentials(const Mixture& m, double T, const std::vector<double>& x);

// The stationary points below -tolerance that differ from each other, the
// most negative first. d may hold -inf for absent components, which the
// trials then leave out.
std::vector<LiquidTrial> LiquidTrials(const Mixture& m, double T, const std::vector<double>& d,
                                      double tolerance = kTrialTolerance);

// The same from the trials rich in the components `from` marks only: a
// decanting flash's check tries water's apart, whose liquid is mostly its
// free water.
std::vector<LiquidTrial> LiquidTrialsFrom(const Mixture& m, double T, const std::vector<double>& d,
                                          const std::vector<bool>& from, double tolerance = kTrialTolerance);

// Carries a trial's substitution on from where it stopped, at most `steps`
// steps more, and puts the point it settles at into `trial`; false (the
// trial kept) where it does not settle. Near a plait point the steps
// shrink slowly: the 500 a trial is given left one 0.03 in water from a
// liquid of water and ethyl acetate at 88 C, still moving, where no
// stationary point lies (it settles at the liquid itself).
bool SettledTrial(const Mixture& m, double T, const std::vector<double>& d, LiquidTrial& trial, int steps);

// The pure liquids below -tolerance, the most negative first: tm = 1 -
// exp(d_k) for pure k (gamma_k is 1 there). No stationary points, but each
// one below the plane shows the liquid unstable all the same, where the
// substitution from a trial rich in k ends elsewhere.
std::vector<LiquidTrial> PureLiquidTrials(const std::vector<double>& d, double tolerance = kTrialTolerance);

// The least tangent-plane distance of liquid x among the trials (0 when no
// trial lies below it), with the trial's composition (x itself then). With
// `others`, among the stationary points other than x itself only, positive
// or not (+inf when the trials find none): how far a stable liquid is from
// splitting.
LiquidTrial LeastTrial(const Mixture& m, double T, const std::vector<double>& x, bool others = false);

// The liquid nearest to forming from vapour y at T and P (Pa): the trial of
// least tangent-plane distance against the vapour's potentials
// ln(y_i P / Psat_i), negative or not, normalised. False where y has no
// positive part or no trial is found.
bool NearestLiquid(const Mixture& m, double T, double P, const std::vector<double>& y, std::vector<double>& x);

// The two liquids a liquid splits into.
struct LiquidSplit {
  std::vector<double> a, b;  // compositions, normalised
  double shareB = 0;         // the moles of b per mole of the liquid split
};

// The liquid-liquid equilibrium of liquid z at T, started from a trial
// liquid below z's tangent plane (LiquidTrials): successive substitution on
// the K-values b_i / a_i = gamma_i(a) / gamma_i(b), the share of b by
// Rachford-Rice. False where it finds no split: the liquids merge, or the
// share leaves (0, 1).
bool SplitLiquid(const Mixture& m, double T, const std::vector<double>& z, const std::vector<double>& trial,
                 LiquidSplit& out);

}  // namespace qvr
