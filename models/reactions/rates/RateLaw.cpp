/*
 * Builds the equations that rate laws share, each as a residual that is zero at the solution.
 * PowerLawGroups runs them in groups 2 to 5: the rate constant, the forward product, the reverse
 * constant and product, then the rate that combines them as K·DFT − KREV·DFTR. Where a
 * RateReaction carries links, lookups, option tests and product factors are kept there between
 * passes until Links::Begin drops them in the counting pass. A failed lookup makes a function
 * return without its equation. ConcentrationMax and ProductWithout instead return single values,
 * with NaN for failure.
 */
#include "models/reactions/rates/RateLaw.h"

#include <cmath>
#include <limits>

namespace qv {
namespace rxn {

using formula::V;

namespace {
namespace rate_law {

constexpr SiteRow kPowerLawRows[] = {
    EquationRow(PowerLawAt::Standard, "RateConstant"),
    EquationRow(PowerLawAt::Reference, "RateConstant"),
    EquationRow(PowerLawAt::OtherMethod, "RateConstant"),
    EquationRow(PowerLawAt::Forward, "DFTerm"),
    EquationRow(PowerLawAt::Reverse, kUnnamed),
    EquationRow(PowerLawAt::Backward, "DFTermrev"),
    EquationRow(PowerLawAt::NoBackward, kUnnamed),
    EquationRow(PowerLawAt::NoReverse, kUnnamed),
    EquationRow(PowerLawAt::Off, "ReactionRate"),
    EquationRow(PowerLawAt::ReactorVolume, "ReactionRate"),
    EquationRow(PowerLawAt::CatalystWeight, "ReactionRate"),
};

// NET = K·DFT − KREV·DFTR, in the order of the rate's non-zeros.
auto Net(const RateReaction& r) { return V(*r.k) * V(*r.dft) - V(*r.krev) * V(*r.dftr); }

// The rate equation with its left side `left` (RATE, or RATE times a factor).
template <class Left>
void RateEquation(Walker& w, const RateSites& sites, const RateReaction& r, const RateInputs& in, const Left& left,
                  const Asker& asker) {
  auto* cfg = Kept(r.links, &Links::cfg,
                   [&] { return ConfigurationModel<QV_KORRXNCFGMODEL>(*in.irxncfgmodel, in.icfg, asker); });
  if (cfg == nullptr) return;
  QV_KORRXNSTATUS* status =
      Kept(r.links, &Links::status, [&] { return Element(cfg->RXNSTATUS, Asking::Evaluating, r.Name()); });
  if (status == nullptr) return;
  // Off in the configuration model sets RATE to zero even where the reaction's own STATUS is On.
  if (Holds(r.links, Option::ConfigurationOff, [&] { return "Off" == *status; })) return w.Eq(sites.off, V(*r.rate));
  // A STATUS that is neither Off nor On writes no rate equation, and neither does an RBASIS other
  // than the two tested below.
  if (!Holds(r.links, Option::On, [&] { return "On" == r.prx->STATUS; })) return;
  if (Holds(r.links, Option::ReactorVolume, [&] { return "Reac-Vol" == r.prx->RBASIS; }))
    return w.Eq(sites.reactorVolume, left - V(*in.hrToS) * Net(r));
  if (!Holds(r.links, Option::CatalystWeight, [&] { return "Cat-Wt" == r.prx->RBASIS; })) return;
  // Holdup and catalyst efficiency belong to the reaction's phase and are looked up only on the
  // catalyst basis, so a reaction on the reactor-volume basis does not need them.
  QV_FRACTION* holdup =
      Kept(r.links, &Links::holdup, [&] { return Element(*in.holdup, Asking::Evaluating, r.prx->PHASE.fv()); });
  QV_FRACTION* cateff =
      Kept(r.links, &Links::cateff, [&] { return Element(*in.cateff, Asking::Evaluating, r.prx->PHASE.fv()); });
  if (holdup == nullptr || cateff == nullptr) return;
  // The bracket is the effective catalyst mass per bed volume: a voidage of 0.4, a density of 2500
  // and an efficiency of 0.5 give 0.6 · 2500 · 0.5 = 750, which then scales the net term.
  w.Eq(sites.catalystWeight,
       left * V(*holdup) - ((((1.0 - V(cfg->BEDVOIDAGE)) * V(cfg->CATDENSITY)) * V(*cateff)) * V(*in.hrToS)) * Net(r));
}

}  // namespace rate_law
}  // namespace

const Sites<PowerLawAt> kPowerLawSites{rate_law::kPowerLawRows};

// Must succeed before Factors::Keep or a DrivingProduct is used on the same components, since Keep
// takes the addresses of concentration and exponent without testing them. It stops at the first
// component that lacks something and names the concentration if both are missing. An empty set
// passes.
bool HasFactors(QV_BASE_S& conc, RealArray& exponents, const JTValue& components, const char* what,
                const Asker& asker) {
  for (int k = 0; k < components.SetSize(); ++k) {
    const char* j = components.String(k);
    const char* missing = dynamic_cast<QV_VarParam*>(conc.Find(j)) == nullptr ? "concentration CONC"
                          : exponents.Find(j) == nullptr                      ? "exponent"
                                                                              : nullptr;
    if (missing != nullptr) {
      ReportFault("%s: component %s of %s has no %s", Label(asker.object).text, j, what, missing);
      return false;
    }
  }
  return true;
}

double ConcentrationMax(QV_BASE_S* conc, const char* component, int n, double v) {
  auto* x = conc != nullptr ? dynamic_cast<QV_VarParam*>(conc->Find(component)) : nullptr;
  if (x == nullptr) {
    // Without a concentration holder there is nothing to name in a fault, so that case returns NaN
    // silently.
    if (conc != nullptr) ReportMissingElement(*conc, component);
    return std::numeric_limits<double>::quiet_NaN();
  }
  const double value = x->Real();
  if (n == -1) return formula::Max(-DBL_MAX, value);
  // The selector is 1 where v equals the concentration and 0 elsewhere: a concentration of 0.5
  // gives 1 for v = 0.5 and 0 for v = 0.7. If either is NaN both comparisons are false and the
  // result is 1.
  if (n == 0) return value < v || value > v ? 0.0 : 1.0;
  // The lowest finite double never wins a maximum against a larger value, so other positions add
  // nothing.
  return -DBL_MAX;
}

// Concentrations 2 and 3 with exponents 1 and 2 give 2 · 9 = 18 in full and 9 without the first
// factor. The components are checked here again because callers need not have run HasFactors; with
// no Asker, the message cannot name the model.
double ProductWithout(QV_BASE_S* conc, RealArray& exponents, const JTValue& components, int skip) {
  if (conc == nullptr) return std::numeric_limits<double>::quiet_NaN();
  for (int k = 0; k < components.SetSize(); ++k) {
    if (dynamic_cast<QV_VarParam*>(conc->Find(components.String(k))) == nullptr ||
        exponents.Find(components.String(k)) == nullptr) {
      ReportFault("Component %s has no concentration or exponent", components.String(k));
      return std::numeric_limits<double>::quiet_NaN();
    }
  }
  return DrivingProduct(*conc, exponents, components).Without(skip);
}

namespace {
namespace rate_law {

// K cannot fall below 0 (its lower bound): a negative PRE_EXP would hold it
// there and stall the solve far from any answer, with nothing naming why.
QV_RARE bool RefuseNegativePreExp(Walker& w, const RateReaction& r, const Asker& asker) {
  QV_NOTYPE& preExp = r.prx->PRE_EXP;
  // Only a fixed value is refused. A free PRE_EXP is an unknown that the solve can still move back
  // above zero.
  if (!preExp.IsFixed()) return true;
  w.Fail(kFaultResult,
         "%s: reaction %s has PRE_EXP %g, below 0, which would make its rate constant K negative, and K cannot fall "
         "below 0: fix %s.RXNPARAM.%s.PRE_EXP at 0 or above (a reaction runs the other way by the signs of its "
         "coefficients COEF, not by its rate constant)",
         Label(asker.object).text, r.Name(), preExp.Real(), Label(*r.cf).text, r.Name());
  return false;
}

}  // namespace rate_law
}  // namespace

void RateConstant(Walker& w, const RateConstantSites& sites, const RateReaction& r, QV_VarParam& t, QV_VarParam& cToK,
                  QV_VarParam& gasConstant, const Asker& asker) {
  using formula::Exp;
  using formula::Pow;
  QV_KORRXNPARAMUNION& p = *r.prx;
  const auto tk = Kelvin(t, cToK);
  const bool standard = Holds(r.links, Option::Standard, [&] { return "Standard" == p.KMETHOD; });
  const bool reference = !standard && Holds(r.links, Option::Reference, [&] { return "Reference" == p.KMETHOD; });
  // Checked in every pass, so that a value fixed after the structure was
  // set up is refused too.
  if ((standard || reference) && p.PRE_EXP.Real() < 0.0 && !rate_law::RefuseNegativePreExp(w, r, asker)) return;
  // ACT_ENERGY is in GJ/kmol and R in kJ/kmol/K: 1e6 converts GJ to kJ.
  if (standard) {
    // For an ACT_ENERGY of 0.05 at 500 K with R = 8.314, the exponent is −50000 / 4157, about
    // −12.03, and the exponential about 6e-6.
    w.Eq(sites.standard,
         V(*r.k) - (V(p.PRE_EXP) * Pow(tk, V(p.TEMP_EXP))) * Exp((V(p.ACT_ENERGY) * -1e6) / (V(gasConstant) * tk)));
  } else if (reference) {
    const auto trefk = Kelvin(p.TREF, cToK);
    // At T = TREF the ratio is 1 and the exponent 0, so K equals PRE_EXP. Above TREF the
    // difference of reciprocals is negative, and the leading minus makes K grow with a positive
    // ACT_ENERGY.
    w.Eq(sites.reference, V(*r.k) - (V(p.PRE_EXP) * Pow(tk / trefk, V(p.TEMP_EXP))) *
                                        Exp(-(((V(p.ACT_ENERGY) * 1e6) / V(gasConstant)) * (1.0 / tk - 1.0 / trefk))));
  } else {
    // Any other KMETHOD holds K at zero, which removes the forward side from the rate.
    w.Eq(sites.other, V(*r.k));
  }
}

namespace {
namespace rate_law {

template <class Product>
void DrivingEquation(Walker& w, const Site& site, QV_VarParam& term, QV_VarParam* factor, const Product& product) {
  // The factor is DFC or DFCREV for an LHHW rate. PowerLawGroups passes null, and the term is then
  // the bare product.
  if (factor != nullptr)
    w.Eq(site, V(term) - V(*factor) * product);
  else
    w.Eq(site, V(term) - product);
}

}  // namespace rate_law
}  // namespace

void Factors::Keep(QV_BASE_S& conc, RealArray& exponents, const JTValue& components) {
  Clear();
  const int n = components.SetSize();
  // When this fails, found_ stays false and DrivingForce builds the product directly from the
  // holders instead.
  if (!items_.Make(n)) return;
  for (int k = 0; k < n; ++k) {
    const char* j = components.String(k);
    // Addresses are stored rather than values, so later passes read the current concentrations and
    // exponents. They hold only as long as those objects live.
    items_[k] = Factor{&ConcentrationOf(conc, j), &exponents(j)};
  }
  found_ = true;
}

void Links::Begin(Walker& w) {
  w.At(Walker::When::Counting, [this] { Forget(); });
}

// Resets every member of Links. A member added there must be reset here too, or it would still
// point at objects of a configuration that has been replaced.
void Links::Forget() {
  found = false;
  reaction = RateReaction{};
  inputs = RateInputs{};
  t = nullptr;
  cfg = nullptr;
  status = nullptr;
  holdup = nullptr;
  cateff = nullptr;
  forward.Clear();
  reverse.Clear();
  optionsKnown = 0;
  optionsHeld = 0;
}

bool DrivingForce(Walker& w, const Site& site, QV_VarParam& term, QV_VarParam* factor, const RateReaction& r,
                  RealArray& exponents, QV_STRINGSET& components, Factors* kept, const Asker& asker) {
  using namespace rate_law;
  // Once factors are kept, the component check and lookups are skipped and the equation is written
  // from the kept pointers.
  if (kept == nullptr || !kept->Found()) {
    const JTValue& members = components.fv();
    if (!HasFactors(*r.conc, exponents, members, r.Name(), asker)) return false;
    if (kept != nullptr) kept->Keep(*r.conc, exponents, members);
    // Tested again because Keep may have found no memory; the equation is then written without
    // kept factors, and the next pass tries again.
    if (kept == nullptr || !kept->Found()) {
      DrivingEquation(w, site, term, factor, DrivingProduct(*r.conc, exponents, members));
      return true;
    }
  }
  DrivingEquation(w, site, term, factor, KeptDrivingProduct(*kept));
  return true;
}

void ReverseByEquilibrium(Walker& w, const Site& site, const RateReaction& r, const Asker& asker) {
  QV_KORRXNPARAMUNION& p = *r.prx;
  if ((r.links == nullptr || !r.links->reverse.Found()) && p.DerivesReverse()) {
    bool known = true;
    const JTValue& components = r.cf->Components().fv();
    auto coefficient = [&](const char* j) {
      // Coefficient is called before known is consulted, so a first failure does not stop the
      // remaining components from being looked up. Names outside the configuration's components
      // are passed over.
      if (components.Contains(j)) known = Coefficient(*r.cf, p.PHASE.fv(), j, r.Name(), asker) != nullptr && known;
    };
    EachText(p.REACTANTS.fv(), coefficient);
    EachText(p.PRODUCTS.fv(), coefficient);
    if (!known) return;
  }
  // Written as a product, so KEQ is never divided by: K = 6 and KEQ = 3 give KREV = 2.
  w.Eq(site, V(*r.krev) * V(*r.keq) - V(*r.k));
}

void ReactionRate(Walker& w, const RateSites& sites, const RateReaction& r, const RateInputs& in, QV_VarParam* factor,
                  const Asker& asker) {
  using namespace rate_law;
  // The reaction's own switch decides first; the configuration model is
  // asked only when it does not.
  if (Holds(r.links, Option::Off, [&] { return "Off" == r.prx->STATUS; })) return w.Eq(sites.off, V(*r.rate));
  // The factor joins RATE on the left side: if the right side comes to 6 and the factor is 2, RATE
  // is 3. The Off equation above needs no factor, as RATE is zero either way.
  if (factor != nullptr)
    RateEquation(w, sites, r, in, V(*r.rate) * V(*factor), asker);
  else
    RateEquation(w, sites, r, in, V(*r.rate), asker);
}

void PowerLawGroups(Walker& w, const RateReaction& r, const RateInputs& in, QV_VarParam& t, QV_VarParam& cToK,
                    QV_VarParam& gasConstant, QV_VarParam* factor, const Asker& asker) {
  const Sites<PowerLawAt>& s = kPowerLawSites;
  QV_KORRXNPARAMUNION& p = *r.prx;
  w.Group(2, [&] {
    RateConstant(w, {s[PowerLawAt::Standard], s[PowerLawAt::Reference], s[PowerLawAt::OtherMethod]}, r, t, cToK,
                 gasConstant, asker);
  });
  // Without links these stay null, and DrivingForce then checks and looks up the components in
  // every pass.
  Factors* forward = r.links != nullptr ? &r.links->forward : nullptr;
  Factors* reverse = r.links != nullptr ? &r.links->reverse : nullptr;
  w.Group(3, [&] {
    DrivingForce(w, s[PowerLawAt::Forward], *r.dft, nullptr, r, p.EXPONENT, p.ACTIVECOMPS, forward, asker);
  });
  w.Group(4, [&] {
    // Both branches provide for KREV and DFTR, so an irreversible reaction has both held at zero
    // instead of left undetermined.
    if (Holds(r.links, Option::Reversible, [&] { return "Yes" == p.REVERSIBLE; })) {
      ReverseByEquilibrium(w, s[PowerLawAt::Reverse], r, asker);
      DrivingForce(w, s[PowerLawAt::Backward], *r.dftr, nullptr, r, p.EXPONENTREV, p.ACTIVECOMPSREV, reverse, asker);
    } else {
      w.Eq(s[PowerLawAt::NoBackward], V(*r.dftr));
      w.Eq(s[PowerLawAt::NoReverse], V(*r.krev));
    }
  });
  w.Group(5, [&] {
    ReactionRate(w, {s[PowerLawAt::Off], s[PowerLawAt::ReactorVolume], s[PowerLawAt::CatalystWeight]}, r, in, factor,
                 asker);
  });
}

}  // namespace rxn
}  // namespace qv
