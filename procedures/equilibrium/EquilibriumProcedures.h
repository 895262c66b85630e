// The phase-equilibrium and flash procedures: vapour-liquid, liquid-liquid
// and liquid-free-water K-values, the phase factor, the equilibrium-efficiency
// residuals, the two- and three-phase flashes (plain and polymer forms) and
// the local-parameter fits of the flash and split models. Rows in the form of
// procedures/thermo/Declaration.h.
//
// No row marks an identifier input: the local-model procedures that take a
// DSID have their derivatives from the routine, and the fits return the
// identifier rather than take it.
#pragma once

#include "procedures/thermo/Declaration.h"

// clang-format off

// Vapour-liquid K-values: rigorous, polymer and local; the water pair of the
// free-water flashes returns K1W and K2W.
#define QV_KVALUE_PROCEDURES(X) \
  X(PKVALUES,       4, 1, 3, F, LIST,   "JT55IF_gpid0kx", "gpp",       (QV_OPT_DERIVATIVES), VARS(1, 1, 1, 1), (0, 0, 1, 1, 1), (4, 4, 4, 4, 4)) \
  X(PKVALUESL,      4, 1, 1, F, NOLIST, "JT55IF_gpp0kx",  "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1, 1, 0), (0, 0, 0, 0, 1), (4, 4, 4, 2, 4)) \
  X(PKVALUESP_MOL,  7, 1, 4, F, LIST,   "JT55IF_gpipkvl", "gpp",       (), VARS(1, 1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 1, 1), (4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PKVALUES_WAT,   4, 2, 2, F, LIST,   "JT55IF_gpikvw",  "gpp",       (), VARS(1, 1, 1, 1), (0, 0, 1, 1, 0, 0), (4, 4, 4, 4, 4, 4)) \
  X(PKVALUES_WATL,  3, 1, 0, F, NOLIST, "JT55IF_gpp0kw",  "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1, 1), (0, 0, 0, 0), (4, 4, 4, 4)) \
  X(PKVALUESP_WAT,  7, 2, 3, F, LIST,   "JT55IF_gpipkvw", "gpp",       (), VARS(1, 1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4, 4))

// Liquid-free-water (KLW) and liquid-liquid (K) distribution coefficients.
#define QV_SPLIT_KVALUE_PROCEDURES(X) \
  X(PKLWVALUES,      3, 1, 1, F, LIST,   "JT55IF_gpiklw",  "gpp",       (), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PKLWVALUESP,     6, 1, 2, F, LIST,   "JT55IF_gpipklw", "gpp",       (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4)) \
  X(PKLWVALUEL,      2, 1, 0, F, NOLIST, "JT55IF_gppklw",  "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1), (0, 0, 0), (4, 4, 4)) \
  X(PKLLVALUES,      4, 1, 3, F, LIST,   "JT55IF_gpidkll", "gpp",       (QV_OPT_DERIVATIVES), VARS(1, 1, 1, 1), (0, 0, 1, 1, 1), (4, 4, 4, 4, 4)) \
  X(PKLLVALUESP_MOL, 7, 1, 4, F, LIST,   "JT55IF_gpipkll", "gpp",       (), VARS(1, 1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 1, 1), (4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PKLLVALUESL,     2, 1, 1, F, NOLIST, "JT55IF_gppkll",  "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1), (0, 0, 1), (4, 4, 4))

// The phase-existence condition of one phase, bound to the model's ZFACTOR.
#define QV_PHASEFACTOR_PROCEDURES(X) \
  X(PPHASEFAC, 2, 1, 0, F, NOLIST, "JT55IF_spphasef", "QVPropMod", (QV_OPT_DERIVATIVES), VARS(1, 1), (0, 0, 0), (4, 4, 4))

