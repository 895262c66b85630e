// What the three-phase flash models share besides their lists of equations:
// their member blocks with the registration beside each, the binding of a
// model's members to a Flash (owned members and external references alike),
// and their assignment statements.
#pragma once

#include <initializer_list>
#include <type_traits>
#include <utility>

#include "models/common/Assignments.h"
#include "models/common/Members.h"
#include "models/flash/kit/ThreePhase.h"
#include "models/flash/kit/TwoLiquids.h"
#include "models/flash/kit/TwoPhase.h"

// The global references every three-phase flash has, in name order.
#define QV_FLASH3_GLOBALS                            \
  QV_Global<QV_FLASHMODE> GLOBALFLASHBASIS;          \
  QV_Global<QV_FLASHSMOOTHTOL> GLOBALFLASHSMOOTHTOL; \
  QV_Global<QV_ONOFF> GLOBALLLSTABILITYCHECK;        \
  QV_Global<QV_ONOFF> GLOBALPROPDAMPING;             \
  QV_Global<QV_PROPERTYMODE> GLOBALPROPMODE;

// The stability check and the key components; the array is declared before
// its index set and registered after it.
#define QV_FLASH3_KEYS                                          \
  QV_ONOFF LLSTABILITYCHECK;                                    \
  QV_STRINGSET KEYCOMPS;                                        \
  QV_ARRAY_S<QV_STRINGPARAMETER, QV_STRINGPARAMETER> KEYCOMPSA; \
  QV_STRINGSET QV_KEYCOMPSA_SET1;                               \
  QV_LIQIDMETHODPARAM LIQIDMETHOD;
#define QV_FLASH3_KEYS_INIT LLSTABILITYCHECK(true), KEYCOMPS(true), QV_KEYCOMPSA_SET1(true), LIQIDMETHOD(true)

// The options of a flash that owns its stream, PROPMODE to LIQIDMETHOD.
#define QV_FLASH3_OPTIONS QV_TWO_LIQUID_OPTIONS QV_FLASH3_KEYS
#define QV_FLASH3_OPTIONS_INIT QV_TWO_LIQUID_OPTIONS_INIT, QV_FLASH3_KEYS_INIT

// The equilibrium arrays, locks, factors and identifier, EFF1 to DSID.
#define QV_FLASH3_EQUILIBRIUM                       \
  QV_ARRAY_S<QV_POS_SMALL, QV_POS_SMALL> EFF1;      \
  QV_ARRAY_S<QV_POS_SMALL, QV_POS_SMALL> EFF2;      \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> YIN; \
  QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE> RESID;           \
  QV_ARRAY_S<QV_K_VALUE, QV_K_VALUE> K1;            \
  QV_ARRAY_S<QV_K_VALUE, QV_K_VALUE> K2;            \
  QV_DENS_MASS_LIQ RHOML1;                          \
  QV_DENS_MASS_LIQ RHOML2;                          \
  QV_NOTYPE LOCK1;                                  \
  QV_NOTYPE LOCK2;                                  \
  QV_PHASEFACTOR VFACTOR;                           \
  QV_PHASEFACTOR L1FACTOR;                          \
  QV_PHASEFACTOR L2FACTOR;                          \
  QV_NOTYPE ZFACTOR;                                \
  QV_NOTYPE DSID;
#define QV_FLASH3_EQUILIBRIUM_INIT                                                                                    \
  RHOML1(true), RHOML2(true), LOCK1(true), LOCK2(true), VFACTOR(true), L1FACTOR(true), L2FACTOR(true), ZFACTOR(true), \
      DSID(true)

