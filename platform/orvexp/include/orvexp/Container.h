// Containers and models: the property registry, the internal index sets,
// and the equation bookkeeping through which a model tells the host its
// equations, non-zeros and procedure calls and is driven through residuals
// and Jacobians.
#pragma once

#include <cstddef>
#include <vector>

#include "orvexp/VarParam.h"

class QV_ProcedureType;
class QV_ModelType;

// One row of the host's equation table.
class ORVEXP_API QV_EquationType : public QV_PtrVectorObject {
 public:
  QV_EquationType();
  ~QV_EquationType() override;
  const char* EquationName() const;  // the full name, suffix included
  int Group() const { return group_; }
  int Index() const { return index_; }
  QV_ModelType* Model() const { return model_; }

  struct Rep;

 protected:
  void SetName(const char* base, const char* suffix);
  friend class QV_ModelType;
  int group_;
  int index_;
  QV_ModelType* model_;
  char* name_;
};

// An equation made by a procedure call: the object, the running number of the
// equation within the call (from 1), the call number, the model, the base name
// and suffix, the equation's index and the flag (1 for local-parameter calls).
class ORVEXP_API QV_ProcedureEquationType : public QV_EquationType {
 public:
  QV_ProcedureEquationType(QV_ProcedureType* procedure, int number, int callKey, QV_ModelType* model, const char* name,
                           int index, int flag, const char* suffix);
  ~QV_ProcedureEquationType() override;
  QV_ProcedureType* Procedure() const { return procedure_; }
  int Number() const { return number_; }
  int CallKey() const { return callKey_; }
  int Flag() const { return flag_; }

 private:
  QV_ProcedureType* procedure_;
  int number_;
  int callKey_;
  int flag_;
};

// A container of named properties, in registration order.
class ORVEXP_API QV_Container : public QV_Type {
 public:
  QV_Container();
  QV_Container(const QV_Container& other);  // the copy has an empty registry
  QV_Container& operator=(const QV_Container& other);
  ~QV_Container() override;

  void AddPropertyToContainer(QV_Containable* property);
  QV_Containable* FindProperty(const char* name) const override;  // without regard to case
  int PropertyCount() const override;
  QV_Containable* PropertyAt(int index) const override;
  // Whether the property at `index` is neither a reference, an array nor a
  // model: nothing of the tree hangs below it, and a walk for the models
  // alone passes it by without reading the object.
  bool PropertyIsLeaf(int index) const;

  // Sets an internal index set from its defining value. Pass 0 and pass 1
  // both write the value; the set follows the latest one.
  int InitialiseInternalIndexSet(QV_Set& set, QV_Value* value, int pass);

  struct Registry;

 private:
  Registry* registry_;
};

// What the host records of one model's equations (read by the host program).
struct QV_ModelRecord;

struct QV_ProcedureSlot {
  QV_ProcedureType* procedure = nullptr;  // null for a call without outputs
  int group = 0;
  int firstRow = -1;  // row of its first equation (-1 without equations)
  int callKey = 0;
  int nonZeros = 0;
};

// A model's procedure objects in pattern order and the two cursors an
// evaluation finds them with: the first part of the host's record of the
// model, read inline by ProcedureEquation, as every call site of every pass
// asks for its object.
struct QV_ProcedureCalls {
  std::vector<QV_ProcedureSlot> procedures;
  int procedureCursor = 0;  // the next object in pattern order (Jacobian)
  int procedureFound = 0;   // the slot after the one a residual pass found last
};

// A model (ports and structures are models too). The protocol operations are
// virtual and answered here with no equations; the generated classes override
// them and call these first. The bookkeeping operations are the host's.
class ORVEXP_API QV_ModelType : public QV_Container {
 public:
  QV_ModelType();
  QV_ModelType(const QV_ModelType& other);
  QV_ModelType& operator=(const QV_ModelType& other);
  ~QV_ModelType() override;  // releases the procedure objects handed over

  bool IsModel() const override;

  // Protocol. The bases: ExecuteAssignments returns 0; SetUpEquations starts
  // a new count and returns 0; JacPattern starts a new pattern and returns
  // the model's first row; Residuals returns the offset; Jacobian starts a
  // new pass (the procedure and conditional cursors) and returns the position.
  virtual long ExecuteAssignments(int level, int second);
  virtual int SetUpEquations();
  int JacPattern(int*& rows, int*& cols, QV_EquationType** equations) override;
  int Residuals(double* values, int group, int offset) override;
  int Jacobian(double* values, int group, int position) override;

