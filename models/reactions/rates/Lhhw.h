// The LHHW rate of one reaction: forward and reverse driving forces, each
// scaled by a temperature-dependent driving-force constant, over the
// adsorption expression the model forms from the reaction's own terms.
#pragma once

#include "models/reactions/rates/Adsorption.h"

class QVMODELS_API QV_LHHWRXNRATE : public qv::Described<QV_LHHWRXNRATE, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_LHHWRXNRATE)
  void Describe(qv::Walker& w);
  // The adsorption terms' concentration selector, product and sum, then the
  // forward and reverse driving-force members.
  double Max121949600(QV_IntegerSetIter& term, QV_StringSetIter& j, int n, double v);
  double Prod121949368(QV_IntegerSetIter& term, int n);
  double Sigma121948960();
  double Max121958560(QV_StringSetIter& j, int n, double v);
  double Prod121958328(int n);
  double Max121963696(QV_StringSetIter& j, int n, double v);
  double Prod121963464(int n);

  QV_RATE_LAW_MEMBERS
  QV_REALVARIABLE DFC;
  QV_REALVARIABLE DFCREV;
  QV_INTEGERSET ADSTERMSET;
  QV_ARRAY_I<QV_REALVARIABLE, QV_REALVARIABLE> LNKADS;
  QV_ARRAY_I<QV_REALVARIABLE, QV_REALVARIABLE> KADS;
  QV_REALVARIABLE ADSEXPRESS;
  QV_ARRAY_I<QV_CALCKEQ, QV_CALCKEQ> EQUILCALC;
  QV_INTEGERSET QV_EQUILCALC_SET1;
};
QV_DECLARE_MODEL(LHHWRXNRATE)
QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_LHHWRXNRATE)
