#include "models/flash/kit/FreeWater.h"

#include <cmath>
#include <initializer_list>

#include "models/common/Messages.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"
#include "procedures/thermo/ThermoProcedures.h"

namespace qv {
namespace flash {

using formula::V;
using props::Call;
using props::Each;

namespace {

// ---- the formulas only the free-water flash states -----------------------------

// 1 = VF + LF1 + LF2.
void ThreePhaseFractions(Walker& w, const Site& site, const FreeWater& f) {
  w.Eq(site, 1.0 - ((V(f.vapour.fraction) + V(f.liquid.fraction)) + V(f.water.fraction)));
}

// VFR = VF - VFACTOR + 1000·L1FACTOR·L2FACTOR: with both liquids absent the
// factors carry VFR above 1.
void RequiredVapourFraction(Walker& w, const Site& site, const FreeWater& f) {
  w.Eq(site, V(f.VFR) - ((V(f.vapour.fraction) - V(f.vapour.factor)) +
                         (1000.0 * V(f.liquid.factor)) * V(f.water.factor)));
}

// TOTAL = VF·Q(vapour) + LF1·Q(liquid 1) + LF2·Q(free water).
template <class Q>
void Balance(Walker& w, const Site& site, const FreeWater& f, QV_VarParam& total, Q quantity) {
  props::Mixture(w, site, total, {f.vapour.fraction, quantity(f.vapour)}, {f.liquid.fraction, quantity(f.liquid)},
                 {f.water.fraction, quantity(f.water)});
}

// The one member {WATERID}, built afresh.
QV_StrSetValue WaterSet(const FreeWater& f) {
  QV_StrSetValue water(static_cast<const char*>(nullptr));
  water += f.WATERID.fv();
  return water;
}

// The water's equilibrium between the vapour and the free water, with the
// product on the left (EFF2·K2W·X2(w) = Y(w)), on the right (Y(w) =
// EFF2·K2W·X2(w)), or in the Murphree form.
void WaterVaporization(Walker& w, const Site& site, const FreeWater& f, bool productLeft) {
  QV_StringSetIter i(WaterSet(f));
  while (i.Next()) {
    const char* c = i.fv();
    const auto product = (V(f.EFF2) * V(f.K2W)) * V(f.water.x(c));
    if (productLeft)
      w.Eq(site, product - V(f.vapour.x(c)));
    else
      w.Eq(site, V(f.vapour.x(c)) - product);
  }
}
void WaterMurphree(Walker& w, const Site& site, const FreeWater& f) {
  QV_StringSetIter i(WaterSet(f));
  while (i.Next()) {
    const char* c = i.fv();
    w.Eq(site, V(f.vapour.x(c)) - (V(f.YIN(c)) + V(f.EFF2) * (V(f.K2W) * V(f.water.x(c)) - V(f.YIN(c)))));
  }
}

// Y(i) = EFF1(i)·K1(i)·X1(i) over the components that are neither
// non-volatile nor non-condensible, then X1 = 0 over NONCONDENSIBLES and
// Y = 0 over NONVOLATILES, each in its own row.
void PolymerVaporization(Walker& w, const Site& site, const FreeWater& f) {
  QV_StrSetValue volatiles(f.Components());
  volatiles -= f.nonvolatiles->fv();
  volatiles -= f.noncondensibles->fv();
  QV_StringSetIter i(volatiles);
  while (i.Next()) {
    const char* c = i.fv();
    w.Eq(site, V(f.vapour.x(c)) - (V(f.EFF1(c)) * V(f.K1(c))) * V(f.liquid.x(c)));
  }
}
template <class A>
void ZeroOver(Walker& w, const Site& site, const QV_STRINGSET& set, A& x) {
  QV_StringSetIter i(set.fv());
  while (i.Next()) props::Zero(w, site, x(i.fv()));
}

// Y(i) = YIN(i) + EFF1(i)·(K1(i)·X1(i) - YIN(i)) for each component.
void Murphree(Walker& w, const Site& site, const FreeWater& f) {
  QV_StringSetIter i(f.Components());
  while (i.Next()) {
    const char* c = i.fv();
    w.Eq(site, V(f.vapour.x(c)) - (V(f.YIN(c)) + V(f.EFF1(c)) * (V(f.K1(c)) * V(f.liquid.x(c)) - V(f.YIN(c)))));
  }
}

// ---- the flash calls ------------------------------------------------------------

// The three-phase flash call of a procedure form, RIGOR after the overall
// composition, or the polymer class with the segment attributes in its
// place. The outputs: the form's lead, Y, X1, X2, then `trail`.
template <class Plain, class Polymer, class... Out>
void FlashCall(Walker& w, const Site& site, const FreeWater& f, QV_VarParam& first, QV_VarParam& second,
               Out&&... out) {
  const auto z = Each(f.Z, f.Components());
  if (f.Polymer())
    Call<Polymer>(w, site, f.list, first, second, z, *f.polymer, out...);
  else
    Call<Plain>(w, site, f.list, first, second, z, f.RIGOR, out...);
}

// ---- what each role computes ----------------------------------------------------

void Perform(Walker& w, const FreeWater& f, Role role, const Site& site) {
  const props::Phase vapour = f.Vapour(), liquid = f.Liquid(), water = f.Water();
  const Phase& V1 = f.vapour;
  const Phase& L1 = f.liquid;
  const Phase& L2 = f.water;
  const JTValue& components = f.Components();
  switch (role) {
    case Role::PhaseFractions:
      return ThreePhaseFractions(w, site, f);
    case Role::RequiredVF:
      return RequiredVapourFraction(w, site, f);
    case Role::EntropyBalance:
      return Balance(w, site, f, *f.S, [](const Phase& p) -> QV_VarParam& { return *p.s; });
    case Role::WaterWeight:
      return w.Eq(site, V(f.MWW) - V(L2.mw));

    case Role::Enthalpy:
    case Role::EnthalpyPV:
    case Role::EnthalpyTV:
    case Role::EnthalpyPT:
      return Balance(w, site, f, f.H, [](const Phase& p) -> QV_VarParam& { return p.h; });
    case Role::Components: {
      QV_StringSetIter i(components);
      while (i.Next()) {
        const char* c = i.fv();
        Balance(w, site, f, f.Z(c), [c](const Phase& p) -> QV_VarParam& { return p.x(c); });
      }
      return;
    }
    case Role::FactorSum1:
      return props::FactorSums(w, site, components, V1.factor, V1.x, L1.factor, L1.x);
    case Role::FactorSumWater:
      return props::FactorSums(w, site, components, V1.factor, V1.x, L2.factor, L2.x);
    case Role::Factor1:
    case Role::ProcFactor1:
      return Call<QVProc_PPHASEFAC>(w, site, nullptr, L1.fraction, L1.factor, f.ZFACTOR);
    case Role::FactorWater:
    case Role::ProcFactorWater:
      return Call<QVProc_PPHASEFAC>(w, site, nullptr, L2.fraction, L2.factor, f.ZFACTOR);
    case Role::FactorVap:
    case Role::ProcFactorVap:
      return Call<QVProc_PPHASEFAC>(w, site, nullptr, V1.fraction, V1.factor, f.ZFACTOR);
    case Role::UnitFactor:
    case Role::ProcUnit:
      return props::UnitFactor(w, site, f.ZFACTOR);
    case Role::Smooth1:
      return props::SmoothExistence(w, site, L1.factor, L1.fraction, f.TOL);
    case Role::SmoothWater:
      return props::SmoothExistence(w, site, L2.factor, L2.fraction, f.TOL);
    case Role::SmoothVap:
      return props::SmoothExistence(w, site, V1.factor, V1.fraction, f.TOL);
    case Role::FreeWater: {
      QV_StrSetValue others(components);
      others -= WaterSet(f);
      QV_StringSetIter i(others);
      while (i.Next()) props::Zero(w, site, L2.x(i.fv()));
      return;
    }

    case Role::RigDensityVap:
    case Role::ProcDensityVap:
      return Call<QVProc_PDENS_MOL_VAP>(w, site, f.list, f.T, f.P, vapour.X(), V1.rho);
    case Role::RigRelation1:
    case Role::LocRelation1:
    case Role::ProcRelation1:
      return props::MassDensityRelation(w, site, *L1.rhom, L1.mw, L1.rho);
    case Role::RigRelationWater:
    case Role::LocRelationWater:
    case Role::ProcRelationWater:
      // Free water's molar weight is MWW itself.
      return props::MassDensityRelation(w, site, *L2.rhom, f.MWW, L2.rho);
    case Role::RigWeight1:
    case Role::ProcWeight1:
      return props::RigorousMolarWeight(w, site, liquid, L1.mw);
    case Role::RigWeightVap:
    case Role::ProcWeightVap:
      return props::RigorousMolarWeight(w, site, vapour, V1.mw);
    case Role::RigEnthalpyVap:
      return Call<QVProc_PENTH_MOL_VAP>(w, site, f.list, f.T, f.P, vapour.X(), V1.h);
    case Role::RigDensityWater:
    case Role::ProcDensityWater:
      return Call<QVProc_PDENS_MOL_WAT>(w, site, f.list, f.T, f.P, L2.rho);
    case Role::RigEnthalpyWater:
      return Call<QVProc_PENTH_MOL_WAT>(w, site, f.list, f.T, f.P, L2.h);
    case Role::RigEntropyVap:
    case Role::ProcEntropyVap:
      return props::RigorousVapourEntropy(w, site, vapour, *V1.s);
    case Role::RigEntropyWater:
    case Role::ProcEntropyWater:
      return props::RigorousWaterEntropy(w, site, water, *L2.s);

    case Role::RigDensity1:
    case Role::ProcDensity1:
      return Call<QVProc_PDENS_MOL_LIQ>(w, site, f.list, f.T, f.P, liquid.X(), L1.rho);
    case Role::RigEnthalpy1:
      return Call<QVProc_PENTH_MOL_LIQ>(w, site, f.list, f.T, f.P, liquid.X(), L1.h);
    case Role::RigKValues1:
    case Role::ProcKValues1:
      return Call<QVProc_PKVALUES>(w, site, f.list, f.T, f.P, liquid.X(), vapour.X(), Each(f.K1, components));
    case Role::RigKValuesWater:
    case Role::ProcKValuesWater:
      return Call<QVProc_PKVALUES_WAT>(w, site, f.list, f.T, f.P, liquid.X(), vapour.X(), f.K1W, f.K2W);
    case Role::RigEntropy1:
    case Role::ProcEntropy1:
      return props::RigorousLiquidEntropy(w, site, liquid, *L1.s);
    case Role::RigEquilibrium:
      // The routine's residual term of each component, fixed at 0 (RESID).
      return Call<QVProc_PYKX_WAT>(w, site, f.list, vapour.X(), liquid.X(), Each(f.EFF1, components), f.T, f.P,
                                   Each(f.RESID, components));
    case Role::RigMurphree:
      return Call<QVProc_PYKX_MURPHREE_WAT>(w, site, f.list, vapour.X(), liquid.X(), Each(f.EFF1, components),
                                            Each(f.YIN, components), f.T, f.P, Each(f.RESID, components));
    case Role::RigWaterEquilibrium:
    case Role::LocWaterEquilibrium:
      return WaterVaporization(w, site, f, true);
    case Role::RigWaterMurphree:
    case Role::PolWaterMurphree:
    case Role::LocWaterMurphree:
      return WaterMurphree(w, site, f);

    case Role::PolDensity1:
    case Role::ProcDensity1Pol:
      return Call<QVProc_PDENS_MOL_LIQP>(w, site, f.list, f.T, f.P, liquid.X(), *f.polymer, L1.rho);
    case Role::PolEnthalpy1:
      return Call<QVProc_PENTH_MOL_LIQP>(w, site, f.list, f.T, f.P, liquid.X(), *f.polymer, L1.h);
    case Role::PolKValues1:
    case Role::ProcKValues1Pol:
      return Call<QVProc_PKVALUESP_MOL>(w, site, f.list, f.T, f.P, liquid.X(), *f.polymer, vapour.X(),
                                        Each(f.K1, components));
    case Role::PolKValuesWater:
    case Role::ProcKValuesWaterPol:
      return Call<QVProc_PKVALUESP_WAT>(w, site, f.list, f.T, f.P, liquid.X(), *f.polymer, vapour.X(), f.K1W,
                                        f.K2W);
    case Role::PolEntropy1:
    case Role::ProcEntropy1Pol:
      return props::PolymerLiquidEntropy(w, site, liquid, *f.polymer, *L1.s);
    case Role::PolEquilibrium:
      return PolymerVaporization(w, site, f);
    case Role::PolWaterEquilibrium:
      return WaterVaporization(w, site, f, false);
    case Role::PolNonCondensible:
      return ZeroOver(w, site, *f.noncondensibles, L1.x);
    case Role::PolNonVolatile:
      return ZeroOver(w, site, *f.nonvolatiles, V1.x);
    case Role::PolMurphree:
      return Murphree(w, site, f);

    case Role::LocEquilibrium:
    case Role::LocMurphree: {
      // One call per component, each the routine's residual term of liquid 1.
      QV_StringSetIter i(components);
      while (i.Next()) {
        const char* c = i.fv();
        if (role == Role::LocMurphree)
          Call<QVProc_PYKX_MURPHREEL>(w, site, f.list, V1.x(c), L1.x(c), f.EFF1(c), 0.0, f.YIN(c), f.T, f.P, c,
                                      f.DSID, 1, f.RESID(c));
        else
          Call<QVProc_PYKXL>(w, site, f.list, V1.x(c), L1.x(c), f.EFF1(c), 0.0, f.T, f.P, c, f.DSID, 1,
                             f.RESID(c));
      }
      return;
    }
    case Role::LocFit:
      return Call<QVProc_PFLASH2W_PAR>(w, site, f.list, f.T, f.P, liquid.X(), vapour.X(), L1.fraction, L2.fraction,
                                       Each(f.K1, components), f.K2W, L1.h, L2.h, V1.h, *L1.rhom, *L2.rhom, L1.rho,
                                       L2.rho, V1.rho, L1.mw, V1.mw, f.DSID);
    case Role::LocEnthalpyVap:
      return Call<QVProc_PENTH_MOL_VAPL>(w, site, nullptr, f.T, f.P, vapour.X(), f.DSID, V1.h);
    case Role::LocDensityVap:
      return Call<QVProc_PDENS_MOL_VAPL>(w, site, nullptr, f.T, f.P, f.DSID, V1.rho);
    case Role::LocEnthalpy1:
      return Call<QVProc_PENTH_MOL_LIQL>(w, site, nullptr, f.T, liquid.X(), f.DSID, 1, L1.h);
    case Role::LocMassDensity1:
      return Call<QVProc_PDENS_MASS_LIQL>(w, site, nullptr, f.T, f.DSID, 1, *L1.rhom);
    case Role::LocWeight1:
      return Call<QVProc_PMOLWEIGHTL>(w, site, nullptr, liquid.X(), f.DSID, L1.mw);
    case Role::LocEnthalpyWater:
      return Call<QVProc_PENTH_MOL_WATL>(w, site, nullptr, f.T, f.DSID, L2.h);
    case Role::LocMassDensityWater:
      return Call<QVProc_PDENS_MASS_WATL>(w, site, nullptr, f.T, f.DSID, *L2.rhom);
    case Role::LocWeightVap:
      return Call<QVProc_PMOLWEIGHTL>(w, site, nullptr, vapour.X(), f.DSID, V1.mw);
    case Role::LocKValues1:
      return Call<QVProc_PKVALUESL>(w, site, nullptr, f.T, f.P, f.DSID, 1, Each(f.K1, components));
    case Role::LocK1W: {
      QV_StringSetIter i(WaterSet(f));
      while (i.Next()) w.Eq(site, V(f.K1W) - V(f.K1(i.fv())));
      return;
    }
    case Role::LocKValuesWater:
      return Call<QVProc_PKVALUES_WATL>(w, site, nullptr, f.T, f.P, f.DSID, f.K2W);
    case Role::LocEntropyFit1:
      return props::LiquidEntropyFit(w, site, liquid, *f.dsidLiqEntropy);
    case Role::LocEntropyFitWater:
      return props::WaterEntropyFit(w, site, water, *f.dsidWatEntropy);
    case Role::LocEntropyFitVap:
      return props::VapourEntropyFit(w, site, vapour, *f.dsidVapEntropy);
    case Role::LocEntropyVap:
      return props::LocalVapourEntropy(w, site, vapour, *f.dsidVapEntropy, *V1.s);
    case Role::LocEntropy1:
      return props::LocalLiquidEntropy(w, site, liquid, *f.dsidLiqEntropy, *L1.s);
    case Role::LocEntropyWater:
      return props::LocalWaterEntropy(w, site, water, *f.dsidWatEntropy, *L2.s);

    case Role::FlashPH:
    case Role::FlashPHPol:
      return FlashCall<QVProc_PFLASH3PH, QVProc_PFLASH3PHP>(w, site, f, f.P, f.H, f.T, V1.fraction,
                                                            vapour.X(), liquid.X(), water.X(), L2.fraction, V1.h,
                                                            L1.h, L2.h);
    case Role::FlashPV:
    case Role::FlashPVPol:
      return FlashCall<QVProc_PFLASH3PV, QVProc_PFLASH3PVP>(w, site, f, f.P, V1.fraction, f.T, vapour.X(),
                                                            liquid.X(), water.X(), L2.fraction, V1.h, L1.h, L2.h);
    case Role::FlashTV:
    case Role::FlashTVPol:
      return FlashCall<QVProc_PFLASH3TV, QVProc_PFLASH3TVP>(w, site, f, f.T, V1.fraction, f.P, vapour.X(),
                                                            liquid.X(), water.X(), L2.fraction, V1.h, L1.h, L2.h);
    case Role::FlashPT:
    case Role::FlashPTPol:
      return FlashCall<QVProc_PFLASH3, QVProc_PFLASH3P_MOL>(w, site, f, f.T, f.P, vapour.X(), liquid.X(),
                                                            water.X(), V1.fraction, L2.fraction, V1.h, L1.h, L2.h);
    case Role::kCount:
      return;
  }
}

// ---- walking the table ------------------------------------------------------------

// The rows one setting of the options walks. They are performed in the order
// of the model's list of equations: the free-water flashes order the same
// rows differently, so the order is the table's, not the code's.
class Walk {
 public:
  explicit Walk(const FreeWaterSites& sites) : sites_(sites) {}

