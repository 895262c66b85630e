/*
 * Builds a vapour-liquid flash that works directly on the stream of an enclosing model. Construct
 * registers that stream's properties as references and owns the rest, so the kit's equations act
 * on the enclosing model's variables without any linking equations. ExecuteAssignments writes its
 * statements one by one with explicit numbers, and Describe uses the table flash2::kExtTable with
 * groups starting at 7.
 */
#include "models/flash/PropsFlash2Ext.h"

#include "identity/ModelExports.h"
#include "models/flash/Flash2Sites.h"

// The references and the arrays Z, EFF, YIN and RESID are missing from this list and are left to
// their default constructors.
QV_PROPS_FLASH2_EXT::QV_PROPS_FLASH2_EXT(bool reg)
    : Described(false),
      PROPMODE(true),
      FLASHBASIS(true),
      PROPDAMPING(true),
      FLASHSMOOTHTOL(true),
      VFR(true),
      H(true),
      RHOL(true),
      MWL(true),
      QV_FLASH2_FACTORS_INIT,
      QV_POLYMER_MEMBERS_INIT {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_PROPS_FLASH2_EXT, QV_GENERICMODEL, "Model PROPS_FLASH2_EXT")

void QV_PROPS_FLASH2_EXT::Construct() {
  QV_GENERICMODEL::Construct();
  qv::flash::OwnTwoPhaseGlobals(*this);
  // These are registered as references, not owned. Moving a name from here to the Own list below
  // would also need its declaration changed from QV_External to a plain member.
  qv::flash::RegisterReferences(this, {{EFFTYPE, "EFFTYPE"},
                                       {HL, "HL"},
                                       {HV, "HV"},
                                       {LF, "LF"},
                                       {MWV, "MWV"},
                                       {P, "P"},
                                       {RHOV, "RHOV"},
                                       {T, "T"},
                                       {VF, "VF"},
                                       {X, "X"},
                                       {Y, "Y"}});
  qv::Own(this, {{PROPMODE, "PROPMODE", "Property calculation method"},
                 {FLASHBASIS, "FLASHBASIS", "Basis for solving flash"},
                 {PROPDAMPING, "PROPDAMPING", "Local property damping flag"},
                 {FLASHSMOOTHTOL, "FLASHSMOOTHTOL", "Tolerance for SmoothEquation Flash"},
                 {Z, "Z"},
                 {VFR, "VFR"},
                 {H, "H"},
                 {RHOL, "RHOL"},
                 {MWL, "MWL"},
                 {EFF, "EFF", "Component VLE efficiency"},
                 {YIN, "YIN"},
                 {RESID, "RESID"}});
  qv::flash::OwnTwoPhaseFactors(*this);
  qv::props::OwnPolymer(*this);
}

void QV_PROPS_FLASH2_EXT::SetDims() {
  qv::flash::SizeTwoPhase(*this);
  QV_GENERICMODEL::SetDims();
}

long QV_PROPS_FLASH2_EXT::ExecuteAssignments(int level, int second) {
  using namespace qv::flash;
  long result = QV_GENERICMODEL::ExecuteAssignments(level - 1, second);
  const qv::Assigner a(level, second);
  const JTValue& components = ComponentList().fv();
  // The globals come first because the next four statements dereference them to fill this model's
  // own settings. The last argument numbers the statements; the numbers jump after some helpers,
  // as from 11 to 13 and from 17 to 20, so check what a helper uses before taking a number in a
  // gap. With four components the last statement starts each Z at 0.25.
  TwoPhaseGlobals(a, *this);
  qv::props::Copy(a, PROPMODE, *GLOBALPROPMODE, 7);
  qv::props::Copy(a, FLASHBASIS, *GLOBALFLASHBASIS, 8);
  qv::props::Copy(a, PROPDAMPING, *GLOBALPROPDAMPING, 9);
  qv::props::Copy(a, FLASHSMOOTHTOL, *GLOBALFLASHSMOOTHTOL, 10);
  RequiredFractionBounds(a, VFR, 11);
  FixedEfficiencies(a, *this, components, 13);
  FixedTerms(a, *this, components, 15);
  PolymerStatements(a, *this, 17);
  // The overall composition sums to 1 from the start whatever the number of
  // components; an enclosing model's value still wins.
  qv::props::Uniform(a, Z, components, 20);
  return result;
}

// Y is dereferenced, so the sum runs over the enclosing model's vapour composition.
double QV_PROPS_FLASH2_EXT::Sigma122284200() { return qv::props::SumOf(ComponentList().fv(), *Y).Value(); }
double QV_PROPS_FLASH2_EXT::Sigma122284512() { return qv::props::SumOf(ComponentList().fv(), *X).Value(); }

void QV_PROPS_FLASH2_EXT::Describe(qv::Walker& w) {
  using namespace qv::flash;
  // The same list of equations as the flash that owns its stream.
  DescribeTwoPhase(w, BindTwoPhase(*this), flash2::kExtTable, 7, *this, QV_ContainerId());
}

QV_EXPORT_MODEL(PROPS_FLASH2_EXT)
