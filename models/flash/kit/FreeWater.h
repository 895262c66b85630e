// The free-water flash: a vapour, an organic liquid 1 and a liquid 2 that is
// free water, holding only the component WATERID names. Its K-values against
// the vapour (K1W for liquid 1, K2W for the free water) and its efficiency
// EFF2 are scalars, its molar weight is the global MWW, and its equilibrium
// with the vapour runs over the one member {WATERID}.
//
// The three free-water flash models state the same equations in three
// orders. Each lists its rows in its own table, each row with the role it
// plays; the kit knows what each role computes and which options walk it,
// and performs the rows in the order of the model's table. A model without
// entropies or a polymer path has none of their rows.
#pragma once

#include <cstdint>
#include <optional>

#include "models/common/Assignments.h"
#include "models/common/Members.h"
#include "models/flash/kit/Table.h"
#include "models/flash/kit/TwoLiquids.h"
#include "models/flash/kit/TwoPhase.h"

// The eight global references of the free-water flashes that own their
// stream, in name order.
#define QV_FLASH2W_GLOBALS                           \
  QV_Global<QV_FLASHMODE> GLOBALFLASHBASIS;          \
  QV_Global<QV_FLASHSMOOTHTOL> GLOBALFLASHSMOOTHTOL; \
  QV_Global<QV_ONOFF> GLOBALPROPDAMPING;             \
  QV_Global<QV_PROPERTYMODE> GLOBALPROPMODE;         \
  QV_Global<QV_REALPARAMETER> MWW;                   \
  QV_Global<QV_STRINGSET> NONCONDENSIBLES;           \
  QV_Global<QV_STRINGSET> NONVOLATILES;              \
  QV_Global<QV_STRINGPARAMETER> WATERID;

// The options and the stream of a flash that owns it, PROPMODE to VFR.
#define QV_FLASH2W_STREAM QV_TWO_LIQUID_OPTIONS QV_TWO_LIQUID_STREAM
#define QV_FLASH2W_STREAM_INIT QV_TWO_LIQUID_OPTIONS_INIT, QV_TWO_LIQUID_STREAM_INIT

// Efficiencies, equilibrium terms, K-values, mass densities, phase factors
// and the local set's identifier: EFF1 to DSID in every free-water flash.
#define QV_FLASH2W_EQUILIBRIUM                      \
  QV_ARRAY_S<QV_POS_SMALL, QV_POS_SMALL> EFF1;      \
  QV_POS_SMALL EFF2;                                \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> YIN; \
  QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE> RESID;           \
  QV_ARRAY_S<QV_K_VALUE, QV_K_VALUE> K1;            \
  QV_K_VALUE K1W;                                   \
  QV_K_VALUE K2W;                                   \
  QV_DENS_MASS_LIQ RHOML1;                          \
  QV_DENS_MASS_LIQ RHOML2;                          \
  QV_PHASEFACTOR VFACTOR;                           \
  QV_PHASEFACTOR L1FACTOR;                          \
  QV_PHASEFACTOR L2FACTOR;                          \
  QV_NOTYPE ZFACTOR;                                \
  QV_NOTYPE DSID;
#define QV_FLASH2W_EQUILIBRIUM_INIT                                                                            \
  EFF2(true), K1W(true), K2W(true), RHOML1(true), RHOML2(true), VFACTOR(true), L1FACTOR(true), L2FACTOR(true), \
      ZFACTOR(true), DSID(true)

