// Variables, parameters and sets: the host root types from which every type
// of a model library derives, and the component list with its options.
#pragma once

#include "orvexp/Containable.h"

class QV_STRINGSET;

// A variable or a parameter: its value is the property itself (VALUE); SPEC,
// LOWER, UPPER and VALID are properties beside it. The defaults are virtual
// operations that a library type overrides; InitializeSystemAttributes reads
// them through the most derived class and sets the properties from them.
class ORVEXP_API QV_VarParam : public QV_Type {
 public:
  explicit QV_VarParam(unsigned short kind);
  QV_VarParam(const QV_VarParam& other);
  QV_VarParam& operator=(const QV_VarParam& other);
  ~QV_VarParam() override;

  // Current value, converted to the asked kind. A real's number is read in
  // place: every residual, derivative and packed input reads one.
  double Real() const { return value_.kind_ == QV_VT_REAL ? value_.real_ : ConvertedReal(); }
  int Integer() const;
  const char* String() const;
  // A calculated value (the solver, a procedure's write-back). Refused, and
  // false returned, on a variable that is fixed.
  bool SetCurrentValue(double x);

  QV_VarParamProp& SPEC();
  QV_VarParamProp& LOWER();
  QV_VarParamProp& UPPER();
  QV_VarParamProp& VALID();
  const QV_VarParamProp& SPEC() const;
  const QV_VarParamProp& LOWER() const;
  const QV_VarParamProp& UPPER() const;
  const QV_VarParamProp& VALID() const;

  // In place: a forward difference reads both at every step.
  double QV_LOWERValue() const { return lower_; }
  double QV_UPPERValue() const { return upper_; }
  const QV_SetValue& QV_VALIDValue() const;
  QV_SpecType CurrSpec() const;
  bool IsFixed() const { return CurrSpec() == QV_SPEC_FIXED; }

  // Defaults. The root types answer for every kind; a library type overrides
  // the ones it sets. Each returns the address of a value that lives as long
  // as its library.
  virtual const QV_Value* QV_DefaultVALUE() const;
  virtual const QV_Value* QV_DefaultSPEC() const;
  virtual const QV_Value* QV_DefaultLOWER() const;
  virtual const QV_Value* QV_DefaultUPPER() const;
  virtual const QV_Value* QV_DefaultPHYSICALQUANTITY() const;
  virtual const QV_Value* QV_DefaultBASEUOMNAME() const;
  virtual const QV_Value* QV_DefaultSCALE() const;
  virtual const QV_Value* QV_DefaultVALID() const;
  virtual const QV_Value* QV_DefaultTAG() const;
  virtual int QV_PQRow() const;
  virtual int QV_PQCol() const;

  // Sets every property from the defaults of the most derived class.
  void InitializeSystemAttributes();
  bool IsInitialized() const { return initialized_; }

  // What initialisation read (for the host and the tests).
  const char* PhysicalQuantity() const;
  const char* BaseUnit() const;
  double Scale() const;

  virtual bool IsRealVariable() const;
  bool HasValue() const override;
  bool IsValue() const override;

  // The solver column the host gave this variable for the current system;
  // -1 for parameters and fixed variables.
  int Column() const { return column_; }
  void SetColumn(int column) { column_ = column; }

 protected:
  bool Convert(const JTValue& value, JTValue& out) const override;
  bool AcceptUser(const JTValue& value) const override;
  bool AcceptCalculated() const override;

