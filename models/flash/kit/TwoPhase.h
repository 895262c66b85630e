// What the two-phase flash models share besides the equations: their member
// blocks with the registration beside each, the binding of a model's members
// to a Flash (an owned member or an external reference alike), the roles of
// their rows with the options that walk each, and their assignment
// statements.
#pragma once

#include <cstdint>

#include "models/common/Assignments.h"
#include "models/common/Members.h"
#include "models/flash/kit/Flash.h"
#include "models/flash/kit/Table.h"

// The six global references of every two-phase flash, in name order.
#define QV_FLASH2_GLOBALS                            \
  QV_Global<QV_FLASHMODE> GLOBALFLASHBASIS;          \
  QV_Global<QV_FLASHSMOOTHTOL> GLOBALFLASHSMOOTHTOL; \
  QV_Global<QV_ONOFF> GLOBALPROPDAMPING;             \
  QV_Global<QV_PROPERTYMODE> GLOBALPROPMODE;         \
  QV_Global<QV_STRINGSET> NONCONDENSIBLES;           \
  QV_Global<QV_STRINGSET> NONVOLATILES;

// The stream and phase variables of a flash that owns them all, PROPMODE to
// RESID, in declaration order.
#define QV_FLASH2_STREAM                            \
  QV_PROPERTYMODE PROPMODE;                         \
  QV_EFFICTYPE EFFTYPE;                             \
  QV_FLASHMODE FLASHBASIS;                          \
  QV_ONOFF PROPDAMPING;                             \
  QV_FLASHSMOOTHTOL FLASHSMOOTHTOL;                 \
  QV_TEMPERATURE T;                                 \
  QV_PRESSURE P;                                    \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X;   \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Y;   \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Z;   \
  QV_LIQFRACTION LF;                                \
  QV_VAPFRACTION VF;                                \
  QV_VAPFRACTION VFR;                               \
  QV_ENTH_MOL H;                                    \
  QV_ENTH_MOL_LIQ HL;                               \
  QV_ENTH_MOL_VAP HV;                               \
  QV_DENS_MOL_LIQ RHOL;                             \
  QV_DENS_MOL_VAP RHOV;                             \
  QV_MOLWEIGHT MWL;                                 \
  QV_MOLWEIGHT MWV;                                 \
  QV_ARRAY_S<QV_POS_SMALL, QV_POS_SMALL> EFF;       \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> YIN; \
  QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE> RESID;
#define QV_FLASH2_STREAM_INIT                                                                                 \
  PROPMODE(true), EFFTYPE(true), FLASHBASIS(true), PROPDAMPING(true), FLASHSMOOTHTOL(true), T(true), P(true), \
      LF(true), VF(true), VFR(true), H(true), HL(true), HV(true), RHOL(true), RHOV(true), MWL(true), MWV(true)

// The phase factors and identifiers after the K-values and the liquid mass
// density (K, RHOML, VFACTOR, LFACTOR, ZFACTOR, DSID).
#define QV_FLASH2_FACTORS               \
  QV_ARRAY_S<QV_K_VALUE, QV_K_VALUE> K; \
  QV_DENS_MASS_LIQ RHOML;               \
  QV_PHASEFACTOR VFACTOR;               \
  QV_PHASEFACTOR LFACTOR;               \
  QV_NOTYPE ZFACTOR;                    \
  QV_NOTYPE DSID;
#define QV_FLASH2_FACTORS_INIT RHOML(true), VFACTOR(true), LFACTOR(true), ZFACTOR(true), DSID(true)

