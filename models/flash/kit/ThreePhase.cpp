/*
 * Turns a model's list of roles and sites into the equations and procedure calls of a vapour and
 * two-liquid flash. DescribeThreePhase checks the list, builds one ThreePhaseWalk over the
 * caller's Flash and hands WalkTable two callbacks, Checked for the preconditions and Perform for
 * a single row. Perform is a switch that sends a role to a shared block, a property procedure or a
 * loop over components. The options are read once, when the walk is built, and the checks and the
 * rows both use that copy. Partner roles do nothing on their own row, because the row they belong
 * to states their equations at the partner's site.
 */
#include "models/flash/kit/ThreePhase.h"

#include "models/common/Messages.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"
#include "procedures/thermo/ThermoProcedures.h"

namespace qv {
namespace flash {

using formula::V;
using props::Call;
using props::Each;

// With KEYCOMPS {A, B} the result is {0, A, B}; with KEYCOMPS empty it is still {0}, so the set
// always has a member. AroundKeySet builds the index set of KEYCOMPSA by the same rule, and the
// two must stay alike because Fit indexes KEYCOMPSA with this one.
QV_StrSetValue KeySet(const Flash& f) {
  QV_StrSetValue keys("0");
  keys += f.keycomps->fv();
  return keys;
}

// ---- blocks ---------------------------------------------------------------------

namespace {
namespace kit_three_phase {

// The plain class takes RIGOR after the overall composition, the polymer
// class the polymer inputs.
template <class Plain, class Polymer, class... Out>
void FlashOf(Walker& w, const Site& site, const Flash& f, bool polymer, QV_VarParam& first, QV_VarParam& second,
             Out&&... out) {
  const auto z = Each(f.Z, f.Components());
  // The polymer inputs are dereferenced only on the polymer path and RIGOR only on the plain one.
  // BindThreePhase fills in the polymer inputs just for models that have POLYMERPROP, so polymer
  // must be false for other models.
  if (polymer)
    Call<Polymer>(w, site, f.list, first, second, z, *f.polymer, out...);
  else
    Call<Plain>(w, site, f.list, first, second, z, *f.rigor, out...);
}

}  // namespace kit_three_phase
}  // namespace

// The two variables the form specifies go in first and whatever is left of T, P and the vapour
// fraction comes out. The order is positional, so each case has to match its procedure's argument
// list exactly. The second liquid is dereferenced without a test and must be present.
void ThreePhaseFlashCall(Walker& w, const Site& site, const Flash& f, Form form, bool polymer) {
  using namespace kit_three_phase;
  // V here is the vapour phase and hides formula::V, which Distribution uses to build expressions.
  const Phase &V = f.vapour, &L1 = f.liquid, &L2 = *f.second;
  const JTValue& c = f.Components();
  const auto y = Each(V.x, c), x1 = Each(L1.x, c), x2 = Each(L2.x, c);
  switch (form) {
    // Pressure and enthalpy are given, so both the temperature and the vapour fraction are
    // outputs, ahead of the compositions.
    case Form::PH:
      FlashOf<QVProc_PFLASH3PH, QVProc_PFLASH3PHP>(w, site, f, polymer, f.P, f.H, f.T, V.fraction, y, x1, x2,
                                                   L2.fraction, V.h, L1.h, L2.h);
      break;
    // The vapour fraction is an input here, which leaves temperature as the only lead output.
    case Form::PV:
      FlashOf<QVProc_PFLASH3PV, QVProc_PFLASH3PVP>(w, site, f, polymer, f.P, V.fraction, f.T, y, x1, x2, L2.fraction,
                                                   V.h, L1.h, L2.h);
      break;
    case Form::TV:
      FlashOf<QVProc_PFLASH3TV, QVProc_PFLASH3TVP>(w, site, f, polymer, f.T, V.fraction, f.P, y, x1, x2, L2.fraction,
                                                   V.h, L1.h, L2.h);
      break;
    // Temperature goes before pressure, unlike in the PH and PV forms. With both given there is no
    // lead output, and the vapour fraction moves behind the compositions, next to that of liquid
    // 2.
    case Form::PT:
      FlashOf<QVProc_PFLASH3, QVProc_PFLASH3P_MOL>(w, site, f, polymer, f.T, f.P, y, x1, x2, V.fraction, L2.fraction,
                                                   V.h, L1.h, L2.h);
      break;
    default:
      break;
  }
}

// One call covers the whole component list, so there is no loop. The phase passed must have its
// EFF and lock pointers set, as BindThreePhase does for both liquids. The Murphree form differs by
// one extra argument, YIN, placed between the lock and the temperature.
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

// ---- the walker -----------------------------------------------------------------

namespace {
namespace kit_three_phase {

// The roles whose code is one procedure call at its site (PerformRow).
constexpr bool IsOneCall(ThreePhaseRole role) {
  using R = ThreePhaseRole;
  // The answer goes to PerformRow along with the row's code, so it must agree with what Perform
  // does for the role. Roles that loop over components, state a relation directly or do nothing
  // are left out. The fit and flash roles also give false; they reach their procedure through Fit
  // and ThreePhaseFlashCall.
  switch (role) {
    case R::Factor1:
    case R::ProcFactor1:
    case R::Factor2:
    case R::ProcFactor2:
    case R::FactorV:
    case R::ProcFactorV:
    case R::RigEquilibrium1:
    case R::RigMurphree1:
    case R::RigEquilibrium2:
    case R::RigMurphree2:
    case R::RigEnthalpyVap:
    case R::RigEntropyVap:
    case R::ProcEntropyVap:
    case R::RigDensityVap:
    case R::ProcDensityVap:
    case R::RigWeight1:
    case R::ProcWeight1:
    case R::RigWeight2:
    case R::ProcWeight2:
    case R::RigWeightVap:
    case R::ProcWeightVap:
    case R::RigEnthalpy1:
    case R::RigEnthalpy2:
    case R::RigEntropy1:
    case R::ProcEntropy1:
    case R::RigEntropy2:
    case R::ProcEntropy2:
    case R::RigDensity1:
    case R::RigDensity2:
    case R::ProcDensity1:
    case R::ProcDensity2:
    case R::RigK1:
    case R::RigK2:
    case R::ProcK1:
    case R::ProcK2:
    case R::PolEnthalpy1:
    case R::PolEnthalpy2:
    case R::PolEntropy1:
    case R::PolEntropy2:
    case R::ProcEntropy1Pol:
    case R::ProcEntropy2Pol:
    case R::PolDensity1:
    case R::PolDensity2:
    case R::ProcDensity1Pol:
    case R::ProcDensity2Pol:
    case R::PolK1:
    case R::PolK2:
    case R::ProcK1Pol:
    case R::ProcK2Pol:
    case R::LocEntropyFit1:
    case R::LocEntropyFit2:
    case R::LocEntropyFitVap:
    case R::LocEnthalpyVap:
    case R::LocEntropyVap:
    case R::LocDensityVap:
    case R::LocEnthalpy1:
    case R::LocEnthalpy2:
    case R::LocEntropy1:
    case R::LocEntropy2:
    case R::LocMassDensity1:
    case R::LocMassDensity2:
    case R::LocWeight1:
    case R::LocWeight2:
    case R::LocWeightVap:
    case R::LocK1:
    case R::LocK2:
      return true;
    // A newly added role lands here without a compiler warning, so a role that makes a single call
    // has to be added above by hand.
    default:
      return false;
  }
}

using R = ThreePhaseRole;

// Holds references to the walker, the flash, the list and the model, and owns none of them, so all
// must outlive it. It is built for one pass down one list.
class ThreePhaseWalk {
 public:
  // The second liquid is dereferenced here unconditionally, so a Flash without one must not get
  // this far.
  ThreePhaseWalk(Walker& w, const Flash& f, const RoleList<R>& list, const QV_Containable& model,
                 const char* containerId)
      : w_(w),
        f_(f),
        list_(list),
        model_(model),
        id_(containerId),
        now_(NowOf(f)),
        V_(f.vapour),
        L1_(f.liquid),
        L2_(*f.second) {}

