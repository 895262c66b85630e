// The root of every host object: the dispatch interface with its reference
// count, the containable (a named member of a container), the property that
// holds an assigned value, and the type layer that every variable, parameter,
// array, port and model shares.
#pragma once

#include <cstddef>

#include "orvexp/Export.h"
#include "orvexp/Value.h"

typedef int QV_Direction;  // 0 none, 4 inlet, 8 outlet

class QV_Containable;
class QV_Container;
class QV_COMPONENTLISTNAME;
class QV_EquationType;

// The dispatch interface through which the host reaches every object. Host
// objects live on the host heap: the class operators route to MyAllocate and
// MyFree, so an object may be released by a module other than the one that
// made it.
class ORVEXP_API QV_PtrVectorObject {
 public:
  QV_PtrVectorObject();
  QV_PtrVectorObject(const QV_PtrVectorObject& other);  // the copy starts unreferenced
  QV_PtrVectorObject& operator=(const QV_PtrVectorObject& other);

  virtual long QueryInterface(const void* iid, void** object);
  virtual unsigned long AddRef();
  virtual unsigned long Release();  // deletes the object when the count reaches 0
  virtual long GetTypeInfoCount(unsigned int* count);
  virtual long GetTypeInfo(unsigned int index, unsigned long locale, void** info);
  virtual long GetIDsOfNames(const void* iid, char** names, unsigned int count, unsigned long locale, long* ids);
  virtual long Invoke(long id, const void* iid, unsigned long locale, unsigned short flags, void* params, void* result,
                      void* exception, unsigned int* argError);
  virtual ~QV_PtrVectorObject();
  virtual void Destroy();  // delete this

  unsigned long RefCount() const { return refCount_; }

  static void* operator new(std::size_t size) noexcept;
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept;
  static void operator delete(void*, void*) noexcept {}

 private:
  unsigned long refCount_;
};

// A named member of a container. The name and the owner are set when the
// owner registers it (AddProperty); an unregistered object has no name.
class ORVEXP_API QV_Containable : public QV_PtrVectorObject {
 public:
  QV_Containable();
  explicit QV_Containable(QV_Containable* owner);
  QV_Containable(const QV_Containable& other);
  QV_Containable& operator=(const QV_Containable& other);
  ~QV_Containable() override;

  virtual const char* Name() const;
  virtual void SetDescription(const char* description);
  const char* Description() const;
  QV_Containable* Owner() const { return owner_; }
  // Dotted path from the top object, as "PROD.Z(Water)".
  const char* FullName() const;
  // Registration bookkeeping (used by AddProperty and by arrays for elements).
  void SetOwnerAndName(QV_Containable* owner, const char* name);

  virtual bool IsTopObject() const;
  virtual bool IsAnArray() const;
  virtual bool IsAMultiport() const;
  virtual bool IsAPort() const;
  virtual bool IsComponentListName() const;
  virtual bool IsStructureType() const;
  virtual bool IsModel() const;
  virtual bool IsReference() const;  // global, external, virtual or structure reference
  virtual bool HasValue() const;
  virtual bool IsValue() const;
  virtual bool IsSolverVariable() const;  // false but for free variables
  virtual bool IsActive() const;

  // Containers answer these from their property registry.
  virtual QV_Containable* FindProperty(const char* name) const;
  virtual int PropertyCount() const;
  virtual QV_Containable* PropertyAt(int index) const;

  // The component list that applies here: a model's or port's own, else the
  // nearest owner's, else the host's default list (null when there is none).
  virtual QV_COMPONENTLISTNAME* FindComponentList();

  virtual void DumpStructure();

 protected:
  QV_Containable* owner_;

 private:
  // The name, the description and the last full name asked for, behind one
  // pointer (null until one is set): no evaluation reads them, and inline
  // they would push a variable's number past its first cache line.
  struct Texts;
  mutable Texts* texts_;
  Texts& OwnTexts() const;
};

// Where the current content of a property came from.
enum QV_AssignSource {
  QV_SOURCE_NONE = 0,   // never set
  QV_SOURCE_TYPE = 1,   // the type's default (InitializeSystemAttributes)
  QV_SOURCE_MODEL = 2,  // a model's assignment statement
  QV_SOURCE_USER = 3,   // the user's specification
};

// A property holding one value (VALUE, SPEC, LOWER, UPPER, VALID ...), with
// the record of the assignment that gave it. The arbitration rule lives in
// Assign (see docs/ARCHITECTURE.md, "Assignments").
class ORVEXP_API QV_VarParamProp : public QV_Containable {
 public:
  explicit QV_VarParamProp(unsigned short kind = QV_VT_NONE);
  QV_VarParamProp(const QV_VarParamProp& other);
  QV_VarParamProp& operator=(const QV_VarParamProp& other);
  ~QV_VarParamProp() override;

  // A model's (or a calculation's) assignment. 0 when taken, negative when
  // refused; the models do not read it.
  int Assign(QV_Value* value);
  // The user's specification: checked against the kind, the bounds and the
  // valid set where the owner has them; wins over every default.
  int AssignUser(const JTValue& value);
  // The type's default, written by InitializeSystemAttributes.
  void AssignTypeDefault(const JTValue& value);

