#include "models/flash/kit/ThreePhase.h"

#include "models/common/Messages.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"
#include "procedures/thermo/ThermoProcedures.h"

namespace qv {
namespace flash {

using formula::V;
using props::Call;
using props::Each;

void FlashTableRoleRepeats() {}

Site ThreePhaseList::Of(Role role) const {
  for (int k = 0; k < sites.Count(); ++k)
    if (roles[k] == role) return Site(sites, k + 1);
  return NoSite();
}

QV_StrSetValue KeySet(const Flash& f) {
  QV_StrSetValue keys("0");
  keys += f.keycomps->fv();
  return keys;
}

// ---- blocks ---------------------------------------------------------------------

void ExistenceCall(Walker& w, const Site& site, const Flash& f, const Phase& phase) {
  Call<QVProc_PPHASEFAC>(w, site, nullptr, phase.fraction, phase.factor, f.ZFACTOR);
}

void SmoothExistence(Walker& w, const Site& site, const Flash& f, const Phase& phase) {
  props::SmoothExistence(w, site, phase.factor, phase.fraction, f.TOL);
}

namespace {

// The plain class takes RIGOR after the overall composition, the polymer
// class the polymer inputs.
template <class Plain, class Polymer, class... Out>
void FlashOf(Walker& w, const Site& site, const Flash& f, bool polymer, QV_VarParam& first, QV_VarParam& second,
             Out&&... out) {
  const auto z = Each(f.Z, f.Components());
  if (polymer)
    Call<Polymer>(w, site, f.list, first, second, z, *f.polymer, out...);
  else
    Call<Plain>(w, site, f.list, first, second, z, *f.rigor, out...);
}

}  // namespace

void ThreePhaseFlashCall(Walker& w, const Site& site, const Flash& f, Form form, bool polymer) {
  const Phase &V = f.vapour, &L1 = f.liquid, &L2 = *f.second;
  const JTValue& c = f.Components();
  const auto y = Each(V.x, c), x1 = Each(L1.x, c), x2 = Each(L2.x, c);
  switch (form) {
    case Form::PH:
      FlashOf<QVProc_PFLASH3PH, QVProc_PFLASH3PHP>(w, site, f, polymer, f.P, f.H, f.T, V.fraction, y, x1, x2,
                                                   L2.fraction, V.h, L1.h, L2.h);
      break;
    case Form::PV:
      FlashOf<QVProc_PFLASH3PV, QVProc_PFLASH3PVP>(w, site, f, polymer, f.P, V.fraction, f.T, y, x1, x2, L2.fraction,
                                                   V.h, L1.h, L2.h);
      break;
    case Form::TV:
      FlashOf<QVProc_PFLASH3TV, QVProc_PFLASH3TVP>(w, site, f, polymer, f.T, V.fraction, f.P, y, x1, x2, L2.fraction,
                                                   V.h, L1.h, L2.h);
      break;
    case Form::PT:
      FlashOf<QVProc_PFLASH3, QVProc_PFLASH3P_MOL>(w, site, f, polymer, f.T, f.P, y, x1, x2, V.fraction,
                                                   L2.fraction, V.h, L1.h, L2.h);
      break;
    default:
      break;
  }
}

void RigorousEquilibrium(Walker& w, const Site& site, const Flash& f, const Phase& liquid, bool murphree) {
  const JTValue& c = f.Components();
  const props::Phase vapour = f.Vapour(), phase = f.Of(liquid);
  // The routine's residual term of each component, fixed at 0 (RESID).
  if (murphree)
    Call<QVProc_PYKX_MURPHREE>(w, site, f.list, vapour.X(), phase.X(), Each(*liquid.EFF, c), *liquid.lock,
                               Each(f.YIN, c), f.T, f.P, Each(f.RESID, c));
  else
    Call<QVProc_PYKX>(w, site, f.list, vapour.X(), phase.X(), Each(*liquid.EFF, c), *liquid.lock, f.T, f.P,
                      Each(f.RESID, c));
}

void LocalEquilibrium(Walker& w, const Site& site, const Flash& f, const Phase& liquid, const char* c,
                      bool murphree) {
  QV_VarParam& y = f.vapour.x(c);
  QV_VarParam& x = liquid.x(c);
  QV_VarParam& eff = liquid.EFF ? (*liquid.EFF)(c) : f.EFF(c);
  if (murphree) {
    if (liquid.lock)
      Call<QVProc_PYKX_MURPHREEL>(w, site, f.list, y, x, eff, *liquid.lock, f.YIN(c), f.T, f.P, c, f.DSID,
                                  liquid.number, f.RESID(c));
    else
      Call<QVProc_PYKX_MURPHREEL>(w, site, f.list, y, x, eff, 0.0, f.YIN(c), f.T, f.P, c, f.DSID, liquid.number,
                                  f.RESID(c));
  } else {
    if (liquid.lock)
      Call<QVProc_PYKXL>(w, site, f.list, y, x, eff, *liquid.lock, f.T, f.P, c, f.DSID, liquid.number, f.RESID(c));
    else
      Call<QVProc_PYKXL>(w, site, f.list, y, x, eff, 0.0, f.T, f.P, c, f.DSID, liquid.number, f.RESID(c));
  }
}

// ---- the walker -----------------------------------------------------------------

namespace {

// The options of one pass, tested once.
struct Now {
  Form form;
  bool equations, rigorous, local, procedure;
  bool polymer, murphree, damped, stability;
  bool PolymerVaporization() const { return rigorous && polymer && !murphree; }
  bool Fit() const { return (rigorous && stability) || local; }
};

// The form a procedure row belongs to.
Form FormOfRole(Role r) {
  switch (r) {
    case Role::FlashPH: case Role::FlashPHPol: return Form::PH;
    case Role::EnthalpyPV: case Role::FlashPV: case Role::FlashPVPol: return Form::PV;
    case Role::EnthalpyTV: case Role::FlashTV: case Role::FlashTVPol: return Form::TV;
    case Role::EnthalpyPT: case Role::FlashPT: case Role::FlashPTPol: return Form::PT;
    default: return Form::None;
  }
}

Now Snapshot(const Flash& f) {
  Now n{};
  n.form = FormOf(f.options.flashbasis);
  n.equations = IsEquationForm(n.form);
  n.rigorous = n.equations && props::IsRigorous(f.options.propmode);
  n.local = n.equations && !n.rigorous;
  n.procedure = !n.equations;
  n.polymer = f.Polymer();
  n.murphree = f.Murphree();
  n.damped = f.Damping() != 0;
  n.stability = f.StabilityCheck();
  return n;
}

class ThreePhaseWalk {
 public:
  ThreePhaseWalk(Walker& w, const Flash& f, const ThreePhaseList& list, const QV_Containable& model,
                 const char* containerId)
      : w_(w), f_(f), list_(list), model_(model), id_(containerId), now_(Snapshot(f)),
        V_(f.vapour), L1_(f.liquid), L2_(*f.second) {}

