// A procedure declaration is one table row: its name, shape, binding, whether
// it takes the model's component list, its routine and library, the options
// it answers true, and its argument tables. QV_DECLARE_PROCEDURE turns a row
// into the class QVProc_<NAME>; the same rows feed the procedure catalogue
// (procedures/Catalog.h).
//
// Row form:
//   X(NAME, nIn, nOut, k, F|C, LIST|NOLIST, "routine", "library",
//     (options), VARS(bIsVar...)|NOVARS, (nDims...), (iTypes...))
// where the options are any of QV_OPT_DERIVATIVES, QV_OPT_ALWAYS,
// QV_OPT_PRESET, QV_OPT_POSTSET, QV_OPT_PRECALL, QV_OPT_POSTCALL, side by
// side. A declaration defines an option only where it answers true; the
// template falls back on the host's answer for the others.
//
// The library's tables declare their rows with QV_DECLARE_PROCEDURES(TABLE)
// in their header and make them with QV_DEFINE_PROCEDURES(TABLE) in one
// source file of their folder: the template's members are then compiled
// once, there, and every model that calls a procedure links to them.
#pragma once

#include "frame/Export.h"
#include "procedures/thermo/ProcedureTemplate.h"

#define QV_PROC_EXPAND(...) __VA_ARGS__

// The template negates the derivatives of such a declaration as it judges
// the call (JudgeCall), in one pass over them.
#define QV_OPT_DERIVATIVES                          \
  static bool ReturnsDerivatives() { return true; } \
  void CreateDerivatives() { this->HandleDerivatives(false); }
#define QV_OPT_ALWAYS \
  static bool AlwaysCall() { return true; }
#define QV_OPT_PRESET \
  bool PresetOutputs() const { return true; }
#define QV_OPT_POSTSET \
  static bool PostsetInputs() { return true; }
#define QV_OPT_PRECALL \
  int Precall(bool flag) override { return this->CallFn(QV_ProcedureType::CallPrecall, flag); }
// Not an option of the host: marks the inputs that are parameter-set
// identifiers (one flag per input), which are never differentiated.
#define QV_OPT_IDENTIFIERS(...)                          \
  static bool IsIdentifierInput(int i) {                 \
    static constexpr bool identifiers[] = {__VA_ARGS__}; \
    return identifiers[i];                               \
  }
#define QV_OPT_POSTCALL \
  int Postcall(bool flag) override { return this->CallFn(QV_ProcedureType::CallPostcall, flag); }

#define QV_PROC_VARTABLE_VARS(...)                \
  static constexpr bool bIsVar[] = {__VA_ARGS__}; \
  static bool IsVariableInput(int i) { return bIsVar[i]; }
#define QV_PROC_VARTABLE_NOVARS \
  static bool IsVariableInput(int) { return false; }
#define QV_PROC_VARTABLE(VARS) QV_PROC_VARTABLE_##VARS

// The list is kept by the template, beside what every call reads.
#define QV_PROC_LIST_LIST(CLASS)                                                            \
 public:                                                                                    \
  CLASS(bool counting, int mode, QV_COMPONENTLISTNAME* list) {                              \
    this->componentList_ = list;                                                            \
    this->SetMode(counting, mode);                                                          \
  }                                                                                         \
  QV_COMPONENTLISTNAME* ComponentListName() const override { return this->componentList_; } \
  static constexpr bool kTakesList = true;
#define QV_PROC_LIST_NOLIST(CLASS)                                  \
 public:                                                            \
  CLASS(bool counting, int mode) { this->SetMode(counting, mode); } \
  static constexpr bool kTakesList = false;

#define QV_DECLARE_PROCEDURE(...) QV_DECLARE_PROCEDURE_API(QVMODELS_API, __VA_ARGS__)

// The same with the class's export attribute given (empty for a class that
// stays inside its module, such as a test's own declarations).
#define QV_DECLARE_PROCEDURE_API(API, NAME, NIN, NOUT, K, BINDING, LIST, ROUTINE, LIBRARY, OPTIONS, VARS, NDIMS,   \
                                 ITYPES)                                                                           \
  class API QVProc_##NAME : public QV_ProcedureTemplate<QVProc_##NAME, NIN, NOUT, K, QV_ProcedureType_##BINDING> { \
    QV_PROC_LIST_##LIST(QVProc_##NAME) static constexpr const char* kRoutine = ROUTINE;                            \
    static constexpr const char* kLibrary = LIBRARY;                                                               \
    static constexpr unsigned char nDims[] = {QV_PROC_EXPAND NDIMS};                                               \
    static constexpr unsigned char iTypes[] = {QV_PROC_EXPAND ITYPES};                                             \
    QV_PROC_VARTABLE(VARS)                                                                                         \
    static int Dimensions(int i) { return nDims[i]; }                                                              \
    static int Type(int i) { return iTypes[i]; }                                                                   \
    const char* ProcedureName() const override { return ROUTINE; }                                                 \
    const char* DLLName() const override { return LIBRARY; }                                                       \
    QV_PROC_EXPAND OPTIONS                                                                                         \
  };

