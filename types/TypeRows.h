// The type catalogue is kept as tables: one row per type, in the .inc files
// beside this header. A row names the class and its base and, per attribute,
// either the value the type sets, in parentheses, or `_` when the type leaves
// the attribute to its base chain (and, at the end of the chain, to the host
// root type). The macros below turn one row into the class declaration or into
// its definitions; the holder list (containers/HolderList.inc) reads the same
// rows.
//
//   QV_VT(name, base, quantity, unit, (row, col), value, lower, upper, scale)
//       a variable type, on QV_REALVARIABLE or on another variable type
//   QV_OT(name, value, valid-set literal or nullptr)
//       an option type, on QV_STRINGPARAMETER; the literal holds each member
//       followed by one double-quote character, and null is the empty set
//   QV_RPT(name, description, value, lower, upper)
//       a real-parameter type, on QV_REALPARAMETER
//   QV_IPT(name, value)
//       an integer-parameter type, on QV_INTEGERPARAMETER
//
// Every type constructs its base unregistered and initialises itself only when
// its own flag is set, after its own virtual table is in place, so the host
// reads the most derived defaults exactly once. Each default is a
// function-local static built on the first call and handed out by address.
#pragma once

#include "frame/Export.h"
#include "orvexp/orvexp.h"

// Whether a row cell holds a value: `(x)` does, `_` does not.
#define QV_TY_CAT(a, b) QV_TY_CAT_I(a, b)
#define QV_TY_CAT_I(a, b) a##b
#define QV_TY_PROBE_(...) ~, 1
#define QV_TY_CHECK(...) QV_TY_CHECK_N(__VA_ARGS__, 0, )
#define QV_TY_CHECK_N(a, n, ...) n
#define QV_TY_IS_GIVEN(cell) QV_TY_CHECK(QV_TY_PROBE_ cell)

// The tokens after `cell` when the cell holds a value, nothing otherwise.
#define QV_TY_IF_GIVEN(cell, ...) QV_TY_CAT(QV_TY_IF_GIVEN_, QV_TY_IS_GIVEN(cell))(__VA_ARGS__)
#define QV_TY_IF_GIVEN_1(...) __VA_ARGS__
#define QV_TY_IF_GIVEN_0(...)

#define QV_TY_UNPAREN(...) __VA_ARGS__
#define QV_TY_FIRST(a, b) a
#define QV_TY_SECOND(a, b) b

// One default operation and its static.
#define QV_TY_REAL_DEFAULT(NAME, OP, cell)                                      \
  const QV_Value* NAME::OP() const {                                            \
    static const QV_Value Default(static_cast<double>(QV_TY_UNPAREN cell), 0u); \
    return &Default;                                                            \
  }
#define QV_TY_INTEGER_DEFAULT(NAME, OP, cell)                                \
  const QV_Value* NAME::OP() const {                                         \
    static const QV_Value Default(static_cast<int>(QV_TY_UNPAREN cell), 0u); \
    return &Default;                                                         \
  }
#define QV_TY_TEXT_DEFAULT(NAME, OP, cell)                                           \
  const QV_Value* NAME::OP() const {                                                 \
    static const QV_Value Default(static_cast<const char*>(QV_TY_UNPAREN cell), 0u); \
    return &Default;                                                                 \
  }

// What every type class has: the constructor with the registration flag, the
// destructor (which anchors the virtual table in the library) and operator*.
#define QV_TY_CLASS_HEAD(NAME)    \
 public:                          \
  explicit NAME(bool reg = true); \
  ~NAME() override;               \
  NAME& operator*() { return *this; }

#define QV_TY_CLASS_BASICS(NAME, BASE)     \
  NAME::NAME(bool reg) : BASE(false) {     \
    if (reg) InitializeSystemAttributes(); \
  }                                        \
  NAME::~NAME() = default;

// ---- variable types ----------------------------------------------------------

#define QV_DECLARE_VARIABLE_TYPE(NAME, BASE, PQ, UOM, POS, VAL, LOW, UPP, SCL)         \
  class QVMODELS_API NAME : public BASE {                                              \
    QV_TY_CLASS_HEAD(NAME)                                                             \
    QV_TY_IF_GIVEN(POS, int QV_PQCol() const override; int QV_PQRow() const override;) \
    QV_TY_IF_GIVEN(VAL, const QV_Value* QV_DefaultVALUE() const override;)             \
    QV_TY_IF_GIVEN(LOW, const QV_Value* QV_DefaultLOWER() const override;)             \
    QV_TY_IF_GIVEN(PQ, const QV_Value* QV_DefaultPHYSICALQUANTITY() const override;)   \
    QV_TY_IF_GIVEN(UOM, const QV_Value* QV_DefaultBASEUOMNAME() const override;)       \
    QV_TY_IF_GIVEN(SCL, const QV_Value* QV_DefaultSCALE() const override;)             \
    QV_TY_IF_GIVEN(UPP, const QV_Value* QV_DefaultUPPER() const override;)             \
  };