  bool Checked();
  void Row(int k);

 private:
  const JTValue& Components() const { return f_.Components(); }
  props::Phase Of(const Phase& p) const { return f_.Of(p); }
  bool MembersAreComponents(const JTValue& set, const char* setName);

  void Fit(const Site& site, int damping);
  void PolymerLiquid(const Site& site, const Phase& l, Role role);
  void PairedLocalEquilibria(const Site& site, Role partner);
  void Distribution();

  Walker& w_;
  const Flash& f_;
  const ThreePhaseList& list_;
  const QV_Containable& model_;
  const char* id_;
  const Now now_;
  const Phase &V_, &L1_, &L2_;
};

bool ThreePhaseWalk::MembersAreComponents(const JTValue& set, const char* setName) {
  QV_StringSetIter i(set);
  while (i.Next()) {
    if (Components().Contains(i.fv())) continue;
    w_.Fail(kFaultResult, "%s: %s member \"%s\" is not a component of its component list",
            props::Label(model_, id_).text, setName, i.fv());
    return false;
  }
  return true;
}

// The sets a branch indexes arrays with, before any of its rows: the global
// sets of the polymer equilibrium, the key components of the fit.
bool ThreePhaseWalk::Checked() {
  if (now_.PolymerVaporization() &&
      (!MembersAreComponents(f_.noncondensibles->fv(), "NONCONDENSIBLES") ||
       !MembersAreComponents(f_.nonvolatiles->fv(), "NONVOLATILES")))
    return false;
  if (now_.Fit() && !MembersAreComponents(f_.keycomps->fv(), "KEYCOMPS")) return false;
  if (now_.form == Form::None) {
    // No flash call: nothing then ties the phases to the feed. Said once per
    // structure.
    w_.At(Walker::When::Counting, [&] {
      props::ReportUnmatchedOption(model_, id_, "FLASHBASIS", f_.options.flashbasis.v(),
                                   "\"Equation\", \"SmoothEquation\", \"ProcedurePH\", \"ProcedurePV\", "
                                   "\"ProcedureTV\" and \"Procedure\"",
                                   "the model has no flash equations");
    });
  }
  return true;
}

void ThreePhaseWalk::Fit(const Site& site, int damping) {
  const JTValue& c = Components();
  const QV_StrSetValue keys = KeySet(f_);
  Call<QVProc_PFLASH3KC_PAR>(w_, site, f_.list, f_.T, f_.P, Each(L1_.x, c), Each(L2_.x, c), Each(V_.x, c),
                             L1_.fraction, L2_.fraction, Each(*L1_.K, c), Each(*L2_.K, c), L1_.h, L2_.h, V_.h,
                             *L1_.rhom, *L2_.rhom, L1_.rho, L2_.rho, V_.rho, L1_.mw, L2_.mw, V_.mw, damping,
                             *f_.liqidmethod, Each(*f_.keycompsa, keys), f_.DSID, *L1_.lock, *L2_.lock);
}

// The polymer routines of one liquid: enthalpy, entropy, density, K-values.
void ThreePhaseWalk::PolymerLiquid(const Site& site, const Phase& l, Role role) {
  const props::Phase p = Of(l);
  switch (role) {
    case Role::PolEnthalpy1:
    case Role::PolEnthalpy2:
      Call<QVProc_PENTH_MOL_LIQP>(w_, site, f_.list, f_.T, f_.P, p.X(), *f_.polymer, l.h);
      break;
    case Role::PolEntropy1:
    case Role::PolEntropy2:
    case Role::ProcEntropy1Pol:
    case Role::ProcEntropy2Pol:
      props::PolymerLiquidEntropy(w_, site, p, *f_.polymer, *l.s);
      break;
    case Role::PolDensity1:
    case Role::PolDensity2:
    case Role::ProcDensity1Pol:
    case Role::ProcDensity2Pol:
      Call<QVProc_PDENS_MOL_LIQP>(w_, site, f_.list, f_.T, f_.P, p.X(), *f_.polymer, l.rho);
      break;
    default:  // the K-values
      Call<QVProc_PKVALUESP_MOL>(w_, site, f_.list, f_.T, f_.P, p.X(), *f_.polymer, f_.Vapour().X(),
                                 Each(*l.K, Components()));
      break;
  }
}

// One call per component for each liquid, liquid 1 then liquid 2 in the same
// pass of the loop.
void ThreePhaseWalk::PairedLocalEquilibria(const Site& site, Role partner) {
  const Site second = list_.Of(partner);
  QV_StringSetIter i(Components());
  while (i.Next()) {
    LocalEquilibrium(w_, site, f_, L1_, i.fv(), now_.murphree);
    LocalEquilibrium(w_, second, f_, L2_, i.fv(), now_.murphree);
  }
}

// A non-volatile component that may condense has no vapour to carry its
// equilibrium: without a relation of its own its split between the two
// liquids would be left open. (LOCK1 + 1)·K1(i)·X1(i) = (LOCK2 + 1)·K2(i)·X2(i)
// is what the two vaporization relations say with Y eliminated.
void ThreePhaseWalk::Distribution() {
  const Site site = list_.Of(Role::PolDistribution);
  QV_StrSetValue members(f_.nonvolatiles->fv());
  members -= f_.noncondensibles->fv();
  QV_StringSetIter i(members);
  while (i.Next()) {
    const char* c = i.fv();
    w_.Eq(site, (V(*L1_.lock) + 1.0) * V((*L1_.K)(c)) * V(L1_.x(c)) -
                    (V(*L2_.lock) + 1.0) * V((*L2_.K)(c)) * V(L2_.x(c)));
  }
}

void ThreePhaseWalk::Row(int k) {
  const Role role = list_.roles[k - 1];
  const Site site(list_.sites, k);
  const Now& n = now_;
  const JTValue& c = Components();
  const bool plainRig = n.rigorous && !n.polymer, polRig = n.rigorous && n.polymer;
  const bool plainProc = n.procedure && !n.polymer, polProc = n.procedure && n.polymer;
  switch (role) {
    case Role::PhaseFractions: PhaseFractions(w_, site, f_); break;
    case Role::RequiredVF: RequiredVapourFraction(w_, site, f_); break;
    case Role::EntropyBalance: EntropyBalance(w_, site, f_); break;

    case Role::Enthalpy: if (n.equations) EnthalpyBalance(w_, site, f_); break;
    case Role::Components: if (n.equations) ComponentBalances(w_, site, f_); break;
    case Role::FactorSum1: if (n.equations) FactorSum(w_, site, f_, L1_); break;
    case Role::FactorSum2: if (n.equations) FactorSum(w_, site, f_, L2_); break;
    case Role::Factor1: if (n.form == Form::Equation) ExistenceCall(w_, site, f_, L1_); break;
    case Role::Factor2: if (n.form == Form::Equation) ExistenceCall(w_, site, f_, L2_); break;
    case Role::FactorV: if (n.form == Form::Equation) ExistenceCall(w_, site, f_, V_); break;
    case Role::UnitFactor: if (n.form == Form::Equation) props::UnitFactor(w_, site, f_.ZFACTOR); break;
    case Role::Smooth1: if (n.form == Form::Smooth) SmoothExistence(w_, site, f_, L1_); break;
    case Role::Smooth2: if (n.form == Form::Smooth) SmoothExistence(w_, site, f_, L2_); break;
    case Role::SmoothV: if (n.form == Form::Smooth) SmoothExistence(w_, site, f_, V_); break;

    case Role::StabilityFit: if (n.rigorous && n.stability && !n.damped) Fit(site, 0); break;
    case Role::StabilityFitDamped: if (n.rigorous && n.stability && n.damped) Fit(site, 1); break;
    case Role::NoLock1: if (n.rigorous && !n.stability) props::Zero(w_, site, *L1_.lock); break;
    case Role::NoLock2: if (n.rigorous && !n.stability) props::Zero(w_, site, *L2_.lock); break;
    case Role::RigEquilibrium1: if (plainRig && !n.murphree) RigorousEquilibrium(w_, site, f_, L1_, false); break;
    case Role::RigEquilibrium2: if (plainRig && !n.murphree) RigorousEquilibrium(w_, site, f_, L2_, false); break;
    case Role::RigMurphree1: if (plainRig && n.murphree) RigorousEquilibrium(w_, site, f_, L1_, true); break;
    case Role::RigMurphree2: if (plainRig && n.murphree) RigorousEquilibrium(w_, site, f_, L2_, true); break;
    case Role::RigEnthalpyVap:
      if (n.rigorous) Call<QVProc_PENTH_MOL_VAP>(w_, site, f_.list, f_.T, f_.P, f_.Vapour().X(), V_.h);
      break;
    case Role::RigEntropyVap: if (n.rigorous) props::RigorousVapourEntropy(w_, site, f_.Vapour(), *V_.s); break;
    case Role::RigDensityVap:
      if (n.rigorous) Call<QVProc_PDENS_MOL_VAP>(w_, site, f_.list, f_.T, f_.P, f_.Vapour().X(), V_.rho);
      break;
    case Role::RigRelation1: if (n.rigorous) props::MassDensityRelation(w_, site, *L1_.rhom, L1_.mw, L1_.rho); break;
    case Role::RigRelation2: if (n.rigorous) props::MassDensityRelation(w_, site, *L2_.rhom, L2_.mw, L2_.rho); break;
    case Role::RigWeight1: if (n.rigorous) props::RigorousMolarWeight(w_, site, Of(L1_), L1_.mw); break;
    case Role::RigWeight2: if (n.rigorous) props::RigorousMolarWeight(w_, site, Of(L2_), L2_.mw); break;
    case Role::RigWeightVap: if (n.rigorous) props::RigorousMolarWeight(w_, site, f_.Vapour(), V_.mw); break;
    case Role::RigEnthalpy1:
      if (plainRig) Call<QVProc_PENTH_MOL_LIQ>(w_, site, f_.list, f_.T, f_.P, Of(L1_).X(), L1_.h);
      break;
    case Role::RigEnthalpy2:
      if (plainRig) Call<QVProc_PENTH_MOL_LIQ>(w_, site, f_.list, f_.T, f_.P, Of(L2_).X(), L2_.h);
      break;
    case Role::RigEntropy1: if (plainRig) props::RigorousLiquidEntropy(w_, site, Of(L1_), *L1_.s); break;
    case Role::RigEntropy2: if (plainRig) props::RigorousLiquidEntropy(w_, site, Of(L2_), *L2_.s); break;
    case Role::RigDensity1:
    case Role::ProcDensity1:
      if (role == Role::RigDensity1 ? plainRig : plainProc)
        Call<QVProc_PDENS_MOL_LIQ>(w_, site, f_.list, f_.T, f_.P, Of(L1_).X(), L1_.rho);
      break;
    case Role::RigDensity2:
    case Role::ProcDensity2:
      if (role == Role::RigDensity2 ? plainRig : plainProc)
        Call<QVProc_PDENS_MOL_LIQ>(w_, site, f_.list, f_.T, f_.P, Of(L2_).X(), L2_.rho);
      break;
    case Role::RigK1:
    case Role::ProcK1:
      if (role == Role::RigK1 ? plainRig : plainProc)
        Call<QVProc_PKVALUES>(w_, site, f_.list, f_.T, f_.P, Of(L1_).X(), f_.Vapour().X(), Each(*L1_.K, c));
      break;
    case Role::RigK2:
    case Role::ProcK2:
      if (role == Role::RigK2 ? plainRig : plainProc)
        Call<QVProc_PKVALUES>(w_, site, f_.list, f_.T, f_.P, Of(L2_).X(), f_.Vapour().X(), Each(*L2_.K, c));
      break;

    case Role::PolEnthalpy1: case Role::PolEntropy1: case Role::PolDensity1: case Role::PolK1:
      if (polRig) PolymerLiquid(site, L1_, role);
      break;
    case Role::PolEnthalpy2: case Role::PolEntropy2: case Role::PolDensity2: case Role::PolK2:
      if (polRig) PolymerLiquid(site, L2_, role);
      break;
    case Role::ProcDensity1Pol: case Role::ProcK1Pol: case Role::ProcEntropy1Pol:
      if (polProc) PolymerLiquid(site, L1_, role);
      break;
    case Role::ProcDensity2Pol: case Role::ProcK2Pol: case Role::ProcEntropy2Pol:
      if (polProc) PolymerLiquid(site, L2_, role);
      break;
    case Role::PolVaporization1:
    case Role::PolVaporization2:
      if (n.PolymerVaporization()) {
        const Phase& l = role == Role::PolVaporization1 ? L1_ : L2_;
        QV_StrSetValue volatiles(c);
        volatiles -= f_.nonvolatiles->fv();
        volatiles -= f_.noncondensibles->fv();
        Vaporization(w_, site, volatiles, V_.x, ElementOf(*l.EFF), l.lock, ElementOf(*l.K), l.x);
      }
      break;
    case Role::PolNonCondensible1:
    case Role::PolNonCondensible2:
      if (n.PolymerVaporization()) {
        MoleFractions& x = (role == Role::PolNonCondensible1 ? L1_ : L2_).x;
        QV_StringSetIter i(f_.noncondensibles->fv());
        while (i.Next()) props::Zero(w_, site, x(i.fv()));
      }
      break;
    case Role::PolNonVolatile:
      if (n.PolymerVaporization()) {
        QV_StringSetIter i(f_.nonvolatiles->fv());
        while (i.Next()) props::Zero(w_, site, V_.x(i.fv()));
        Distribution();
      }
      break;
    case Role::PolDistribution: break;  // walked after the NONVOLATILES rows
    case Role::PolMurphree1:
    case Role::PolMurphree2:
      if (polRig && n.murphree) {
        const Phase& l = role == Role::PolMurphree1 ? L1_ : L2_;
        Murphree(w_, site, c, V_.x, f_.YIN, ElementOf(*l.EFF), l.lock, ElementOf(*l.K), l.x);
      }
      break;

    case Role::LocFit: if (n.local && !n.damped) Fit(site, 0); break;
    case Role::LocFitDamped: if (n.local && n.damped) Fit(site, 1); break;
    case Role::LocEquilibrium1:
      if (n.local && !n.murphree) PairedLocalEquilibria(site, Role::LocEquilibrium2);
      break;
    case Role::LocMurphree1: if (n.local && n.murphree) PairedLocalEquilibria(site, Role::LocMurphree2); break;
    case Role::LocEquilibrium2:
    case Role::LocMurphree2:
      break;  // walked in the same loop as liquid 1
    case Role::LocEntropyFit1: if (n.local) props::LiquidEntropyFit(w_, site, Of(L1_), *L1_.entropySet); break;
    case Role::LocEntropyFit2: if (n.local) props::LiquidEntropyFit(w_, site, Of(L2_), *L2_.entropySet); break;
    case Role::LocEntropyFitVap:
      if (n.local) props::VapourEntropyFit(w_, site, f_.Vapour(), *V_.entropySet);
      break;
    case Role::LocEnthalpyVap:
      if (n.local) Call<QVProc_PENTH_MOL_VAPL>(w_, site, nullptr, f_.T, f_.P, f_.Vapour().X(), f_.DSID, V_.h);
      break;
    case Role::LocEntropyVap:
      if (n.local) props::LocalVapourEntropy(w_, site, f_.Vapour(), *V_.entropySet, *V_.s);
      break;
    case Role::LocDensityVap:
      if (n.local) Call<QVProc_PDENS_MOL_VAPL>(w_, site, nullptr, f_.T, f_.P, f_.DSID, V_.rho);
      break;
    case Role::LocEnthalpy1:
    case Role::LocEnthalpy2:
      if (n.local) {
        const Phase& l = role == Role::LocEnthalpy1 ? L1_ : L2_;
        Call<QVProc_PENTH_MOL_LIQL>(w_, site, nullptr, f_.T, Of(l).X(), f_.DSID, l.number, l.h);
      }
      break;
    case Role::LocEntropy1: if (n.local) props::LocalLiquidEntropy(w_, site, Of(L1_), *L1_.entropySet, *L1_.s); break;
    case Role::LocEntropy2: if (n.local) props::LocalLiquidEntropy(w_, site, Of(L2_), *L2_.entropySet, *L2_.s); break;
    case Role::LocMassDensity1:
    case Role::LocMassDensity2:
      if (n.local) {
        const Phase& l = role == Role::LocMassDensity1 ? L1_ : L2_;
        Call<QVProc_PDENS_MASS_LIQL>(w_, site, nullptr, f_.T, f_.DSID, l.number, *l.rhom);
      }
      break;
    case Role::LocWeight1:
    case Role::LocWeight2:
    case Role::LocWeightVap:
      if (n.local) {
        const Phase& p = role == Role::LocWeight1 ? L1_ : role == Role::LocWeight2 ? L2_ : V_;
        Call<QVProc_PMOLWEIGHTL>(w_, site, nullptr, Of(p).X(), f_.DSID, p.mw);
      }
      break;
    case Role::LocRelation1: if (n.local) props::MassDensityRelation(w_, site, *L1_.rhom, L1_.mw, L1_.rho); break;
    case Role::LocRelation2: if (n.local) props::MassDensityRelation(w_, site, *L2_.rhom, L2_.mw, L2_.rho); break;
    case Role::LocK1:
    case Role::LocK2:
      if (n.local) {
        const Phase& l = role == Role::LocK1 ? L1_ : L2_;
        Call<QVProc_PKVALUESL>(w_, site, nullptr, f_.T, f_.P, f_.DSID, l.number, Each(*l.K, c));
      }
      break;

    case Role::ProcFactor1: if (n.procedure) ExistenceCall(w_, site, f_, L1_); break;
    case Role::ProcFactor2: if (n.procedure) ExistenceCall(w_, site, f_, L2_); break;
    case Role::ProcFactorV: if (n.procedure) ExistenceCall(w_, site, f_, V_); break;
    case Role::ProcUnit: if (n.procedure) props::UnitFactor(w_, site, f_.ZFACTOR); break;
    case Role::FlashPH: case Role::FlashPV: case Role::FlashTV: case Role::FlashPT:
      if (plainProc && n.form == FormOfRole(role)) ThreePhaseFlashCall(w_, site, f_, n.form, false);
      break;
    case Role::FlashPHPol: case Role::FlashPVPol: case Role::FlashTVPol: case Role::FlashPTPol:
      if (polProc && n.form == FormOfRole(role)) ThreePhaseFlashCall(w_, site, f_, n.form, true);
      break;
    case Role::EnthalpyPV: case Role::EnthalpyTV: case Role::EnthalpyPT:
      if (n.procedure && n.form == FormOfRole(role)) EnthalpyBalance(w_, site, f_);
      break;
    case Role::ProcEntropy1: if (plainProc) props::RigorousLiquidEntropy(w_, site, Of(L1_), *L1_.s); break;
    case Role::ProcEntropy2: if (plainProc) props::RigorousLiquidEntropy(w_, site, Of(L2_), *L2_.s); break;
    case Role::ProcDensityVap:
      if (n.procedure) Call<QVProc_PDENS_MOL_VAP>(w_, site, f_.list, f_.T, f_.P, f_.Vapour().X(), V_.rho);
      break;
    case Role::ProcRelation1:
      if (n.procedure) props::MassDensityRelation(w_, site, *L1_.rhom, L1_.mw, L1_.rho);
      break;
    case Role::ProcRelation2:
      if (n.procedure) props::MassDensityRelation(w_, site, *L2_.rhom, L2_.mw, L2_.rho);
      break;
    case Role::ProcEntropyVap: if (n.procedure) props::RigorousVapourEntropy(w_, site, f_.Vapour(), *V_.s); break;
    case Role::ProcWeight1: if (n.procedure) props::RigorousMolarWeight(w_, site, Of(L1_), L1_.mw); break;
    case Role::ProcWeight2: if (n.procedure) props::RigorousMolarWeight(w_, site, Of(L2_), L2_.mw); break;
    case Role::ProcWeightVap: if (n.procedure) props::RigorousMolarWeight(w_, site, f_.Vapour(), V_.mw); break;
  }
}

}  // namespace

void DescribeThreePhase(Walker& w, const Flash& f, const ThreePhaseList& list, int firstGroup,
                        const QV_Containable& model, const char* containerId) {
  ThreePhaseWalk walk(w, f, list, model, containerId);
  const int rows = list.sites.Count();
  int leading = 0;
  while (leading < rows) {
    const Role r = list.roles[leading];
    if (r != Role::PhaseFractions && r != Role::RequiredVF && r != Role::EntropyBalance) break;
    ++leading;
    w.Group(firstGroup + leading - 1, [&] { walk.Row(leading); });
  }
  w.Group(firstGroup + leading, [&] {
    if (!walk.Checked()) return;
    for (int k = leading + 1; k <= rows; ++k) walk.Row(k);
  });
}

}  // namespace flash
}  // namespace qv
