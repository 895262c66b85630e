// The host's procedure machinery: the base of every procedure object (its
// argument block, element variables, derivative and work arrays, the record of
// the last call), the two bindings, constant argument holders and the handle
// of a routine in a routine library.
//
// The routine interface: 14 pointer arguments, nothing returned.
//   1 argument block (8-byte slots)   2 all dimension sizes
//   3 argument block again            4 the outputs' dimension sizes
//   5 input slot offsets              6 output slot offsets (+ base index)
//   7 failure flag, 1 on entry; the routine sets 0 on success
//   8 auxInteger: the procedure's mode number
//   9 auxReals: the derivative array (null when the procedure takes none);
//     for call type 4 the routine writes d(output o)/d(input element m) at
//     o * (number of input elements) + m
//  10 copy of auxParameter: the length of the derivative array
//  11 the work array (zeroed before each pre-call)
//  12 number of output elements   13 number of input elements
//  14 copy of the call type: 0 values, 4 values and derivatives,
//     1 pre-call, 2 post-call
#pragma once

#include <cstring>

#include "orvexp/Container.h"

// Results of the machinery, all negative. -1 is left to the model protocol
// ("requested group written").
enum : int {
  QV_PROC_ROUTINE_FAILED = -10,  // the routine left its failure flag set
  QV_PROC_NOT_FOUND = -11,       // routine library or routine not found
  QV_PROC_NOT_FINITE = -12,      // an output or a derivative is not finite
  QV_PROC_BROKEN = -13,          // the object was built inconsistently
};

typedef void(QV_STDCALL* QV_RoutinePointer)(double* block, int* dims, double* block2, int* outputDims,
                                            int* inputOffsets, int* outputOffsets, int* ifail, int* auxInteger,
                                            double* auxReals, int* auxParameter, double* work, int* outputCount,
                                            int* inputCount, int* callType);

// A routine found by library and routine name (see QV_Host for where the
// routine libraries are looked for).
class ORVEXP_API DLLFunction {
 public:
  DLLFunction(const char* library, const char* routine);
  ~DLLFunction();
  DLLFunction(const DLLFunction&) = delete;
  DLLFunction& operator=(const DLLFunction&) = delete;
  // 0 once loaded and resolved; negative, with a host message naming the
  // library and the routine, when either cannot be found.
  int Load();
  QV_RoutinePointer Address() const { return address_; }
  const char* Library() const { return library_; }
  const char* Routine() const { return routine_; }

 private:
  char* library_;
  char* routine_;
  QV_RoutinePointer address_;
  bool reported_;  // a failure is reported once per handle
};

// The value of a constant argument.
class ORVEXP_API ConstProcValue {
 public:
  ConstProcValue();
  ~ConstProcValue();
  ConstProcValue(const ConstProcValue&) = delete;
  ConstProcValue& operator=(const ConstProcValue&) = delete;
  ConstProcValue& operator=(int i);
  ConstProcValue& operator=(double x);
  ConstProcValue& operator=(const char* s);
  int Integer() const;
  double Real() const;
  const char* String() const;

 private:
  JTValue value_;
};

class ORVEXP_API QV_ProcedureType : public QV_PtrVectorObject {
 public:
  enum CallType {
    CallNone = -1,
    CallResidual = 0,
    CallPrecall = 1,
    CallPostcall = 2,
    CallJacobian = 3,
    CallDerivatives = 4,
  };

  QV_ProcedureType();
  ~QV_ProcedureType() override;
  QV_ProcedureType(const QV_ProcedureType&) = delete;
  QV_ProcedureType& operator=(const QV_ProcedureType&) = delete;

  void SetMode(bool counting, int mode);
  bool Counting() const { return counting_; }
  int Mode() const { return mode_; }

  // Bytes of one element of a type code: 2 and 3 integers (4), 4 reals (8),
  // 5 strings (QV_STRING_WIDTH); 0 for any other code.
  static int TypeSize(int code);

