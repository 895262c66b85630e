// The power-law rate of one reaction: the rate law of the kit as it stands,
// K·Π C^e forward and KREV·Π C^e' back, KREV through the equilibrium
// constant of a reversible reaction.
#pragma once

#include "models/reactions/rates/RateLaw.h"

class QVMODELS_API QV_POWERLAWRXNRATE : public qv::Described<QV_POWERLAWRXNRATE, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_POWERLAWRXNRATE)
  void Describe(qv::Walker& w);
  // Forward and reverse: a component's concentration over {IRXNCONCTYPE}
  // (n = -1) or its selector, and the driving-force product without the
  // factor at position n (-1: none).
  double Max121922944(QV_StringSetIter& j, int n, double v);
  double Prod121922712(int n);
  double Max121925848(QV_StringSetIter& j, int n, double v);
  double Prod121925616(int n);

  QV_RATE_LAW_MEMBERS
  QV_ARRAY_I<QV_CALCKEQ, QV_CALCKEQ> EQUILCALC;
  QV_INTEGERSET QV_EQUILCALC_SET1;
};
QV_DECLARE_MODEL(POWERLAWRXNRATE)
QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_POWERLAWRXNRATE)
