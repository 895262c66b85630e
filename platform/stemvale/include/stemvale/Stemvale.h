// The sibling system model library: the generic model, port and structure
// bases of every generated class, the two-index array bases and the length
// parameter.
#pragma once

#include "orvexp/orvexp.h"

#if defined(STEMVALE_BUILD)
// STEMVALE_BUILD is to be defined only while the library itself is compiled: its classes are then
// exported, and other includers get the import form instead.
#define STEMVALE_API QV_DECL_EXPORT
#else
#define STEMVALE_API QV_DECL_IMPORT
#endif

// The generic bases register one property of their own, the component list
// "COMPONENTS", and have no equations. A generated class calls their protocol
// operations first (SetDims last) and keeps their results.
class STEMVALE_API QV_GENERICMODEL : public QV_ModelType {
 public:
  // With reg true the constructor registers the component list itself. A derived class that calls
  // this Construct from its own passes false, so that COMPONENTS is registered once and ahead of
  // the derived properties.
  explicit QV_GENERICMODEL(bool reg = true);
  static const char* QV_ContainerId();
  QV_GENERICMODEL& operator*() { return *this; }
  void Construct();
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  void SetDims() override;
  long ExecuteAssignments(int level, int second) override;
  int SetUpEquations() override;
  int JacPattern(int*& rows, int*& cols, QV_EquationType** equations) override;
  int Residuals(double* values, int group, int offset) override;
  int Jacobian(double* values, int group, int position) override;

  QV_COMPONENTLISTNAME& ComponentList() { return components_; }
  // The list by pointer, for callers that hold only the base type; here it is never null.
  // ComponentList gives the same object by reference to callers that know the class.
  QV_COMPONENTLISTNAME* FindComponentList() override { return &components_; }

 private:
  QV_COMPONENTLISTNAME components_;
};

class STEMVALE_API QV_GENERICPORT : public QV_PortType {
 public:
  explicit QV_GENERICPORT(bool reg = true);
  static const char* QV_ContainerId();
  QV_GENERICPORT& operator*() { return *this; }
  void Construct();
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  void SetDims() override;
  long ExecuteAssignments(int level, int second) override;
  int SetUpEquations() override;
  int JacPattern(int*& rows, int*& cols, QV_EquationType** equations) override;
  int Residuals(double* values, int group, int offset) override;
  int Jacobian(double* values, int group, int position) override;

  QV_COMPONENTLISTNAME& ComponentList() { return components_; }
  QV_COMPONENTLISTNAME* FindComponentList() override { return &components_; }

 private:
  // Held by value, so each port has its own list and two ports of one model can differ. Code that
  // joins them has to compare the lists, as ComponentEquations does by intersection: {A, B}
  // against {B, C} leaves only B.
  QV_COMPONENTLISTNAME components_;
};

// Unlike the model and port bases it holds no component list and registers no property, but it
// offers the same operations, so a derived structure can chain to them in the same way.
class STEMVALE_API QV_GENERICSTRUCTURE : public QV_StructureType {
 public:
  explicit QV_GENERICSTRUCTURE(bool reg = true);
  static const char* QV_ContainerId();
  QV_GENERICSTRUCTURE& operator*() { return *this; }
  void Construct();
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  void SetDims() override;
  long ExecuteAssignments(int level, int second) override;
  int SetUpEquations() override;
  int JacPattern(int*& rows, int*& cols, QV_EquationType** equations) override;
  int Residuals(double* values, int group, int offset) override;
  int Jacobian(double* values, int group, int position) override;
};

// A length, in metres.
class STEMVALE_API QV_LENGTHPARAMETER : public QV_REALPARAMETER {
 public:
  explicit QV_LENGTHPARAMETER(bool reg = true);
  QV_LENGTHPARAMETER& operator*() { return *this; }
  const QV_Value* QV_DefaultVALUE() const override;
  const QV_Value* QV_DefaultLOWER() const override;
  const QV_Value* QV_DefaultUPPER() const override;
  const QV_Value* QV_DefaultPHYSICALQUANTITY() const override;
  const QV_Value* QV_DefaultBASEUOMNAME() const override;
};

// Both indices are strings, the first for the row and the second for the column. Find returns the
// general QV_Type, so a caller that needs the element's own type has to cast.
class STEMVALE_API QV_BASE_SS : public QV_Matrix {
 public:
  QV_BASE_SS();
  void SetDim(QV_Set& first, QV_Set& second);
  QV_Type* Find(const char* index1, const char* index2);
};

class STEMVALE_API QV_BASE_II : public QV_Matrix {
 public:
  QV_BASE_II();
  void SetDim(QV_Set& first, QV_Set& second);
  QV_Type* Find(int index1, int index2);
};

// String row, integer column; no base here covers the reverse order.
class STEMVALE_API QV_BASE_SI : public QV_Matrix {
 public:
  QV_BASE_SI();
  void SetDim(QV_Set& first, QV_Set& second);
  QV_Type* Find(const char* index1, int index2);
};