namespace qv {
namespace flash {

// QV_FLASH3_GLOBALS, then NONCONDENSIBLES and NONVOLATILES where the model
// has them.
template <class M>
void OwnThreePhaseGlobals(M& m) {
  props::RegisterGlobals(&m, {{m.GLOBALFLASHBASIS, "GLOBALFLASHBASIS"},
                              {m.GLOBALFLASHSMOOTHTOL, "GLOBALFLASHSMOOTHTOL"},
                              {m.GLOBALLLSTABILITYCHECK, "GLOBALLLSTABILITYCHECK"},
                              {m.GLOBALPROPDAMPING, "GLOBALPROPDAMPING"},
                              {m.GLOBALPROPMODE, "GLOBALPROPMODE"}});
}
template <class M>
void OwnGlobalSets(M& m) {
  props::RegisterGlobals(&m, {{m.NONCONDENSIBLES, "NONCONDENSIBLES"}, {m.NONVOLATILES, "NONVOLATILES"}});
}

template <class M>
void OwnThreePhaseKeys(M& m) {
  Own(&m, {{m.LLSTABILITYCHECK, "LLSTABILITYCHECK", "Check for liquid-liquid stability"},
           {m.KEYCOMPS, "KEYCOMPS", "Key components"},
           {m.QV_KEYCOMPSA_SET1, "QV_KEYCOMPSA_SET1"},
           {m.KEYCOMPSA, "KEYCOMPSA"},
           {m.LIQIDMETHOD, "LIQIDMETHOD", "Liquid phase identification method"}});
}

// QV_FLASH3_OPTIONS.
template <class M>
void OwnThreePhaseOptions(M& m) {
  OwnTwoLiquidOptions(m);
  OwnThreePhaseKeys(m);
}

// QV_FLASH3_EQUILIBRIUM.
template <class M>
void OwnThreePhaseEquilibrium(M& m) {
  Own(&m, {{m.EFF1, "EFF1", "Liquid 1 component efficiency"},
           {m.EFF2, "EFF2", "Liquid 2 component efficiency"},
           {m.YIN, "YIN"},
           {m.RESID, "RESID"},
           {m.K1, "K1"},
           {m.K2, "K2"},
           {m.RHOML1, "RHOML1"},
           {m.RHOML2, "RHOML2"},
           {m.LOCK1, "LOCK1"},
           {m.LOCK2, "LOCK2"},
           {m.VFACTOR, "VFACTOR"},
           {m.L1FACTOR, "L1FACTOR"},
           {m.L2FACTOR, "L2FACTOR"},
           {m.ZFACTOR, "ZFACTOR"},
           {m.DSID, "DSID"}});
}

template <class M, class = void>
struct HasPolymer : std::false_type {};
template <class M>
struct HasPolymer<M, std::void_t<decltype(std::declval<M&>().POLYMERPROP)>> : std::true_type {};

// KEYCOMPSA over its set; the arrays over the component list in the order
// the flashes size them (those an enclosing model lends are its to size);
// SFLOWC over SEGMENTS.
template <class M>
void SizeThreePhase(M& m) {
  m.KEYCOMPSA.SetDim(m.QV_KEYCOMPSA_SET1);
  QV_STRINGSET& components = *m.ComponentList();
  SizeIfOwned(m.X1, components);
  SizeIfOwned(m.X2, components);
  SizeIfOwned(m.Y, components);
  props::SizeOver(components, m.Z, m.EFF1, m.EFF2, m.YIN, m.RESID, m.K1, m.K2);
  if constexpr (HasPolymer<M>::value) m.SFLOWC.SetDim(m.SEGMENTS);
}

// The model's members as a Flash; liquid 2 is the routines' liquid 2.
template <class M>
Flash BindThreePhase(M& m) {
  Flash f{&m.ComponentList(),
          Ref(m.T),
          Ref(m.P),
          m.H,
          m.VFR,
          m.ZFACTOR,
          m.FLASHSMOOTHTOL,
          m.Z,
          Phase{Ref(m.VF), m.VFACTOR, Ref(m.Y), Ref(m.HV), Ref(m.RHOV), nullptr, Ref(m.MWV), nullptr},
          Phase{Ref(m.LF1), m.L1FACTOR, Ref(m.X1), Ref(m.HL1), m.RHOL1, &m.RHOML1, m.MWL1, nullptr, &m.K1, &m.EFF1,
                &m.LOCK1, 1},
          SecondLiquid::Of(Phase{Ref(m.LF2), m.L2FACTOR, Ref(m.X2), Ref(m.HL2), m.RHOL2, &m.RHOML2, m.MWL2, nullptr,
                                 &m.K2, &m.EFF2, &m.LOCK2, 2}),
          m.K1,
          m.EFF1,
          m.YIN,
          m.RESID,
          m.DSID,
          std::nullopt,
          nullptr,
          nullptr,
          Options{m.FLASHBASIS, m.PROPMODE, Ref(m.EFFTYPE), m.PROPDAMPING, nullptr}};
  if constexpr (HasPolymer<M>::value) {
    f.polymer.emplace(props::PolymerInputs{m.ZMOMC, m.SFLOWC, m.SEGMENTS, m.SMOMC});
    f.options.polymerprop = &m.POLYMERPROP;
    f.noncondensibles = GlobalSet(m.NONCONDENSIBLES);
    f.nonvolatiles = GlobalSet(m.NONVOLATILES);
  }
  f.rigor = &m.RIGOR;
  f.stabilityCheck = &m.LLSTABILITYCHECK;
  f.keycomps = &m.KEYCOMPS;
  f.keycompsa = &m.KEYCOMPSA;
  f.liqidmethod = &m.LIQIDMETHOD;
  return f;
}

// ---- assignments ----------------------------------------------------------------

// The key-component set {"0"} joined with KEYCOMPS, as statement `ordinal`
// in both passes around `statements` (which run once, in pass 0): pass 1
// sees the KEYCOMPS the statements left.
template <class M, class Statements>
void AroundKeySet(const Assigner& a, M& m, int ordinal, Statements statements) {
  for (int pass = 0; pass < 2; ++pass) {
    QV_StrSetValue keys("0");
    keys += m.KEYCOMPS.fv();
    a.InitialiseSet(m, m.QV_KEYCOMPSA_SET1, keys, ordinal, pass);
    if (pass == 0) statements();
  }
}

// KEYCOMPS := the empty set; KEYCOMPSA(i) := i for each key component.
template <class M>
void KeyStatements(const Assigner& a, M& m, int first) {
  a(m.KEYCOMPS, QV_SetValue(8), first);
  QV_StringSetIter i(m.KEYCOMPS.fv());
  while (i.Next())
    if (QV_Type* element = m.KEYCOMPSA.Find(i.fv())) a(*element, i.fv(), first + 1);
}

// EFF1, EFF2 fixed at 1 and RESID at 0, from statement `first` on.
template <class M>
void FixedThreePhaseTerms(const Assigner& a, M& m, const JTValue& components, int first) {
  props::FixEach(a, m.EFF1, components, first);
  props::EachValue(a, m.EFF1, components, 1.0, first + 1);
  props::FixEach(a, m.EFF2, components, first + 2);
  props::EachValue(a, m.EFF2, components, 1.0, first + 3);
  props::FixEach(a, m.RESID, components, first + 4);
  props::EachValue(a, m.RESID, components, 0.0, first + 5);
}

// The 31 statements of a flash that owns its stream.
template <class M>
void OwnedThreePhaseStatements(const Assigner& a, M& m) {
  props::AssignGlobals(a, 1, m.GLOBALFLASHBASIS, m.GLOBALFLASHSMOOTHTOL, m.GLOBALLLSTABILITYCHECK, m.GLOBALPROPDAMPING,
                       m.GLOBALPROPMODE, m.NONCONDENSIBLES, m.NONVOLATILES);
  AroundKeySet(a, m, 8, [&] {
    const JTValue& components = m.ComponentList().fv();
    props::Copy(a, m.PROPMODE, *m.GLOBALPROPMODE, 9);
    a(m.EFFTYPE, "Vaporization", 10);
    props::Copy(a, m.FLASHBASIS, *m.GLOBALFLASHBASIS, 11);
    a(m.RIGOR, "FULL", 12);
    props::Copy(a, m.PROPDAMPING, *m.GLOBALPROPDAMPING, 13);
    props::Copy(a, m.FLASHSMOOTHTOL, *m.GLOBALFLASHSMOOTHTOL, 14);
    props::Copy(a, m.LLSTABILITYCHECK, *m.GLOBALLLSTABILITYCHECK, 15);
    KeyStatements(a, m, 16);
    props::Uniform(a, m.X1, components, 18);
    props::Uniform(a, m.X2, components, 19);
    props::Uniform(a, m.Y, components, 20);
    props::Uniform(a, m.Z, components, 21);
    TwoLiquidFractionBounds(a, m.VFR, 22);
    FixedThreePhaseTerms(a, m, components, 24);
    a(m.POLYMERPROP, "No", 30);
    // One rule with the equations: anything but "No" is the polymer path,
    // and polymer properties are rigorous.
    PolymerRule(a, m.POLYMERPROP, m.PROPMODE, 31);
  });
}

}  // namespace flash
}  // namespace qv