namespace qv {
namespace flash {

// A member as the equations see it: an owned one itself, an external
// reference the enclosing model's property it is linked to.
template <class T>
T& Ref(T& member) {
  return member;
}
template <class T>
T& Ref(QV_External<T>& reference) {
  return *reference;
}

template <class M>
void OwnTwoPhaseGlobals(M& m) {
  props::RegisterGlobals(&m, {{m.GLOBALFLASHBASIS, "GLOBALFLASHBASIS"},
                              {m.GLOBALFLASHSMOOTHTOL, "GLOBALFLASHSMOOTHTOL"},
                              {m.GLOBALPROPDAMPING, "GLOBALPROPDAMPING"},
                              {m.GLOBALPROPMODE, "GLOBALPROPMODE"},
                              {m.NONCONDENSIBLES, "NONCONDENSIBLES"},
                              {m.NONVOLATILES, "NONVOLATILES"}});
}

// QV_FLASH2_STREAM.
template <class M>
void OwnTwoPhaseStream(M& m) {
  Own(&m, {{m.PROPMODE, "PROPMODE", "Property calculation method"},
           {m.EFFTYPE, "EFFTYPE", "Efficiency type"},
           {m.FLASHBASIS, "FLASHBASIS", "Basis for solving flash"},
           {m.PROPDAMPING, "PROPDAMPING", "Local property damping flag"},
           {m.FLASHSMOOTHTOL, "FLASHSMOOTHTOL", "Tolerance for SmoothEquation Flash"},
           {m.T, "T"},
           {m.P, "P"},
           {m.X, "X"},
           {m.Y, "Y"},
           {m.Z, "Z"},
           {m.LF, "LF"},
           {m.VF, "VF"},
           {m.VFR, "VFR"},
           {m.H, "H"},
           {m.HL, "HL"},
           {m.HV, "HV"},
           {m.RHOL, "RHOL"},
           {m.RHOV, "RHOV"},
           {m.MWL, "MWL"},
           {m.MWV, "MWV"},
           {m.EFF, "EFF", "Component VLE efficiency"},
           {m.YIN, "YIN"},
           {m.RESID, "RESID"}});
}

// QV_FLASH2_FACTORS.
template <class M>
void OwnTwoPhaseFactors(M& m) {
  Own(&m, {{m.K, "K"},
           {m.RHOML, "RHOML"},
           {m.VFACTOR, "VFACTOR"},
           {m.LFACTOR, "LFACTOR"},
           {m.ZFACTOR, "ZFACTOR"},
           {m.DSID, "DSID"}});
}

// An array the model owns is sized over the set; an enclosing model sizes
// the arrays it lends.
template <class A>
void SizeIfOwned(A& array, QV_STRINGSET& set) {
  array.SetDim(set);
}
template <class A>
void SizeIfOwned(QV_External<A>&, QV_STRINGSET&) {}

// The arrays over the component list in the order every two-phase flash
// sizes them, then SFLOWC over SEGMENTS.
template <class M>
void SizeTwoPhase(M& m) {
  QV_STRINGSET& components = *m.ComponentList();
  SizeIfOwned(m.X, components);
  SizeIfOwned(m.Y, components);
  props::SizeOver(components, m.Z, m.EFF, m.YIN, m.RESID, m.K);
  m.SFLOWC.SetDim(m.SEGMENTS);
}

// The model's members as a Flash.
template <class M>
Flash BindTwoPhase(M& m) {
  QV_STRINGPARAMETER& effType = Ref(m.EFFTYPE);
  const Phase liquid{Ref(m.LF), m.LFACTOR, Ref(m.X), Ref(m.HL), m.RHOL, &m.RHOML, m.MWL, nullptr};
  return Flash{&m.ComponentList(),
               Ref(m.T),
               Ref(m.P),
               m.H,
               m.VFR,
               m.ZFACTOR,
               m.FLASHSMOOTHTOL,
               m.Z,
               Phase{Ref(m.VF), m.VFACTOR, Ref(m.Y), Ref(m.HV), Ref(m.RHOV), nullptr, Ref(m.MWV), nullptr},
               liquid,
               SecondLiquid::None(liquid),
               m.K,
               m.EFF,
               m.YIN,
               m.RESID,
               m.DSID,
               props::PolymerInputs{m.ZMOMC, m.SFLOWC, m.SEGMENTS, m.SMOMC},
               GlobalSet(m.NONCONDENSIBLES),
               GlobalSet(m.NONVOLATILES),
               Options{m.FLASHBASIS, m.PROPMODE, effType, m.PROPDAMPING, &m.POLYMERPROP}};
}

// ---- the list of equations ------------------------------------------------------

// What the kit does at a row of a two-phase flash.
enum class TwoPhaseRole : std::uint8_t {
  PhaseFractions,
  RequiredVF,
  EntropyBalance,
  Enthalpy,
  Components,
  FactorSum,
  FactorLiq,
  FactorVap,
  UnitFactor,
  SmoothLiq,
  SmoothVap,
  RigEnthalpyVap,
  RigDensityVap,
  RigRelation,
  RigWeightLiq,
  RigWeightVap,
  RigEntropyVap,
  RigEnthalpyLiq,
  RigDensityLiq,
  RigEntropyLiq,
  RigEquilibrium,
  RigMurphree,
  PolEnthalpyLiq,
  PolDensityLiq,
  PolEntropyLiq,
  PolKValues,
  PolEquilibrium,
  PolNonCondensible,
  PolNonVolatile,
  PolMurphree,
  LocFit,
  LocFitDamped,
  LocEquilibrium,
  LocMurphree,
  LocEnthalpyVap,
  LocDensityVap,
  LocEnthalpyLiq,
  LocMassDensityLiq,
  LocWeightLiq,
  LocRelation,
  LocWeightVap,
  LocKValues,
  LocEntropyFitLiq,
  LocEntropyFitVap,
  LocEntropyVap,
  LocEntropyLiq,
  ProcFactorLiq,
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
  ProcDensityLiq,
  ProcKValues,
  ProcEntropyLiq,
  ProcDensityLiqPol,
  ProcKValuesPol,
  ProcEntropyLiqPol,
  ProcDensityVap,
  ProcRelation,
  ProcWeightLiq,
  ProcWeightVap,
  ProcEntropyVap,
  kCount
};

namespace two {
using R = TwoPhaseRole;
using namespace when;

// Which options walk each role, and the features it belongs to.
constexpr RoleWhen<R> kWhen[] = {
    {R::PhaseFractions, kLead},
    {R::RequiredVF, kLead},
    {R::EntropyBalance, kLead, E},
    {R::Enthalpy, kHead},
    {R::Components, kHead},
    {R::FactorSum, kHead},
    {R::FactorLiq, kEquation},
    {R::FactorVap, kEquation},
    {R::UnitFactor, kEquation},
    {R::SmoothLiq, kSmooth},
    {R::SmoothVap, kSmooth},
    {R::RigEnthalpyVap, Rig()},
    {R::RigDensityVap, Rig()},
    {R::RigRelation, Rig()},
    {R::RigWeightLiq, Rig()},
    {R::RigWeightVap, Rig()},
    {R::RigEntropyVap, Rig(), E},
    {R::RigEnthalpyLiq, Rig(Off)},
    {R::RigDensityLiq, Rig(Off)},
    {R::RigEntropyLiq, Rig(Off), E},
    {R::RigEquilibrium, Rig(Off, Off)},
    {R::RigMurphree, Rig(Off, On)},
    {R::PolEnthalpyLiq, Rig(On), P},
    {R::PolDensityLiq, Rig(On), P},
    {R::PolEntropyLiq, Rig(On), EP},
    {R::PolKValues, Rig(On), P},
    {R::PolEquilibrium, Rig(On, Off), P},
    {R::PolNonCondensible, Rig(On, Off), P},
    {R::PolNonVolatile, Rig(On, Off), P},
    {R::PolMurphree, Rig(On, On), P},
    {R::LocFit, Loc(Any, Off)},
    {R::LocFitDamped, Loc(Any, On)},
    {R::LocEquilibrium, Loc(Off)},
    {R::LocMurphree, Loc(On)},
    {R::LocEnthalpyVap, Loc()},
    {R::LocDensityVap, Loc()},
    {R::LocEnthalpyLiq, Loc()},
    {R::LocMassDensityLiq, Loc()},
    {R::LocWeightLiq, Loc()},
    {R::LocRelation, Loc()},
    {R::LocWeightVap, Loc()},
    {R::LocKValues, Loc()},
    {R::LocEntropyFitLiq, Loc(), E},
    {R::LocEntropyFitVap, Loc(), E},
    {R::LocEntropyVap, Loc(), E},
    {R::LocEntropyLiq, Loc(), E},
    {R::ProcFactorLiq, Proc()},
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
    {R::ProcDensityLiq, Proc(Off)},
    {R::ProcKValues, Proc(Off)},
    {R::ProcEntropyLiq, Proc(Off), E},
    {R::ProcDensityLiqPol, Proc(On), P},
    {R::ProcKValuesPol, Proc(On), P},
    {R::ProcEntropyLiqPol, Proc(On), EP},
    {R::ProcDensityVap, Proc()},
    {R::ProcRelation, Proc()},
    {R::ProcWeightLiq, Proc()},
    {R::ProcWeightVap, Proc()},
    {R::ProcEntropyVap, Proc(), E},
};
static_assert(InRoleOrder(kWhen), "one row per role, in the order of TwoPhaseRole");
}  // namespace two

constexpr unsigned FeaturesOf(TwoPhaseRole role) { return two::kWhen[static_cast<int>(role)].features; }
constexpr When WhenOf(TwoPhaseRole role) { return two::kWhen[static_cast<int>(role)].when; }

// The whole two-phase flash: the leading rows of the list ("Phase_fractions",
// "Required_VF" and, with entropies, "Entr_constraint") each in a group of
// its own from firstGroup on, everything else in the group after. `model`
// and `containerId` name the model in messages.
void DescribeTwoPhase(Walker& w, const Flash& f, const RoleList<TwoPhaseRole>& list, int firstGroup,
                      const QV_Containable& model, const char* containerId);

// ---- assignments ----------------------------------------------------------------

// Polymer properties are always rigorous: PROPMODE := "Rigorous" unless
// POLYMERPROP is "No", the rule the equations apply.
inline void PolymerRule(const Assigner& a, const QV_STRINGPARAMETER& polymerprop, QV_STRINGPARAMETER& propmode,
                        int ordinal) {
  if (!props::IsPlain(polymerprop)) a(propmode, "Rigorous", ordinal);
}

// The globals (statements 1 to 6) and the options copied from them.
template <class M>
void TwoPhaseGlobals(const Assigner& a, M& m) {
  props::AssignGlobals(a, 1, m.GLOBALFLASHBASIS, m.GLOBALFLASHSMOOTHTOL, m.GLOBALPROPDAMPING, m.GLOBALPROPMODE,
                       m.NONCONDENSIBLES, m.NONVOLATILES);
}

// VFR's bounds, as integers, wider than its type's: the phase factors
// carry it outside 0 to 1.
inline void RequiredFractionBounds(const Assigner& a, QV_VarParam& vfr, int first) {
  a(vfr.LOWER(), -1, first);
  a(vfr.UPPER(), 2, first + 1);
}

// EFF fixed at 1 and RESID at 0, from statement `first` on.
template <class M>
void FixedEfficiencies(const Assigner& a, M& m, const JTValue& components, int first) {
  props::FixEach(a, m.EFF, components, first);
  props::EachValue(a, m.EFF, components, 1.0, first + 1);
}
template <class M>
void FixedTerms(const Assigner& a, M& m, const JTValue& components, int first) {
  props::FixEach(a, m.RESID, components, first);
  props::EachValue(a, m.RESID, components, 0.0, first + 1);
}

// POLYMERPROP := "No", SEGMENTS from the list and the polymer rule, from
// statement `first` on.
template <class M>
void PolymerStatements(const Assigner& a, M& m, int first) {
  a(m.POLYMERPROP, "No", first);
  props::SegmentsFromList(a, m.SEGMENTS, m.ComponentList(), first + 1);
  PolymerRule(a, m.POLYMERPROP, m.PROPMODE, first + 2);
}

// The 24 statements of a flash that owns its stream; statement 19 is the
// model's own (what it does with YIN).
template <class M, class Yin>
void OwnedFlashStatements(const Assigner& a, M& m, Yin yin) {
  const JTValue& components = m.ComponentList().fv();
  TwoPhaseGlobals(a, m);
  props::Copy(a, m.PROPMODE, *m.GLOBALPROPMODE, 7);
  a(m.EFFTYPE, "Vaporization", 8);
  props::Copy(a, m.FLASHBASIS, *m.GLOBALFLASHBASIS, 9);
  props::Copy(a, m.PROPDAMPING, *m.GLOBALPROPDAMPING, 10);
  props::Copy(a, m.FLASHSMOOTHTOL, *m.GLOBALFLASHSMOOTHTOL, 11);
  props::Uniform(a, m.X, components, 12);
  props::Uniform(a, m.Y, components, 13);
  props::Uniform(a, m.Z, components, 14);
  RequiredFractionBounds(a, m.VFR, 15);
  FixedEfficiencies(a, m, components, 17);
  yin(components, 19);
  FixedTerms(a, m, components, 20);
  PolymerStatements(a, m, 22);
}

}  // namespace flash
}  // namespace qv