  // The argument list is complete: makes the zero-filled argument block of
  // totalSlots slots, room for every element variable counted in the first
  // pass, and the work array.
  void FinalizeConstruction(int firstOutputSlot, int totalSlots);

  // The record of the last call: true when it was of that type (-1: no call
  // made yet). After a failed call the record matches no type.
  // Asked several times in every call.
  bool LastCall(int type) const { return lastCall_ == type; }

  // Loads the routine library and resolves the routine; negative on failure
  // (and for an object that is Broken()).
  int EnsureDLLLoaded();
  QV_RoutinePointer GetProcedureAddress(DLLFunction* handle);
  // The routine EnsureDLLLoaded found, or null before it has.
  QV_RoutinePointer LoadedRoutine() const { return routineAddress_; }

  // Host side: while held, the routine is not run; the call succeeds and
  // leaves the argument block as it was (outputs as preset or as last
  // computed). The host holds the local-parameter fits while it compares a
  // Jacobian with differences, so that their sets stay those of the point.
  void HoldRoutine(bool hold) { held_ = hold; }
  bool RoutineHeld() const { return held_; }
  // Judges a call: the failure flag must be 0 and every output finite.
  // Records the call type; negative, with a host message, on failure.
  int CheckIFailAndOutputs(int ifail, int type, bool flag);
  // The same judgement, and a call with derivatives that passes it has them
  // negated too (the template's sign, HandleDerivatives(true)) in the same
  // pass over them; a call that fails leaves them as the routine wrote them.
  // A call that passes is judged here, inline: a forward difference makes
  // one per input element, and a residual pass one per procedure; a failure
  // is judged again by JudgeCallFully, which reports it.
  __attribute__((always_inline)) inline int JudgeCall(int ifail, int type, bool negateDerivatives) {
    return JudgeCall(ifail, type, negateDerivatives, outputSlotCount);
  }
  // The same for a caller that knows the object's output count (n): a count
  // the compiler knows judges the outputs without a loop.
  __attribute__((always_inline)) inline int JudgeCall(int ifail, int type, bool negateDerivatives, int n) {
    if (ifail == 0 && argumentBlock != nullptr) {
      if (OutputsFinite(argumentBlock + firstOutputSlot_, n) &&
          (type != CallDerivatives || derivativeArray == nullptr ||
           DerivativesFinite(derivativeArray, derivativeLength_, negateDerivatives))) {
        ++routineCalls_;
        lastCall_ = type;
        return 0;
      }
    }
    return JudgeCallFully(ifail, type, negateDerivatives);
  }

  // JudgeCall for a call of values made into the block the caller packed (a
  // forward-difference step, one per input element): no derivatives to
  // judge, and the block is there. The outputs' first slot and count are
  // as the caller holds them (a count the compiler knows judges without a
  // loop).
  __attribute__((always_inline)) inline int JudgeValues(int ifail, const double* out, int n) {
    if (ifail == 0 && OutputsFinite(out, n)) {
      ++routineCalls_;
      lastCall_ = CallResidual;
      return 0;
    }
    return JudgeCallFully(ifail, CallResidual, false);
  }

  // Whether the n outputs from `out` are all finite: x - x is 0 for a finite
  // x and NaN otherwise.
  __attribute__((always_inline)) static inline bool OutputsFinite(const double* out, int n) {
    double residue = 0.0;
    for (int i = 0; i < n; ++i) residue += out[i] - out[i];
    return residue == 0.0;
  }

  // Array packing from the element cursor; they set inputsChanged when a
  // packed value differs from its slot, and move the cursor on. A NaN element
  // is not packed: it sets badInput instead.
  bool PackIntegerArray(int* slot, int dims, const int* sizes);
  bool PackRealArray(double* slot, int dims, const int* sizes);

