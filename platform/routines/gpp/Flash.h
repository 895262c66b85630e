// Two- and three-phase flashes over a Mixture (SI units). K-values are
// gamma(x) Psat / P against liquid 1; a second liquid is either free water
// (decant) or a liquid found by a stability test (full).
//
// Phase fractions for given K-values minimise the convex function
//   F(bV, b2) = - sum z_i ln(1 + bV (KV_i - 1) + b2 (K2_i - 1))
// over bV, b2 >= 0, bV + b2 <= 1 (Rachford-Rice for two phases); the
// K-values follow the compositions by successive substitution, converged to
// 1e-13. PH, PV and TV flashes wrap a bracketed Brent search in T or ln P
// around it, converged to the last digits.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Mixture.h"

namespace qvr {

enum class Liquid2 { None, Decant, Full };

struct FlashState {
  double T = 0, P = 0;
  double bV = 0, b1 = 0, b2 = 0;  // phase fractions
  // Phase compositions, normalised; an absent phase has its incipient
  // composition (liquid 2 without a second liquid: liquid 1's, or pure
  // water when decanting).
  std::vector<double> y, x1, x2;
  double hV = 0, hL1 = 0, hL2 = 0;  // J/mol
  double H() const { return bV * hV + b1 * hL1 + b2 * hL2; }
};

class Flash {
 public:
  // z: overall composition (made non-negative and normalised).
  Flash(const Mixture& m, const double* z, Liquid2 liquid2);
  bool Valid() const { return valid_; }
  // Why the last flash that failed did so, where the cause is known.
  const std::string& Failure() const { return failure_; }

  bool TP(double T, double P, FlashState& out);
  bool PH(double P, double H, double tGuess, FlashState& out);
  bool PV(double P, double vf, double tGuess, FlashState& out);
  bool TV(double T, double vf, double pGuess, FlashState& out);

 private:
  struct Work;
  // Equilibrium at T and P; with fixV the vapour fraction is vf and the
  // result's gV = sum(y) - sum(x1) is what a PV or TV flash drives to 0.
  bool Solve(double T, double P, bool fixV, double vf, FlashState& out, double* gV);
  bool Equilibrate(double T, double P, bool fixV, double vf, bool three, Work& w);
  // The substitution of Equilibrate; with `checked`, a jump that makes the
  // next change grow is undone.
  bool Substitute(double T, double P, bool fixV, double vf, bool three, bool checked, Work& w);
  // False when a second liquid exists but no equilibrium with it was found.
  bool FindSecondLiquid(double T, double P, bool fixV, double vf, Work& w);
  double Gibbs(double T, double P, const Work& w) const;
  bool Newton(double T, double P, Work& w) const;
  bool TwoLiquids(const Work& w, bool fixV, double vf) const;
  // Decanting: whether liquid 1 is present and alike to pure water, and
  // whether the state passes the stability test.
  bool WaterInLiquid1(const Work& w) const;
  bool DecantStable(double T, double P, const Work& w) const;
  bool OnThreePhaseBranch(const std::function<bool()>& attempt);
  void Finish(double T, double P, const Work& w, FlashState& out) const;

  const Mixture& m_;
  std::vector<double> z_;
  Liquid2 liquid2_;
  bool valid_ = false;
  int n_ = 0;
  std::string failure_;
  // The PV and TV searches: the liquids last met on the three-phase branch
  // (x1 then x2) and the T or P they were met at; while keepThree_, a
  // fixed-fraction state continues that branch where it converges.
  std::vector<double> three_;
  double threeAt_ = 0;
  bool fixVIsT_ = true;
  bool keepThree_ = false;
};

}  // namespace qvr