  // Counting (SetUpEquations).
  void SetGroupLimits(int group);
  void AddNonZero(QV_VarParam& variable);
  void AddConditional();
  int SetLocalEqnCount(int count);
  // The model's non-zero total: explicit occurrences are added by
  // AddNonZero(variable), procedure calls add their contribution here.
  void AddNonZeroCount(int count);
  int NonZeroTally() const;

  // Pattern (JacPattern). AddEquation records the row `index` and moves the
  // index on; a row given again (the second branch of a conditional
  // equation) takes a further name. AddNonZero takes the index as AddEquation
  // left it and writes that equation's row and the variable's column; the
  // host refuses (and records) a write outside the lists it handed out.
  void AddEquation(const char* name, int& index, int group);
  void AddEquation(QV_EquationType* equation, int& index, int group);
  void AddNonZero(QV_VarParam& variable, int*& rows, int*& cols, int index);
  void AddProcCall(QV_ProcedureType* procedure);

  // Evaluation (Residuals, Jacobian).
  bool ContainsGroup(int group) const;  // group 0 asks for all
  int EqnCount() const;
  int NonZeros() const;
  void AddEqnsInGroup(int group, int& offset) const;
  void AddNZsInGroup(int group, int& position);
  void SetConditionalNZCount(double* values, int& position);
  // (index + 1 of the call's first row, call number): that call's object;
  // (0, 0): the next object in pattern order. Null when there is none. A
  // residual pass asks for its calls in slot order, so the slot after the
  // one found last is tried inline, as is the next object in pattern order;
  // anything else is searched (and a call past the last one recorded).
  QV_ProcedureType* ProcedureEquation(int index, int callNumber) {
    QV_ProcedureCalls& c = *calls_;
    const std::size_t n = c.procedures.size();
    if (index == 0 && callNumber == 0) {
      const std::size_t at = static_cast<std::size_t>(c.procedureCursor);
      if (at < n) {
        ++c.procedureCursor;
        return c.procedures[at].procedure;
      }
    } else if (index > 0) {
      const std::size_t at = static_cast<std::size_t>(c.procedureFound);
      if (at < n && c.procedures[at].firstRow == index - 1 && c.procedures[at].callKey == callNumber) {
        c.procedureFound = static_cast<int>(at + 1);
        return c.procedures[at].procedure;
      }
    } else {
      return nullptr;
    }
    return SearchProcedureEquation(index, callNumber);
  }

  // Host side: the record of counts, rows, names and calls, and the limits
  // the host gave for the current pattern and evaluation.
  QV_ModelRecord& Record();
  const QV_ModelRecord& Record() const;

 private:
  QV_ProcedureType* SearchProcedureEquation(int index, int callNumber);
  QV_ModelRecord* Rec() const;
  QV_ProcedureCalls* calls_;  // the record (QV_ModelRecord), from its first part
};

class ORVEXP_API QV_PortType : public QV_ModelType {
 public:
  QV_PortType();
  bool IsAPort() const override;
  virtual QV_PortType* CreateConnectionPort(const char* name, unsigned int u);
  virtual QV_PortType* FindConnectionPort(const char* name);
  virtual int Connect(const char* name);
  virtual int Disconnect(const char* name);
  int PortCount(bool flag) override;
  QV_Type* GetPort(int& index, bool flag) override;
};

class ORVEXP_API QV_StructureType : public QV_ModelType {
 public:
  QV_StructureType();
  bool IsStructureType() const override;
  // Assigns a value to a property of this structure that refers to another
  // structure by name.
  // 0 when taken, negative when the property holds no value.
  int Assign(QV_Containable& property, QV_Value* value);
  using QV_VarParamProp::Assign;
  // The structure read as a value: its name ("" when it has none).
  const char* v() const;
  const char* fv() const { return v(); }
};

// A port that takes any number of connections; CONNECTION names them.
class ORVEXP_API QV_MULTIPORT_BaseType : public QV_PortType {
 public:
  QV_MULTIPORT_BaseType();
  ~QV_MULTIPORT_BaseType() override;
  static const char* QV_ContainerId();
  bool IsAMultiport() const override;
  const char* QV_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  int Connect(const char* name) override;
  int Disconnect(const char* name) override;
  // The connection-name set: a set and a property at once.
  QV_STRINGSET& ConnectionNames();

 private:
  QV_STRINGSET connections_;
};