  virtual const char* ProcedureName() const = 0;
  virtual const char* DLLName() const = 0;
  virtual QV_COMPONENTLISTNAME* ComponentListName() const;  // host default: none
  virtual int Jacobian(double* values, int& position) = 0;
  virtual int Residuals(double* values, int& position) = 0;
  virtual int Precall(bool flag);   // host default: nothing to do, 0
  virtual int Postcall(bool flag);  // host default: nothing to do, 0
  virtual QV_VarParam* OutputVar(int index) const;
  // The variables of the arguments, inputs then outputs, as built (null
  // beyond them): the host names the fixed ones a system's equations use.
  int ElementVariableCount() const;
  QV_VarParam* ElementVariable(int index) const;

  // Options: the host's answers, which a declaration replaces by its own.
  static bool ReturnsDerivatives() { return false; }
  static bool AlwaysCall() { return false; }
  static bool PostsetInputs() { return false; }
  bool PresetOutputs() const { return false; }
  void CreateDerivatives() {}
  void NegateDerivatives() {}

  // For the host and the tests.
  int RoutineCalls() const { return routineCalls_; }
  const double* ArgumentBlock() const { return argumentBlock; }
  int TotalSlots() const { return totalSlots_; }
  int FirstOutputSlot() const { return firstOutputSlot_; }
  int WorkArrayLength() const { return workArrayLength; }
  const double* WorkArray() const { return workArray; }
  int ElementCapacity() const { return elementCapacity_; }
  const double* DerivativeArray() const { return derivativeArray; }
  int DerivativeLength() const { return derivativeLength_; }
  bool BadInput() const { return badInput; }
  // A structural fault found while building (a second argument pass that did
  // not match the first); the object then refuses to evaluate.
  bool Broken() const { return broken_; }

 protected:
  // Called by a binding or template when a fault makes the object unusable.
  void MarkBroken(const char* why);
  void CountRoutineCall() { ++routineCalls_; }
  // JudgeCall's whole judgement, with its messages.
  int JudgeCallFully(int ifail, int type, bool negateDerivatives);
  // Whether the n derivatives are all finite, negating them as it reads them
  // when asked; when one is not, they are left as they were. Their sum is
  // finite when they all are (a sum that overflows sends the call to
  // JudgeCallFully, which judges entry by entry); in pairs: one addition
  // and one negation serve two. Out of line: one copy serves the calls of
  // every procedure a model makes.
  __attribute__((noinline)) static inline bool DerivativesFinite(double* d, int n, bool negate) {
    typedef double Pair __attribute__((vector_size(16)));
    typedef long long Bits __attribute__((vector_size(16)));
    // Negation flips the sign bit; written so, the sum reads the negated
    // entry rather than subtracting the one read, which held both.
    const Bits sign = {negate ? static_cast<long long>(0x8000000000000000ULL) : 0LL,
                       negate ? static_cast<long long>(0x8000000000000000ULL) : 0LL};
    Pair s0 = {0.0, 0.0}, s1 = {0.0, 0.0}, s2 = {0.0, 0.0}, s3 = {0.0, 0.0};
    int i = 0;
    // An equilibrium's block holds hundreds: eight entries a step there,
    // each read once and summed as it is stored (negation keeps finiteness).
    for (; i + 8 <= n; i += 8) {
      Bits a, b, c, e;
      std::memcpy(&a, d + i, sizeof a);
      std::memcpy(&b, d + i + 2, sizeof b);
      std::memcpy(&c, d + i + 4, sizeof c);
      std::memcpy(&e, d + i + 6, sizeof e);
      if (negate) {
        a ^= sign;
        b ^= sign;
        c ^= sign;
        e ^= sign;
        std::memcpy(d + i, &a, sizeof a);
        std::memcpy(d + i + 2, &b, sizeof b);
        std::memcpy(d + i + 4, &c, sizeof c);
        std::memcpy(d + i + 6, &e, sizeof e);
      }
      s0 += (Pair)a;
      s1 += (Pair)b;
      s2 += (Pair)c;
      s3 += (Pair)e;
    }
    for (; i + 4 <= n; i += 4) {
      Bits a, b;
      std::memcpy(&a, d + i, sizeof a);
      std::memcpy(&b, d + i + 2, sizeof b);
      if (negate) {
        a ^= sign;
        b ^= sign;
        std::memcpy(d + i, &a, sizeof a);
        std::memcpy(d + i + 2, &b, sizeof b);
      }
      s0 += (Pair)a;
      s1 += (Pair)b;
    }
    s0 += s2;
    s1 += s3;
    double rest = 0.0;
    for (; i < n; ++i) {
      rest += d[i];
      if (negate) d[i] = -d[i];
    }
    s0 += s1;
    const double sum = (s0[0] + s0[1]) + rest;
    // x - x is 0 for a finite x and NaN otherwise.
    if (sum - sum == 0.0) return true;
    // Negation is exact: undoing it gives back what the routine wrote.
    if (negate)
      for (int k = 0; k < n; ++k) d[k] = -d[k];
    return false;
  }

