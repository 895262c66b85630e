/*
 * Builds the equations for one set of adsorption terms and also evaluates their products and sum
 * as plain numbers. Adsorption first has HasTerms look up the elements the equations will index,
 * then writes two equations per term and one for the whole expression, whose sum comes from
 * TermsSum. TermProduct and TermSum do not go through HasTerms: they look up what they need as
 * they go and return NaN when an element is missing.
 */
#include "models/reactions/rates/Adsorption.h"

#include <cstdio>
#include <limits>

namespace qv {
namespace rxn {

using formula::V;

namespace {
namespace adsorption {

// Σ_i KADS(i) · Π_i over the model's terms.
auto TermsSum(const AdsorptionBlock& block, const AdsorptionModel& model, QV_BASE_S& conc) {
  return formula::Sum(model.terms.fv(), [&block, &model, &conc](int i) {
    QV_ADSPARAM& term = block.terms(i);
    return V(model.kads(i)) * DrivingProduct(conc, term.EXPONENT, term.ACTIVECOMPS.fv());
  });
}

// Whether every element the equations of the terms name is there.
bool HasTerms(const AdsorptionBlock& block, const AdsorptionModel& model, QV_BASE_S& conc, const Asker& asker) {
  const JTValue& terms = model.terms.fv();
  for (int n = 0; n < terms.SetSize(); ++n) {
    const int i = terms.Integer(n);
    if (Element(model.lnKads, Asking::Evaluating, i) == nullptr ||
        Element(model.kads, Asking::Evaluating, i) == nullptr)
      return false;
    for (int k = 1; k <= 4; ++k)
      if (Element(block.kadscoef, Asking::Evaluating, i, k) == nullptr) return false;
    QV_ADSPARAM* term = Element(block.terms, Asking::Evaluating, i);
    if (term == nullptr) return false;
    char what[48];
    // The term number goes into this text so that a message about a missing factor can tell which
    // term it belongs to.
    std::snprintf(what, sizeof what, "adsorption term %d", i);
    if (!HasFactors(conc, term->EXPONENT, term->ACTIVECOMPS.fv(), what, asker)) return false;
  }
  return true;
}

}  // namespace adsorption
}  // namespace

void Adsorption(Walker& w, const AdsorptionSites& sites, const AdsorptionBlock& block, const AdsorptionModel& model,
                QV_BASE_S& conc, const Asker& asker) {
  using namespace adsorption;
  if (!HasTerms(block, model, conc, asker)) return;
  w.Group(2, [&] {
    const JTValue& terms = model.terms.fv();
    for (int n = 0; n < terms.SetSize(); ++n) {
      const int i = terms.Integer(n);
      auto& c = block.kadscoef;
      // The constant is solved through its logarithm: the correlation fixes ln KADS, and KADS
      // follows as its exponential, so it is positive at any solution.
      w.Eq(sites.lnKads, V(model.lnKads(i)) - Correlated(c(i, 1), c(i, 2), c(i, 3), c(i, 4), model.t, model.cToK));
      w.Eq(sites.kads, V(model.kads(i)) - formula::Exp(V(model.lnKads(i))));
    }
  });
  w.Group(3, [&] {
    // Σ is one value for the power rule: a zero Σ says so once.
    w.Eq(sites.expression, V(model.expression) - formula::Pow(TermsSum(block, model, conc), V(block.power)));
  });
}

double TermProduct(const AdsorptionBlock& block, QV_BASE_S* conc, int term, int skip) {
  QV_ADSPARAM* t = Element(block.terms, Asking::Evaluating, term);
  if (t == nullptr) return std::numeric_limits<double>::quiet_NaN();
  return ProductWithout(conc, t->EXPONENT, t->ACTIVECOMPS.fv(), skip);
}

double TermSum(const AdsorptionBlock& block, const AdsorptionModel& model, QV_BASE_S* conc) {
  // An empty term set leaves the sum at 0.
  double sum = 0.0;
  const JTValue& terms = model.terms.fv();
  for (int n = 0; n < terms.SetSize(); ++n) {
    const int i = terms.Integer(n);
    QV_REALVARIABLE* kads = Element(model.kads, Asking::Evaluating, i);
    if (kads == nullptr) return std::numeric_limits<double>::quiet_NaN();
    // Position -1 leaves no factor out. With KADS of 2 and 3 and products of 0.5 and 0.1 the sum
    // is 1.3; a NaN product carries through to the result.
    sum += kads->Real() * TermProduct(block, conc, i, -1);
  }
  return sum;
}

}  // namespace rxn
}  // namespace qv
