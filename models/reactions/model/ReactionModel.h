// The reaction model: one reactor's state fanned out to a concentration
// converter per concentration type (fed by one distributor), a holder per
// kinetic class and a dispatcher per reaction, each wired to the reaction
// configuration; and its own two equation families, the mixture molar weight
// of each phase and the net generation rate of each species in each phase.
#pragma once

#include "models/reactions/base/Kept.h"
#include "models/reactions/configmodels/Concentration.h"
#include "models/reactions/dispatch/Dispatch.h"

namespace qv {
namespace rxn {

// One term of a species' generation rate: TOTALACT(r), RATE(r), COEF(r).
struct GenerationTerm {
  QV_VarParam* activity;
  QV_VarParam* rate;
  QV_VarParam* coefficient;
};

// The generation rate of a species in a phase as found: COMPRATE(p, i),
// HOLDUP(p) and the terms of CSTOICH(p, i).ACTIVERXN.
struct GenerationRow {
  QV_VarParam* compRate = nullptr;
  QV_VarParam* holdup = nullptr;
  KeptArray<GenerationTerm> terms;
  bool found = false;
};

// The reaction model's generation rates as it found them, one row per
// component and phase, under the configuration and the configuration model.
using GenerationLinks = KeptRows<GenerationRow>;

}  // namespace rxn
}  // namespace qv

class QVMODELS_API QV_KORRXNMODEL : public qv::Described<QV_KORRXNMODEL, QV_KORRXNBASEMODEL> {
  QV_CONTAINER_PROTOCOL(QV_KORRXNMODEL)
  void Describe(qv::Walker& w);
  // Σ_i Z(p, i) over the component list; Σ_c Z(p, c)·MWS(c) over the
  // components of the configuration model's list that are in the model's;
  // Σ_r COEF(r)·RATE(r)·TOTALACT(r) over CSTOICH(p, i).ACTIVERXN. NaN, after
  // a fault, where a lookup misses.
  double Sigma122100200(QV_StringSetIter& phase);
  double Sigma122100792(QV_StringSetIter& phase);
  double Sigma122103184(QV_StringSetIter& component, QV_StringSetIter& phase);

  QV_External<QV_ARRAY_I<QV_KORRXNCFGMODEL, QV_KORRXNCFGMODEL>> IRXNCFGMODEL;
  QV_ARRAY_I<QV_MF2CONC, QV_MF2CONC> DRVFORCE;
  QV_CALCCONC IDRVFORCE;
  QV_ARRAY_I<QV_KORCLSDISTUNION, QV_KORCLSDISTUNION> CLSDIST;
  QV_ARRAY_S<QV_KORRXNDISTUNION, QV_KORRXNDISTUNION> RXNDIST;
  qv::rxn::GenerationLinks generationLinks;  // no property
};
QV_DECLARE_MODEL(KORRXNMODEL)
