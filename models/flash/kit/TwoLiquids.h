// What the flashes with two liquids (three-phase and free-water) share in
// their members: the options, the stream and the phase properties of a
// flash that owns them, with the registration beside each, and the bounds
// of VFR.
#pragma once

#include "models/common/Assignments.h"
#include "models/common/Members.h"

// The options of a flash that owns them, PROPMODE to FLASHSMOOTHTOL.
#define QV_TWO_LIQUID_OPTIONS \
  QV_PROPERTYMODE PROPMODE;   \
  QV_EFFICTYPE EFFTYPE;       \
  QV_FLASHMODE FLASHBASIS;    \
  QV_STRINGPARAMETER RIGOR;   \
  QV_ONOFF PROPDAMPING;       \
  QV_FLASHSMOOTHTOL FLASHSMOOTHTOL;
#define QV_TWO_LIQUID_OPTIONS_INIT \
  PROPMODE(true), EFFTYPE(true), FLASHBASIS(true), RIGOR(true), PROPDAMPING(true), FLASHSMOOTHTOL(true)

// The stream of a flash that owns it, T to VFR.
#define QV_TWO_LIQUID_STREAM                       \
  QV_TEMPERATURE T;                                \
  QV_PRESSURE P;                                   \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X1; \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> X2; \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Y;  \
  QV_ARRAY_S<QV_MOLEFRACTION, QV_MOLEFRACTION> Z;  \
  QV_LIQFRACTION LF1;                              \
  QV_LIQFRACTION LF2;                              \
  QV_VAPFRACTION VF;                               \
  QV_VAPFRACTION VFR;
#define QV_TWO_LIQUID_STREAM_INIT T(true), P(true), LF1(true), LF2(true), VF(true), VFR(true)

// The phase properties of a flash that owns them, H to MWV.
#define QV_TWO_LIQUID_PHASES \
  QV_ENTH_MOL H;             \
  QV_ENTH_MOL_LIQ HL1;       \
  QV_ENTH_MOL_LIQ HL2;       \
  QV_ENTH_MOL_VAP HV;        \
  QV_DENS_MOL_LIQ RHOL1;     \
  QV_DENS_MOL_LIQ RHOL2;     \
  QV_DENS_MOL_VAP RHOV;      \
  QV_MOLWEIGHT MWL1;         \
  QV_MOLWEIGHT MWL2;         \
  QV_MOLWEIGHT MWV;
#define QV_TWO_LIQUID_PHASES_INIT \
  H(true), HL1(true), HL2(true), HV(true), RHOL1(true), RHOL2(true), RHOV(true), MWL1(true), MWL2(true), MWV(true)

namespace qv {
namespace flash {

// QV_TWO_LIQUID_OPTIONS.
template <class M>
void OwnTwoLiquidOptions(M& m) {
  Own(&m, {{m.PROPMODE, "PROPMODE", "Property calculation method"},
           {m.EFFTYPE, "EFFTYPE", "Efficiency type"},
           {m.FLASHBASIS, "FLASHBASIS", "Basis for solving flash"},
           {m.RIGOR, "RIGOR"},
           {m.PROPDAMPING, "PROPDAMPING", "Local property damping flag"},
           {m.FLASHSMOOTHTOL, "FLASHSMOOTHTOL", "Tolerance for SmoothEquation Flash"}});
}

// QV_TWO_LIQUID_STREAM.
template <class M>
void OwnTwoLiquidStream(M& m) {
  Own(&m, {{m.T, "T"},
           {m.P, "P"},
           {m.X1, "X1"},
           {m.X2, "X2"},
           {m.Y, "Y"},
           {m.Z, "Z"},
           {m.LF1, "LF1"},
           {m.LF2, "LF2"},
           {m.VF, "VF"},
           {m.VFR, "VFR"}});
}

// QV_TWO_LIQUID_PHASES.
template <class M>
void OwnTwoLiquidPhases(M& m) {
  Own(&m, {{m.H, "H"},
           {m.HL1, "HL1"},
           {m.HL2, "HL2"},
           {m.HV, "HV"},
           {m.RHOL1, "RHOL1"},
           {m.RHOL2, "RHOL2"},
           {m.RHOV, "RHOV"},
           {m.MWL1, "MWL1"},
           {m.MWL2, "MWL2"},
           {m.MWV, "MWV"}});
}

// VFR's bounds, as integers: -1 and 1001, the least and greatest value of
// Required_VF's right side with all factors between 0 and 1 (with both
// liquids absent the product of their factors carries it up to 1001).
inline void TwoLiquidFractionBounds(const Assigner& a, QV_VarParam& vfr, int first) {
  a(vfr.LOWER(), -1, first);
  a(vfr.UPPER(), 1001, first + 1);
}

}  // namespace flash
}  // namespace qv
