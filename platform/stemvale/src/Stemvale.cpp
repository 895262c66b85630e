/*
 * Gives the generic model, port and structure bases the default behaviour that derived classes
 * build on, plus a length parameter and three two-index arrays. Constructing a model or port with
 * registration on attaches its component list as a property, and identity queries compare ids
 * upward through the base classes. The equation and assignment operations add nothing and hand
 * back the base library's result, so a derived class can chain to them without gaining equations.
 * The arrays turn an index pair into a row and a column before they fetch the element.
 */
#include "stemvale/Stemvale.h"

#include "qvcompat/Platform.h"

namespace {
// Case is ignored, so "model genericmodel" matches "Model GENERICMODEL". A null a is simply no
// match; b is not checked and must not be null.
bool SameId(const char* a, const char* b) { return a != nullptr && qvcompat::StrICmp(a, b) == 0; }
const char* const kComponentsName = "COMPONENTS";
const char* const kComponentsDescription = "Component list";
}  // namespace

// ---------------------------------------------------------------- QV_GENERICMODEL

QV_GENERICMODEL::QV_GENERICMODEL(bool reg) : components_(true) {
  // Members are built before the constructor body runs, so components_ already exists when
  // Construct registers it.
  if (reg) Construct();
}
const char* QV_GENERICMODEL::QV_ContainerId() { return "Model GENERICMODEL"; }
void QV_GENERICMODEL::Construct() { components_.AddProperty(this, kComponentsName, kComponentsDescription, 0, false); }
const char* QV_GENERICMODEL::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }
bool QV_GENERICMODEL::ContainerDerivesFrom(const char* id) const {
  // The own id is tried first, then the question passes up the chain. A model asked for "Port
  // GENERICPORT", or for null, fails the first test and leaves the answer to QV_ModelType.
  return SameId(id, QV_ContainerId()) || QV_ModelType::ContainerDerivesFrom(id);
}
void QV_GENERICMODEL::SetDims() { QV_ModelType::SetDims(); }
long QV_GENERICMODEL::ExecuteAssignments(int level, int second) {
  // The level goes on unchanged, so this class takes up no level of its own. QV_FENNIXPRODUCT
  // passes level - 1, so its call at level 3 arrives here, and at QV_ModelType, as 2.
  return QV_ModelType::ExecuteAssignments(level, second);
}
int QV_GENERICMODEL::SetUpEquations() { return QV_ModelType::SetUpEquations(); }
int QV_GENERICMODEL::JacPattern(int*& rows, int*& cols, QV_EquationType** equations) {
  // rows and cols are references to pointers, so the base can move the caller's own pointers;
  // handing on local copies would lose that.
  return QV_ModelType::JacPattern(rows, cols, equations);
}
int QV_GENERICMODEL::Residuals(double* values, int group, int offset) {
  return QV_ModelType::Residuals(values, group, offset);
}
int QV_GENERICMODEL::Jacobian(double* values, int group, int position) {
  return QV_ModelType::Jacobian(values, group, position);
}

// ---------------------------------------------------------------- QV_GENERICPORT

QV_GENERICPORT::QV_GENERICPORT(bool reg) : components_(true) {
  if (reg) Construct();
}
const char* QV_GENERICPORT::QV_ContainerId() { return "Port GENERICPORT"; }
void QV_GENERICPORT::Construct() { components_.AddProperty(this, kComponentsName, kComponentsDescription, 0, false); }
const char* QV_GENERICPORT::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }
bool QV_GENERICPORT::ContainerDerivesFrom(const char* id) const {
  return SameId(id, QV_ContainerId()) || QV_PortType::ContainerDerivesFrom(id);
}
void QV_GENERICPORT::SetDims() { QV_PortType::SetDims(); }
long QV_GENERICPORT::ExecuteAssignments(int level, int second) {
  return QV_PortType::ExecuteAssignments(level, second);
}
int QV_GENERICPORT::SetUpEquations() { return QV_PortType::SetUpEquations(); }
int QV_GENERICPORT::JacPattern(int*& rows, int*& cols, QV_EquationType** equations) {
  return QV_PortType::JacPattern(rows, cols, equations);
}
int QV_GENERICPORT::Residuals(double* values, int group, int offset) {
  return QV_PortType::Residuals(values, group, offset);
}
int QV_GENERICPORT::Jacobian(double* values, int group, int position) {
  return QV_PortType::Jacobian(values, group, position);
}

