// The flash of a vapour and two liquids. A three-phase flash model lists its
// sites once, in its own order, each row with the role the kit plays there;
// one walker goes down that list and states, at each row, what the role
// means under the options in force. Names, call numbers, groups and order are
// the model's; formulas, argument orders and branch tests are the kit's, so
// the flash, its external-reference form and its entropy form state the same
// equations from three tables.
//
// The blocks the walker uses (existence of each phase, the three-phase flash
// call, the local equilibrium of each liquid) are open to other flashes with
// a second liquid, the free-water flashes among them.
#pragma once

#include <cstdint>

#include "models/flash/kit/Flash.h"
#include "models/flash/kit/Table.h"

namespace qv {
namespace flash {

// What the kit does at a row.
enum class ThreePhaseRole : std::uint8_t {
  PhaseFractions,
  RequiredVF,
  EntropyBalance,
  Enthalpy,
  Components,
  FactorSum1,
  FactorSum2,
  Factor1,
  Factor2,
  FactorV,
  UnitFactor,
  Smooth1,
  Smooth2,
  SmoothV,
  StabilityFit,
  StabilityFitDamped,
  NoLock1,
  NoLock2,
  RigEquilibrium1,
  RigEquilibrium2,
  RigMurphree1,
  RigMurphree2,
  RigEnthalpyVap,
  RigEntropyVap,
  RigDensityVap,
  RigRelation1,
  RigRelation2,
  RigWeight1,
  RigWeight2,
  RigWeightVap,
  RigEnthalpy1,
  RigEntropy1,
  RigDensity1,
  RigEnthalpy2,
  RigEntropy2,
  RigDensity2,
  RigK1,
  RigK2,
  PolEnthalpy1,
  PolEntropy1,
  PolDensity1,
  PolEnthalpy2,
  PolEntropy2,
  PolDensity2,
  PolK1,
  PolK2,
  PolVaporization1,
  PolVaporization2,
  PolNonCondensible1,
  PolNonCondensible2,
  PolNonVolatile,
  PolMurphree1,
  PolMurphree2,
  PolDistribution,
  LocFit,
  LocFitDamped,
  LocEquilibrium1,
  LocEquilibrium2,
  LocMurphree1,
  LocMurphree2,
  LocEntropyFit1,
  LocEntropyFit2,
  LocEntropyFitVap,
  LocEnthalpyVap,
  LocEntropyVap,
  LocDensityVap,
  LocEnthalpy1,
  LocEntropy1,
  LocMassDensity1,
  LocWeight1,
  LocRelation1,
  LocEnthalpy2,
  LocEntropy2,
  LocMassDensity2,
  LocWeight2,
  LocRelation2,
  LocWeightVap,
  LocK1,
  LocK2,
  ProcFactor1,
  ProcFactor2,
  ProcFactorV,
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
  ProcDensity1,
  ProcK1,
  ProcEntropy1,
  ProcDensity2,
  ProcK2,
  ProcEntropy2,
  ProcDensity1Pol,
  ProcK1Pol,
  ProcEntropy1Pol,
  ProcDensity2Pol,
  ProcK2Pol,
  ProcEntropy2Pol,
  ProcDensityVap,
  ProcRelation1,
  ProcRelation2,
  ProcEntropyVap,
  ProcWeight1,
  ProcWeight2,
  ProcWeightVap,
  kCount
};

namespace three {
using R = ThreePhaseRole;
using namespace when;

// Which options walk each role, and the features it belongs to. The
// liquid-2 rows of the local equilibrium are walked in one loop with liquid
// 1's, the liquid-liquid distribution of a non-volatile component right
// after the NONVOLATILES rows.
constexpr RoleWhen<R> kWhen[] = {
    {R::PhaseFractions, kLead},
    {R::RequiredVF, kLead},
    {R::EntropyBalance, kLead, E},
    {R::Enthalpy, kHead},
    {R::Components, kHead},
    {R::FactorSum1, kHead},
    {R::FactorSum2, kHead},
    {R::Factor1, kEquation},
    {R::Factor2, kEquation},
    {R::FactorV, kEquation},
    {R::UnitFactor, kEquation},
    {R::Smooth1, kSmooth},
    {R::Smooth2, kSmooth},
    {R::SmoothV, kSmooth},
    {R::StabilityFit, Rig(Any, Any, Off, On)},
    {R::StabilityFitDamped, Rig(Any, Any, On, On)},
    {R::NoLock1, Rig(Any, Any, Any, Off)},
    {R::NoLock2, Rig(Any, Any, Any, Off)},
    {R::RigEquilibrium1, Rig(Off, Off)},
    {R::RigEquilibrium2, Rig(Off, Off)},
    {R::RigMurphree1, Rig(Off, On)},
    {R::RigMurphree2, Rig(Off, On)},
    {R::RigEnthalpyVap, Rig()},
    {R::RigEntropyVap, Rig(), E},
    {R::RigDensityVap, Rig()},
    {R::RigRelation1, Rig()},
    {R::RigRelation2, Rig()},
    {R::RigWeight1, Rig()},
    {R::RigWeight2, Rig()},
    {R::RigWeightVap, Rig()},
    {R::RigEnthalpy1, Rig(Off)},
    {R::RigEntropy1, Rig(Off), E},
    {R::RigDensity1, Rig(Off)},
    {R::RigEnthalpy2, Rig(Off)},
    {R::RigEntropy2, Rig(Off), E},
    {R::RigDensity2, Rig(Off)},
    {R::RigK1, Rig(Off)},
    {R::RigK2, Rig(Off)},
    {R::PolEnthalpy1, Rig(On), P},
    {R::PolEntropy1, Rig(On), EP},
    {R::PolDensity1, Rig(On), P},
    {R::PolEnthalpy2, Rig(On), P},
    {R::PolEntropy2, Rig(On), EP},
    {R::PolDensity2, Rig(On), P},
    {R::PolK1, Rig(On), P},
    {R::PolK2, Rig(On), P},
    {R::PolVaporization1, Rig(On, Off), P},
    {R::PolVaporization2, Rig(On, Off), P},
    {R::PolNonCondensible1, Rig(On, Off), P},
    {R::PolNonCondensible2, Rig(On, Off), P},
    {R::PolNonVolatile, Rig(On, Off), P},
    {R::PolMurphree1, Rig(On, On), P},
    {R::PolMurphree2, Rig(On, On), P},
    {R::PolDistribution, kPartner, P},
    {R::LocFit, Loc(Any, Off)},
    {R::LocFitDamped, Loc(Any, On)},
    {R::LocEquilibrium1, Loc(Off)},
    {R::LocEquilibrium2, kPartner},
    {R::LocMurphree1, Loc(On)},
    {R::LocMurphree2, kPartner},
    {R::LocEntropyFit1, Loc(), E},
    {R::LocEntropyFit2, Loc(), E},
    {R::LocEntropyFitVap, Loc(), E},
    {R::LocEnthalpyVap, Loc()},
    {R::LocEntropyVap, Loc(), E},
    {R::LocDensityVap, Loc()},
    {R::LocEnthalpy1, Loc()},
    {R::LocEntropy1, Loc(), E},
    {R::LocMassDensity1, Loc()},
    {R::LocWeight1, Loc()},
    {R::LocRelation1, Loc()},
    {R::LocEnthalpy2, Loc()},
    {R::LocEntropy2, Loc(), E},
    {R::LocMassDensity2, Loc()},
    {R::LocWeight2, Loc()},
    {R::LocRelation2, Loc()},
    {R::LocWeightVap, Loc()},
    {R::LocK1, Loc()},
    {R::LocK2, Loc()},
    {R::ProcFactor1, Proc()},
    {R::ProcFactor2, Proc()},
    {R::ProcFactorV, Proc()},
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
    {R::ProcDensity1, Proc(Off)},
    {R::ProcK1, Proc(Off)},
    {R::ProcEntropy1, Proc(Off), E},
    {R::ProcDensity2, Proc(Off)},
    {R::ProcK2, Proc(Off)},
    {R::ProcEntropy2, Proc(Off), E},
    {R::ProcDensity1Pol, Proc(On), P},
    {R::ProcK1Pol, Proc(On), P},
    {R::ProcEntropy1Pol, Proc(On), EP},
    {R::ProcDensity2Pol, Proc(On), P},
    {R::ProcK2Pol, Proc(On), P},
    {R::ProcEntropy2Pol, Proc(On), EP},
    {R::ProcDensityVap, Proc()},
    {R::ProcRelation1, Proc()},
    {R::ProcRelation2, Proc()},
    {R::ProcEntropyVap, Proc(), E},
    {R::ProcWeight1, Proc()},
    {R::ProcWeight2, Proc()},
    {R::ProcWeightVap, Proc()},
};
static_assert(InRoleOrder(kWhen), "one row per role, in the order of ThreePhaseRole");
}  // namespace three

constexpr unsigned FeaturesOf(ThreePhaseRole role) { return three::kWhen[static_cast<int>(role)].features; }
constexpr When WhenOf(ThreePhaseRole role) { return three::kWhen[static_cast<int>(role)].when; }

// The whole flash: the leading rows of the list (Phase_fractions,
// Required_VF and, with entropies, the entropy balance) each in a group of
// its own from firstGroup on, every other row in the group after them.
// `model` and `containerId` name the model in messages.
void DescribeThreePhase(Walker& w, const Flash& f, const RoleList<ThreePhaseRole>& list, int firstGroup,
                        const QV_Containable& model, const char* containerId);

// ---- blocks for flashes with a second liquid ------------------------------------

// The three-phase flash call of a procedure form: plain (with RIGOR) or
// polymer; outputs the lead variable(s) of the form, Y, X1, X2, VF (the
// flash at T and P), LF2, HV, HL1, HL2. Nothing for Form::None.
void ThreePhaseFlashCall(Walker& w, const Site& site, const Flash& f, Form form, bool polymer);

// The routines' equilibrium of one liquid with the vapour over the whole
// list, with the liquid's lock.
void RigorousEquilibrium(Walker& w, const Site& site, const Flash& f, const Phase& liquid, bool murphree);

// The key-component set {"0"} joined with KEYCOMPS.
QV_StrSetValue KeySet(const Flash& f);

}  // namespace flash
}  // namespace qv
