// The equilibrium, reaction and utility procedures offered to model writers:
// flashes at given temperature and enthalpy, true-component routines,
// local-parameter fits of the three-phase, liquid-liquid and water models,
// reaction routines with arrays of up to three dimensions, the utility
// routines of modeler and the controller interface of Tarvikif, the one
// procedure on the C binding. The library's own models call none of them.
// Rows in the form of procedures/thermo/Declaration.h.
#pragma once

#include "procedures/thermo/Declaration.h"

// clang-format off

// Flashes at T and H (the pressure and the split come back; the outputs are
// preset, so the routine starts from the model's pressure) and the
// true-component routines.
#define QV_CATALOG_TH_FLASH_PROCEDURES(X) \
  X(PFLASHTH,    3, 6, 3, F, LIST, "JT55IF_gpi2th",   "gpp", (QV_OPT_PRESET), VARS(1, 1, 1), (0, 0, 1, 0, 0, 1, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PFLASH3TH,   4, 9, 4, F, LIST, "JT55IF_gpi3th",   "gpp", (QV_OPT_PRESET), VARS(1, 1, 1, 0), (0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0), (4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PTRUECOMP,   3, 3, 2, F, LIST, "JT55IF_gpitru",   "gpp", (), VARS(1, 1, 1), (0, 0, 1, 1, 0, 0), (4, 4, 4, 4, 4, 4)) \
  X(PTRUECMP2,   3, 5, 4, F, LIST, "JT55IF_gpitr2",   "gpp", (), VARS(1, 1, 1), (0, 0, 1, 1, 1, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PTRUECMPVLS, 3, 6, 4, F, LIST, "JT55IF_gpitrvls", "gpp", (), VARS(1, 1, 1), (0, 0, 1, 1, 1, 1, 0, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4, 4))

// Local-parameter fits: called at every request and on the pre- and
// post-call notifications, with the outputs preset; the three-phase and
// liquid-liquid fits write the inputs the routine changed back.
#define QV_CATALOG_LOCAL_FIT_PROCEDURES(X) \
  X(PFLASH3_PAR, 21, 3, 5, F, LIST, "JT55IF_gpl3pf", "QVPropMod", (QV_OPT_ALWAYS QV_OPT_PRESET QV_OPT_POSTSET QV_OPT_PRECALL QV_OPT_POSTCALL), \
    VARS(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0), \
    (0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), \
    (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 4, 4, 4)) \
  X(PLLE_PAR,    15, 3, 3, F, LIST, "JT55IF_gpllle", "QVPropMod", (QV_OPT_ALWAYS QV_OPT_PRESET QV_OPT_POSTSET QV_OPT_PRECALL QV_OPT_POSTCALL), \
    VARS(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), \
    (0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), \
    (4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PWAT_PAR,     2, 1, 0, F, LIST, "JT55IF_gplwpr", "QVPropMod", (QV_OPT_ALWAYS QV_OPT_PRESET QV_OPT_PRECALL QV_OPT_POSTCALL), \
    VARS(1, 1), (0, 0, 0), (4, 4, 4))

// Reaction routines: two real scalars, real arrays of one to three
// dimensions and a string array in; real arrays of the same dimension
// counts out. Only the first answers the pre-call.
#define QV_CATALOG_REACTION_PROCEDURES(X) \
  X(PREACTIONP_MOL,   6, 3,  9, F, LIST, "JT55IF_gpiprxn", "gpp", (QV_OPT_PRECALL), VARS(1, 1, 1, 1, 1, 1), \
    (0, 0, 1, 1, 2, 1, 1, 1, 2), (4, 4, 4, 4, 4, 5, 4, 4, 4)) \
  X(PREACTIONPIO_MOL, 7, 4, 17, F, LIST, "JT55IF_gpiprio", "gpp", (), VARS(1, 1, 1, 1, 1, 1, 1), \
    (0, 0, 1, 2, 3, 2, 1, 1, 2, 3, 2), (4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4)) \
  X(PREACTIONPZN_MOL, 8, 5, 19, F, LIST, "JT55IF_gpiprzn", "gpp", (), VARS(1, 1, 1, 1, 1, 1, 1, 1), \
    (0, 0, 1, 2, 3, 1, 2, 1, 1, 2, 3, 1, 2), (4, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4))

// The controller interface: the one declaration on the C binding, whose
// string arrays reach the routine through tables of element addresses.
#define QV_CATALOG_CONTROLLER_PROCEDURES(X) \
  X(PTARVIK, 12, 1, 10, C, NOLIST, "sptarv", "Tarvikif", (QV_OPT_PRESET QV_OPT_PRECALL QV_OPT_POSTCALL), \
    VARS(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0), (0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1), (5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 2, 4, 4))

// Utility routines of modeler, with call options and without.
#define QV_CATALOG_UTILITY_PROCEDURES(X) \
  X(PDBAND,   5, 1, 0, F, NOLIST, "JT55IF_spdband",  "modeler", (QV_OPT_PRECALL), VARS(1, 1, 1, 1, 1), (0, 0, 0, 0, 0, 0), (4, 4, 4, 4, 4, 4)) \
  X(PLIMIT,   3, 1, 0, F, NOLIST, "JT55IF_splim",    "modeler", (QV_OPT_DERIVATIVES QV_OPT_PRESET), VARS(1, 0, 0), (0, 0, 0, 0), (4, 4, 4, 4)) \
  X(PLMTD,    5, 1, 0, F, NOLIST, "JT55IF_splmtd",   "modeler", (QV_OPT_DERIVATIVES), VARS(1, 1, 1, 1, 0), (0, 0, 0, 0, 0, 0), (4, 4, 4, 4, 5, 4)) \
  X(PMANW,   12, 3, 0, F, NOLIST, "JT55IF_spmanw",   "modeler", (QV_OPT_PRECALL), VARS(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0), \
    (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), (5, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4)) \
  X(PPRBS,    6, 1, 0, F, NOLIST, "JT55IF_spprbs",   "modeler", (QV_OPT_PRESET QV_OPT_PRECALL), VARS(1, 1, 1, 1, 1, 0), (0, 0, 0, 0, 0, 0, 0), (5, 4, 4, 4, 4, 4, 4)) \
  X(PCOPY1,   1, 1, 0, F, NOLIST, "JT55IF_spcopy1",  "modeler", (), VARS(0), (0, 0), (4, 4)) \
  X(PCOPYZ,   1, 1, 2, F, NOLIST, "JT55IF_spcopyz",  "modeler", (), VARS(1), (1, 1), (4, 4)) \
  X(PGAUSS,   1, 1, 0, F, NOLIST, "JT55IF_spgauss",  "modeler", (), VARS(0), (0, 0), (4, 4)) \
  X(PINT,     1, 1, 0, F, NOLIST, "JT55IF_spint",    "modeler", (), VARS(1), (0, 0), (4, 4)) \
  X(PSOLMODE, 0, 1, 0, F, NOLIST, "JT55IF_spsolmod", "modeler", (), NOVARS, (0), (4)) \
  X(PSPRMOD,  0, 1, 0, F, NOLIST, "JT55IF_sprmod",   "modeler", (), NOVARS, (0), (4))

#define QV_CATALOG_OTHER_PROCEDURES(X) \
  QV_CATALOG_TH_FLASH_PROCEDURES(X)    \
  QV_CATALOG_LOCAL_FIT_PROCEDURES(X)   \
  QV_CATALOG_REACTION_PROCEDURES(X)    \
  QV_CATALOG_CONTROLLER_PROCEDURES(X)  \
  QV_CATALOG_UTILITY_PROCEDURES(X)
// clang-format on

QV_DECLARE_PROCEDURES(QV_CATALOG_OTHER_PROCEDURES)