// ---------------------------------------------------------------- QV_GENERICSTRUCTURE

QV_GENERICSTRUCTURE::QV_GENERICSTRUCTURE(bool reg) {
  if (reg) Construct();
}
const char* QV_GENERICSTRUCTURE::QV_ContainerId() { return "Structure GENERICSTRUCTURE"; }
// Nothing to register, but the constructor calls it as the model and port constructors call
// theirs.
void QV_GENERICSTRUCTURE::Construct() {}
const char* QV_GENERICSTRUCTURE::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }
bool QV_GENERICSTRUCTURE::ContainerDerivesFrom(const char* id) const {
  return SameId(id, QV_ContainerId()) || QV_StructureType::ContainerDerivesFrom(id);
}
void QV_GENERICSTRUCTURE::SetDims() { QV_StructureType::SetDims(); }
long QV_GENERICSTRUCTURE::ExecuteAssignments(int level, int second) {
  return QV_StructureType::ExecuteAssignments(level, second);
}
int QV_GENERICSTRUCTURE::SetUpEquations() { return QV_StructureType::SetUpEquations(); }
int QV_GENERICSTRUCTURE::JacPattern(int*& rows, int*& cols, QV_EquationType** equations) {
  return QV_StructureType::JacPattern(rows, cols, equations);
}
int QV_GENERICSTRUCTURE::Residuals(double* values, int group, int offset) {
  return QV_StructureType::Residuals(values, group, offset);
}
int QV_GENERICSTRUCTURE::Jacobian(double* values, int group, int position) {
  return QV_StructureType::Jacobian(values, group, position);
}

// ---------------------------------------------------------------- QV_LENGTHPARAMETER

QV_LENGTHPARAMETER::QV_LENGTHPARAMETER(bool reg) : QV_REALPARAMETER(false) {
  // The base is constructed with false and the set-up runs here, because virtual calls made during
  // a base constructor do not reach the overrides of this class.
  if (reg) InitializeSystemAttributes();
}
const QV_Value* QV_LENGTHPARAMETER::QV_DefaultVALUE() const {
  // A local static is built at the first call and lasts until the program ends, so the returned
  // pointer stays valid. All length parameters share this one object, and callers must not delete
  // it.
  static const QV_Value value(0.0);
  return &value;
}
const QV_Value* QV_LENGTHPARAMETER::QV_DefaultLOWER() const {
  // With the upper bound of 1e30 the default range also admits negative lengths; a parameter that
  // must be positive needs a narrower lower bound.
  static const QV_Value value(-1e30);
  return &value;
}
const QV_Value* QV_LENGTHPARAMETER::QV_DefaultUPPER() const {
  static const QV_Value value(1e30);
  return &value;
}
const QV_Value* QV_LENGTHPARAMETER::QV_DefaultPHYSICALQUANTITY() const {
  static const QV_Value value("Length");
  return &value;
}
const QV_Value* QV_LENGTHPARAMETER::QV_DefaultBASEUOMNAME() const {
  static const QV_Value value("m");
  return &value;
}

// ---------------------------------------------------------------- two-index bases

QV_BASE_SS::QV_BASE_SS() = default;
// The order matters: the first set serves the rows and the second the columns, matching the order
// in which Find reads its indices.
void QV_BASE_SS::SetDim(QV_Set& first, QV_Set& second) { SetIndexSets(&first, &second); }
QV_Type* QV_BASE_SS::Find(const char* index1, const char* index2) {
  return ElementAtPosition(RowOf(index1), ColOf(index2));
}

QV_BASE_II::QV_BASE_II() = default;
void QV_BASE_II::SetDim(QV_Set& first, QV_Set& second) { SetIndexSets(&first, &second); }
// ElementAtPosition works on positions, so both integers are index values that RowOf and ColOf
// must convert first.
QV_Type* QV_BASE_II::Find(int index1, int index2) { return ElementAtPosition(RowOf(index1), ColOf(index2)); }

QV_BASE_SI::QV_BASE_SI() = default;
void QV_BASE_SI::SetDim(QV_Set& first, QV_Set& second) { SetIndexSets(&first, &second); }
QV_Type* QV_BASE_SI::Find(const char* index1, int index2) { return ElementAtPosition(RowOf(index1), ColOf(index2)); }
