// The property procedures offered to model writers: caloric, transport and
// interfacial properties of fluid phases, solid-phase and segment-based
// (polymer) properties, densities, phase boundaries, vapour pressures, molar
// weights, pH and properties chosen by name. All call routines of gpp; the
// library's own models call none of them. One row per class, in the order of
// the class names. PGIBB_MOL_SOL and PGIBBS_MOL_SOL are two classes on one
// routine.
#pragma once

#include "procedures/thermo/Declaration.h"

// clang-format off
#define QV_CATALOG_PROPERTY_PROCEDURES(X) \
  X(PBUBT,           2, 1, 1, F, LIST, "JT55IF_gpibtx",   "gpp", (), VARS(1, 1), (0, 1, 0), (4, 4, 4)) \
  X(PCOND_LIQ,       3, 1, 1, F, LIST, "JT55IF_gpidlkx",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PCOND_VAP,       3, 1, 1, F, LIST, "JT55IF_gpidvkx",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PCP_MOL_LIQ,     3, 1, 1, F, LIST, "JT55IF_gpidlcp",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PCP_MOL_LIQP,    6, 1, 2, F, LIST, "JT55IF_gpipcp",   "gpp", (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4)) \
  X(PCP_MOL_VAP,     3, 1, 1, F, LIST, "JT55IF_gpidvcp",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PCV_MOL_LIQ,     3, 1, 1, F, LIST, "JT55IF_gpidlcv",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PCV_MOL_VAP,     3, 1, 1, F, LIST, "JT55IF_gpidvcv",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PDENS_MASS_LIQ,  3, 1, 1, F, LIST, "JT55IF_gpidldx",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PDENS_MASS_SOL,  3, 1, 1, F, LIST, "JT55IF_gpisdx",   "gpp", (), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PDENS_MASS_VAP,  3, 1, 1, F, LIST, "JT55IF_gpidvdx",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PDENS_MOL_SOL,   3, 1, 1, F, LIST, "JT55IF_gpismx",   "gpp", (), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PDEWT,           2, 1, 1, F, LIST, "JT55IF_gpidtx",   "gpp", (), VARS(1, 1), (0, 1, 0), (4, 4, 4)) \
  X(PDIFFUS_LIQ,     3, 1, 2, F, LIST, "JT55IF_gpidldc",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 1), (4, 4, 4, 4)) \
  X(PDIFFUS_VAP,     3, 1, 2, F, LIST, "JT55IF_gpidvdc",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 1), (4, 4, 4, 4)) \
  X(PENTH_MOL,       3, 1, 1, F, LIST, "JT55IF_gpi2ex",   "gpp", (), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PENTH_MOL_SOL,   3, 1, 1, F, LIST, "JT55IF_gpisex",   "gpp", (), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PENTR_MOL,       3, 1, 1, F, LIST, "JT55IF_gpi2sx",   "gpp", (), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PENTR_MOL_SOL,   3, 1, 1, F, LIST, "JT55IF_gpissx",   "gpp", (), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PFUGA_MOL_LIQP,  6, 1, 3, F, LIST, "JT55IF_gpipful",  "gpp", (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 1), (4, 4, 4, 4, 4, 4, 4)) \
  X(PFUGA_MOL_VAPP,  6, 1, 3, F, LIST, "JT55IF_gpipfuv",  "gpp", (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 1), (4, 4, 4, 4, 4, 4, 4)) \
  X(PFUGA_SOL,       3, 1, 2, F, LIST, "JT55IF_gpisfu",   "gpp", (), VARS(1, 1, 1), (0, 0, 1, 1), (4, 4, 4, 4)) \
  X(PGIBB_MOL_SOL,   3, 1, 1, F, LIST, "JT55IF_gpisgx",   "gpp", (), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PGIBBS_MOL_LIQ,  3, 1, 1, F, LIST, "JT55IF_gpidlgx",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PGIBBS_MOL_SOL,  3, 1, 1, F, LIST, "JT55IF_gpisgx",   "gpp", (), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PGIBBS_MOL_VAP,  3, 1, 1, F, LIST, "JT55IF_gpidvgx",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PLOG_RATIO_LIQ,  6, 2, 2, F, LIST, "JT55IF_gpiplrl",  "gpp", (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PLOG_RATIO_VAP,  6, 2, 2, F, LIST, "JT55IF_gpiplrv",  "gpp", (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0, 0), (4, 4, 4, 4, 4, 4, 4, 4)) \
  X(PMOLWEIGHTS,     0, 1, 1, F, LIST, "JT55IF_gpizw0",   "gpp", (), NOVARS, (1), (4)) \
  X(PMOLWEIGHTS_SEG, 0, 1, 1, F, LIST, "JT55IF_gpizsp",   "gpp", (), NOVARS, (1), (4)) \
  X(PPH,             3, 1, 1, F, LIST, "JT55IF_gpiph",    "gpp", (), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PPROPZ,          2, 1, 1, F, LIST, "JT55IF_gpipz",    "gpp", (), VARS(0, 1), (0, 1, 0), (5, 4, 4)) \
  X(PPROPZPCT,       3, 1, 1, F, LIST, "JT55IF_gpipzu",   "gpp", (), VARS(0, 1, 1), (0, 1, 0, 0), (5, 4, 4, 4)) \
  X(PPROPZPPCT,      4, 1, 1, F, LIST, "JT55IF_gpipzpu",  "gpp", (), VARS(0, 1, 1, 1), (0, 1, 0, 0, 0), (5, 4, 4, 4, 4)) \
  X(PPROPZTP,        4, 1, 2, F, LIST, "JT55IF_gpipztp",  "gpp", (), VARS(0, 1, 1, 1), (0, 1, 0, 0, 1), (5, 4, 4, 4, 4)) \
  X(PSURF_TENS,      3, 1, 1, F, LIST, "JT55IF_gpidltx",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PSURF_TENSY,     4, 1, 2, F, LIST, "JT55IF_gpiltxy",  "gpp", (), VARS(1, 1, 1, 1), (0, 0, 1, 1, 0), (4, 4, 4, 4, 4)) \
  X(PVAP_PRESSURE,   2, 1, 1, F, LIST, "JT55IF_gpi0px",   "gpp", (), VARS(1, 1), (0, 1, 0), (4, 4, 4)) \
  X(PVAP_PRESSURES,  1, 1, 1, F, LIST, "JT55IF_gpizp0",   "gpp", (), VARS(1), (0, 1), (4, 4)) \
  X(PVISC_LIQ,       3, 1, 1, F, LIST, "JT55IF_gpidlvx",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4)) \
  X(PVISC_MOL_LIQP,  6, 1, 2, F, LIST, "JT55IF_gpipvisc", "gpp", (), VARS(1, 1, 1, 1, 1, 1), (0, 0, 1, 0, 1, 0, 0), (4, 4, 4, 4, 4, 4, 4)) \
  X(PVISC_VAP,       3, 1, 1, F, LIST, "JT55IF_gpidvvx",  "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 0), (4, 4, 4, 4))
// clang-format on

QV_DECLARE_PROCEDURES(QV_CATALOG_PROPERTY_PROCEDURES)