  // The fields lie in the order a call reads them: first what only building
  // and the host's questions use, then, from the object's first line on,
  // what every call reads and writes, which the template's own fields of
  // that kind follow.
  int workArrayLength;
  bool baseFlag;

 private:
  bool counting_;
  int mode_;
  int totalSlots_;
  int elementCapacity_;

 protected:
  double* argumentBlock;
  QV_VarParam** elementVars;
  QV_VarParam** elementCursor;
  double* derivativeArray;
  double* auxReals;
  double* workArray;
  DLLFunction* routineHandle;

 private:
  // The handle's routine once it is loaded (a handle keeps it), so that a
  // call need not read the handle.
  QV_RoutinePointer routineAddress_ = nullptr;
  int lastCall_;
  int firstOutputSlot_;
  int routineCalls_;
  int derivativeLength_;
  bool held_ = false;
  bool broken_;

 protected:
  bool inputsChanged;
  // Set by the array packing when an element value is NaN (never packed);
  // the template clears it at the start of each call and fails the
  // evaluation when it is set, rather than calling with a stale value.
  bool badInput;
  int auxParameter;
  int auxInteger;
  int freeInputCount;
  int inputVarCount;
  int outputSlotCount;
  int inputElementCount;
  int outputCount;

  // The argument block holds [first, first + count) of `bytes` bytes each.
  bool InBlock(const void* first, long count, long bytes) const;
  // Element count of an array argument; -1 (and the object marked broken)
  // when the sizes are unusable or exceed the element variables left.
  long ElementsFromCursor(int dims, const int* sizes);

 private:
  friend class QV_ProcedureType_F;
};

// Width of a packed string: fixed, blank-padded under the F binding and
// NUL-terminated within it under the C binding.
constexpr int QV_STRING_WIDTH = 64;

class ORVEXP_API QV_ProcedureType_F : public QV_ProcedureType {
 public:
  static bool IsFortran() { return true; }
  static int LanguageBaseIndex() { return 1; }
  bool PackStr(char* slot, const char* text);
  bool PackStringArray(char* slot, int dims, const int* sizes);
  // false: set up the zero-filled derivative array (outputCount x
  // inputElementCount, as counted in the first pass; entry o * inputElementCount
  // + m) and hand it to the routine as argument 9 with its length in
  // auxParameter; true: negate its entries.
  void HandleDerivatives(bool negate);
};

class ORVEXP_API QV_ProcedureType_C : public QV_ProcedureType {
 public:
  static bool IsFortran() { return false; }
  static int LanguageBaseIndex() { return 0; }
  bool PackStr(char* slot, const char* text);
  // The slot is the argument's first: a table of n pointer-sized entries
  // taking PointerTableSlots(n) slots, then the n strings of QV_STRING_WIDTH
  // bytes. The table entries are (re)written to name the strings.
  bool PackStringArray(char* slot, int dims, const int* sizes);
  static int PointerTableSlots(int n) { return n > 0 ? (static_cast<int>(sizeof(char*)) * n + 7) / 8 : 0; }
  void FinalizeConstruction(int firstOutputSlot, int totalSlots);
  virtual void InitializeCStrings() = 0;
};
