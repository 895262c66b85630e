// Members that several property and split models declare alike, each block
// beside its registration, so that the order of declaration and of
// registration is written once for all of them.
#pragma once

#include <initializer_list>

#include "identity/ModelIdentity.h"

// A single-phase model's head: the property mode with its global, T, P, the
// composition COMP (Y or X), the molar enthalpy H and molar density RHO of
// the phase (types HTYPE, RHOTYPE) and the molar weight MW.
#define QV_PHASE_MEMBERS(COMP, HTYPE, RHOTYPE)       \
  QV_Global<QV_PROPERTYMODE> GLOBALPROPMODE;         \
  QV_PROPERTYMODE PROPMODE;                          \
  QV_TEMPERATURE T;                                  \
  QV_PRESSURE P;                                     \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> COMP; \
  HTYPE H;                                           \
  RHOTYPE RHO;                                       \
  QV_MOLWEIGHT MW;
#define QV_PHASE_MEMBERS_INIT PROPMODE(true), T(true), P(true), H(true), RHO(true), MW(true)

// The split of a liquid into liquids 1 and 2: T, P, the compositions X1, X2
// and Z, the fractions LF1 and LF2, the molar enthalpies H, HL1, HL2, the
// liquids' molar densities and molar weights.
#define QV_LIQUID_SPLIT_MEMBERS                    \
  QV_TEMPERATURE T;                                \
  QV_PRESSURE P;                                   \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X1; \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X2; \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Z;  \
  QV_FRACTION LF1;                                 \
  QV_FRACTION LF2;                                 \
  QV_ENTH_MOL H;                                   \
  QV_ENTH_MOL_LIQ HL1;                             \
  QV_ENTH_MOL_LIQ HL2;                             \
  QV_DENS_MOL_LIQ RHOL1;                           \
  QV_DENS_MOL_LIQ RHOL2;                           \
  QV_MOLWEIGHT MWL1;                               \
  QV_MOLWEIGHT MWL2;
#define QV_LIQUID_SPLIT_MEMBERS_INIT                                                                           \
  T(true), P(true), LF1(true), LF2(true), H(true), HL1(true), HL2(true), RHOL1(true), RHOL2(true), MWL1(true), \
      MWL2(true)

// The polymer attributes, last in every model that has them: POLYMERPROP,
// the segments with the segment flows over them, and the moments.
#define QV_POLYMER_MEMBERS                     \
  QV_YESNO POLYMERPROP;                        \
  QV_STRINGSET SEGMENTS;                       \
  QV_ZMOM_MASS ZMOMC;                          \
  QV_ARRAY_S<QV_SEG_MASS, QV_SEG_MASS> SFLOWC; \
  QV_SMOM_MASS SMOMC;
#define QV_POLYMER_MEMBERS_INIT POLYMERPROP(true), SEGMENTS(true), ZMOMC(true), SMOMC(true)

namespace qv {
namespace props {

// Registers references to global parameters, each under its name, in the
// order given.
struct GlobalName {
  GlobalName(QV_GlobalBase& r, const char* n) : reference(r), name(n) {}
  QV_GlobalBase& reference;
  const char* name;
};
inline void RegisterGlobals(QV_Containable* owner, std::initializer_list<GlobalName> globals) {
  for (const GlobalName& g : globals) RegisterGlobal(g.reference, owner, g.name);
}

// QV_PHASE_MEMBERS, the composition under the name `composition`.
template <class M, class A>
void OwnPhase(M& m, A& x, const char* composition) {
  RegisterGlobal(m.GLOBALPROPMODE, &m, "GLOBALPROPMODE");
  Own(&m, {{m.PROPMODE, "PROPMODE", "Property calculation method"},
           {m.T, "T"},
           {m.P, "P"},
           {x, composition},
           {m.H, "H"},
           {m.RHO, "RHO"},
           {m.MW, "MW"}});
}

// The options of a split solved as a flash.
template <class M>
void OwnFlashOptions(M& m) {
  Own(&m, {{m.PROPMODE, "PROPMODE", "Physical property calculation method"},
           {m.FLASHBASIS, "FLASHBASIS", "Basis for solving flash"},
           {m.FLASHSMOOTHTOL, "FLASHSMOOTHTOL", "Tolerance for SmoothEquation Flash"}});
}

// QV_LIQUID_SPLIT_MEMBERS.
template <class M>
void OwnLiquidSplit(M& m) {
  Own(&m, {{m.T, "T"},
           {m.P, "P"},
           {m.X1, "X1"},
           {m.X2, "X2"},
           {m.Z, "Z"},
           {m.LF1, "LF1"},
           {m.LF2, "LF2"},
           {m.H, "H"},
           {m.HL1, "HL1"},
           {m.HL2, "HL2"},
           {m.RHOL1, "RHOL1"},
           {m.RHOL2, "RHOL2"},
           {m.MWL1, "MWL1"},
           {m.MWL2, "MWL2"}});
}

// QV_POLYMER_MEMBERS.
template <class M>
void OwnPolymer(M& m) {
  Own(&m, {{m.POLYMERPROP, "POLYMERPROP"},
           {m.SEGMENTS, "SEGMENTS"},
           {m.ZMOMC, "ZMOMC"},
           {m.SFLOWC, "SFLOWC"},
           {m.SMOMC, "SMOMC"}});
}

// Arrays sized over one set.
template <class... A>
void SizeOver(QV_STRINGSET& set, A&... arrays) {
  (arrays.SetDim(set), ...);
}

// A single-phase model's sizes: the composition over the component list and
// the segment flows over SEGMENTS, before the base's.
template <class M, class A>
void SizePhase(M& m, A& x) {
  x.SetDim(*m.ComponentList());
  m.SFLOWC.SetDim(m.SEGMENTS);
}

}  // namespace props
}  // namespace qv
