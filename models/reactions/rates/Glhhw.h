// GLHHW kinetics: the adsorption expression of one subclass of a GLHHW
// class, which every reaction of that class and subclass shares, and the
// GLHHW rate of one reaction, the power-law rate divided by that expression.
#pragma once

#include "models/reactions/rates/Adsorption.h"

class QVMODELS_API QV_GLHHWCLSDIST : public qv::Described<QV_GLHHWCLSDIST, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_GLHHWCLSDIST)
  void Describe(qv::Walker& w);
  // A component's concentration over {ICLSCONCTYPE} (n = -1) or its
  // selector; a term's product without the factor at position n; the sum
  // of the terms.
  double Max121874136(QV_IntegerSetIter& term, QV_StringSetIter& j, int n, double v);
  double Prod121873904(QV_IntegerSetIter& term, int n);
  double Sigma121873496();

  QV_ADSORPTION_MODEL_MEMBERS
  QV_INTEGERPARAMETER ISUBCLS;
  QV_INTEGERPARAMETER ICLSCONCTYPE;
  QV_INTEGERSET ADSTERMSET;
  QV_ARRAY_I<QV_REALVARIABLE, QV_REALVARIABLE> LNKADS;
  QV_ARRAY_I<QV_REALVARIABLE, QV_REALVARIABLE> KADS;
  QV_REALVARIABLE ADSEXPRESS;
};
QV_DECLARE_MODEL(GLHHWCLSDIST)
QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_GLHHWCLSDIST)

class QVMODELS_API QV_GLHHWRXNRATE : public qv::Described<QV_GLHHWRXNRATE, QV_GENERICMODEL> {
  QV_CONTAINER_PROTOCOL(QV_GLHHWRXNRATE)
  void Describe(qv::Walker& w);
  double Max121986800(QV_StringSetIter& j, int n, double v);
  double Prod121986568(int n);
  double Max121989704(QV_StringSetIter& j, int n, double v);
  double Prod121989472(int n);

  QV_RATE_LAW_MEMBERS
  QV_ARRAY_I<QV_CALCKEQ, QV_CALCKEQ> EQUILCALC;
  QV_INTEGERSET QV_EQUILCALC_SET1;
};
QV_DECLARE_MODEL(GLHHWRXNRATE)
QV_DECLARE_ARRAY_HOLDERS(QV_ARRAY_I, QV_GLHHWRXNRATE)

namespace qv {
namespace rxn {

// The adsorption expression A of a reaction's class and subclass:
// CLSDIST(icls).GLHHW(isubcls).ADSEXPRESS. Null, with a fault naming what is
// missing, where the holder has no such adsorption model (a class that is
// not GLHHW, or a subclass outside 1..NSUBCLS).
QV_VarParam* ClassAdsorption(QV_ExternalBase& clsdist, int icls, int isubcls, const Asker& asker);

}  // namespace rxn
}  // namespace qv