  const Now& Options() const { return now_; }
  bool Checked();
  void Perform(R role, const Site& site);

 private:
  const JTValue& Components() const { return f_.Components(); }
  props::Phase Of(const Phase& p) const { return f_.Of(p); }
  const Phase& Liquid(bool first) const { return first ? L1_ : L2_; }

  void Fit(const Site& site, int damping);
  void PairedLocalEquilibria(const Site& site, R partner);
  void Distribution();

  Walker& w_;
  const Flash& f_;
  const RoleList<R>& list_;
  const QV_Containable& model_;
  const char* id_;
  // Taken once and const, so a row is never performed under options other than those Checked
  // tested.
  const Now now_;
  const Phase &V_, &L1_, &L2_;
};

// What a branch needs before any of its rows: the checks of every flash, the
// key components the fit indexes KEYCOMPSA with, and then the feed's sum.
bool ThreePhaseWalk::Checked() {
  const Now& n = now_;
  if (!FlashIsReady(w_, f_, n, model_, id_)) return false;
  // True in just the branches that walk a fit row: rigorous properties with the stability check
  // on, or local properties whatever that check says. In a procedure form KEYCOMPS is not tested,
  // since no row there uses it.
  const bool fit = (n.rigorous && n.stability) || n.local;
  if (fit && !MembersAreComponents(w_, f_, *f_.keycomps, "KEYCOMPS", model_, id_)) return false;
  // Reached only when the earlier checks pass, so the feed is not summed for a flash already found
  // unready.
  return FeedSumsToOne(w_, f_, model_, id_);
}

// A single call serves both liquids and the vapour. Within each group of arguments the order is
// liquid 1, liquid 2, vapour. KEYCOMPSA is passed over KeySet rather than over the component list,
// and both locks go last.
void ThreePhaseWalk::Fit(const Site& site, int damping) {
  const JTValue& c = Components();
  const QV_StrSetValue keys = KeySet(f_);
  Call<QVProc_PFLASH3KC_PAR>(w_, site, f_.list, f_.T, f_.P, Each(L1_.x, c), Each(L2_.x, c), Each(V_.x, c), L1_.fraction,
                             L2_.fraction, Each(*L1_.K, c), Each(*L2_.K, c), L1_.h, L2_.h, V_.h, *L1_.rhom, *L2_.rhom,
                             L1_.rho, L2_.rho, V_.rho, L1_.mw, L2_.mw, V_.mw, damping, *f_.liqidmethod,
                             Each(*f_.keycompsa, keys), f_.DSID, *L1_.lock, *L2_.lock);
}

// One call per component for each liquid, liquid 1 then liquid 2 in the same
// pass of the loop.
void ThreePhaseWalk::PairedLocalEquilibria(const Site& site, R partner) {
  // The walk passes in only liquid 1's site, so liquid 2's is looked up in the list by its role.
  const Site second = list_.Of(partner);
  QV_StringSetIter i(Components());
  // For components A and B the order is liquid 1 A, liquid 2 A, liquid 1 B, liquid 2 B. Splitting
  // this into two loops would change the order in which the equations are stated.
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
  const Site site = list_.Of(R::PolDistribution);
  QV_StrSetValue members(f_.nonvolatiles->fv());
  // A component in both sets is dropped, because the noncondensible rows already put its fraction
  // at zero in both liquids and the relation would say nothing. With nonvolatiles {A, B} and
  // noncondensibles {B}, only A gets an equation.
  members -= f_.noncondensibles->fv();
  QV_StringSetIter i(members);
  while (i.Next()) {
    const char* c = i.fv();
    // Stated as a difference that must be zero. With both locks 0, K1 = 2, X1 = 0.1 and K2 = 4, it
    // gives X2 = 0.2 / 4 = 0.05; with LOCK1 = 1 the left side doubles and X2 becomes 0.1.
    w_.Eq(site,
          (V(*L1_.lock) + 1.0) * V((*L1_.K)(c)) * V(L1_.x(c)) - (V(*L2_.lock) + 1.0) * V((*L2_.K)(c)) * V(L2_.x(c)));
  }
}

// Roles that differ only in the branch walking them share a case, and paired liquid roles pick
// their phase by comparing the role with the liquid 1 names. When a role is added to such a group,
// that comparison has to be extended too, or the role falls through to liquid 2.
void ThreePhaseWalk::Perform(R role, const Site& site) {
  const JTValue& c = Components();
  const props::Phase vapour = f_.Vapour();
  // There is no default, so compilers that check enum switches can point out a role without a
  // case.
  switch (role) {
    case R::PhaseFractions:
      return PhaseFractions(w_, site, f_);
    case R::RequiredVF:
      return RequiredVapourFraction(w_, site, f_);
    case R::EntropyBalance:
      return EntropyBalance(w_, site, f_);
    // The balance is the same in each form; the separate roles let a model give each form's row
    // its own place and number.
    case R::Enthalpy:
    case R::EnthalpyPV:
    case R::EnthalpyTV:
    case R::EnthalpyPT:
      return EnthalpyBalance(w_, site, f_);
    case R::Components:
      return ComponentBalances(w_, site, f_);
    case R::FactorSum1:
    case R::FactorSum2:
      return FactorSum(w_, site, f_, Liquid(role == R::FactorSum1));
    case R::Factor1:
    case R::ProcFactor1:
      return ExistenceCall(w_, site, f_, L1_);
    case R::Factor2:
    case R::ProcFactor2:
      return ExistenceCall(w_, site, f_, L2_);
    case R::FactorV:
    case R::ProcFactorV:
      return ExistenceCall(w_, site, f_, V_);
    case R::UnitFactor:
    case R::ProcUnit:
      return props::UnitFactor(w_, site, f_.ZFACTOR);
    case R::Smooth1:
      return SmoothExistence(w_, site, f_, L1_);
    case R::Smooth2:
      return SmoothExistence(w_, site, f_, L2_);
    case R::SmoothV:
      return SmoothExistence(w_, site, f_, V_);

    case R::StabilityFit:
    case R::LocFit:
      return Fit(site, 0);
    case R::StabilityFitDamped:
    case R::LocFitDamped:
      return Fit(site, 1);
    // With the stability check off no fit row is walked, so these two rows hold the locks at zero,
    // and the factor LOCK + 1 in the equilibrium relations becomes 1.
    case R::NoLock1:
      return props::Zero(w_, site, *L1_.lock);
    case R::NoLock2:
      return props::Zero(w_, site, *L2_.lock);
    case R::RigEquilibrium1:
    case R::RigMurphree1:
      return RigorousEquilibrium(w_, site, f_, L1_, role == R::RigMurphree1);
    case R::RigEquilibrium2:
    case R::RigMurphree2:
      return RigorousEquilibrium(w_, site, f_, L2_, role == R::RigMurphree2);
    case R::RigEnthalpyVap:
      return Call<QVProc_PENTH_MOL_VAP>(w_, site, f_.list, f_.T, f_.P, vapour.X(), V_.h);
    // The entropy is held by pointer and dereferenced here, so a list with entropy roles needs a
    // Flash in which it has been set.
    case R::RigEntropyVap:
    case R::ProcEntropyVap:
      return props::RigorousVapourEntropy(w_, site, vapour, *V_.s);
    case R::RigDensityVap:
    case R::ProcDensityVap:
      return Call<QVProc_PDENS_MOL_VAP>(w_, site, f_.list, f_.T, f_.P, vapour.X(), V_.rho);
    // One relation serves two directions. The rigorous and procedure branches get the molar
    // density and weight from calls, which leaves the mass density to it; the local branch gets
    // mass density and weight from calls, which leaves the molar density.
    case R::RigRelation1:
    case R::LocRelation1:
    case R::ProcRelation1:
      return props::MassDensityRelation(w_, site, *L1_.rhom, L1_.mw, L1_.rho);
    case R::RigRelation2:
    case R::LocRelation2:
    case R::ProcRelation2:
      return props::MassDensityRelation(w_, site, *L2_.rhom, L2_.mw, L2_.rho);
    case R::RigWeight1:
    case R::ProcWeight1:
      return props::RigorousMolarWeight(w_, site, Of(L1_), L1_.mw);
    case R::RigWeight2:
    case R::ProcWeight2:
      return props::RigorousMolarWeight(w_, site, Of(L2_), L2_.mw);
    case R::RigWeightVap:
    case R::ProcWeightVap:
      return props::RigorousMolarWeight(w_, site, vapour, V_.mw);
    case R::RigEnthalpy1:
    case R::RigEnthalpy2: {
      const Phase& l = Liquid(role == R::RigEnthalpy1);
      return Call<QVProc_PENTH_MOL_LIQ>(w_, site, f_.list, f_.T, f_.P, Of(l).X(), l.h);
    }
    case R::RigEntropy1:
    case R::ProcEntropy1:
      return props::RigorousLiquidEntropy(w_, site, Of(L1_), *L1_.s);
    case R::RigEntropy2:
    case R::ProcEntropy2:
      return props::RigorousLiquidEntropy(w_, site, Of(L2_), *L2_.s);
    case R::RigDensity1:
    case R::RigDensity2:
    case R::ProcDensity1:
    case R::ProcDensity2: {
      const Phase& l = Liquid(role == R::RigDensity1 || role == R::ProcDensity1);
      return Call<QVProc_PDENS_MOL_LIQ>(w_, site, f_.list, f_.T, f_.P, Of(l).X(), l.rho);
    }
    case R::RigK1:
    case R::RigK2:
    case R::ProcK1:
    case R::ProcK2: {
      // Each liquid has its own K array, but both calls take the same vapour composition.
      const Phase& l = Liquid(role == R::RigK1 || role == R::ProcK1);
      return Call<QVProc_PKVALUES>(w_, site, f_.list, f_.T, f_.P, Of(l).X(), vapour.X(), Each(*l.K, c));
    }

    case R::PolEnthalpy1:
    case R::PolEnthalpy2: {
      const Phase& l = Liquid(role == R::PolEnthalpy1);
      return Call<QVProc_PENTH_MOL_LIQP>(w_, site, f_.list, f_.T, f_.P, Of(l).X(), *f_.polymer, l.h);
    }
    case R::PolEntropy1:
    case R::PolEntropy2:
    case R::ProcEntropy1Pol:
    case R::ProcEntropy2Pol: {
      const Phase& l = Liquid(role == R::PolEntropy1 || role == R::ProcEntropy1Pol);
      return props::PolymerLiquidEntropy(w_, site, Of(l), *f_.polymer, *l.s);
    }
    case R::PolDensity1:
    case R::PolDensity2:
    case R::ProcDensity1Pol:
    case R::ProcDensity2Pol: {
      const Phase& l = Liquid(role == R::PolDensity1 || role == R::ProcDensity1Pol);
      return Call<QVProc_PDENS_MOL_LIQP>(w_, site, f_.list, f_.T, f_.P, Of(l).X(), *f_.polymer, l.rho);
    }
    case R::PolK1:
    case R::PolK2:
    case R::ProcK1Pol:
    case R::ProcK2Pol: {
      const Phase& l = Liquid(role == R::PolK1 || role == R::ProcK1Pol);
      return Call<QVProc_PKVALUESP_MOL>(w_, site, f_.list, f_.T, f_.P, Of(l).X(), *f_.polymer, vapour.X(),
                                        Each(*l.K, c));
    }
    case R::PolVaporization1:
    case R::PolVaporization2: {
      const Phase& l = Liquid(role == R::PolVaporization1);
      // With components {A, B, C}, nonvolatiles {B} and noncondensibles {C}, only A is left. C has
      // its liquid fraction set to zero instead, and B its vapour fraction, so neither may also
      // get a vaporization relation.
      QV_StrSetValue volatiles(c);
      volatiles -= f_.nonvolatiles->fv();
      volatiles -= f_.noncondensibles->fv();
      return Vaporization(w_, site, volatiles, V_.x, ElementOf(*l.EFF), l.lock, ElementOf(*l.K), l.x);
    }
    case R::PolNonCondensible1:
    case R::PolNonCondensible2: {
      MoleFractions& x = Liquid(role == R::PolNonCondensible1).x;
      QV_StringSetIter i(f_.noncondensibles->fv());
      while (i.Next()) props::Zero(w_, site, x(i.fv()));
      return;
    }
    case R::PolNonVolatile: {
      QV_StringSetIter i(f_.nonvolatiles->fv());
      while (i.Next()) props::Zero(w_, site, V_.x(i.fv()));
      // Follows at once because the zero vapour fractions above leave the split between the
      // liquids undetermined.
      return Distribution();
    }
    case R::PolMurphree1:
    case R::PolMurphree2: {
      const Phase& l = Liquid(role == R::PolMurphree1);
      // Runs over the full component list; the nonvolatile and noncondensible sets play no part in
      // the Murphree form.
      return Murphree(w_, site, c, V_.x, f_.YIN, ElementOf(*l.EFF), l.lock, ElementOf(*l.K), l.x);
    }
    case R::PolDistribution:
    case R::LocEquilibrium2:
    case R::LocMurphree2:
      return;  // walked with their partners

    case R::LocEquilibrium1:
      return PairedLocalEquilibria(site, R::LocEquilibrium2);
    case R::LocMurphree1:
      return PairedLocalEquilibria(site, R::LocMurphree2);
    case R::LocEntropyFit1:
      return props::LiquidEntropyFit(w_, site, Of(L1_), *L1_.entropySet);
    case R::LocEntropyFit2:
      return props::LiquidEntropyFit(w_, site, Of(L2_), *L2_.entropySet);
    case R::LocEntropyFitVap:
      return props::VapourEntropyFit(w_, site, vapour, *V_.entropySet);
    case R::LocEnthalpyVap:
      // The local routines get a null list and find their data through DSID, the same identifier
      // that Fit is given.
      return Call<QVProc_PENTH_MOL_VAPL>(w_, site, nullptr, f_.T, f_.P, vapour.X(), f_.DSID, V_.h);
    case R::LocEntropyVap:
      return props::LocalVapourEntropy(w_, site, vapour, *V_.entropySet, *V_.s);
    case R::LocDensityVap:
      return Call<QVProc_PDENS_MOL_VAPL>(w_, site, nullptr, f_.T, f_.P, f_.DSID, V_.rho);
    case R::LocEnthalpy1:
    case R::LocEnthalpy2: {
      const Phase& l = Liquid(role == R::LocEnthalpy1);
      // The phase number, 1 or 2 as bound in BindThreePhase, tells the routine which liquid is
      // meant. Neither the pressure nor the vapour is an argument.
      return Call<QVProc_PENTH_MOL_LIQL>(w_, site, nullptr, f_.T, Of(l).X(), f_.DSID, l.number, l.h);
    }
    case R::LocEntropy1:
      return props::LocalLiquidEntropy(w_, site, Of(L1_), *L1_.entropySet, *L1_.s);
    case R::LocEntropy2:
      return props::LocalLiquidEntropy(w_, site, Of(L2_), *L2_.entropySet, *L2_.s);
    case R::LocMassDensity1:
    case R::LocMassDensity2: {
      const Phase& l = Liquid(role == R::LocMassDensity1);
      return Call<QVProc_PDENS_MASS_LIQL>(w_, site, nullptr, f_.T, f_.DSID, l.number, *l.rhom);
    }
    case R::LocWeight1:
    case R::LocWeight2:
    case R::LocWeightVap: {
      // Liquid() can only choose between the two liquids, so the vapour needs this longer test.
      const Phase& p = role == R::LocWeight1 ? L1_ : role == R::LocWeight2 ? L2_ : V_;
      return Call<QVProc_PMOLWEIGHTL>(w_, site, nullptr, Of(p).X(), f_.DSID, p.mw);
    }
    case R::LocK1:
    case R::LocK2: {
      const Phase& l = Liquid(role == R::LocK1);
      return Call<QVProc_PKVALUESL>(w_, site, nullptr, f_.T, f_.P, f_.DSID, l.number, Each(*l.K, c));
    }

    case R::FlashPH:
    case R::FlashPV:
    case R::FlashTV:
    case R::FlashPT:
      // The procedure is chosen by the form in the options, not by the role. The two agree because
      // kWhen walks each of these roles only under its own form; the role decides just plain or
      // polymer.
      return ThreePhaseFlashCall(w_, site, f_, now_.form, false);
    case R::FlashPHPol:
    case R::FlashPVPol:
    case R::FlashTVPol:
    case R::FlashPTPol:
      return ThreePhaseFlashCall(w_, site, f_, now_.form, true);
    case R::kCount:
      return;
  }
}

}  // namespace kit_three_phase
}  // namespace

void DescribeThreePhase(Walker& w, const Flash& f, const RoleList<ThreePhaseRole>& list, int firstGroup,
                        const QV_Containable& model, const char* containerId) {
  using namespace kit_three_phase;
  // Comes first so that a list with a recorded problem states nothing at all.
  if (!TableIsSound(w, list.problem, model, containerId)) return;
  ThreePhaseWalk walk(w, f, list, model, containerId);
  // Both callbacks capture locals by reference and are valid only until this function returns. The
  // preconditions are passed as a callback, not tested beforehand, so WalkTable decides when they
  // run.
  WalkTable(
      w, list, walk.Options(), firstGroup, [&] { return walk.Checked(); },
      [&](R role, const Site& site) { PerformRow(w, IsOneCall(role), site, [&] { walk.Perform(role, site); }); });
}

}  // namespace flash
}  // namespace qv
