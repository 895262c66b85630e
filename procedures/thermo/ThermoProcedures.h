// The single-phase property procedures: rigorous, polymer, local-model and
// local-parameter densities, enthalpies, entropies and molar weights of the
// vapour, liquid and free-water phases. The vapour, molar-weight and
// enthalpy/density rows come first, then the liquid and free-water entropies
// and the liquid and water local-parameter fits.
#pragma once

#include "procedures/thermo/Declaration.h"

// clang-format off
#define QV_THERMO_PROCEDURES(X) \
  X(PDENS_MOL_VAP,   3, 1, 1, F, LIST,   "JT55IF_gpidvmx",   "gpp",       (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PENTH_MOL_VAP,   3, 1, 1, F, LIST,   "JT55IF_gpidvhx",   "gpp",       (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PENTR_MOL_VAP,   3, 1, 1, F, LIST,   "JT55IF_gpidvsx",   "gpp",       (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PDENS_MOL_LIQ,   3, 1, 1, F, LIST,   "JT55IF_gpidlmx",   "gpp",       (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PENTH_MOL_LIQ,   3, 1, 1, F, LIST,   "JT55IF_gpidlhx",   "gpp",       (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PDENS_MOL_WAT,   2, 1, 0, F, LIST,   "JT55IF_gpidlmw",   "gpp",       (QV_OPT_DERIVATIVES), VARS(1, 1), (0, 0, 0), (4, 4, 4)) \
  X(PENTH_MOL_WAT,   2, 1, 0, F, LIST,   "JT55IF_gpidlhw",   "gpp",       (QV_OPT_DERIVATIVES), VARS(1, 1), (0, 0, 0), (4, 4, 4)) \
  X(PMOLWEIGHT,      1, 1, 1, F, LIST,   "JT55IF_gpi0wx",    "gpp",       (), VARS(1), (1, 0), (4, 4)) \
  X(PDENS_MOL_VAPP,  6, 1, 2, F, LIST,   "JT55IF_gpipdenv",  "gpp",       (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4)) \
  X(PENTH_MOL_VAPP,  6, 1, 2, F, LIST,   "JT55IF_gpipenthv", "gpp",       (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4)) \
  X(PDENS_MOL_LIQP,  6, 1, 2, F, LIST,   "JT55IF_gpipden",   "gpp",       (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4)) \
  X(PENTH_MOL_LIQP,  6, 1, 2, F, LIST,   "JT55IF_gpipenth",  "gpp",       (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4)) \
  X(PDENS_MOL_VAPL,  3, 1, 0, F, NOLIST, "JT55IF_gppvmx",    "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1, 1), (0, 0, 0, 0), (4, 4, 4, 4)) \
  X(PENTH_MOL_VAPL,  4, 1, 1, F, NOLIST, "JT55IF_gppvex",    "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1, 1, 1), (0, 0, 1, 0, 0), (4, 4, 4, 4, 4)) \
  X(PENTR_MOL_VAPL,  4, 1, 1, F, NOLIST, "JT55IF_gppvsx",    "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1, 1, 1), (0, 0, 1, 0, 0), (4, 4, 4, 4, 4)) \
  X(PDENS_MASS_LIQL, 3, 1, 0, F, NOLIST, "JT55IF_gppldx",    "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1, 0), (0, 0, 0, 0), (4, 4, 2, 4)) \
  X(PENTH_MOL_LIQL,  4, 1, 1, F, NOLIST, "JT55IF_gpplex",    "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1, 1, 0), (0, 1, 0, 0, 0), (4, 4, 4, 2, 4)) \
  X(PDENS_MASS_WATL, 2, 1, 0, F, NOLIST, "JT55IF_gppwdx",    "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1), (0, 0, 0), (4, 4, 4)) \
  X(PENTH_MOL_WATL,  2, 1, 0, F, NOLIST, "JT55IF_gppwex",    "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1), (0, 0, 0), (4, 4, 4)) \
  X(PMOLWEIGHTL,     2, 1, 1, F, NOLIST, "JT55IF_gpp0wx",    "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1), (1, 0, 0), (4, 4, 4)) \
  X(PVAPOR_PAR,      3, 1, 1, F, LIST,   "JT55IF_gplvpr",    "QVPropMod", (QV_OPT_ALWAYS QV_OPT_PRESET QV_OPT_PRECALL QV_OPT_POSTCALL), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PVAP_ENTR_PAR,   3, 1, 1, F, LIST,   "JT55IF_gplvsp",    "QVPropMod", (QV_OPT_ALWAYS QV_OPT_PRESET QV_OPT_PRECALL QV_OPT_POSTCALL), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PENTR_MOL_LIQ,   3, 1, 1, F, LIST,   "JT55IF_gpidlsx",   "gpp",       (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PENTR_MOL_LIQP,  6, 1, 2, F, LIST,   "JT55IF_gpipent",   "gpp",       (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4)) \
  X(PENTR_MOL_WAT,   2, 1, 0, F, LIST,   "JT55IF_gpidlsw",   "gpp",       (QV_OPT_DERIVATIVES), VARS(1, 1), (0, 0, 0), (4, 4, 4)) \
  X(PENTR_MOL_LIQL,  3, 1, 1, F, NOLIST, "JT55IF_gpplsx",    "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1, 1), (0, 1, 0, 0), (4, 4, 4, 4)) \
  X(PENTR_MOL_WATL,  2, 1, 0, F, NOLIST, "JT55IF_gppwsx",    "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1), (0, 0, 0), (4, 4, 4)) \
  X(PLIQUID_PAR,     3, 1, 1, F, LIST,   "JT55IF_gpllpr",    "QVPropMod", (QV_OPT_ALWAYS QV_OPT_PRESET QV_OPT_PRECALL QV_OPT_POSTCALL), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PLIQ_ENTR_PAR,   3, 1, 1, F, LIST,   "JT55IF_gpllsp",    "QVPropMod", (QV_OPT_ALWAYS QV_OPT_PRESET QV_OPT_PRECALL QV_OPT_POSTCALL), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PWAT_ENTR_PAR,   2, 1, 0, F, LIST,   "JT55IF_gplwsp",    "QVPropMod", (QV_OPT_ALWAYS QV_OPT_PRESET QV_OPT_PRECALL QV_OPT_POSTCALL), VARS(1, 1), (0, 0, 0), (4, 4, 4))
// clang-format on

QV_DECLARE_PROCEDURES(QV_THERMO_PROCEDURES)