 private:
  double ConvertedReal() const;
  friend class QV_VarParamProp;  // an attribute's write updates its copy here
  struct Props;
  // SPEC, LOWER, UPPER and VALID: made at the first need (Attributes), null
  // while the type's defaults hold.
  Props& Attributes() const;
  // The type's defaults of the four while no block holds them, and so in
  // the settling's change stamp in its place.
  unsigned long long DefaultsTerm() const;
  template <class F>
  void EachDefault(F&& f) const;
  void ToggleDefaults() const;
  mutable Props* props_;
  bool initialized_;
  // Which of SPEC, LOWER, UPPER and VALID initialisation gave (kGiven*):
  // the numbers are the copies in place (CurrSpec, lower_, upper_), the
  // valid set the type's own value.
  unsigned char defaults_;
  int column_;
  const JTValue* validDefault_;
  // What initialisation read, which nothing else writes: the type's texts,
  // which live as long as its library.
  const char* quantity_;
  const char* unit_;
  double scale_;
};

class ORVEXP_API QV_Variable : public QV_VarParam {
 public:
  explicit QV_Variable(bool reg = true);
  bool IsSolverVariable() const override;  // a variable that is not fixed
  bool IsRealVariable() const override;
};

class ORVEXP_API QV_REALVARIABLE : public QV_Variable {
 public:
  explicit QV_REALVARIABLE(bool reg = true);
  static const char* QV_ContainerId();
  QV_REALVARIABLE& operator*() { return *this; }
  double v() const { return Real(); }
  double fv() const { return Real(); }

  const QV_Value* QV_DefaultVALUE() const override;
  const QV_Value* QV_DefaultSPEC() const override;
  const QV_Value* QV_DefaultLOWER() const override;
  const QV_Value* QV_DefaultUPPER() const override;
};

class ORVEXP_API QV_REALPARAMETER : public QV_VarParam {
 public:
  explicit QV_REALPARAMETER(bool reg = true);
  static const char* QV_ContainerId();
  QV_REALPARAMETER& operator*() { return *this; }
  double v() const { return Real(); }
  double fv() const { return Real(); }

  const QV_Value* QV_DefaultVALUE() const override;
  const QV_Value* QV_DefaultLOWER() const override;
  const QV_Value* QV_DefaultUPPER() const override;
};

class ORVEXP_API QV_INTEGERPARAMETER : public QV_VarParam {
 public:
  explicit QV_INTEGERPARAMETER(bool reg = true);
  static const char* QV_ContainerId();
  QV_INTEGERPARAMETER& operator*() { return *this; }
  int v() const { return Integer(); }
  int fv() const { return Integer(); }

  const QV_Value* QV_DefaultVALUE() const override;
  const QV_Value* QV_DefaultLOWER() const override;
  const QV_Value* QV_DefaultUPPER() const override;
};

// A text parameter; the option types of a library derive from it and give it
// a valid set. An empty valid set accepts any text.
class ORVEXP_API QV_STRINGPARAMETER : public QV_VarParam {
 public:
  explicit QV_STRINGPARAMETER(bool reg = true);
  static const char* QV_ContainerId();
  QV_STRINGPARAMETER& operator*() { return *this; }
  const char* v() const { return String(); }
  const char* fv() const { return String(); }

  const QV_Value* QV_DefaultVALUE() const override;
  const QV_Value* QV_DefaultVALID() const override;
};

// True when the literal equals the parameter's current text (exactly).
ORVEXP_API bool operator==(const char* literal, const QV_STRINGPARAMETER& parameter);
ORVEXP_API bool operator!=(const char* literal, const QV_STRINGPARAMETER& parameter);

class ORVEXP_API QV_LOGICALPARAMETER : public QV_VarParam {
 public:
  explicit QV_LOGICALPARAMETER(bool reg = true);
  static const char* QV_ContainerId();
  QV_LOGICALPARAMETER& operator*() { return *this; }
  bool v() const { return Integer() != 0; }
  bool fv() const { return Integer() != 0; }

  const QV_Value* QV_DefaultVALUE() const override;
};

// An index set: its value is a set of texts or of integers.
class ORVEXP_API QV_Set : public QV_VarParam {
 public:
  explicit QV_Set(unsigned short kind);
  // A copy is a plain set unless it is a component list property itself.
  QV_Set(const QV_Set& other);
  QV_Set& operator=(const QV_Set& other);
  const QV_SetValue& v() const;
  const QV_SetValue& fv() const { return v(); }
  int Size() const;
  bool Contains(const char* member) const;
  bool Contains(int member) const;