  Walk& operator<<(std::initializer_list<Role> roles) {
    for (Role r : roles) {
      if (!sites_.Has(r)) continue;
      int k = count_++;
      for (; k > 0 && sites_.Ordinal(roles_[k - 1]) > sites_.Ordinal(r); --k) roles_[k] = roles_[k - 1];
      roles_[k] = r;
    }
    return *this;
  }

  void Run(Walker& w, const FreeWater& f) const {
    for (int k = 0; k < count_; ++k) Perform(w, f, roles_[k], sites_[roles_[k]]);
  }

 private:
  const FreeWaterSites& sites_;
  Role roles_[static_cast<int>(Role::kCount)];
  int count_ = 0;
};

// ---- checks -------------------------------------------------------------------------

// Every member of `set` is a component; otherwise the operation fails naming
// the member.
bool MembersAreComponents(Walker& w, const FreeWater& f, const QV_STRINGSET& set, const char* setName,
                          const QV_Containable& model, const char* containerId) {
  QV_StringSetIter i(set.fv());
  while (i.Next()) {
    if (f.Components().Contains(i.fv())) continue;
    w.Fail(kFaultResult, "%s: %s member \"%s\" is not a component of its component list",
           props::ModelLabel(model, containerId), setName, i.fv());
    return false;
  }
  return true;
}

// The equation forms index X2, Y, YIN and K1 by WATERID's text and hold
// every other component out of the free water: without the water in the list
// they would look up an element that does not exist.
bool WaterIsComponent(Walker& w, const FreeWater& f, const QV_Containable& model, const char* containerId) {
  const char* water = f.WATERID.fv();
  if (water != nullptr && f.Components().Contains(water)) return true;
  w.Fail(kFaultResult, "%s: WATERID \"%s\" is not a component of its component list",
         props::ModelLabel(model, containerId), water != nullptr ? water : "");
  return false;
}

// Every path divides free water's mass density by MWW.
bool WaterWeightIsPositive(Walker& w, const FreeWater& f, const QV_Containable& model, const char* containerId) {
  const double mww = f.MWW.Real();
  if (mww > 0.0 && std::isfinite(mww)) return true;
  w.Fail(kFaultResult, "%s: MWW is %g; free water's molar density divides by it, and it must be above 0",
         props::ModelLabel(model, containerId), mww);
  return false;
}

void EquationForms(Walker& w, const FreeWater& f, const FreeWaterSites& s, Form form, const QV_Containable& model,
                   const char* containerId) {
  Walk walk(s);
  walk << std::initializer_list<Role>{Role::Enthalpy, Role::Components, Role::FactorSum1, Role::FactorSumWater,
                                      Role::FreeWater};
  if (form == Form::Equation)
    walk << std::initializer_list<Role>{Role::Factor1, Role::FactorWater, Role::FactorVap, Role::UnitFactor};
  else
    walk << std::initializer_list<Role>{Role::Smooth1, Role::SmoothWater, Role::SmoothVap};
  const bool murphree = f.Murphree();
  if (props::IsRigorous(f.options.propmode)) {
    walk << std::initializer_list<Role>{Role::RigDensityVap,    Role::RigRelation1,     Role::RigRelationWater,
                                        Role::RigWeight1,       Role::RigWeightVap,     Role::RigEnthalpyVap,
                                        Role::RigDensityWater,  Role::RigEnthalpyWater, Role::RigEntropyVap,
                                        Role::RigEntropyWater};
    if (!f.Polymer()) {
      walk << std::initializer_list<Role>{Role::RigDensity1, Role::RigEnthalpy1, Role::RigKValues1,
                                          Role::RigKValuesWater, Role::RigEntropy1};
      if (murphree)
        walk << std::initializer_list<Role>{Role::RigMurphree, Role::RigWaterMurphree};
      else
        walk << std::initializer_list<Role>{Role::RigEquilibrium, Role::RigWaterEquilibrium};
    } else {
      walk << std::initializer_list<Role>{Role::PolDensity1, Role::PolEnthalpy1, Role::PolKValues1,
                                          Role::PolKValuesWater, Role::PolEntropy1};
      if (murphree) {
        walk << std::initializer_list<Role>{Role::PolMurphree, Role::PolWaterMurphree};
      } else {
        // These rows index X1 and Y by the sets' members.
        if (!MembersAreComponents(w, f, *f.noncondensibles, "NONCONDENSIBLES", model, containerId) ||
            !MembersAreComponents(w, f, *f.nonvolatiles, "NONVOLATILES", model, containerId))
          return;
        walk << std::initializer_list<Role>{Role::PolEquilibrium, Role::PolWaterEquilibrium,
                                            Role::PolNonCondensible, Role::PolNonVolatile};
      }
    }
  } else {
    if (murphree)
      walk << std::initializer_list<Role>{Role::LocMurphree, Role::LocWaterMurphree};
    else
      walk << std::initializer_list<Role>{Role::LocEquilibrium, Role::LocWaterEquilibrium};
    walk << std::initializer_list<Role>{Role::LocFit,          Role::LocEnthalpyVap,      Role::LocDensityVap,
                                        Role::LocEnthalpy1,    Role::LocMassDensity1,     Role::LocWeight1,
                                        Role::LocRelation1,    Role::LocEnthalpyWater,    Role::LocMassDensityWater,
                                        Role::LocRelationWater, Role::LocWeightVap,       Role::LocKValues1,
                                        Role::LocK1W,          Role::LocKValuesWater,     Role::LocEntropyFit1,
                                        Role::LocEntropyFitWater, Role::LocEntropyFitVap, Role::LocEntropyVap,
                                        Role::LocEntropy1,     Role::LocEntropyWater};
  }
  walk.Run(w, f);
}

void ProcedureForms(Walker& w, const FreeWater& f, const FreeWaterSites& s, Form form, const QV_Containable& model,
                    const char* containerId) {
  const bool polymer = f.Polymer();
  Walk walk(s);
  walk << std::initializer_list<Role>{Role::ProcFactor1, Role::ProcFactorWater, Role::ProcFactorVap, Role::ProcUnit};
  switch (form) {
    case Form::PH:
      walk << std::initializer_list<Role>{polymer ? Role::FlashPHPol : Role::FlashPH};
      break;
    case Form::PV:
      walk << std::initializer_list<Role>{Role::EnthalpyPV, polymer ? Role::FlashPVPol : Role::FlashPV};
      break;
    case Form::TV:
      walk << std::initializer_list<Role>{Role::EnthalpyTV, polymer ? Role::FlashTVPol : Role::FlashTV};
      break;
    case Form::PT:
      walk << std::initializer_list<Role>{Role::EnthalpyPT, polymer ? Role::FlashPTPol : Role::FlashPT};
      break;
    default:
      // No flash call: nothing then ties the phases to the feed. Said once
      // per structure.
      w.At(Walker::When::Counting, [&] {
        props::ReportUnmatchedOption(model, containerId, "FLASHBASIS", f.options.flashbasis.fv(),
                                     "\"Equation\", \"SmoothEquation\", \"ProcedurePH\", \"ProcedurePV\", "
                                     "\"ProcedureTV\" and \"Procedure\"",
                                     "the model has no flash equations");
      });
      break;
  }
  walk << std::initializer_list<Role>{Role::ProcDensityVap, Role::ProcDensityWater, Role::ProcRelation1,
                                      Role::ProcRelationWater, Role::ProcWeight1, Role::ProcWeightVap,
                                      Role::ProcEntropyVap, Role::ProcEntropyWater};
  if (polymer)
    walk << std::initializer_list<Role>{Role::ProcDensity1Pol, Role::ProcKValues1Pol, Role::ProcKValuesWaterPol,
                                        Role::ProcEntropy1Pol};
  else
    walk << std::initializer_list<Role>{Role::ProcDensity1, Role::ProcKValues1, Role::ProcKValuesWater,
                                        Role::ProcEntropy1};
  walk.Run(w, f);
}

}  // namespace

void DescribeFreeWater(Walker& w, const FreeWater& f, const FreeWaterSites& s, int firstGroup,
                       const QV_Containable& model, const char* containerId) {
  int group = firstGroup;
  w.Group(group++, [&] { Perform(w, f, Role::PhaseFractions, s[Role::PhaseFractions]); });
  w.Group(group++, [&] { Perform(w, f, Role::RequiredVF, s[Role::RequiredVF]); });
  if (s.Has(Role::EntropyBalance))
    w.Group(group++, [&] { Perform(w, f, Role::EntropyBalance, s[Role::EntropyBalance]); });
  w.Group(group++, [&] { Perform(w, f, Role::WaterWeight, s[Role::WaterWeight]); });
  w.Group(group, [&] {
    if (!WaterWeightIsPositive(w, f, model, containerId)) return;
    const Form form = FormOf(f.options.flashbasis);
    if (!IsEquationForm(form)) return ProcedureForms(w, f, s, form, model, containerId);
    if (WaterIsComponent(w, f, model, containerId)) EquationForms(w, f, s, form, model, containerId);
  });
}

}  // namespace flash
}  // namespace qv