namespace qv {
namespace flash {

// What the kit does at a row of a free-water flash.
enum class FreeWaterRole : std::uint8_t {
  PhaseFractions,
  RequiredVF,
  EntropyBalance,
  WaterWeight,
  Enthalpy,
  Components,
  FactorSum1,
  FactorSumWater,
  Factor1,
  FactorWater,
  FactorVap,
  UnitFactor,
  Smooth1,
  SmoothWater,
  SmoothVap,
  FreeWater,
  RigDensityVap,
  RigRelation1,
  RigRelationWater,
  RigWeight1,
  RigWeightVap,
  RigEnthalpyVap,
  RigDensityWater,
  RigEnthalpyWater,
  RigEntropyVap,
  RigEntropyWater,
  RigDensity1,
  RigEnthalpy1,
  RigKValues1,
  RigKValuesWater,
  RigEntropy1,
  RigEquilibrium,
  RigWaterEquilibrium,
  RigMurphree,
  RigWaterMurphree,
  PolDensity1,
  PolEnthalpy1,
  PolKValues1,
  PolKValuesWater,
  PolEntropy1,
  PolEquilibrium,
  PolWaterEquilibrium,
  PolNonCondensible,
  PolNonVolatile,
  PolMurphree,
  PolWaterMurphree,
  LocEquilibrium,
  LocWaterEquilibrium,
  LocMurphree,
  LocWaterMurphree,
  LocFit,
  LocEnthalpyVap,
  LocDensityVap,
  LocEnthalpy1,
  LocMassDensity1,
  LocWeight1,
  LocRelation1,
  LocEnthalpyWater,
  LocMassDensityWater,
  LocRelationWater,
  LocWeightVap,
  LocKValues1,
  LocK1W,
  LocKValuesWater,
  LocEntropyFit1,
  LocEntropyFitWater,
  LocEntropyFitVap,
  LocEntropyVap,
  LocEntropy1,
  LocEntropyWater,
  ProcFactor1,
  ProcFactorWater,
  ProcFactorVap,
  ProcUnit,
  FlashPH,
  FlashPHPol,
  EnthalpyPV,
  FlashPV,
  FlashPVPol,
  EnthalpyTV,
  FlashTV,
  FlashTVPol,
  EnthalpyPT,
  FlashPT,
  FlashPTPol,
  ProcDensityVap,
  ProcDensityWater,
  ProcRelation1,
  ProcRelationWater,
  ProcWeight1,
  ProcWeightVap,
  ProcEntropyVap,
  ProcEntropyWater,
  ProcDensity1,
  ProcKValues1,
  ProcKValuesWater,
  ProcEntropy1,
  ProcDensity1Pol,
  ProcKValues1Pol,
  ProcKValuesWaterPol,
  ProcEntropy1Pol,
  kCount
};

namespace water {
using R = FreeWaterRole;
using namespace when;

// Which options walk each role, and the features it belongs to.
constexpr RoleWhen<R> kWhen[] = {
    {R::PhaseFractions, kLead},
    {R::RequiredVF, kLead},
    {R::EntropyBalance, kLead, E},
    {R::WaterWeight, kLead},
    {R::Enthalpy, kHead},
    {R::Components, kHead},
    {R::FactorSum1, kHead},
    {R::FactorSumWater, kHead},
    {R::Factor1, kEquation},
    {R::FactorWater, kEquation},
    {R::FactorVap, kEquation},
    {R::UnitFactor, kEquation},
    {R::Smooth1, kSmooth},
    {R::SmoothWater, kSmooth},
    {R::SmoothVap, kSmooth},
    {R::FreeWater, kHead},
    {R::RigDensityVap, Rig()},
    {R::RigRelation1, Rig()},
    {R::RigRelationWater, Rig()},
    {R::RigWeight1, Rig()},
    {R::RigWeightVap, Rig()},
    {R::RigEnthalpyVap, Rig()},
    {R::RigDensityWater, Rig()},
    {R::RigEnthalpyWater, Rig()},
    {R::RigEntropyVap, Rig(), E},
    {R::RigEntropyWater, Rig(), E},
    {R::RigDensity1, Rig(Off)},
    {R::RigEnthalpy1, Rig(Off)},
    {R::RigKValues1, Rig(Off)},
    {R::RigKValuesWater, Rig(Off)},
    {R::RigEntropy1, Rig(Off), E},
    {R::RigEquilibrium, Rig(Off, Off)},
    {R::RigWaterEquilibrium, Rig(Off, Off)},
    {R::RigMurphree, Rig(Off, On)},
    {R::RigWaterMurphree, Rig(Off, On)},
    {R::PolDensity1, Rig(On), P},
    {R::PolEnthalpy1, Rig(On), P},
    {R::PolKValues1, Rig(On), P},
    {R::PolKValuesWater, Rig(On), P},
    {R::PolEntropy1, Rig(On), EP},
    {R::PolEquilibrium, Rig(On, Off), P},
    {R::PolWaterEquilibrium, Rig(On, Off), P},
    {R::PolNonCondensible, Rig(On, Off), P},
    {R::PolNonVolatile, Rig(On, Off), P},
    {R::PolMurphree, Rig(On, On), P},
    {R::PolWaterMurphree, Rig(On, On), P},
    {R::LocEquilibrium, Loc(Off)},
    {R::LocWaterEquilibrium, Loc(Off)},
    {R::LocMurphree, Loc(On)},
    {R::LocWaterMurphree, Loc(On)},
    {R::LocFit, Loc()},
    {R::LocEnthalpyVap, Loc()},
    {R::LocDensityVap, Loc()},
    {R::LocEnthalpy1, Loc()},
    {R::LocMassDensity1, Loc()},
    {R::LocWeight1, Loc()},
    {R::LocRelation1, Loc()},
    {R::LocEnthalpyWater, Loc()},
    {R::LocMassDensityWater, Loc()},
    {R::LocRelationWater, Loc()},
    {R::LocWeightVap, Loc()},
    {R::LocKValues1, Loc()},
    {R::LocK1W, Loc()},
    {R::LocKValuesWater, Loc()},
    {R::LocEntropyFit1, Loc(), E},
    {R::LocEntropyFitWater, Loc(), E},
    {R::LocEntropyFitVap, Loc(), E},
    {R::LocEntropyVap, Loc(), E},
    {R::LocEntropy1, Loc(), E},
    {R::LocEntropyWater, Loc(), E},
    {R::ProcFactor1, Proc()},
    {R::ProcFactorWater, Proc()},
    {R::ProcFactorVap, Proc()},
    {R::ProcUnit, Proc()},
    {R::FlashPH, Proc(Off, Form::PH)},
    {R::FlashPHPol, Proc(On, Form::PH), P},
    {R::EnthalpyPV, Proc(Any, Form::PV)},
    {R::FlashPV, Proc(Off, Form::PV)},
    {R::FlashPVPol, Proc(On, Form::PV), P},
    {R::EnthalpyTV, Proc(Any, Form::TV)},
    {R::FlashTV, Proc(Off, Form::TV)},
    {R::FlashTVPol, Proc(On, Form::TV), P},
    {R::EnthalpyPT, Proc(Any, Form::PT)},
    {R::FlashPT, Proc(Off, Form::PT)},
    {R::FlashPTPol, Proc(On, Form::PT), P},
    {R::ProcDensityVap, Proc()},
    {R::ProcDensityWater, Proc()},
    {R::ProcRelation1, Proc()},
    {R::ProcRelationWater, Proc()},
    {R::ProcWeight1, Proc()},
    {R::ProcWeightVap, Proc()},
    {R::ProcEntropyVap, Proc(), E},
    {R::ProcEntropyWater, Proc(), E},
    {R::ProcDensity1, Proc(Off)},
    {R::ProcKValues1, Proc(Off)},
    {R::ProcKValuesWater, Proc(Off)},
    {R::ProcEntropy1, Proc(Off), E},
    {R::ProcDensity1Pol, Proc(On), P},
    {R::ProcKValues1Pol, Proc(On), P},
    {R::ProcKValuesWaterPol, Proc(On), P},
    {R::ProcEntropy1Pol, Proc(On), EP},
};
static_assert(InRoleOrder(kWhen), "one row per role, in the order of FreeWaterRole");
}  // namespace water

constexpr unsigned FeaturesOf(FreeWaterRole role) { return water::kWhen[static_cast<int>(role)].features; }
constexpr When WhenOf(FreeWaterRole role) { return water::kWhen[static_cast<int>(role)].when; }

// A free-water flash: the kit's flash with the free water as its second
// liquid, and what only free water has: its K-values against the vapour for
// each liquid and its efficiency as scalars, its molar weight MWW and the
// name of its one component.
struct FreeWater {
  Flash flash;
  QV_VarParam& K1W;
  QV_VarParam& K2W;
  QV_VarParam& EFF2;
  QV_VarParam& MWW;
  QV_STRINGPARAMETER& WATERID;