// Efficiency-corrected equilibrium residuals: vaporization and Murphree, over
// all components, for the first liquid of a free-water flash, and per
// component from a local set (component name, DSID and liquid number are
// passed but never written back).
#define QV_EFFICIENCY_PROCEDURES(X) \
  X(PYKX,              6, 1, 4, F, LIST, "JT55IF_spykxD",          "QVPropMod", (QV_OPT_DERIVATIVES), VARS(1, 1, 1, 0, 1, 1), (1, 1, 1, 0, 0, 0, 1), (4, 4, 4, 4, 4, 4, 4)) \
  X(PYKX_MURPHREE,     7, 1, 5, F, LIST, "JT55IF_spykx_murphreeD", "QVPropMod", (QV_OPT_DERIVATIVES), VARS(1, 1, 1, 0, 1, 1, 1), (1, 1, 1, 0, 1, 0, 0, 1), (4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PYKX_WAT,          5, 1, 4, F, LIST, "JT55IF_spykxw",          "QVPropMod", (), VARS(1, 1, 1, 1, 1), (1, 1, 1, 0, 0, 1), (4, 4, 4, 4, 4, 4)) \
  X(PYKX_MURPHREE_WAT, 6, 1, 5, F, LIST, "JT55IF_spykx_murphreew", "QVPropMod", (), VARS(1, 1, 1, 1, 1, 1), (1, 1, 1, 1, 0, 0, 1), (4, 4, 4, 4, 4, 4, 4)) \
  X(PYKXL,             9, 1, 0, F, LIST, "JT55IF_spykxl",          "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1, 1, 0, 1, 1, 0, 0, 0), (0, 0, 0, 0, 0, 0, 0, 0, 0, 0), (4, 4, 4, 4, 4, 4, 5, 4, 2, 4)) \
  X(PYKX_MURPHREEL,   10, 1, 0, F, LIST, "JT55IF_spykx_murphreel", "QVPropMod", (QV_OPT_DERIVATIVES QV_OPT_ALWAYS), VARS(1, 1, 1, 0, 1, 1, 1, 0, 0, 0), (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), (4, 4, 4, 4, 4, 4, 4, 5, 4, 2, 4))

// Two-phase flashes at T-P, P-H, P-VF and T-VF; the polymer forms take ZMOMC,
// SFLOWC and SMOMC after Z. All preset their outputs.
#define QV_FLASH2_PROCEDURES(X) \
  X(PFLASH,     3, 5, 3, F, LIST, "JT55IF_gpi2fe",  "gpp", (QV_OPT_PRESET), VARS(1, 1, 1), (0, 0, 1, 1, 1, 0, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASHP_MOL, 6, 5, 4, F, LIST, "JT55IF_gpipfl2", "gpp", (QV_OPT_PRESET), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASHPH,   3, 6, 3, F, LIST, "JT55IF_gpi2ph",  "gpp", (QV_OPT_PRESET), VARS(1, 1, 1), (0, 0, 1, 0, 0, 1, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASHPHP,  6, 6, 4, F, LIST, "JT55IF_gpip2ph", "gpp", (QV_OPT_PRESET), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASHPV,   3, 5, 3, F, LIST, "JT55IF_gpi2pv",  "gpp", (QV_OPT_PRESET), VARS(1, 1, 1), (0, 0, 1, 0, 1, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASHPVP,  6, 5, 4, F, LIST, "JT55IF_gpip2pv", "gpp", (QV_OPT_PRESET), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASHTV,   3, 5, 3, F, LIST, "JT55IF_gpi2tv",  "gpp", (QV_OPT_PRESET), VARS(1, 1, 1), (0, 0, 1, 0, 1, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASHTVP,  6, 5, 4, F, LIST, "JT55IF_gpip2tv", "gpp", (QV_OPT_PRESET), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4))

// Three-phase flashes (also the free-water flashes, RIGOR "DECANT"): the plain
// forms take the string RIGOR after Z and preset their outputs; the polymer
// forms take the polymer attributes instead and preset nothing.
#define QV_FLASH3_PROCEDURES(X) \
  X(PFLASH3,      4, 8, 4, F, LIST, "JT55IF_gpi3fh",  "gpp", (QV_OPT_PRESET), VARS(1, 1, 1, 0), (0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0), (4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASH3P_MOL, 6, 8, 5, F, LIST, "JT55IF_gpipfl3", "gpp", (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASH3PH,    4, 9, 4, F, LIST, "JT55IF_gpi3ph",  "gpp", (QV_OPT_PRESET), VARS(1, 1, 1, 0), (0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0), (4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASH3PHP,   6, 9, 5, F, LIST, "JT55IF_gpip3ph", "gpp", (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASH3PV,    4, 8, 4, F, LIST, "JT55IF_gpi3pv",  "gpp", (QV_OPT_PRESET), VARS(1, 1, 1, 0), (0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0), (4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASH3PVP,   6, 8, 5, F, LIST, "JT55IF_gpip3pv", "gpp", (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASH3TV,    4, 8, 4, F, LIST, "JT55IF_gpi3tv",  "gpp", (QV_OPT_PRESET), VARS(1, 1, 1, 0), (0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0), (4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASH3TVP,   6, 8, 5, F, LIST, "JT55IF_gpip3tv", "gpp", (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4))

// Local-parameter fits of the flash and split models: each returns the
// identifier of its fitted set (and the liquid locks where key components
// are given), answers the pre- and post-call notifications and writes the
// real inputs the routine changed back into the model.
#define QV_FLASH_FIT_PROCEDURES(X) \
  X(PFLASH2_PAR,   13, 1, 3, F, LIST, "JT55IF_gpl2pf",   "QVPropMod", (QV_OPT_ALWAYS QV_OPT_PRESET QV_OPT_POSTSET QV_OPT_PRECALL QV_OPT_POSTCALL), \
    VARS(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0), \
    (0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0), \
    (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 4)) \
  X(PFLASH2W_PAR,  18, 1, 3, F, LIST, "JT55IF_gpl2pw",   "QVPropMod", (QV_OPT_POSTSET QV_OPT_PRECALL QV_OPT_POSTCALL), \
    VARS(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), \
    (0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), \
    (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PLWE_PAR,      13, 1, 1, F, LIST, "JT55IF_gpllwe",   "QVPropMod", (QV_OPT_POSTSET QV_OPT_PRECALL QV_OPT_POSTCALL), \
    VARS(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), \
    (0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), \
    (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PLLEKC_PAR,    17, 3, 4, F, LIST, "JT55IF_gplllekc", "QVPropMod", (QV_OPT_ALWAYS QV_OPT_PRESET QV_OPT_POSTSET QV_OPT_PRECALL QV_OPT_POSTCALL), \
    VARS(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1), \
    (0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0), \
    (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 4, 4, 4)) \
  X(PFLASH3KC_PAR, 23, 3, 6, F, LIST, "JT55IF_gpl3pfkc", "QVPropMod", (QV_OPT_ALWAYS QV_OPT_PRESET QV_OPT_POSTSET QV_OPT_PRECALL QV_OPT_POSTCALL), \
    VARS(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1), \
    (0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0), \
    (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 5, 5, 4, 4, 4))

#define QV_EQUILIBRIUM_PROCEDURES(X) \
  QV_KVALUE_PROCEDURES(X)            \
  QV_SPLIT_KVALUE_PROCEDURES(X)      \
  QV_PHASEFACTOR_PROCEDURES(X)       \
  QV_EFFICIENCY_PROCEDURES(X)        \
  QV_FLASH2_PROCEDURES(X)            \
  QV_FLASH3_PROCEDURES(X)            \
  QV_FLASH_FIT_PROCEDURES(X)
// clang-format on

QV_DECLARE_PROCEDURES(QV_EQUILIBRIUM_PROCEDURES)
