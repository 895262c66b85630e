// The members the rate laws and the class adsorption model declare alike:
// the unit constants, the reaction model's state and results reached by
// name, and the configuration reference, each block beside its
// registration so that the order is written once.
#pragma once

#include "identity/ModelIdentity.h"
#include "models/common/Assignments.h"
#include "models/common/Members.h"
#include "models/reactions/configmodels/Concentration.h"
#include "models/reactions/configmodels/ConfigurationModels.h"
#include "models/reactions/configmodels/EquilibriumConstant.h"
#include "models/reactions/rates/Links.h"

// The kinetic-class holders are reached by name and read through checked
// lookups (RateLaw.h), so a rate law needs no more of them than their name,
// which EquilibriumConstant.h declares with their array's exported holders.
// The converters and the equilibrium-constant model are included whole, so
// that the exported holders over arrays of them are the ones used.

// The reaction model's properties a rate law reaches, in the order of
// registration (sorted by name).
#define QV_RATE_LAW_EXTERNALS                                                 \
  QV_External<QV_ARRAY_S<QV_FRACTION, QV_FRACTION>> CATEFF;                   \
  QV_External<QV_ARRAY_I<QV_KORCLSDISTUNION, QV_KORCLSDISTUNION>> CLSDIST;    \
  QV_External<QV_ARRAY_I<QV_MF2CONC, QV_MF2CONC>> DRVFORCE;                   \
  QV_External<QV_ARRAY_S<QV_POS_LARGE, QV_POS_LARGE>> DRVFORCETERM;           \
  QV_External<QV_ARRAY_S<QV_POS_LARGE, QV_POS_LARGE>> DRVFORCETERMREV;        \
  QV_External<QV_ARRAY_S<QV_FRACTION, QV_FRACTION>> HOLDUP;                   \
  QV_External<QV_INTEGERPARAMETER> ICFG;                                      \
  QV_External<QV_INTEGERPARAMETER> ICLS;                                      \
  QV_External<QV_STRINGPARAMETER> IRXN;                                       \
  QV_External<QV_ARRAY_I<QV_KORRXNCFGMODEL, QV_KORRXNCFGMODEL>> IRXNCFGMODEL; \
  QV_External<QV_INTEGERPARAMETER> IRXNCONCTYPE;                              \
  QV_External<QV_INTEGERPARAMETER> ISUBCLS;                                   \
  QV_External<QV_ARRAY_S<QV_POS_LARGE, QV_POS_LARGE>> K;                      \
  QV_External<QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE>> KEQ;                          \
  QV_External<QV_ARRAY_S<QV_POS_LARGE, QV_POS_LARGE>> KREV;                   \
  QV_External<QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE>> LNKEQ;                        \
  QV_External<QV_ARRAY_S<QV_MOLWEIGHT, QV_MOLWEIGHT>> MW;                     \
  QV_External<QV_PRESSURE> P;                                                 \
  QV_External<QV_ARRAY_S<QV_REACTION, QV_REACTION>> RATE;                     \
  QV_External<QV_ARRAY_S<QV_DENS_MOL, QV_DENS_MOL>> RHO;                      \
  QV_External<QV_TEMPERATURE> T;                                              \
  QV_External<QV_ARRAY_SS<QV_MOLEFRACTION, QV_MOLEFRACTION>> Z;

// A rate law's head: the unit constants, the externals, the configuration;
// and what it found through them (Links.h), no property.
#define QV_RATE_LAW_MEMBERS                        \
  QV_Global<QV_REALPARAMETER> C_TO_K;              \
  QV_Global<QV_REALPARAMETER> HR_TO_S;             \
  QV_Global<QV_REALPARAMETER> R;                   \
  QV_RATE_LAW_EXTERNALS                            \
  QV_GLOBALSTRUCTUREREFNAME<QV_KORRXNCFG> IRXNCFG; \
  qv::rxn::Links rateLinks;

