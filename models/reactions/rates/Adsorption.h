// Adsorption terms, written once for the LHHW rate model (the reaction's own
// terms) and the GLHHW class adsorption model (a subclass's terms): per term
// the logarithm of its constant from the four-coefficient temperature
// correlation and the constant itself (group 2), and the expression
//
//   ADSEXPRESS = (Σ_i KADS(i) · Π_j Max(C_j, 1e-35)^EXPONENT_i(j))^ADS_POWER
//
// (group 3). The correlation serves the LHHW driving-force constants too.
#pragma once

#include "models/reactions/rates/RateLaw.h"

namespace qv {
namespace rxn {

// The blocks of one set of terms: LP = PRX.LHHW(1) or S = CLSPARAM(c).GLHHW(s)
// (both have KADSCOEF, ADS_POWER and ADSPARAM).
struct AdsorptionBlock {
  QV_ARRAY_II<QV_REALVARIABLE, QV_REALVARIABLE>& kadscoef;
  QV_REALVARIABLE& power;
  QV_ARRAY_I<QV_ADSPARAM, QV_ADSPARAM>& terms;
};
template <class Block>
AdsorptionBlock AdsorptionOf(Block& b) {
  return AdsorptionBlock{b.KADSCOEF, b.ADS_POWER, b.ADSPARAM};
}

// The model's own side: its term set and variables.
struct AdsorptionModel {
  QV_INTEGERSET& terms;  // ADSTERMSET
  QV_ARRAY_I<QV_REALVARIABLE, QV_REALVARIABLE>& lnKads;
  QV_ARRAY_I<QV_REALVARIABLE, QV_REALVARIABLE>& kads;
  QV_VarParam& expression;  // ADSEXPRESS
  QV_VarParam& t;
  QV_VarParam& cToK;
};

struct AdsorptionSites {
  Site lnKads, kads, expression;
};

// Groups 2 and 3 over the concentrations `conc`; every element is looked up
// before the equations, and a missing one is a fault with no equations.
void Adsorption(Walker& w, const AdsorptionSites& sites, const AdsorptionBlock& block, const AdsorptionModel& model,
                QV_BASE_S& conc, const Asker& asker);

// The generated members over a set of terms: a term's product without the
// factor at position `skip` (-1: none), and the sum Σ. NaN where a lookup
// misses.
double TermProduct(const AdsorptionBlock& block, QV_BASE_S* conc, int term, int skip);
double TermSum(const AdsorptionBlock& block, const AdsorptionModel& model, QV_BASE_S* conc);

// ADSTERMSET := 1..NADSTERM of the block.
template <class Block>
void AssignTerms(const Assigner& a, QV_INTEGERSET& terms, Block* block, int ordinal) {
  if (block != nullptr) a(terms, Range(block->NADSTERM.fv()), ordinal);
}

}  // namespace rxn
}  // namespace qv