 protected:
  // Set by a component list property: v() then brings the members in line
  // with the host's list first. A flag, not a virtual question: every array
  // lookup reads its index set.
  bool listProperty_ = false;
  friend class QV_Matrix;  // reads the members in place at every lookup
};

class ORVEXP_API QV_STRINGSET : public QV_Set {
 public:
  explicit QV_STRINGSET(bool reg = true);
  static const char* QV_ContainerId();
  QV_STRINGSET& operator*() { return *this; }
  const QV_Value* QV_DefaultVALUE() const override;
};

class ORVEXP_API QV_INTEGERSET : public QV_Set {
 public:
  QV_INTEGERSET();
  explicit QV_INTEGERSET(bool reg);
  static const char* QV_ContainerId();
  QV_INTEGERSET& operator*() { return *this; }
  const QV_Value* QV_DefaultVALUE() const override;
};

// One option of a component list ("SEGMENTS", "SUBSTREAM-NAMES", "CAUSR1" ...):
// its value is a set (possibly of one member, possibly empty).
class ORVEXP_API QV_ComponentListOption {
 public:
  explicit QV_ComponentListOption(const JTValue& value);
  QV_ComponentListOption(const QV_ComponentListOption& other);
  QV_ComponentListOption& operator=(const QV_ComponentListOption& other);
  ~QV_ComponentListOption();
  const QV_SetValue& v() const { return value_; }
  const QV_SetValue& fv() const { return value_; }

 private:
  QV_SetValue value_;
};

class QV_ComponentList;

class ORVEXP_API QV_ComponentListOptionArray {
 public:
  explicit QV_ComponentListOptionArray(const QV_ComponentList* list);
  // The option's value; an option the list does not have is the empty set.
  QV_ComponentListOption operator()(const char* name) const;

 private:
  const QV_ComponentList* list_;
};

// A model's or port's component list: its value names a list that the host
// keeps; the set it reads as holds that list's component names. Unnamed, it
// follows the nearest owner's list, and at the top the host's default list.
class ORVEXP_API QV_COMPONENTLISTNAME : public QV_STRINGSET {
 public:
  explicit QV_COMPONENTLISTNAME(bool reg = true);
  QV_COMPONENTLISTNAME(const QV_COMPONENTLISTNAME& other);
  QV_COMPONENTLISTNAME& operator=(const QV_COMPONENTLISTNAME& other);
  ~QV_COMPONENTLISTNAME() override;
  static const char* QV_ContainerId();
  QV_STRINGSET& operator*();  // the component set
  const QV_SetValue& v() const;
  const QV_SetValue& fv() const { return v(); }
  bool IsComponentListName() const override;

  // The host's list this property stands for, or null.
  const QV_ComponentList* List() const;
  const char* ListName() const;
  void SetListName(const char* name);  // "" follows the owner again

  QV_ComponentListOptionArray OptionArray() const;

  // Bracket a property routine call: the list becomes the active one for the
  // routine libraries (see orvexp/PropertyContext.h).
  void BeginPropertiesCall();
  void EndPropertiesCall();

 private:
  friend class QV_Set;
  friend class QV_Matrix;
  // Brings the member set in line with the resolved list (cheap when unchanged).
  void Refresh() const;

  mutable QV_STRINGSET components_;
  char* listName_;
  mutable const QV_ComponentList* cachedList_;
  mutable unsigned long cachedVersion_;
  // What List() found, while the links it followed stay (0: not yet).
  mutable const QV_ComponentList* linkedList_;
  mutable unsigned long linksSeen_;
  // The links when the members were last brought in line (0: not yet): an
  // array's lookups read the set at every pass.
  mutable unsigned long refreshedAt_;
};
