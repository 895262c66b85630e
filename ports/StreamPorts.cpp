#include "ports/StreamPorts.h"

#include "frame/ValueHelpers.h"
#include "ports/Elements.h"
#include "qvcompat/Platform.h"

namespace {

bool SameId(const char* id, const char* own) { return id != nullptr && qvcompat::StrICmp(id, own) == 0; }

}  // namespace

// ---------------------------------------------------------------- QV_MAINPORT

QV_MAINPORT::QV_MAINPORT(bool reg) : Described(false), F(true), T(true), P(true), H(true) {
  if (reg) Construct();
}

QV_MAINPORT::~QV_MAINPORT() = default;

const char* QV_MAINPORT::QV_ContainerId() { return "Port MAINPORT"; }

void QV_MAINPORT::Construct() {
  QV_GENERICPORT::Construct();
  F.AddProperty(this, "F", "Molar flow rate", 0, false);
  Z.AddProperty(this, "Z", "Mole fractions", 0, false);
  T.AddProperty(this, "T", "Temperature", 0, false);
  P.AddProperty(this, "P", "Pressure", 0, false);
  H.AddProperty(this, "H", "Molar enthalpy", 0, false);
}

void QV_MAINPORT::SetDims() {
  Z.SetDim(*ComponentList());
  QV_GENERICPORT::SetDims();
}

const char* QV_MAINPORT::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }

bool QV_MAINPORT::ContainerDerivesFrom(const char* id) const {
  return SameId(id, QV_ContainerId()) || QV_GENERICPORT::ContainerDerivesFrom(id);
}

long QV_MAINPORT::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICPORT::ExecuteAssignments(level - 1, second);
  qv::Assigner assign(level, second);
  // 1: Z(i) := 1/N over the component list; N is read again for each member.
  QV_StringSetIter i(ComponentList().v());
  while (i.Next())
    if (QV_MOLEFRACTION* z = qv::HeldElement(Z, i.v())) assign(*z, 1.0 / ValueSetSize(ComponentList().v()), 1);
  return result;
}

// -------------------------------------------------------- QV_MOLEFRACTIONPORT

QV_MOLEFRACTIONPORT::QV_MOLEFRACTIONPORT(bool reg) : Described(false), V(true) {
  if (reg) Construct();
}

QV_MOLEFRACTIONPORT::~QV_MOLEFRACTIONPORT() = default;

const char* QV_MOLEFRACTIONPORT::QV_ContainerId() { return "Port MOLEFRACTIONPORT"; }

void QV_MOLEFRACTIONPORT::Construct() {
  QV_MAINPORT::Construct();
  V.AddProperty(this, "V", "Molar Volume", 0, false);
}

void QV_MOLEFRACTIONPORT::SetDims() { QV_MAINPORT::SetDims(); }

const char* QV_MOLEFRACTIONPORT::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }

bool QV_MOLEFRACTIONPORT::ContainerDerivesFrom(const char* id) const {
  return SameId(id, QV_ContainerId()) || QV_MAINPORT::ContainerDerivesFrom(id);
}

// No statements of its own: the mole fractions get 1/N one level below.
long QV_MOLEFRACTIONPORT::ExecuteAssignments(int level, int second) {
  return QV_MAINPORT::ExecuteAssignments(level - 1, second);
}

// ----------------------------------------------------- QV_MOLEFRACTIONPORT_SI

QV_MOLEFRACTIONPORT_SI::QV_MOLEFRACTIONPORT_SI(bool reg)
    : Described(false), EXPORTAS(true), F(true), T(true), P(true), H(true), V(true) {
  if (reg) Construct();
}

QV_MOLEFRACTIONPORT_SI::~QV_MOLEFRACTIONPORT_SI() = default;

const char* QV_MOLEFRACTIONPORT_SI::QV_ContainerId() { return "Port MOLEFRACTIONPORT_SI"; }

void QV_MOLEFRACTIONPORT_SI::Construct() {
  QV_GENERICPORT::Construct();
  EXPORTAS.AddProperty(this, "EXPORTAS", nullptr, 0, false);
  F.AddProperty(this, "F", "Molar flow rate", 0, false);
  T.AddProperty(this, "T", "Temperature", 0, false);
  P.AddProperty(this, "P", "Pressure", 0, false);
  H.AddProperty(this, "H", "Molar enthalpy", 0, false);
  V.AddProperty(this, "V", "Molar volume", 0, false);
  Z.AddProperty(this, "Z", "Mole fractions", 0, false);
}

void QV_MOLEFRACTIONPORT_SI::SetDims() {
  Z.SetDim(*ComponentList());
  QV_GENERICPORT::SetDims();
}

const char* QV_MOLEFRACTIONPORT_SI::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }

bool QV_MOLEFRACTIONPORT_SI::ContainerDerivesFrom(const char* id) const {
  return SameId(id, QV_ContainerId()) || QV_GENERICPORT::ContainerDerivesFrom(id);
}

// The unit-less mole fractions keep the QV_NOTYPE default.
long QV_MOLEFRACTIONPORT_SI::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICPORT::ExecuteAssignments(level - 1, second);
  qv::Assigner assign(level, second);
  assign(EXPORTAS, "MoleFractionPort", 1);
  return result;
}

QV_DEFINE_MULTIPORT_VARIANTS(MAINPORT)
QV_DEFINE_MULTIPORT_VARIANTS(MOLEFRACTIONPORT)
QV_DEFINE_MULTIPORT_VARIANTS(MOLEFRACTIONPORT_SI)