// The template instance under a row's class.
#define QV_PROCEDURE_INSTANCE(NAME, NIN, NOUT, K, BINDING) \
  QV_ProcedureTemplate<QVProc_##NAME, NIN, NOUT, K, QV_ProcedureType_##BINDING>

// Inside the library a row's instance is made in one file, the one that
// defines QV_PROCEDURE_INSTANCES_HERE before it includes anything; the others
// only declare it. Other modules make it where they use it, but where the
// library shares its instances (QV_PROCEDURE_INSTANCES_SHARED, a build with
// tests) they use the library's: each test program compiled those it calls
// again, the heaviest part of the catalogue tests' build, and a copy of an
// exported instance would replace the library's table of virtual functions.
// Not on Windows: mingw neither imports nor emits the inline members of an
// imported instance.
#if (defined(QVMODELS_BUILD) && !defined(QV_PROCEDURE_INSTANCES_HERE)) || \
    (!defined(QVMODELS_BUILD) && QV_PROCEDURE_INSTANCES_SHARED)
#define QV_EXTERN_PROCEDURE(NAME, NIN, NOUT, K, BINDING, ...) \
  class QVProc_##NAME;                                        \
  extern template class QV_PROCEDURE_INSTANCE(NAME, NIN, NOUT, K, BINDING);
#else
#define QV_EXTERN_PROCEDURE(...)
#endif

// The members a model reaches (QV_PROC_LINKED in the template), made here;
// what they call is made with them. A model that calls another member of
// the template fails to link until that member joins this list, a test that
// does until it joins QV_PROCEDURE_TEST_MEMBERS.
#define QV_INSTANTIATE_PROCEDURE(NAME, NIN, NOUT, K, BINDING, ...) \
  QV_PROCEDURE_MEMBERS(QV_PROCEDURE_INSTANCE(NAME, NIN, NOUT, K, BINDING), QV_ProcedureTemplate)
#define QV_PROCEDURE_MEMBERS(I, T)                                                                            \
  template I::T();                                                                                            \
  template I::~T();                                                                                           \
  template void I::Argument(QV_VarParam&);                                                                    \
  template void I::Argument();                                                                                \
  template void I::Argument(int);                                                                             \
  template void I::Argument(double);                                                                          \
  template void I::Argument(const char*);                                                                     \
  template void I::Argument(QV_IntegerSetIter&);                                                              \
  template void I::Argument(QV_StringSetIter&);                                                               \
  template void I::SetDimensionSize(int);                                                                     \
  template void I::Element(QV_VarParam&);                                                                     \
  template void I::LastArgument();                                                                            \
  template int I::NZAndEqnContribution(QV_ModelType*, int, int&);                                             \
  template int I::OutputElementCount() const;                                                                 \
  template void I::CreateEquationsAndSetGroup(int, int, int*&, int*&, int&, QV_ModelType*, const char*, int); \
  template int I::CallFn(QV_ProcedureType::CallType, bool);                                                   \
  template int I::Residuals(double*, int&);                                                                   \
  template int I::Jacobian(double*, int&);                                                                    \
  template void I::InitializeCStrings();                                                                      \
  QV_PROCEDURE_TEST_MEMBERS(I)
// The members only the tests reach besides (a row's shape and its argument
// offsets), made with the others where the library shares its instances.
#if QV_PROCEDURE_INSTANCES_SHARED
#define QV_PROCEDURE_TEST_MEMBERS(...)               \
  template int __VA_ARGS__::InputArgs();             \
  template int __VA_ARGS__::OutputArgs();            \
  template int __VA_ARGS__::TotalArgs();             \
  template bool __VA_ARGS__::IsIdentifierInput(int); \
  template int __VA_ARGS__::GetOffset(int) const;
#else
#define QV_PROCEDURE_TEST_MEMBERS(...)
#endif

// A table's classes, their template instances declared as made elsewhere
// (before the classes derive from them).
#define QV_DECLARE_PROCEDURES(TABLE) \
  TABLE(QV_EXTERN_PROCEDURE)         \
  TABLE(QV_DECLARE_PROCEDURE)
// A table's template instances, made here (at global scope, once per table).
#define QV_DEFINE_PROCEDURES(TABLE) TABLE(QV_INSTANTIATE_PROCEDURE)
