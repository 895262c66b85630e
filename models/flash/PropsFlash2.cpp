/*
 * Builds the plain vapour-liquid flash by handing its members to the shared flash kit, which holds
 * the statements and the equations. Construct registers the members, SetDims sizes the arrays,
 * ExecuteAssignments gives the starting statements, and Describe binds the members and walks
 * flash2::kTable over them, with 11 as the first group number.
 */
#include "models/flash/PropsFlash2.h"

#include "identity/ModelExports.h"
#include "models/flash/Flash2Sites.h"

QV_PROPS_FLASH2::QV_PROPS_FLASH2(bool reg)
    : Described(false), QV_FLASH2_STREAM_INIT, QV_FLASH2_FACTORS_INIT, QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH2, QV_GENERICMODEL, "Model PROPS_FLASH2")

void QV_PROPS_FLASH2::Construct() {
  QV_GENERICMODEL::Construct();
  qv::flash::OwnTwoPhaseGlobals(*this);
  qv::flash::OwnTwoPhaseStream(*this);
  qv::flash::OwnTwoPhaseFactors(*this);
  qv::props::OwnPolymer(*this);
}

void QV_PROPS_FLASH2::SetDims() {
  qv::flash::SizeTwoPhase(*this);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_FLASH2::ExecuteAssignments(int level, int second) {
  // The base runs first and gets level - 1, while this class's statements use level itself: at
  // level 3 the base sees 2. The value returned is the base's alone.
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  const qv::Assigner a(level, second);
  // YIN starts at 1/N and stays free: a Murphree stage's enclosing model
  // gives it the entering vapour.
  qv::flash::OwnedFlashStatements(
      a, *this, [&](const JTValue& components, int ordinal) { qv::props::Uniform(a, YIN, components, ordinal); });
  return result;
}

double QV_PROPS_FLASH2::Sigma122207360() { return qv::props::SumOf(ComponentList().fv(), Y).Value(); }
double QV_PROPS_FLASH2::Sigma122207672() { return qv::props::SumOf(ComponentList().fv(), X).Value(); }

void QV_PROPS_FLASH2::Describe(qv::Walker& w) {
  using namespace qv::flash;
  DescribeTwoPhase(w, BindTwoPhase(*this), flash2::kTable, 11, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH2)
