/*
 * Fits the shared power-law functions to a model container: registration, assignments, equations
 * and the Max and Prod members are passed on to qv::rxn, and the class itself adds the dimension
 * of EQUILCALC.
 */
#include "models/reactions/rates/PowerLaw.h"

#include "identity/ModelExports.h"

QV_POWERLAWRXNRATE::QV_POWERLAWRXNRATE(bool reg) : Described(false), QV_EQUILCALC_SET1(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_POWERLAWRXNRATE, QV_GENERICMODEL, "Model POWERLAWRXNRATE")

void QV_POWERLAWRXNRATE::Construct() {
  QV_GENERICMODEL::Construct();
  qv::rxn::OwnPowerLaw(*this);
}

void QV_POWERLAWRXNRATE::SetDims() {
  EQUILCALC.SetDim(QV_EQUILCALC_SET1);
  QV_GENERICMODEL::SetDims();
}

long QV_POWERLAWRXNRATE::ExecuteAssignments(int level, int second) {
  return qv::rxn::PowerLawAssignments(*this, level, second);
}

void QV_POWERLAWRXNRATE::Describe(qv::Walker& w) { qv::rxn::PowerLawForm(w, *this, nullptr); }

// Forward and reverse make the same call here, since a concentration does not depend on direction;
// the two differ only in their products, ForwardProduct and ReverseProduct.
double QV_POWERLAWRXNRATE::Max121922944(QV_StringSetIter& j, int n, double v) {
  return qv::rxn::ConcentrationMaxOf(*this, j, n, v);
}
double QV_POWERLAWRXNRATE::Max121925848(QV_StringSetIter& j, int n, double v) {
  return qv::rxn::ConcentrationMaxOf(*this, j, n, v);
}
double QV_POWERLAWRXNRATE::Prod121922712(int n) { return qv::rxn::ForwardProduct(*this, n); }
double QV_POWERLAWRXNRATE::Prod121925616(int n) { return qv::rxn::ReverseProduct(*this, n); }

QV_EXPORT_MODEL(POWERLAWRXNRATE)
QV_DEFINE_ARRAY_HOLDERS(QV_ARRAY_I, QV_POWERLAWRXNRATE)
