/*
 * Turns the rows of a free-water flash table into equations and procedure calls. DescribeFreeWater
 * checks the table, takes one reading of the options, and hands WalkTable a readiness check and an
 * action for each row. The action goes through PerformRow to Perform, a single switch from a row's
 * role to the equation or call it stands for. Roles that share a case compute the same thing and
 * differ in the options that walk them, which the header's kWhen table sets. Rows that concern the
 * free water alone work on the one-member set {WATERID}, so K2W and EFF2 can stay scalars.
 */
#include "models/flash/kit/FreeWater.h"

#include <cmath>
#include <cstdio>

#include "models/common/Messages.h"
#include "models/flash/kit/ThreePhase.h"
#include "procedures/equilibrium/EquilibriumProcedures.h"
#include "procedures/thermo/ThermoProcedures.h"

namespace qv {
namespace flash {

using formula::V;
using props::Call;
using props::Each;

namespace {
namespace kit_free_water {

// ---- what only the free water states ------------------------------------------

// The one member {WATERID}, built afresh.
QV_StrSetValue WaterSet(const FreeWater& fw) {
  // The set is filled from WATERID's text at the time of the call and returned by value, so
  // callers can iterate over it or subtract it without touching shared state.
  QV_StrSetValue water(static_cast<const char*>(nullptr));
  water += fw.WATERID.fv();
  return water;
}

// The water's vaporization equilibrium between the vapour and the free water
// with the product on the left: EFF2·K2W·X2(w) = Y(w).
void WaterVaporizationProductLeft(Walker& w, const Site& site, const FreeWater& fw) {
  // The set has one member, so the loop states one equation.
  QV_StringSetIter i(WaterSet(fw));
  while (i.Next()) {
    const char* c = i.fv();
    // The residual is EFF2·K2W·X2(w) − Y(w). With EFF2 = 1, K2W = 0.03 and X2(w) = 1 it vanishes
    // at Y(w) = 0.03.
    w.Eq(site, (V(fw.EFF2) * V(fw.K2W)) * V(fw.Water().x(c)) - V(fw.flash.vapour.x(c)));
  }
}

// ---- what each role computes ----------------------------------------------------

// The roles whose code is one procedure call at its site (PerformRow).
constexpr bool IsOneCall(FreeWaterRole role) {
  using R = FreeWaterRole;
  // This list and the switch in Perform are matched by hand. A role whose code changes from a call
  // to equations, or back, has to change here too, and the default branch keeps the compiler from
  // pointing out a new role that was left out.
  switch (role) {
    case R::Factor1:
    case R::ProcFactor1:
    case R::FactorWater:
    case R::ProcFactorWater:
    case R::FactorVap:
    case R::ProcFactorVap:
    case R::RigDensityVap:
    case R::ProcDensityVap:
    case R::RigWeight1:
    case R::ProcWeight1:
    case R::RigWeightVap:
    case R::ProcWeightVap:
    case R::RigEnthalpyVap:
    case R::RigDensityWater:
    case R::ProcDensityWater:
    case R::RigEnthalpyWater:
    case R::RigEntropyVap:
    case R::ProcEntropyVap:
    case R::RigEntropyWater:
    case R::ProcEntropyWater:
    case R::RigDensity1:
    case R::ProcDensity1:
    case R::RigEnthalpy1:
    case R::RigKValues1:
    case R::ProcKValues1:
    case R::RigKValuesWater:
    case R::ProcKValuesWater:
    case R::RigEntropy1:
    case R::ProcEntropy1:
    case R::RigEquilibrium:
    case R::RigMurphree:
    case R::PolDensity1:
    case R::ProcDensity1Pol:
    case R::PolEnthalpy1:
    case R::PolKValues1:
    case R::ProcKValues1Pol:
    case R::PolKValuesWater:
    case R::ProcKValuesWaterPol:
    case R::PolEntropy1:
    case R::ProcEntropy1Pol:
    case R::LocEnthalpyVap:
    case R::LocDensityVap:
    case R::LocEnthalpy1:
    case R::LocMassDensity1:
    case R::LocWeight1:
    case R::LocEnthalpyWater:
    case R::LocMassDensityWater:
    case R::LocWeightVap:
    case R::LocKValues1:
      return true;
    default:
      return false;
  }
}

// Relies on the model having the features of the role. The Pol roles and the roles ending in Pol
// need the polymer inputs that WithPolymer binds, and the entropy roles need the pointers that
// WithEntropy sets. Both stay null or empty after BindFreeWater alone, and several cases
// dereference them without a test. The features E, P and EP in kWhen mark the roles concerned.
void Perform(Walker& w, const FreeWater& fw, FreeWaterRole role, const Site& site) {
  const Flash& f = fw.flash;
  // These are the phases as the property routines take them, while V1, L1 and L2 below refer to
  // the flash's own variables.
  const props::Phase vapour = f.Vapour(), liquid = f.Liquid(), water = f.Of(fw.Water());
  const Phase& V1 = f.vapour;
  const Phase& L1 = f.liquid;
  const Phase& L2 = fw.Water();
  const JTValue& components = f.Components();
  // The free water's scalars as the equilibrium forms take an element.
  auto eff2 = [&fw](const char*) -> QV_VarParam& { return fw.EFF2; };
  // Murphree and Vaporization ask for a term by component name. The name is ignored here because
  // the set passed with these two holds just the water. The explicit reference return type makes
  // them hand on the model's own variable and not a copy.
  auto k2w = [&fw](const char*) -> QV_VarParam& { return fw.K2W; };
  switch (role) {
    case FreeWaterRole::PhaseFractions:
      return PhaseFractions(w, site, f);
    case FreeWaterRole::RequiredVF:
      return RequiredVapourFraction(w, site, f);
    case FreeWaterRole::EntropyBalance:
      return EntropyBalance(w, site, f);
    case FreeWaterRole::WaterWeight:
      // Holds the second liquid's molar weight at the global value: with MWW = 18.015 the residual
      // is zero at MWL2 = 18.015.
      return w.Eq(site, V(fw.MWW) - V(L2.mw));

    // One balance serves the general role and the PV, TV and PT procedure forms. PH has no such
    // role of its own, only its flash call.
    case FreeWaterRole::Enthalpy:
    case FreeWaterRole::EnthalpyPV:
    case FreeWaterRole::EnthalpyTV:
    case FreeWaterRole::EnthalpyPT:
      return EnthalpyBalance(w, site, f);
    case FreeWaterRole::Components:
      return ComponentBalances(w, site, f);
    case FreeWaterRole::FactorSum1:
      return FactorSum(w, site, f, L1);
    case FreeWaterRole::FactorSumWater:
      return FactorSum(w, site, f, L2);
    case FreeWaterRole::Factor1:
    case FreeWaterRole::ProcFactor1:
      return ExistenceCall(w, site, f, L1);
    case FreeWaterRole::FactorWater:
    case FreeWaterRole::ProcFactorWater:
      return ExistenceCall(w, site, f, L2);
    case FreeWaterRole::FactorVap:
    case FreeWaterRole::ProcFactorVap:
      return ExistenceCall(w, site, f, V1);
    case FreeWaterRole::UnitFactor:
    case FreeWaterRole::ProcUnit:
      return props::UnitFactor(w, site, f.ZFACTOR);
    case FreeWaterRole::Smooth1:
      return SmoothExistence(w, site, f, L1);
    case FreeWaterRole::SmoothWater:
      return SmoothExistence(w, site, f, L2);
    case FreeWaterRole::SmoothVap:
      return SmoothExistence(w, site, f, V1);
    case FreeWaterRole::FreeWater: {
      // Starts from the full list and takes the water out, so what is left gets X2 = 0. With
      // components WATER, N2 and BENZENE and WATERID "WATER", the rows fix X2(N2) and X2(BENZENE)
      // and leave X2(WATER) free. If WATERID were not in the list nothing would be taken out and
      // the whole of X2 would be zero, which WaterIsComponent rules out for the equation forms.
      QV_StrSetValue others(components);
      others -= WaterSet(fw);
      QV_StringSetIter i(others);
      while (i.Next()) props::Zero(w, site, L2.x(i.fv()));
      return;
    }

    case FreeWaterRole::RigDensityVap:
    case FreeWaterRole::ProcDensityVap:
      return Call<QVProc_PDENS_MOL_VAP>(w, site, f.list, f.T, f.P, vapour.X(), V1.rho);
    case FreeWaterRole::RigRelation1:
    case FreeWaterRole::LocRelation1:
    case FreeWaterRole::ProcRelation1:
      return props::MassDensityRelation(w, site, *L1.rhom, L1.mw, L1.rho);
    case FreeWaterRole::RigRelationWater:
    case FreeWaterRole::LocRelationWater:
    case FreeWaterRole::ProcRelationWater:
      // Free water's molar weight is MWW itself.
      return props::MassDensityRelation(w, site, *L2.rhom, fw.MWW, L2.rho);
    case FreeWaterRole::RigWeight1:
    case FreeWaterRole::ProcWeight1:
      return props::RigorousMolarWeight(w, site, liquid, L1.mw);
    case FreeWaterRole::RigWeightVap:
    case FreeWaterRole::ProcWeightVap:
      return props::RigorousMolarWeight(w, site, vapour, V1.mw);
    case FreeWaterRole::RigEnthalpyVap:
      return Call<QVProc_PENTH_MOL_VAP>(w, site, f.list, f.T, f.P, vapour.X(), V1.h);
    case FreeWaterRole::RigDensityWater:
    case FreeWaterRole::ProcDensityWater:
      // The water routines take no composition, since liquid 2 has one component; T and P are
      // enough.
      return Call<QVProc_PDENS_MOL_WAT>(w, site, f.list, f.T, f.P, L2.rho);
    case FreeWaterRole::RigEnthalpyWater:
      return Call<QVProc_PENTH_MOL_WAT>(w, site, f.list, f.T, f.P, L2.h);
    case FreeWaterRole::RigEntropyVap:
    case FreeWaterRole::ProcEntropyVap:
      return props::RigorousVapourEntropy(w, site, vapour, *V1.s);
    case FreeWaterRole::RigEntropyWater:
    case FreeWaterRole::ProcEntropyWater:
      return props::RigorousWaterEntropy(w, site, water, *L2.s);

    case FreeWaterRole::RigDensity1:
    case FreeWaterRole::ProcDensity1:
      return Call<QVProc_PDENS_MOL_LIQ>(w, site, f.list, f.T, f.P, liquid.X(), L1.rho);
    case FreeWaterRole::RigEnthalpy1:
      return Call<QVProc_PENTH_MOL_LIQ>(w, site, f.list, f.T, f.P, liquid.X(), L1.h);
    case FreeWaterRole::RigKValues1:
    case FreeWaterRole::ProcKValues1:
      return Call<QVProc_PKVALUES>(w, site, f.list, f.T, f.P, liquid.X(), vapour.X(), Each(f.K, components));
    case FreeWaterRole::RigKValuesWater:
    case FreeWaterRole::ProcKValuesWater:
      // One call yields both scalars, the water's K-value for liquid 1 and for the free water,
      // where the call above fills one K1 element per component.
      return Call<QVProc_PKVALUES_WAT>(w, site, f.list, f.T, f.P, liquid.X(), vapour.X(), fw.K1W, fw.K2W);
    case FreeWaterRole::RigEntropy1:
    case FreeWaterRole::ProcEntropy1:
      return props::RigorousLiquidEntropy(w, site, liquid, *L1.s);
    case FreeWaterRole::RigEquilibrium:
      // The routine's residual term of each component, fixed at 0 (RESID).
      return Call<QVProc_PYKX_WAT>(w, site, f.list, vapour.X(), liquid.X(), Each(f.EFF, components), f.T, f.P,
                                   Each(f.RESID, components));
    case FreeWaterRole::RigMurphree:
      return Call<QVProc_PYKX_MURPHREE_WAT>(w, site, f.list, vapour.X(), liquid.X(), Each(f.EFF, components),
                                            Each(f.YIN, components), f.T, f.P, Each(f.RESID, components));
    case FreeWaterRole::RigWaterEquilibrium:
    case FreeWaterRole::LocWaterEquilibrium:
      // The rigorous and local branches share this product-left form; the polymer branch states
      // its water equilibrium through Vaporization instead.
      return WaterVaporizationProductLeft(w, site, fw);
    case FreeWaterRole::RigWaterMurphree:
    case FreeWaterRole::PolWaterMurphree:
    case FreeWaterRole::LocWaterMurphree:
      // The rigorous, polymer and local branches all use this one equation, for the water only.
      // The other liquid's Murphree terms are separate rows over the component list.
      return Murphree(w, site, WaterSet(fw), V1.x, f.YIN, eff2, nullptr, k2w, L2.x);

    case FreeWaterRole::PolDensity1:
    case FreeWaterRole::ProcDensity1Pol:
      return Call<QVProc_PDENS_MOL_LIQP>(w, site, f.list, f.T, f.P, liquid.X(), *f.polymer, L1.rho);
    case FreeWaterRole::PolEnthalpy1:
      return Call<QVProc_PENTH_MOL_LIQP>(w, site, f.list, f.T, f.P, liquid.X(), *f.polymer, L1.h);
    case FreeWaterRole::PolKValues1:
    case FreeWaterRole::ProcKValues1Pol:
      return Call<QVProc_PKVALUESP_MOL>(w, site, f.list, f.T, f.P, liquid.X(), *f.polymer, vapour.X(),
                                        Each(f.K, components));
    case FreeWaterRole::PolKValuesWater:
    case FreeWaterRole::ProcKValuesWaterPol:
      return Call<QVProc_PKVALUESP_WAT>(w, site, f.list, f.T, f.P, liquid.X(), *f.polymer, vapour.X(), fw.K1W, fw.K2W);
    case FreeWaterRole::PolEntropy1:
    case FreeWaterRole::ProcEntropy1Pol:
      return props::PolymerLiquidEntropy(w, site, liquid, *f.polymer, *L1.s);
    case FreeWaterRole::PolEquilibrium: {
      // Over the components that are neither non-volatile nor
      // non-condensible.
      QV_StrSetValue volatiles(components);
      // With components A, B, C and D, A non-condensible and D non-volatile, only B and C get an
      // equilibrium equation. The rows below add X1(A) = 0 and Y(D) = 0, which again makes one
      // equation per component. That count holds as long as the two sets are disjoint parts of the
      // component list.
      volatiles -= f.nonvolatiles->fv();
      volatiles -= f.noncondensibles->fv();
      return Vaporization(w, site, volatiles, V1.x, ElementOf(f.EFF), nullptr, ElementOf(f.K), L1.x);
    }
    case FreeWaterRole::PolWaterEquilibrium:
      return Vaporization(w, site, WaterSet(fw), V1.x, eff2, nullptr, k2w, L2.x);
    case FreeWaterRole::PolNonCondensible: {
      // A non-condensible component stays out of liquid 1, so its X1 is set to zero in place of
      // the equilibrium equation it was left out of.
      QV_StringSetIter i(f.noncondensibles->fv());
      while (i.Next()) props::Zero(w, site, L1.x(i.fv()));
      return;
    }
    case FreeWaterRole::PolNonVolatile: {
      // The mirror case: a non-volatile component stays out of the vapour, so here it is Y that is
      // zero.
      QV_StringSetIter i(f.nonvolatiles->fv());
      while (i.Next()) props::Zero(w, site, V1.x(i.fv()));
      return;
    }
    case FreeWaterRole::PolMurphree:
      return Murphree(w, site, components, V1.x, f.YIN, ElementOf(f.EFF), nullptr, ElementOf(f.K), L1.x);

    case FreeWaterRole::LocEquilibrium:
    case FreeWaterRole::LocMurphree: {
      // One call per component, each the routine's residual term of liquid 1.
      QV_StringSetIter i(components);
      while (i.Next()) LocalEquilibrium(w, site, f, L1, i.fv(), role == FreeWaterRole::LocMurphree);
      return;
    }
    case FreeWaterRole::LocFit:
      // The call covers K1 and K2W but not K1W, which LocK1W obtains from K1. DSID is the last
      // argument here and is passed on by the local property calls that follow.
      return Call<QVProc_PFLASH2W_PAR>(w, site, f.list, f.T, f.P, liquid.X(), vapour.X(), L1.fraction, L2.fraction,
                                       Each(f.K, components), fw.K2W, L1.h, L2.h, V1.h, *L1.rhom, *L2.rhom, L1.rho,
                                       L2.rho, V1.rho, L1.mw, V1.mw, f.DSID);
    case FreeWaterRole::LocEnthalpyVap:
      // The local routines get a null component list and DSID instead, unlike the rigorous calls,
      // which pass f.list.
      return Call<QVProc_PENTH_MOL_VAPL>(w, site, nullptr, f.T, f.P, vapour.X(), f.DSID, V1.h);
    case FreeWaterRole::LocDensityVap:
      return Call<QVProc_PDENS_MOL_VAPL>(w, site, nullptr, f.T, f.P, f.DSID, V1.rho);
    case FreeWaterRole::LocEnthalpy1:
      return Call<QVProc_PENTH_MOL_LIQL>(w, site, nullptr, f.T, liquid.X(), f.DSID, 1, L1.h);
    case FreeWaterRole::LocMassDensity1:
      return Call<QVProc_PDENS_MASS_LIQL>(w, site, nullptr, f.T, f.DSID, 1, *L1.rhom);
    case FreeWaterRole::LocWeight1:
      return Call<QVProc_PMOLWEIGHTL>(w, site, nullptr, liquid.X(), f.DSID, L1.mw);
    case FreeWaterRole::LocEnthalpyWater:
      return Call<QVProc_PENTH_MOL_WATL>(w, site, nullptr, f.T, f.DSID, L2.h);
    case FreeWaterRole::LocMassDensityWater:
      return Call<QVProc_PDENS_MASS_WATL>(w, site, nullptr, f.T, f.DSID, *L2.rhom);
    case FreeWaterRole::LocWeightVap:
      return Call<QVProc_PMOLWEIGHTL>(w, site, nullptr, vapour.X(), f.DSID, V1.mw);
    case FreeWaterRole::LocKValues1:
      return Call<QVProc_PKVALUESL>(w, site, nullptr, f.T, f.P, f.DSID, 1, Each(f.K, components));
    case FreeWaterRole::LocK1W: {
      QV_StringSetIter i(WaterSet(fw));
      while (i.Next()) w.Eq(site, V(fw.K1W) - V(f.K(i.fv())));
      return;
    }
    case FreeWaterRole::LocKValuesWater:
      return Call<QVProc_PKVALUES_WATL>(w, site, nullptr, f.T, f.P, f.DSID, fw.K2W);
    case FreeWaterRole::LocEntropyFit1:
      return props::LiquidEntropyFit(w, site, liquid, *f.dsidLiqEntropy);
    case FreeWaterRole::LocEntropyFitWater:
      // The water's entropy set hangs on the second liquid itself, while those of the vapour and
      // liquid 1 are members of the flash.
      return props::WaterEntropyFit(w, site, water, *L2.entropySet);
    case FreeWaterRole::LocEntropyFitVap:
      return props::VapourEntropyFit(w, site, vapour, *f.dsidVapEntropy);
    case FreeWaterRole::LocEntropyVap:
      return props::LocalVapourEntropy(w, site, vapour, *f.dsidVapEntropy, *V1.s);
    case FreeWaterRole::LocEntropy1:
      return props::LocalLiquidEntropy(w, site, liquid, *f.dsidLiqEntropy, *L1.s);
    case FreeWaterRole::LocEntropyWater:
      return props::LocalWaterEntropy(w, site, water, *L2.entropySet, *L2.s);

    case FreeWaterRole::FlashPH:
    case FreeWaterRole::FlashPV:
    case FreeWaterRole::FlashTV:
    case FreeWaterRole::FlashPT:
    case FreeWaterRole::FlashPHPol:
    case FreeWaterRole::FlashPVPol:
    case FreeWaterRole::FlashTVPol:
    case FreeWaterRole::FlashPTPol:
      // The form comes from FLASHBASIS and the polymer choice from the flash, not from the role.
      // The role only decides whether the row is walked, so the conditions in kWhen must agree
      // with these options.
      return ThreePhaseFlashCall(w, site, f, FormOf(f.options.flashbasis), f.Polymer());
    // Not a role but the end marker. Naming it lets the switch do without a default, so a compiler
    // that warns about unhandled enumerators can report a new role that has no case here.
    case FreeWaterRole::kCount:
      return;
  }
}

// ---- checks -------------------------------------------------------------------------

// The equation forms index X2, Y, YIN and K1 by WATERID's text and hold
// every other component out of the free water: without the water in the list
// they would look up an element that does not exist.
bool WaterIsComponent(Walker& w, const FreeWater& f, const QV_Containable& model, const char* containerId) {
  const char* water = f.WATERID.fv();
  // The null test comes first so that Contains is never asked about a null name. A null WATERID
  // fails like an unlisted one and is printed as an empty string.
  if (water != nullptr && f.flash.Components().Contains(water)) return true;
  w.Fail(kFaultResult, "%s: WATERID \"%s\" is not a component of its component list",
         props::Label(model, containerId).text, water != nullptr ? water : "");
  return false;
}

// The list's member that the host resolves to water (WATER, H2O, its CAS
// number), as the flash routines find it; null where none is, and
// `unknown` where the host cannot tell for some member.
const char* ListedWater(const FreeWater& f, bool* unknown) {
  const JTValue& members = f.flash.Components();
  *unknown = false;
  // The first certain match ends the search, and doubts about earlier members are only remembered.
  // For answers no, unknown, yes the third member is returned with `unknown` true, so callers
  // should look at the pointer before the flag.
  for (int i = 0; i < members.SetSize(); ++i) {
    const QV_Water water = props::IsWater(members.String(i));
    if (water == QV_Water::kYes) return members.String(i);
    *unknown = *unknown || water == QV_Water::kUnknown;
  }
  return nullptr;
}

// The procedure forms hand the list to the flash routines, which have no
// free water to form without water in it.
bool WaterIsListed(Walker& w, const FreeWater& f, const QV_Containable& model, const char* containerId) {
  bool unknown = false;
  // Doubt counts in the model's favour: the check fails only if the host rules out every member.
  // An empty list fails too, as the loop leaves the flag false.
  if (ListedWater(f, &unknown) != nullptr || unknown) return true;
  w.Fail(kFaultResult,
         "%s: the component list has no WATER; the free-water flash routines form liquid 2 from it, so FLASHBASIS "
         "\"%s\" needs it in the list",
         props::Label(model, containerId).text, f.flash.options.flashbasis.fv());
  return false;
}

// The equation forms give the free water water's properties (MWW, the water
// routines) whatever WATERID names: another component solves, but not as
// itself. The procedure forms' routines form it from the list's water
// alone. Said once per structure.
void WarnIfWaterIdIsNotWater(Walker& w, const FreeWater& f, bool procedure, const QV_Containable& model,
                             const char* containerId) {
  // The texts are put together inside the callback, so the list is searched only when the callback
  // runs.
  w.At(Walker::When::Counting, [&] {
    const char* consequence = "the free-water liquid holds it with water's properties (MWW and the water routines)";
    // Declared outside the branch because `consequence` may point into it until the report is
    // made. snprintf cuts a long component name to fit and still ends the text with a null.
    char decanted[256];
    if (procedure) {
      bool unknown = false;
      const char* water = ListedWater(f, &unknown);
      // Names the member the routines will use, or plain "water" when the host could not identify
      // one.
      std::snprintf(decanted, sizeof decanted,
                    "the procedure forms' flash routines form the free-water liquid from %s whatever WATERID names",
                    water != nullptr ? water : "water");
      consequence = decanted;
    }
    // No test is made here of whether WATERID is water; its text is passed on for the report to
    // judge.
    props::ReportWaterIdNotWater(model, containerId, f.WATERID.fv(), consequence);
  });
}

// Every path divides free water's mass density by MWW.
bool WaterWeightIsPositive(Walker& w, const FreeWater& f, const QV_Containable& model, const char* containerId) {
  const double mww = f.MWW.Real();
  // The comparison already turns away zero, negative values and NaN. The finiteness test is there
  // for infinity, which would pass it and make the molar density zero.
  if (mww > 0.0 && std::isfinite(mww)) return true;
  w.Fail(kFaultResult, "%s: MWW is %g; free water's molar density divides by it, and it must be above 0",
         props::Label(model, containerId).text, mww);
  return false;
}

}  // namespace kit_free_water
}  // namespace

void DescribeFreeWater(Walker& w, const FreeWater& f, const RoleList<FreeWaterRole>& list, int firstGroup,
                       const QV_Containable& model, const char* containerId) {
  using namespace kit_free_water;
  // Nothing else is read or walked if the table itself has a problem.
  if (!TableIsSound(w, list.problem, model, containerId)) return;
  // Read once and used both by the checks and by the walk, so the branch tested in `ready` is the
  // branch whose rows are walked.
  const Now now = NowOf(f.flash);
  const auto ready = [&] {
    // The checks stop at the first failure. The molar weight comes first because it matters to
    // every form.
    if (!WaterWeightIsPositive(w, f, model, containerId) || !FlashIsReady(w, f.flash, now, model, containerId))
      return false;
    if (now.procedure) {
      // The procedure forms need water in the list but not WATERID, because their routines find
      // the water themselves. The equation forms below need WATERID in the list, whatever it
      // names, because they index arrays by it.
      if (!WaterIsListed(w, f, model, containerId)) return false;
    } else {
      if (!WaterIsComponent(w, f, model, containerId)) return false;
    }
    // Comes after the membership checks, so a model that fails them gets that error without this
    // warning on top. It has no effect on the result.
    WarnIfWaterIdIsNotWater(w, f, now.procedure, model, containerId);
    return FeedSumsToOne(w, f.flash, model, containerId);
  };
  WalkTable(w, list, now, firstGroup, ready, [&](FreeWaterRole role, const Site& site) {
    // The flag must describe what the closure does for the same role, which is why both are
    // derived from `role` at this one place.
    PerformRow(w, IsOneCall(role), site, [&] { Perform(w, f, role, site); });
  });
}

}  // namespace flash
}  // namespace qv