  const Phase& Water() const { return *flash.second; }
};

// The whole free-water flash: "Phase_fractions" in firstGroup, "Required_VF"
// in the next, the entropy balance (where the model has one) and the water's
// molar weight each in a group of their own, everything else in the last
// group. `model` and `containerId` name the model in messages.
void DescribeFreeWater(Walker& w, const FreeWater& f, const RoleList<FreeWaterRole>& list, int firstGroup,
                       const QV_Containable& model, const char* containerId);

// ---- binding, members, assignments ------------------------------------------

// The model's members as a free-water flash, without a polymer path.
template <class M>
FreeWater BindFreeWater(M& m) {
  QV_STRINGPARAMETER& effType = Ref(m.EFFTYPE);
  FreeWater f{
      Flash{&m.ComponentList(),
            Ref(m.T),
            Ref(m.P),
            m.H,
            m.VFR,
            m.ZFACTOR,
            m.FLASHSMOOTHTOL,
            m.Z,
            Phase{Ref(m.VF), m.VFACTOR, Ref(m.Y), Ref(m.HV), Ref(m.RHOV), nullptr, Ref(m.MWV), nullptr},
            Phase{Ref(m.LF1), m.L1FACTOR, Ref(m.X1), Ref(m.HL1), m.RHOL1, &m.RHOML1, m.MWL1, nullptr},
            SecondLiquid::Of(Phase{Ref(m.LF2), m.L2FACTOR, Ref(m.X2), Ref(m.HL2), m.RHOL2, &m.RHOML2, m.MWL2, nullptr}),
            m.K1,
            m.EFF1,
            m.YIN,
            m.RESID,
            m.DSID,
            std::nullopt,
            nullptr,
            nullptr,
            Options{m.FLASHBASIS, m.PROPMODE, effType, m.PROPDAMPING, nullptr}},
      m.K1W,
      m.K2W,
      m.EFF2,
      *m.MWW,
      *m.WATERID};
  // The flash routines' liquid 2 is free water.
  f.flash.rigor = &m.RIGOR;
  f.flash.second->number = 2;
  return f;
}

// The polymer path of a model that has it: POLYMERPROP, the segment
// attributes and the global sets its vaporization rows read.
template <class M>
void WithPolymer(FreeWater& f, M& m) {
  f.flash.options.polymerprop = &m.POLYMERPROP;
  f.flash.polymer.emplace(props::PolymerInputs{m.ZMOMC, m.SFLOWC, m.SEGMENTS, m.SMOMC});
  f.flash.noncondensibles = GlobalSet(m.NONCONDENSIBLES);
  f.flash.nonvolatiles = GlobalSet(m.NONVOLATILES);
}

// The phase and mixture entropies and their local sets.
template <class M>
void WithEntropy(FreeWater& f, M& m) {
  f.flash.S = &m.S;
  f.flash.vapour.s = &m.SV;
  f.flash.liquid.s = &m.SL1;
  f.flash.second->s = &m.SL2;
  f.flash.dsidVapEntropy = &m.DSID_ENTR_VAP;
  f.flash.dsidLiqEntropy = &m.DSID_ENTR_LIQ1;
  f.flash.second->entropySet = &m.DSID_ENTR_WAT;
}

template <class M>
void OwnFreeWaterGlobals(M& m) {
  props::RegisterGlobals(&m, {{m.GLOBALFLASHBASIS, "GLOBALFLASHBASIS"},
                              {m.GLOBALFLASHSMOOTHTOL, "GLOBALFLASHSMOOTHTOL"},
                              {m.GLOBALPROPDAMPING, "GLOBALPROPDAMPING"},
                              {m.GLOBALPROPMODE, "GLOBALPROPMODE"},
                              {m.MWW, "MWW"},
                              {m.NONCONDENSIBLES, "NONCONDENSIBLES"},
                              {m.NONVOLATILES, "NONVOLATILES"},
                              {m.WATERID, "WATERID"}});
}

// QV_FLASH2W_STREAM.
template <class M>
void OwnFreeWaterStream(M& m) {
  OwnTwoLiquidOptions(m);
  OwnTwoLiquidStream(m);
}

// QV_FLASH2W_EQUILIBRIUM.
template <class M>
void OwnFreeWaterEquilibrium(M& m) {
  Own(&m, {{m.EFF1, "EFF1", "Liquid 1 component efficiency"},
           {m.EFF2, "EFF2", "Liquid 2 component efficiency"},
           {m.YIN, "YIN"},
           {m.RESID, "RESID"},
           {m.K1, "K1"},
           {m.K1W, "K1W"},
           {m.K2W, "K2W"},
           {m.RHOML1, "RHOML1"},
           {m.RHOML2, "RHOML2"},
           {m.VFACTOR, "VFACTOR"},
           {m.L1FACTOR, "L1FACTOR"},
           {m.L2FACTOR, "L2FACTOR"},
           {m.ZFACTOR, "ZFACTOR"},
           {m.DSID, "DSID"}});
}

// The arrays over the component list in the order every free-water flash
// sizes them (those an enclosing model lends excepted).
template <class M>
void SizeFreeWater(M& m) {
  QV_STRINGSET& components = *m.ComponentList();
  SizeIfOwned(m.X1, components);
  SizeIfOwned(m.X2, components);
  SizeIfOwned(m.Y, components);
  props::SizeOver(components, m.Z, m.EFF1, m.YIN, m.RESID, m.K1);
}

// From statement `first` on: the fraction bounds, MWL2 := MWW, EFF1 and EFF2
// fixed at 1, RESID fixed at 0.
template <class M>
void FreeWaterEquilibriumStatements(const Assigner& a, M& m, int first) {
  const JTValue& components = m.ComponentList().fv();
  TwoLiquidFractionBounds(a, m.VFR, first);
  props::Copy(a, m.MWL2, *m.MWW, first + 2);
  props::FixEach(a, m.EFF1, components, first + 3);
  props::EachValue(a, m.EFF1, components, 1.0, first + 4);
  a.Spec(m.EFF2, QV_SPEC_FIXED, first + 5);
  a(m.EFF2, 1.0, first + 6);
  props::FixEach(a, m.RESID, components, first + 7);
  props::EachValue(a, m.RESID, components, 0.0, first + 8);
}

// The 29 statements of a free-water flash that owns its stream.
template <class M>
void OwnedFreeWaterStatements(const Assigner& a, M& m) {
  const JTValue& components = m.ComponentList().fv();
  props::AssignGlobals(a, 1, m.GLOBALFLASHBASIS, m.GLOBALFLASHSMOOTHTOL, m.GLOBALPROPDAMPING, m.GLOBALPROPMODE, m.MWW,
                       m.NONCONDENSIBLES, m.NONVOLATILES, m.WATERID);
  props::Copy(a, m.PROPMODE, *m.GLOBALPROPMODE, 9);
  a(m.EFFTYPE, "Vaporization", 10);
  props::Copy(a, m.FLASHBASIS, *m.GLOBALFLASHBASIS, 11);
  a(m.RIGOR, "DECANT", 12);
  props::Copy(a, m.PROPDAMPING, *m.GLOBALPROPDAMPING, 13);
  props::Copy(a, m.FLASHSMOOTHTOL, *m.GLOBALFLASHSMOOTHTOL, 14);
  props::Uniform(a, m.X1, components, 15);
  props::Uniform(a, m.X2, components, 16);
  props::Uniform(a, m.Y, components, 17);
  props::Uniform(a, m.Z, components, 18);
  FreeWaterEquilibriumStatements(a, m, 19);
  a(m.POLYMERPROP, "No", 28);
  PolymerRule(a, m.POLYMERPROP, m.PROPMODE, 29);
}

}  // namespace flash
}  // namespace qv
