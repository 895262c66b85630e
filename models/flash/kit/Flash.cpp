#include "models/flash/kit/Flash.h"

#include "models/common/Messages.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"
#include "procedures/thermo/ThermoProcedures.h"

namespace qv {
namespace flash {

using formula::V;
using props::Call;
using props::Each;

Form FormOf(const QV_STRINGPARAMETER& flashbasis) {
  if ("Equation" == flashbasis) return Form::Equation;
  if ("SmoothEquation" == flashbasis) return Form::Smooth;
  if ("ProcedurePH" == flashbasis) return Form::PH;
  if ("ProcedurePV" == flashbasis) return Form::PV;
  if ("ProcedureTV" == flashbasis) return Form::TV;
  if ("Procedure" == flashbasis) return Form::PT;
  return Form::None;
}

namespace {
constexpr SiteRow kNoRows[] = {EquationRow(1, "none")};
constexpr SiteList kNoSites{kNoRows};
}  // namespace

Site NoSite() { return Site(kNoSites, 0); }

// ---- the explicit equations -----------------------------------------------------

void PhaseFractions(Walker& w, const Site& site, const Flash& f) {
  if (!f.second)
    props::PhaseFractions(w, site, f.vapour.fraction, f.liquid.fraction);
  else
    w.Eq(site, 1.0 - ((V(f.vapour.fraction) + V(f.liquid.fraction)) + V(f.second->fraction)));
}

void RequiredVapourFraction(Walker& w, const Site& site, const Flash& f) {
  // With two liquids the product of their factors differs from 0 only when
  // both liquids are absent.
  if (f.second)
    w.Eq(site, V(f.VFR) - ((V(f.vapour.fraction) - V(f.vapour.factor)) +
                           V(f.liquid.factor) * V(f.second->factor) * 1000.0));
  else
    w.Eq(site, V(f.VFR) - ((V(f.vapour.fraction) - V(f.vapour.factor)) + V(f.liquid.factor)));
}

namespace {

// TOTAL = Σ F·Q over the phases, Q chosen by `quantity`.
template <class Q>
void Balance(Walker& w, const Site& site, const Flash& f, QV_VarParam& total, Q quantity) {
  const props::Share vapour{f.vapour.fraction, quantity(f.vapour)};
  const props::Share liquid{f.liquid.fraction, quantity(f.liquid)};
  if (!f.second)
    props::Mixture(w, site, total, vapour, liquid);
  else
    props::Mixture(w, site, total, vapour, liquid, {f.second->fraction, quantity(*f.second)});
}

}  // namespace

void EnthalpyBalance(Walker& w, const Site& site, const Flash& f) {
  Balance(w, site, f, f.H, [](const Phase& p) -> QV_VarParam& { return p.h; });
}

void EntropyBalance(Walker& w, const Site& site, const Flash& f) {
  Balance(w, site, f, *f.S, [](const Phase& p) -> QV_VarParam& { return *p.s; });
}

void ComponentBalances(Walker& w, const Site& site, const Flash& f) {
  QV_StringSetIter i(f.Components());
  while (i.Next()) {
    const char* c = i.fv();
    Balance(w, site, f, f.Z(c), [c](const Phase& p) -> QV_VarParam& { return p.x(c); });
  }
}

void FactorSum(Walker& w, const Site& site, const Flash& f, const Phase& liquid) {
  props::FactorSums(w, site, f.Components(), f.vapour.factor, f.vapour.x, liquid.factor, liquid.x);
}

void KEquilibrium(Walker& w, const Site& site, const JTValue& members, MoleFractions& y, KValues& k,
                  MoleFractions& x) {
  QV_StringSetIter i(members);
  while (i.Next()) {
    const char* c = i.fv();
    w.Eq(site, V(y(c)) - V(k(c)) * V(x(c)));
  }
}

void MurphreeEquilibrium(Walker& w, const Site& site, const Flash& f) {
  Murphree(w, site, f.Components(), f.vapour.x, f.YIN, ElementOf(f.EFF), nullptr, ElementOf(f.K), f.liquid.x);
}

// ---- checks ---------------------------------------------------------------------

bool MembersAreComponents(Walker& w, const Flash& f, const QV_STRINGSET& set, const char* setName,
                          const QV_Containable& model, const char* containerId) {
  const JTValue& components = f.Components();
  QV_StringSetIter i(set.fv());
  while (i.Next()) {
    if (components.Contains(i.fv())) continue;
    w.Fail(kFaultResult, "%s: %s member \"%s\" is not a component of its component list",
           props::Label(model, containerId).text, setName, i.fv());
    return false;
  }
  return true;
}

// ---- the two-phase formulation --------------------------------------------------

namespace {

// The polymer rows of the vaporization form: Y = K·X over the components that
// are neither non-volatile nor non-condensible, X = 0 over NONCONDENSIBLES,
// Y = 0 over NONVOLATILES.
void PolymerVaporization(Walker& w, const Flash& f, const TwoPhaseSites& s, const QV_Containable& model,
                         const char* containerId) {
  if (!MembersAreComponents(w, f, *f.noncondensibles, "NONCONDENSIBLES", model, containerId) ||
      !MembersAreComponents(w, f, *f.nonvolatiles, "NONVOLATILES", model, containerId))
    return;
  QV_StrSetValue volatiles(f.Components());
  volatiles -= f.nonvolatiles->fv();
  volatiles -= f.noncondensibles->fv();
  KEquilibrium(w, s.polEquilibrium, volatiles, f.vapour.x, f.K, f.liquid.x);
  QV_StringSetIter nc(f.noncondensibles->fv());
  while (nc.Next()) props::Zero(w, s.polNonCondensible, f.liquid.x(nc.fv()));
  QV_StringSetIter nv(f.nonvolatiles->fv());
  while (nv.Next()) props::Zero(w, s.polNonVolatile, f.vapour.x(nv.fv()));
}

void Rigorous(Walker& w, const Flash& f, const TwoPhaseSites& s, bool entropy, const QV_Containable& model,
              const char* containerId) {
  const props::Phase vapour = f.Vapour(), liquid = f.Liquid();
  props::RigorousVapour(w, {s.rigEnthalpyVap, s.rigDensityVap}, vapour, f.vapour.h, f.vapour.rho);
  props::MassDensityRelation(w, s.rigRelation, *f.liquid.rhom, f.liquid.mw, f.liquid.rho);
  props::RigorousMolarWeight(w, s.rigWeightLiq, liquid, f.liquid.mw);
  props::RigorousMolarWeight(w, s.rigWeightVap, vapour, f.vapour.mw);
  if (entropy) props::RigorousVapourEntropy(w, s.rigEntropyVap, vapour, *f.vapour.s);
  if (!f.Polymer()) {
    props::RigorousLiquid(w, {s.rigEnthalpyLiq, s.rigDensityLiq}, liquid, f.liquid.h, f.liquid.rho);
    if (entropy) props::RigorousLiquidEntropy(w, s.rigEntropyLiq, liquid, *f.liquid.s);
    // The routine's residual term of each component, fixed at 0 (RESID).
    if (f.Murphree())
      Call<QVProc_PYKX_MURPHREE>(w, s.rigMurphree, f.list, vapour.X(), liquid.X(), Each(f.EFF, f.Components()), 0.0,
                                 Each(f.YIN, f.Components()), f.T, f.P, Each(f.RESID, f.Components()));
    else
      Call<QVProc_PYKX>(w, s.rigEquilibrium, f.list, vapour.X(), liquid.X(), Each(f.EFF, f.Components()), 0.0, f.T,
                        f.P, Each(f.RESID, f.Components()));
    return;
  }
  props::PolymerLiquid(w, {s.polEnthalpyLiq, s.polDensityLiq}, liquid, *f.polymer, f.liquid.h, f.liquid.rho);
  if (entropy) props::PolymerLiquidEntropy(w, s.polEntropyLiq, liquid, *f.polymer, *f.liquid.s);
  Call<QVProc_PKVALUESP_MOL>(w, s.polKValues, f.list, f.T, f.P, liquid.X(), *f.polymer, vapour.X(),
                             Each(f.K, f.Components()));
  if (f.Murphree())
    MurphreeEquilibrium(w, s.polMurphree, f);
  else
    PolymerVaporization(w, f, s, model, containerId);
}

void Local(Walker& w, const Flash& f, const TwoPhaseSites& s, bool entropy) {
  const props::Phase vapour = f.Vapour(), liquid = f.Liquid();
  const JTValue& components = f.Components();
  const int damping = f.Damping();
  Call<QVProc_PFLASH2_PAR>(w, damping == 0 ? s.locFit : s.locFitDamped, f.list, f.T, f.P, liquid.X(), vapour.X(),
                           f.liquid.fraction, Each(f.K, components), f.liquid.h, f.vapour.h, *f.liquid.rhom,
                           f.vapour.rho, f.liquid.mw, f.vapour.mw, damping, f.DSID);
  // One call per component, each the routine's residual term of liquid 1.
  QV_StringSetIter i(components);
  while (i.Next()) {
    const char* c = i.fv();
    if (f.Murphree())
      Call<QVProc_PYKX_MURPHREEL>(w, s.locMurphree, f.list, f.vapour.x(c), f.liquid.x(c), f.EFF(c), 0.0, f.YIN(c),
                                  f.T, f.P, c, f.DSID, 1, f.RESID(c));
    else
      Call<QVProc_PYKXL>(w, s.locEquilibrium, f.list, f.vapour.x(c), f.liquid.x(c), f.EFF(c), 0.0, f.T, f.P, c,
                         f.DSID, 1, f.RESID(c));
  }
  props::LocalVapour(w, {s.locEnthalpyVap, s.locDensityVap}, vapour, f.DSID, f.vapour.h, f.vapour.rho);
  props::LocalLiquid(w, {s.locEnthalpyLiq, s.locMassDensityLiq, s.locWeightLiq, s.locRelation}, liquid, f.DSID, 1,
                     f.liquid.h, *f.liquid.rhom, f.liquid.mw, f.liquid.rho);
  Call<QVProc_PMOLWEIGHTL>(w, s.locWeightVap, nullptr, vapour.X(), f.DSID, f.vapour.mw);
  Call<QVProc_PKVALUESL>(w, s.locKValues, nullptr, f.T, f.P, f.DSID, 1, Each(f.K, components));
  if (entropy) {
    props::LiquidEntropyFit(w, s.locEntropyFitLiq, liquid, *f.dsidLiqEntropy);
    props::VapourEntropyFit(w, s.locEntropyFitVap, vapour, *f.dsidVapEntropy);
    props::LocalVapourEntropy(w, s.locEntropyVap, vapour, *f.dsidVapEntropy, *f.vapour.s);
    props::LocalLiquidEntropy(w, s.locEntropyLiq, liquid, *f.dsidLiqEntropy, *f.liquid.s);
  }
}

// The flash call of a procedure form: the plain class, or the polymer class,
// which takes the polymer inputs after the overall composition.
template <class Plain, class Polymer, class... Out>
void FlashCall(Walker& w, const Flash& f, const Site& plain, const Site& polymer, QV_VarParam& first,
               QV_VarParam& second, Out&&... out) {
  const auto z = Each(f.Z, f.Components());
  if (f.Polymer())
    Call<Polymer>(w, polymer, f.list, first, second, z, *f.polymer, out...);
  else
    Call<Plain>(w, plain, f.list, first, second, z, out...);
}

void Procedure(Walker& w, const Flash& f, const TwoPhaseSites& s, Form form, bool entropy,
               const QV_Containable& model, const char* containerId) {
  const props::Phase vapour = f.Vapour(), liquid = f.Liquid();
  const Phase& V = f.vapour;
  const Phase& L = f.liquid;
  props::PhaseExistence(w, false,
                        {s.existence.smooth1, s.existence.smooth2, s.procFactorLiq, s.procFactorVap, s.procUnit},
                        L.fraction, L.factor, V.fraction, V.factor, f.ZFACTOR, f.TOL);
  switch (form) {
    case Form::PH:
      FlashCall<QVProc_PFLASHPH, QVProc_PFLASHPHP>(w, f, s.flashPH, s.flashPHPol, f.P, f.H, f.T, V.fraction,
                                                   vapour.X(), liquid.X(), V.h, L.h);
      break;
    case Form::PV:
      EnthalpyBalance(w, s.enthalpyPV, f);
      FlashCall<QVProc_PFLASHPV, QVProc_PFLASHPVP>(w, f, s.flashPV, s.flashPVPol, f.P, V.fraction, f.T, vapour.X(),
                                                   liquid.X(), V.h, L.h);
      break;
    case Form::TV:
      EnthalpyBalance(w, s.enthalpyTV, f);
      FlashCall<QVProc_PFLASHTV, QVProc_PFLASHTVP>(w, f, s.flashTV, s.flashTVPol, f.T, V.fraction, f.P, vapour.X(),
                                                   liquid.X(), V.h, L.h);
      break;
    case Form::PT:
      EnthalpyBalance(w, s.enthalpyPT, f);
      FlashCall<QVProc_PFLASH, QVProc_PFLASHP_MOL>(w, f, s.flashPT, s.flashPTPol, f.T, f.P, vapour.X(), liquid.X(),
                                                   V.fraction, V.h, L.h);
      break;
    default:
      // No flash call: nothing then ties the phases to the feed. Said once
      // per structure.
      w.At(Walker::When::Counting, [&] {
        props::ReportUnmatchedOption(model, containerId, "FLASHBASIS", f.options.flashbasis.v(),
                                     "\"Equation\", \"SmoothEquation\", \"ProcedurePH\", \"ProcedurePV\", "
                                     "\"ProcedureTV\" and \"Procedure\"",
                                     "the model has no flash equations");
      });
      break;
  }
  if (!f.Polymer()) {
    Call<QVProc_PDENS_MOL_LIQ>(w, s.procDensityLiq, f.list, f.T, f.P, liquid.X(), L.rho);
    Call<QVProc_PKVALUES>(w, s.procKValues, f.list, f.T, f.P, liquid.X(), vapour.X(), Each(f.K, f.Components()));
    if (entropy) props::RigorousLiquidEntropy(w, s.procEntropyLiq, liquid, *L.s);
  } else {
    Call<QVProc_PDENS_MOL_LIQP>(w, s.procDensityLiqPol, f.list, f.T, f.P, liquid.X(), *f.polymer, L.rho);
    Call<QVProc_PKVALUESP_MOL>(w, s.procKValuesPol, f.list, f.T, f.P, liquid.X(), *f.polymer, vapour.X(),
                               Each(f.K, f.Components()));
    if (entropy) props::PolymerLiquidEntropy(w, s.procEntropyLiqPol, liquid, *f.polymer, *L.s);
  }
  Call<QVProc_PDENS_MOL_VAP>(w, s.procDensityVap, f.list, f.T, f.P, vapour.X(), V.rho);
  props::MassDensityRelation(w, s.procRelation, *L.rhom, L.mw, L.rho);
  props::RigorousMolarWeight(w, s.procWeightLiq, liquid, L.mw);
  props::RigorousMolarWeight(w, s.procWeightVap, vapour, V.mw);
  if (entropy) props::RigorousVapourEntropy(w, s.procEntropyVap, vapour, *V.s);
}

}  // namespace

void DescribeTwoPhase(Walker& w, const Flash& f, const TwoPhaseSites& s, int firstGroup, const QV_Containable& model,
                      const char* containerId) {
  const bool entropy = f.S != nullptr;
  w.Group(firstGroup, [&] { PhaseFractions(w, s.fractions, f); });
  w.Group(firstGroup + 1, [&] { RequiredVapourFraction(w, s.requiredVF, f); });
  if (entropy) w.Group(firstGroup + 2, [&] { EntropyBalance(w, s.entropyBalance, f); });
  w.Group(firstGroup + (entropy ? 3 : 2), [&] {
    const Form form = FormOf(f.options.flashbasis);
    if (!IsEquationForm(form)) {
      Procedure(w, f, s, form, entropy, model, containerId);
      return;
    }
    EnthalpyBalance(w, s.enthalpy, f);
    ComponentBalances(w, s.components, f);
    FactorSum(w, s.factorSum, f, f.liquid);
    props::PhaseExistence(w, form == Form::Smooth, s.existence, f.liquid.fraction, f.liquid.factor,
                          f.vapour.fraction, f.vapour.factor, f.ZFACTOR, f.TOL);
    if (props::IsRigorous(f.options.propmode))
      Rigorous(w, f, s, entropy, model, containerId);
    else
      Local(w, f, s, entropy);
  });
}

}  // namespace flash
}  // namespace qv