// The class adsorption model's head: the one unit constant, the externals
// it shares with its holder, the configuration.
#define QV_ADSORPTION_MODEL_MEMBERS                                           \
  QV_Global<QV_REALPARAMETER> C_TO_K;                                         \
  QV_External<QV_ARRAY_S<QV_FRACTION, QV_FRACTION>> CATEFF;                   \
  QV_External<QV_ARRAY_I<QV_MF2CONC, QV_MF2CONC>> DRVFORCE;                   \
  QV_External<QV_ARRAY_S<QV_FRACTION, QV_FRACTION>> HOLDUP;                   \
  QV_External<QV_INTEGERPARAMETER> ICFG;                                      \
  QV_External<QV_INTEGERPARAMETER> ICLS;                                      \
  QV_External<QV_ARRAY_I<QV_KORRXNCFGMODEL, QV_KORRXNCFGMODEL>> IRXNCFGMODEL; \
  QV_External<QV_ARRAY_S<QV_MOLWEIGHT, QV_MOLWEIGHT>> MW;                     \
  QV_External<QV_PRESSURE> P;                                                 \
  QV_External<QV_ARRAY_S<QV_DENS_MOL, QV_DENS_MOL>> RHO;                      \
  QV_External<QV_TEMPERATURE> T;                                              \
  QV_External<QV_ARRAY_SS<QV_MOLEFRACTION, QV_MOLEFRACTION>> Z;               \
  QV_GLOBALSTRUCTUREREFNAME<QV_KORRXNCFG> IRXNCFG;

namespace qv {
namespace rxn {

// QV_RATE_LAW_MEMBERS: the globals first, then the externals, then IRXNCFG;
// none has a description but R's, which the global table gives.
template <class M>
void OwnRateLaw(M& m) {
  props::RegisterGlobals(&m, {{m.C_TO_K, "C_TO_K"}, {m.HR_TO_S, "HR_TO_S"}, {m.R, "R"}});
  Own(&m, {{m.CATEFF, "CATEFF"},
           {m.CLSDIST, "CLSDIST"},
           {m.DRVFORCE, "DRVFORCE"},
           {m.DRVFORCETERM, "DRVFORCETERM"},
           {m.DRVFORCETERMREV, "DRVFORCETERMREV"},
           {m.HOLDUP, "HOLDUP"},
           {m.ICFG, "ICFG"},
           {m.ICLS, "ICLS"},
           {m.IRXN, "IRXN"},
           {m.IRXNCFGMODEL, "IRXNCFGMODEL"},
           {m.IRXNCONCTYPE, "IRXNCONCTYPE"},
           {m.ISUBCLS, "ISUBCLS"},
           {m.K, "K"},
           {m.KEQ, "KEQ"},
           {m.KREV, "KREV"},
           {m.LNKEQ, "LNKEQ"},
           {m.MW, "MW"},
           {m.P, "P"},
           {m.RATE, "RATE"},
           {m.RHO, "RHO"},
           {m.T, "T"},
           {m.Z, "Z"},
           {m.IRXNCFG, "IRXNCFG"}});
}

// QV_ADSORPTION_MODEL_MEMBERS, in the same way.
template <class M>
void OwnAdsorptionModel(M& m) {
  props::RegisterGlobals(&m, {{m.C_TO_K, "C_TO_K"}});
  Own(&m, {{m.CATEFF, "CATEFF"},
           {m.DRVFORCE, "DRVFORCE"},
           {m.HOLDUP, "HOLDUP"},
           {m.ICFG, "ICFG"},
           {m.ICLS, "ICLS"},
           {m.IRXNCFGMODEL, "IRXNCFGMODEL"},
           {m.MW, "MW"},
           {m.P, "P"},
           {m.RHO, "RHO"},
           {m.T, "T"},
           {m.Z, "Z"},
           {m.IRXNCFG, "IRXNCFG"}});
}

}  // namespace rxn
}  // namespace qv
