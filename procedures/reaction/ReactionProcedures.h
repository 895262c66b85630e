// The procedures of the reaction-equilibrium models: ideal-gas Gibbs energies
// of the components, the equilibrium constant of a reaction with ions, liquid
// activity coefficients and liquid and vapour fugacity coefficients. Rows in
// the form of procedures/thermo/Declaration.h.
#pragma once

#include "procedures/thermo/Declaration.h"

// clang-format off
#define QV_REACTION_PROCEDURES(X) \
  X(PGIBBS_MOL_IDLGAS, 2, 1, 2, F, LIST, "JT55IF_gpizgx_idlgas", "gpp", (), VARS(1, 1), (0, 1, 1), (4, 4, 4)) \
  X(PKEQ_ELEC,         2, 1, 1, F, LIST, "JT55IF_gpikeq_elec",   "gpp", (), VARS(1, 1), (0, 1, 0), (4, 4, 4)) \
  X(PACT_COEFF_LIQ,    3, 1, 2, F, LIST, "JT55IF_gpilax",        "gpp", (), VARS(1, 1, 1), (0, 0, 1, 1), (4, 4, 4, 4)) \
  X(PFUGA_LIQ,         3, 1, 2, F, LIST, "JT55IF_gpidlfu",       "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 1), (4, 4, 4, 4)) \
  X(PFUGA_VAP,         3, 1, 2, F, LIST, "JT55IF_gpidvfu",       "gpp", (QV_OPT_DERIVATIVES), VARS(1, 1, 1), (0, 0, 1, 1), (4, 4, 4, 4))
// clang-format on

QV_DECLARE_PROCEDURES(QV_REACTION_PROCEDURES)