#define QV_DEFINE_VARIABLE_TYPE(NAME, BASE, PQ, UOM, POS, VAL, LOW, UPP, SCL)                                         \
  QV_TY_CLASS_BASICS(NAME, BASE)                                                                                      \
  QV_TY_IF_GIVEN(                                                                                                     \
      POS,                                                                                                            \
      int NAME::QV_PQCol() const { return QV_TY_SECOND POS; } int NAME::QV_PQRow() const { return QV_TY_FIRST POS; }) \
  QV_TY_IF_GIVEN(VAL, QV_TY_REAL_DEFAULT(NAME, QV_DefaultVALUE, VAL))                                                 \
  QV_TY_IF_GIVEN(LOW, QV_TY_REAL_DEFAULT(NAME, QV_DefaultLOWER, LOW))                                                 \
  QV_TY_IF_GIVEN(PQ, QV_TY_TEXT_DEFAULT(NAME, QV_DefaultPHYSICALQUANTITY, PQ))                                        \
  QV_TY_IF_GIVEN(UOM, QV_TY_TEXT_DEFAULT(NAME, QV_DefaultBASEUOMNAME, UOM))                                           \
  QV_TY_IF_GIVEN(SCL, QV_TY_REAL_DEFAULT(NAME, QV_DefaultSCALE, SCL))                                                 \
  QV_TY_IF_GIVEN(UPP, QV_TY_REAL_DEFAULT(NAME, QV_DefaultUPPER, UPP))

// ---- option types --------------------------------------------------------------

#define QV_DECLARE_OPTION_TYPE(NAME, VAL, VALID)                           \
  class QVMODELS_API NAME : public QV_STRINGPARAMETER {                    \
    QV_TY_CLASS_HEAD(NAME)                                                 \
    QV_TY_IF_GIVEN(VAL, const QV_Value* QV_DefaultVALUE() const override;) \
    const QV_Value* QV_DefaultVALID() const override;                      \
  };

// The valid set keeps two statics: the set built from the literal (Value)
// and the assignment value built from it (Default).
#define QV_DEFINE_OPTION_TYPE(NAME, VAL, VALID)                       \
  QV_TY_CLASS_BASICS(NAME, QV_STRINGPARAMETER)                        \
  QV_TY_IF_GIVEN(VAL, QV_TY_TEXT_DEFAULT(NAME, QV_DefaultVALUE, VAL)) \
  const QV_Value* NAME::QV_DefaultVALID() const {                     \
    static const QV_StrSetValue Value(VALID);                         \
    static const QV_Value Default(Value, 0u);                         \
    return &Default;                                                  \
  }

// ---- parameter types -----------------------------------------------------------

#define QV_DECLARE_REAL_PARAMETER_TYPE(NAME, DESC, VAL, LOW, UPP)             \
  class QVMODELS_API NAME : public QV_REALPARAMETER {                         \
    QV_TY_CLASS_HEAD(NAME)                                                    \
    QV_TY_IF_GIVEN(DESC, const char* QV_DefaultDESCRIPTION() const override;) \
    QV_TY_IF_GIVEN(VAL, const QV_Value* QV_DefaultVALUE() const override;)    \
    QV_TY_IF_GIVEN(LOW, const QV_Value* QV_DefaultLOWER() const override;)    \
    QV_TY_IF_GIVEN(UPP, const QV_Value* QV_DefaultUPPER() const override;)    \
  };

#define QV_DEFINE_REAL_PARAMETER_TYPE(NAME, DESC, VAL, LOW, UPP)                            \
  QV_TY_CLASS_BASICS(NAME, QV_REALPARAMETER)                                                \
  QV_TY_IF_GIVEN(                                                                           \
      DESC, const char* NAME::QV_DefaultDESCRIPTION() const { return QV_TY_UNPAREN DESC; }) \
  QV_TY_IF_GIVEN(VAL, QV_TY_REAL_DEFAULT(NAME, QV_DefaultVALUE, VAL))                       \
  QV_TY_IF_GIVEN(LOW, QV_TY_REAL_DEFAULT(NAME, QV_DefaultLOWER, LOW))                       \
  QV_TY_IF_GIVEN(UPP, QV_TY_REAL_DEFAULT(NAME, QV_DefaultUPPER, UPP))

#define QV_DECLARE_INTEGER_PARAMETER_TYPE(NAME, VAL)                       \
  class QVMODELS_API NAME : public QV_INTEGERPARAMETER {                   \
    QV_TY_CLASS_HEAD(NAME)                                                 \
    QV_TY_IF_GIVEN(VAL, const QV_Value* QV_DefaultVALUE() const override;) \
  };

#define QV_DEFINE_INTEGER_PARAMETER_TYPE(NAME, VAL) \
  QV_TY_CLASS_BASICS(NAME, QV_INTEGERPARAMETER)     \
  QV_TY_IF_GIVEN(VAL, QV_TY_INTEGER_DEFAULT(NAME, QV_DefaultVALUE, VAL))
