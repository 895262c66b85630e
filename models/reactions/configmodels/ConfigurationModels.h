// The models a reactor holds for its reactions: the configuration models
// (component molar weights, catalyst bed, and per reaction its total
// activity and status), the interface every reaction model presents (the
// reactor state and the per-phase and per-reaction results its sub-models
// reach by name), and the container that holds an array of configuration
// models and one reaction model, both chosen at run time.
#pragma once

#include "models/reactions/base/Kept.h"
#include "models/reactions/config/Configuration.h"

namespace qv {
namespace rxn {

// A reaction's total activity as found: TOTALACT(r) and RXNACT of each of
// its activity classes.
struct ActivityRow {
  QV_VarParam* total = nullptr;
  KeptArray<QV_VarParam*> activities;
  bool found = false;
};

// The configuration model's total activities as it found them, one row per
// reaction, under the configuration.
using ActivityLinks = KeptRows<ActivityRow>;

}  // namespace rxn
}  // namespace qv

class QVMODELS_API QV_KORRXNBASECFGMODEL : public qv::rxn::NoEquations<QV_KORRXNBASECFGMODEL, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_KORRXNBASECFGMODEL)
  QV_GLOBALSTRUCTUREREFNAME<QV_KORRXNBASECFG> IRXNCFG;
  QV_ARRAY_S<QV_MOLWEIGHT, QV_MOLWEIGHT> MWS;
  QV_CAT_FRACTION BEDVOIDAGE;
  QV_DENS_MASS_SOL CATDENSITY;
};
QV_DECLARE_MODEL(KORRXNBASECFGMODEL)
QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_KORRXNBASECFGMODEL)

// Total activity of each reaction: TOTALACT(r) = Π RXNACT(a) over the
// reaction's active activity classes ACTIVEACT(r) (group 2).
class QVMODELS_API QV_KORRXNCFGMODEL : public qv::Described<QV_KORRXNCFGMODEL, QV_KORRXNBASECFGMODEL> {
  QV_CONTAINER_PROTOCOL(QV_KORRXNCFGMODEL)
  void Describe(qv::Walker& w);
  // The product of RXNACT over ACTIVEACT of the iterator's reaction, the
  // factor at position n (from 0) left out; n = -1 leaves none out.
  double Prod121832144(QV_StringSetIter& r, int n);

  QV_ARRAY_S<QV_REALVARIABLE, QV_REALVARIABLE> RXNACT;
  QV_ARRAY_S<QV_REALVARIABLE, QV_REALVARIABLE> TOTALACT;
  QV_ARRAY_S<QV_KORRXNSTATUS, QV_KORRXNSTATUS> RXNSTATUS;
  qv::rxn::ActivityLinks activityLinks;  // no property
};
QV_DECLARE_MODEL(KORRXNCFGMODEL)
QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_KORRXNCFGMODEL)

// The reaction-model interface: defaults, no equations. The concrete
// reaction model derives from it; its sub-models reach these properties and
// the configuration-model index ICFG by name.
class QVMODELS_API QV_KORRXNBASEMODEL : public qv::rxn::NoEquations<QV_KORRXNBASEMODEL, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_KORRXNBASEMODEL)
  QV_GLOBALSTRUCTUREREFNAME<QV_KORRXNBASECFG> IRXNCFG;
  QV_INTEGERPARAMETER ICFG;
  QV_TEMPERATURE T;
  QV_PRESSURE P;
  QV_ARRAY_SS<QV_MOLEFRACTION, QV_MOLEFRACTION> Z;
  QV_ARRAY_S<QV_DENS_MOL, QV_DENS_MOL> RHO;
  QV_ARRAY_S<QV_MOLWEIGHT, QV_MOLWEIGHT> MW;
  QV_ARRAY_S<QV_FRACTION, QV_FRACTION> HOLDUP;
  QV_ARRAY_S<QV_FRACTION, QV_FRACTION> CATEFF;
  QV_ARRAY_S<QV_POS_LARGE, QV_POS_LARGE> K;
  QV_ARRAY_S<QV_POS_LARGE, QV_POS_LARGE> KREV;
  QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE> KEQ;
  QV_ARRAY_S<QV_NOTYPE, QV_NOTYPE> LNKEQ;
  QV_ARRAY_S<QV_POS_LARGE, QV_POS_LARGE> DRVFORCETERM;
  QV_ARRAY_S<QV_POS_LARGE, QV_POS_LARGE> DRVFORCETERMREV;
  QV_ARRAY_S<QV_REACTION, QV_REACTION> RATE;
  QV_ARRAY_SS<QV_REACTION, QV_REACTION> COMPRATE;
};
QV_DECLARE_MODEL(KORRXNBASEMODEL)

// The container: configuration models 1..IMAXCFGS and one reaction model.
class QVMODELS_API QV_KORRXNCONTAINER : public qv::rxn::NoEquations<QV_KORRXNCONTAINER, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_KORRXNCONTAINER)
  QV_INTEGERSET QV_IRXNCFGMODEL_SET1;
  QV_Virtual<QV_ARRAY_I<QV_KORRXNBASECFGMODEL, QV_KORRXNBASECFGMODEL>> IRXNCFGMODEL;
  QV_Virtual<QV_KORRXNBASEMODEL> IRXNMODEL;
  QV_INTEGERPARAMETER IMAXCFGS;
};
QV_DECLARE_MODEL(KORRXNCONTAINER)