  // In place: an option's stamp is read at every pass.
  const JTValue& Value() const { return value_; }
  unsigned short Kind() const { return kind_; }
  QV_AssignSource Source() const;
  int SourceLevel() const;
  int SourceOrdinal() const;
  unsigned SourceSecond() const;
  // A type default or a model's statement. In place: a forward difference
  // asks it of the variable at every step.
  bool IsDefaultAssignment() const { return source_ != QV_SOURCE_USER; }

  virtual bool IsReadOnly() const;
  virtual bool IsWEXOSupported() const;

 protected:
  // The component list keeps its member set in step with the host's list;
  // a variable reads its own properties in place.
  friend class QV_COMPONENTLISTNAME;
  friend class QV_VarParam;
  friend class QV_Matrix;
  // A global the host keeps leaves its settling's change stamp.
  friend class QV_Host;

  // Converts `value` to this property's kind into `out`; false when it cannot.
  virtual bool Convert(const JTValue& value, JTValue& out) const;
  // Further checks on user input (bounds, valid set); false refuses it.
  virtual bool AcceptUser(const JTValue& value) const;
  // Whether a calculated write may change the value (not on fixed variables).
  virtual bool AcceptCalculated() const;
  // Raw write used by calculations (SetCurrentValue); keeps the record.
  bool WriteCalculated(const JTValue& value);

  unsigned short kind_;
  // Which attribute of its owner (a variable) this property is: kSpec,
  // kLower, kUpper, kValid, or 0 for any other property; with kUnwatched
  // when no walk of the trees meets it (a global and its attributes).
  unsigned char attribute_;
  enum : unsigned char { kSpec = 1, kLower = 2, kUpper = 3, kValid = 4, kWhich = 7, kUnwatched = 0x80 };
  // What an evaluation reads of a variable lies together, after the names:
  // its SPEC (fixed or free), read for every input of every procedure call,
  // its value, and the numbers of its LOWER and UPPER, which a forward
  // difference reads at every step (0 for any other property).
  int ownSpec_;
  // The value, in the object: a variable's number is read at every
  // evaluation, and a record of its own would put it a pointer away. Any
  // kind; a set value, so that sets are handed out as one.
  QV_SetValue value_;
  double lower_;
  double upper_;
  // The record of who wrote the value.
  QV_AssignSource source_;
  int level_;
  int ordinal_;
  unsigned second_;

 private:
  // After every write of the value: an attribute hands its number to its
  // variable.
  void Written();
  // Every write of a converted value: the value, then where it came from.
  void Store(const JTValue& converted, QV_AssignSource source, int level, int ordinal, unsigned second);
  // While the host watches for changes, a watched property's value is a
  // term of its change stamp: StampValue takes the term out or puts it in
  // (around a write), StampReal swaps it for that of the real x about to be
  // written.
  void StampValue() const;
  void StampReal(double x) const;
  // What the stamp hashes the value with: an attribute counts under its
  // variable's address and its place, which exist before the attribute does
  // (a variable's type defaults are in the stamp while no attribute holds
  // them); any other property under its own.
  const void* StampKey() const {
    return (attribute_ & kWhich) != 0 ? AttributeKey(owner_, attribute_ & kWhich) : static_cast<const void*>(this);
  }
  // The key of the attribute at `place` (kSpec ... kValid) of `owner`.
  static const void* AttributeKey(const QV_Containable* owner, unsigned place) {
    return reinterpret_cast<const char*>(owner) + place;
  }
};

// The type layer: registration in an owner, and the model protocol, which a
// plain type answers trivially.
class ORVEXP_API QV_Type : public QV_VarParamProp {
 public:
  explicit QV_Type(unsigned short kind = QV_VT_NONE);
  QV_Type(const QV_Type& other);
  QV_Type& operator=(const QV_Type& other);
  ~QV_Type() override;

  // Registers this object as the property `name` of `owner` (a container),
  // after the properties registered before it. Returns this object.
  QV_Type* AddProperty(QV_Containable* owner, const char* name, const char* description, QV_Direction direction,
                       bool flag);

  virtual void SetDims();
  virtual QV_Direction Direction() const;
  virtual void SetDirection(QV_Direction direction);
  virtual bool IsToBeExported() const;
  virtual void UnsetIsToBeExported();
  virtual void HostPortType(int type);
  int HostPortType() const;
  virtual const char* QV_DefaultDESCRIPTION() const;
  virtual bool ContainerDerivesFrom(const char* id) const;
  virtual int PortCount(bool flag);
  virtual QV_Type* GetPort(int& index, bool flag);
  virtual int JacPattern(int*& rows, int*& cols, QV_EquationType** equations);
  virtual int Jacobian(double* values, int group, int position);
  virtual int Residuals(double* values, int group, int offset);
  virtual int Dimensions() const;

 private:
  QV_Direction direction_;
  bool toBeExported_;
  int hostPortType_;
};
