/*
 * Registers, dimensions and presets the variables of the stream ports. Each class calls the same
 * method of its base, so a derived port builds on the registration, dimensions and statements of
 * the ports below it. Mole fractions are indexed by the component list; the SI port stands beside
 * the molar ports, not on them, and therefore handles its own Z.
 */
#include "ports/StreamPorts.h"

#include "frame/ValueHelpers.h"
#include "ports/Elements.h"

// ---------------------------------------------------------------- QV_MAINPORT

QV_MAINPORT::QV_MAINPORT(bool reg) : Described(false), F(true), T(true), P(true), H(true) {
  // With reg false nothing is registered here; a derived class then reaches this Construct through
  // its own, as QV_MOLEFRACTIONPORT does.
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_MAINPORT, QV_GENERICPORT, "Port MAINPORT")

void QV_MAINPORT::Construct() {
  QV_GENERICPORT::Construct();
  qv::Own(this, {{F, "F", "Molar flow rate"},
                 {Z, "Z", "Mole fractions"},
                 {T, "T", "Temperature"},
                 {P, "P", "Pressure"},
                 {H, "H", "Molar enthalpy"}});
}

void QV_MAINPORT::SetDims() {
  Z.SetDim(*ComponentList());
  QV_GENERICPORT::SetDims();
}

long QV_MAINPORT::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICPORT::ExecuteAssignments(level - 1, second);
  qv::Assigner assign(level, second);
  // 1: Z(i) := 1/N over the component list; N is read again for each member.
  QV_StringSetIter i(ComponentList().fv());
  // Four components get 0.25 each, so the defaults sum to one. With an empty list the loop body
  // never runs and nothing is divided by zero.
  while (i.Next())
    if (QV_MOLEFRACTION* z = qv::HeldElement(Z, i.fv())) assign(*z, 1.0 / ValueSetSize(ComponentList().fv()), 1);
  return result;
}

// -------------------------------------------------------- QV_MOLEFRACTIONPORT

QV_MOLEFRACTIONPORT::QV_MOLEFRACTIONPORT(bool reg) : Described(false), V(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_MOLEFRACTIONPORT, QV_MAINPORT, "Port MOLEFRACTIONPORT")

void QV_MOLEFRACTIONPORT::Construct() {
  QV_MAINPORT::Construct();
  qv::Own(this, {{V, "V", "Molar Volume"}});
}

void QV_MOLEFRACTIONPORT::SetDims() { QV_MAINPORT::SetDims(); }

// No statements of its own: the mole fractions get 1/N one level below.
long QV_MOLEFRACTIONPORT::ExecuteAssignments(int level, int second) {
  // Every class in the chain takes one off the level: called on a QV_SOLIDPORT with level L, this
  // method receives L - 1 and the statement for Z runs with L - 2.
  return QV_MAINPORT::ExecuteAssignments(level - 1, second);
}

// ----------------------------------------------------- QV_MOLEFRACTIONPORT_SI

QV_MOLEFRACTIONPORT_SI::QV_MOLEFRACTIONPORT_SI(bool reg)
    : Described(false), EXPORTAS(true), F(true), T(true), P(true), H(true), V(true) {
  if (reg) Construct();
}

QV_DEFINE_CONTAINER_IDENTITY(QV_MOLEFRACTIONPORT_SI, QV_GENERICPORT, "Port MOLEFRACTIONPORT_SI")

void QV_MOLEFRACTIONPORT_SI::Construct() {
  QV_GENERICPORT::Construct();
  qv::Own(this, {{EXPORTAS, "EXPORTAS"},
                 {F, "F", "Molar flow rate"},
                 {T, "T", "Temperature"},
                 {P, "P", "Pressure"},
                 {H, "H", "Molar enthalpy"},
                 {V, "V", "Molar volume"},
                 {Z, "Z", "Mole fractions"}});
}

void QV_MOLEFRACTIONPORT_SI::SetDims() {
  // This port does not derive from QV_MAINPORT, so it must size Z itself.
  Z.SetDim(*ComponentList());
  QV_GENERICPORT::SetDims();
}

// The unit-less mole fractions keep the QV_NOTYPE default.
long QV_MOLEFRACTIONPORT_SI::ExecuteAssignments(int level, int second) {
  long result = QV_GENERICPORT::ExecuteAssignments(level - 1, second);
  qv::Assigner assign(level, second);
  assign(EXPORTAS, "MoleFractionPort", 1);
  return result;
}

QV_DEFINE_HOLDERS(QV_MAINPORT)
QV_DEFINE_HOLDERS(QV_MOLEFRACTIONPORT)
QV_DEFINE_HOLDERS(QV_MOLEFRACTIONPORT_SI)
QV_DEFINE_MULTIPORT_VARIANTS(MAINPORT)
QV_DEFINE_MULTIPORT_VARIANTS(MOLEFRACTIONPORT)
QV_DEFINE_MULTIPORT_VARIANTS(MOLEFRACTIONPORT_SI)
