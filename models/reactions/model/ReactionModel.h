// The reaction model: one reactor's state fanned out to a concentration
// converter per concentration type (fed by one distributor), a holder per
// kinetic class and a dispatcher per reaction, each wired to the reaction
// configuration; and its own two equation families, the mixture molar weight
// of each phase and the net generation rate of each species in each phase.
#pragma once

#include "models/reactions/configmodels/Concentration.h"
#include "models/reactions/dispatch/Dispatch.h"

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
};
QV_DECLARE_MODEL(KORRXNMODEL)
