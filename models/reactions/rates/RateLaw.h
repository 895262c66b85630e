// The rate law every kinetic rate model shares, each equation written once:
// the rate constant in its two forms, the driving-force products over
// floored concentrations, the reverse rate constant through the equilibrium
// constant, and the rate on a reactor-volume or catalyst-weight basis that
// the reaction's status can switch off. The power-law and GLHHW models are
// this form whole (GLHHW with its class's adsorption factor on the rate);
// the LHHW model takes its pieces and adds its own.
//
// A rate model reads its reaction through checked lookups, once per protocol
// operation: what is missing (a reaction outside RXNSET, a concentration type
// outside DRVFORCE, a component without a concentration or an exponent, a
// configuration model of the wrong kind) is a fault naming it, the model
// states no equation, and the operation ends with a negative result.
#pragma once

#include <cfloat>
#include <limits>

#include "frame/Formula.h"
#include "frame/Protocol.h"
#include "models/reactions/base/Temperature.h"
#include "models/reactions/config/Lookups.h"
#include "models/reactions/rates/Members.h"

namespace qv {
namespace rxn {

using RealArray = QV_ARRAY_S<QV_REALVARIABLE, QV_REALVARIABLE>;

// The concentrations of one concentration type: CONC of DRVFORCE(type),
// null after the fault Converter reports.
inline QV_BASE_S* Concentrations(QV_ExternalBase& drvforce, int type, const Asker& asker) {
  QV_MF2CONC* converter = Converter(drvforce, type, asker);
  return converter != nullptr ? &converter->CONC : nullptr;
}

// Whether every component of `components` has a concentration in `conc` and
// an exponent in `exponents`; a fault names the first that has not.
bool HasFactors(QV_BASE_S& conc, RealArray& exponents, const JTValue& components, const char* what, const Asker& asker);

// A component's concentration (checked by HasFactors before).
inline QV_VarParam& ConcentrationOf(QV_BASE_S& conc, const char* component) {
  return *static_cast<QV_VarParam*>(conc.Find(component));
}

// The concentration floor: no driving force sees less than 1e-35; where the
// concentration is below it, its entry is 0.
constexpr double kFloor = 1e-35;

// Max(C_j, 1e-35)^e_j: one factor of a driving-force product. The
// concentration is that of the reaction's one concentration type, so the
// maximum over {IRXNCONCTYPE} is that concentration with the selector 1.
inline auto FlooredPower(QV_VarParam& concentration, QV_VarParam& exponent) {
  using namespace formula;
  return Pow(Max(V(concentration), kFloor), V(exponent));
}

// Π_j Max(C_j, 1e-35)^e_j over `components`, each factor's derivative the
// product of the others.
inline auto DrivingProduct(QV_BASE_S& conc, RealArray& exponents, const JTValue& components) {
  return formula::Product(
      components, [&conc, &exponents](const char* j) { return FlooredPower(ConcentrationOf(conc, j), exponents(j)); });
}

// DrivingProduct over factors found before (Links.h): the same value and
// entries, in the same order, without a lookup.
inline auto KeptDrivingProduct(const Factors& factors) {
  const Factor* items = factors.Items();
  return KeptProduct(factors.Count(),
                     [items](int k) { return FlooredPower(*items[k].concentration, *items[k].exponent); });
}

// The generated members: the maximum of a component's concentration over
// the one-element set {type} (n = -1), or the selector of its n-th element
// for the value v; and the driving-force product without the factor at
// position `skip` (-1: none). NaN, after a fault, where a lookup misses.
double ConcentrationMax(QV_BASE_S* conc, const char* component, int n, double v);
double ProductWithout(QV_BASE_S* conc, RealArray& exponents, const JTValue& components, int skip);

// Looks the reaction up for a model with QV_RATE_LAW_MEMBERS; false after a
// fault.
template <class M>
bool Resolve(M& m, RateReaction& r) {
  const Asker asker{m};
  r.cf = ConfigurationOf(m.IRXNCFG, asker);
  if (r.cf == nullptr) return false;
  r.irxn = &m.IRXN;
  const char* name = r.Name();
  r.prx = ReactionParameters(*r.cf, name, Asker{m, "IRXN"});
  if (r.prx == nullptr) return false;
  r.conc = Concentrations(m.DRVFORCE, (*m.IRXNCONCTYPE).fv(), asker);
  r.k = Element(*m.K, Asking::Evaluating, name);
  r.krev = Element(*m.KREV, Asking::Evaluating, name);
  r.keq = Element(*m.KEQ, Asking::Evaluating, name);
  r.dft = Element(*m.DRVFORCETERM, Asking::Evaluating, name);
  r.dftr = Element(*m.DRVFORCETERMREV, Asking::Evaluating, name);
  r.rate = Element(*m.RATE, Asking::Evaluating, name);
  return r.conc != nullptr && r.k != nullptr && r.krev != nullptr && r.keq != nullptr && r.dft != nullptr &&
         r.dftr != nullptr && r.rate != nullptr;
}

// The unit constants' statements, ordinals 1 to 3.
template <class M>
void AssignUnits(const Assigner& a, M& m) {
  props::AssignGlobals(a, 1, m.C_TO_K, m.HR_TO_S, m.R);
}

// "RateConstant" by KMETHOD: Standard, Reference, or K = 0. A fixed PRE_EXP
// below 0 ends the operation with a message naming it and the reaction.
struct RateConstantSites {
  Site standard, reference, other;
};
void RateConstant(Walker& w, const RateConstantSites& sites, const RateReaction& r, QV_VarParam& t, QV_VarParam& cToK,
                  QV_VarParam& gasConstant, const Asker& asker);

// TERM − [factor ·] Π_j Max(C_j, 1e-35)^e_j over `components` ("DFTerm",
// "DFTermrev"), its factors kept in `kept` where one is given; false, with
// no equation, after a fault.
bool DrivingForce(Walker& w, const Site& site, QV_VarParam& term, QV_VarParam* factor, const RateReaction& r,
                  RealArray& exponents, QV_STRINGSET& components, Factors* kept, const Asker& asker);

// KREV·KEQ − K: the reverse rate constant through the equilibrium constant.
// The reverse exponents derived with it need each participant's coefficient
// (the configuration's assignments skip one whose CSTOICH names no reaction
// yet, as the case may give it later): a participant without one is a
// fault, and no equation.
void ReverseByEquilibrium(Walker& w, const Site& site, const RateReaction& r, const Asker& asker);

// The rate, with the left side multiplied by `factor` where one is given:
// 0 while the reaction is off (its STATUS, else the configuration model's
// RXNSTATUS), else on the reactor-volume or catalyst-weight basis.
struct RateSites {
  Site off, reactorVolume, catalystWeight;
};
void ReactionRate(Walker& w, const RateSites& sites, const RateReaction& r, const RateInputs& in, QV_VarParam* factor,
                  const Asker& asker);

// The groups of the power-law form: rate constant (2), forward driving force
// (3), reverse (4), rate (5); `factor` multiplies the rate (GLHHW's A).
enum class PowerLawAt {
  Standard = 1,
  Reference,
  OtherMethod,
  Forward,
  Reverse,
  Backward,
  NoBackward,
  NoReverse,
  Off,
  ReactorVolume,
  CatalystWeight
};
extern const Sites<PowerLawAt> kPowerLawSites;

template <class M>
RateInputs InputsOf(M& m) {
  RateInputs in;
  in.irxncfgmodel = &m.IRXNCFGMODEL;
  in.icfg = (*m.ICFG).fv();
  in.holdup = &*m.HOLDUP;
  in.cateff = &*m.CATEFF;
  in.hrToS = &*m.HR_TO_S;
  return in;
}

// The reaction of a model with QV_RATE_LAW_MEMBERS as its links keep it
// (Links.h), looked up where they keep none; null after a fault. The
// configuration is followed every time, the unit constants the caller
// follows itself.
template <class M>
RateReaction* Linked(Walker& w, M& m) {
  Links& links = m.rateLinks;
  links.Begin(w);
  if (links.found && (m.IRXNCFG.Dereference() == nullptr || &*m.IRXNCFG != links.reaction.cf)) links.Forget();
  if (!links.found) {
    RateReaction r;
    if (!Resolve(m, r)) return nullptr;
    links.reaction = r;
    links.reaction.links = &links;
    links.inputs = InputsOf(m);
    links.t = &*m.T;
    links.found = true;
  }
  links.inputs.hrToS = &*m.HR_TO_S;
  return &links.reaction;
}

void PowerLawGroups(Walker& w, const RateReaction& r, const RateInputs& in, QV_VarParam& t, QV_VarParam& cToK,
                    QV_VarParam& gasConstant, QV_VarParam* factor, const Asker& asker);

template <class M>
void PowerLawForm(Walker& w, M& m, QV_VarParam* factor) {
  RateReaction* r = Linked(w, m);
  if (r == nullptr) return;
  PowerLawGroups(w, *r, r->links->inputs, *r->links->t, *m.C_TO_K, *m.R, factor, Asker{m});
}

// The reverse-rate holder's set: {1} when the reaction holds an equilibrium
// constant model, else empty (ordinal 4, both passes); in pass 0 the model
// of each element is then pointed at this model's configuration (statement
// `pointing`, ordinal 5 or 8).
template <class M>
void EquilibriumSet(const Assigner& a, M& m, bool wanted, int pass, int pointing) {
  const QV_IntSetValue range = Range(Truth(wanted));
  a.InitialiseSet(m, m.QV_EQUILCALC_SET1, range, 4, pass);
  if (pass == 0 && pointing > 0) PointAtConfiguration(a, m.EQUILCALC, range, m.IRXNCFG, pointing);
}

// The power-law form's registrations and assignments: the rate law's head,
// then QV_EQUILCALC_SET1 and EQUILCALC; the unit constants, then the set of
// a reversible reaction's equilibrium-constant model in both passes, the
// model pointed at the configuration between them.
template <class M>
void OwnPowerLaw(M& m) {
  OwnRateLaw(m);
  Own(&m, {{m.QV_EQUILCALC_SET1, "QV_EQUILCALC_SET1"}, {m.EQUILCALC, "EQUILCALC"}});
}
template <class M>
long PowerLawAssignments(M& m, int level, int second) {
  return Assignments<QV_GENERICMODEL>(m, level, second, [&](const Assigner& a) {
    AssignUnits(a, m);
    // User-specified reverse data have no equilibrium-constant data
    // (DTEQ, KEQCOEF) to compute from: such a reaction's KEQ is the user's.
    QV_KORRXNPARAMUNION* prx = AssignedReaction(m);
    const bool derived = prx != nullptr && prx->DerivesReverse();
    for (int pass = 0; pass < 2; ++pass) EquilibriumSet(a, m, derived, pass, 5);
  });
}

// The generated members of a model with QV_RATE_LAW_MEMBERS: the
// concentration maximum or selector, and the forward and reverse products.
template <class M>
double ConcentrationMaxOf(M& m, QV_StringSetIter& j, int n, double v) {
  return ConcentrationMax(Concentrations(m.DRVFORCE, (*m.IRXNCONCTYPE).fv(), Asker{m}), j.fv(), n, v);
}
template <class M>
double ForwardProduct(M& m, int n) {
  RateReaction r;
  if (!Resolve(m, r)) return std::numeric_limits<double>::quiet_NaN();
  return ProductWithout(r.conc, r.prx->EXPONENT, r.prx->ACTIVECOMPS.fv(), n);
}
template <class M>
double ReverseProduct(M& m, int n) {
  RateReaction r;
  if (!Resolve(m, r)) return std::numeric_limits<double>::quiet_NaN();
  return ProductWithout(r.conc, r.prx->EXPONENTREV, r.prx->ACTIVECOMPSREV.fv(), n);
}

}  // namespace rxn
}  // namespace qv
