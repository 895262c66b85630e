// The one implementation behind every procedure declaration: building the
// argument block from a model's arguments (two passes), creating the call's
// equations and non-zeros, deciding whether the routine must run, packing,
// calling it through the 14-argument interface, residuals, and derivatives
// copied from the routine or formed by forward differences.
//
// A declaration P derives from QV_ProcedureTemplate<P, nIn, nOut, k, Binding>
// and supplies its tables (IsVariableInput, Dimensions, Type), its routine and
// library names and the options it answers true; the template reaches them
// through P so that the declaration's answer replaces the host's.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "frame/Allocation.h"
#include "frame/Faults.h"
#include "frame/JtPrint.h"
#include "orvexp/orvexp.h"

// Results of an evaluation that went wrong before the routine was asked
// (the host's own codes are in orvexp/Procedure.h).
constexpr int QV_PROC_BAD_INPUT = -14;  // a real input is not a number
constexpr int QV_PROC_NO_MEMORY = -15;  // the saved outputs could not be allocated

// Element type codes of the declarations' iTypes tables; the host's TypeSize
// knows their sizes. Any other code is passed over when packing.
enum QV_ArgumentType : int {
  QV_TYPE_INTEGER = 2,
  QV_TYPE_INTEGER_B = 3,  // a second integer code, packed as QV_TYPE_INTEGER
  QV_TYPE_REAL = 4,
  QV_TYPE_STRING = 5,
};

// The kinds of routine call (argument 14), which the host's record of the
// last call also holds: a residual or Jacobian evaluation calls for values,
// or for values and derivatives where the declaration returns them.
constexpr int QV_CALL_NONE = QV_ProcedureType::CallNone;  // no call made yet
constexpr int QV_CALL_VALUES = QV_ProcedureType::CallResidual;
constexpr int QV_CALL_PRECALL = QV_ProcedureType::CallPrecall;
constexpr int QV_CALL_POSTCALL = QV_ProcedureType::CallPostcall;
constexpr int QV_CALL_DERIVATIVES = QV_ProcedureType::CallDerivatives;

// The members a model calls, directly or through a declaration's own
// members. The library makes them once per declaration
// (procedures/thermo/Declaration.h); never inlined into a model, they keep
// the model's object file free of the template's other members.
#define QV_PROC_LINKED __attribute__((noinline))

// A build with tests defines QV_SHARE_PROCEDURE_INSTANCES for the library and
// every module that links it: outside Windows the library then exports its
// instances' linked members, table of virtual functions and type
// information, and those modules use them (procedures/thermo/Declaration.h).
#if defined(QV_SHARE_PROCEDURE_INSTANCES) && !QV_WINDOWS
#define QV_PROCEDURE_INSTANCES_SHARED 1
#define QV_PROCEDURE_TEMPLATE_API QV_DECL_EXPORT
#else
#define QV_PROCEDURE_INSTANCES_SHARED 0
#define QV_PROCEDURE_TEMPLATE_API
#endif

// What every declaration's calls do alike, whatever its arguments: one copy
// for all of them rather than one in each declaration's members, so that a
// model's evaluation, which calls several declarations in turn, finds the
// code in the instruction cache.
namespace qv {
namespace proc {

__attribute__((always_inline)) inline void PackOne(double& slot, double x, bool& changed, bool& bad) {
  if (slot == x) return;
  if (std::isnan(x)) {
    bad = true;  // the slot keeps its value; the call fails
    return;
  }
  slot = x;
  changed = true;
}

// A run of real variables into the slots from `slot`. Only a value that
// differs from its slot can be a NaN; a NaN left in the slot (by a routine)
// is replaced too. Two elements a step: a call reads every input.
__attribute__((noinline)) inline void PackRun(double* slot, QV_VarParam* const* vars, int n, bool& changed, bool& bad) {
  bool c = changed, b = bad;
  int e = 0;
  for (; e + 2 <= n; e += 2) {
    PackOne(slot[e], vars[e]->Real(), c, b);
    PackOne(slot[e + 1], vars[e + 1]->Real(), c, b);
  }
  if (e < n) PackOne(slot[e], vars[e]->Real(), c, b);
  changed = c;
  bad = b;
}

// Where an input argument given by variables starts among the element
// variables and in a row of the derivative array (a constant takes one
// entry there), how many elements it has, and whether its entries are taken
// or are 0.
struct RowArg {
  int element, entry, count;
  bool zero;
};

// The most input elements whose entries CopyListedRows lists on the stack
// (as runs, 8 KiB).
constexpr int kListed = 1024;

// CopyRows for several rows of at most kListed elements: which elements are
// solver variables, asked once, as runs of entries that follow each other in
// a row of the derivative array (a start of -1: a run of 0.0), on the stack.
__attribute__((noinline)) inline int CopyListedRows(double* values, int at, QV_VarParam* const* elements,
                                                    const double* derivatives, const RowArg* rowArgs, int rowArgCount,
                                                    int rowLength, int rows) {
  struct Run {
    int start, length;
  } runs[kListed];
  // The run being listed is kept in locals: start -1 for zeros, and a
  // length of 0 before the first free element.
  int listed = 0, start = -1, length = 0;
  for (int a = 0; a < rowArgCount; ++a) {
    const RowArg& arg = rowArgs[a];
    const bool zero = derivatives == nullptr || arg.zero;
    QV_VarParam* const* from = elements + arg.element;
    for (int e = 0; e < arg.count; ++e) {
      if (!from[e]->IsSolverVariable()) continue;
      const int entry = zero ? -1 : arg.entry + e;
      if (length > 0 && (zero ? start < 0 : start >= 0 && start + length == entry)) {
        ++length;
        continue;
      }
      if (length > 0) runs[listed++] = Run{start, length};
      start = entry;
      length = 1;
    }
  }
  if (length > 0) runs[listed++] = Run{start, length};
  for (int o = 0; o < rows; ++o) {
    values[at++] = 1.0;
    const double* row = derivatives != nullptr ? derivatives + static_cast<std::ptrdiff_t>(o) * rowLength : nullptr;
    for (int q = 0; q < listed; ++q) {
      double* to = values + at;
      const int n = runs[q].length;
      // Rows of an equilibrium call hold runs of n entries: a block copy
      // costs a fraction of an entry-by-entry loop.
      if (runs[q].start < 0) {
        for (int j = 0; j < n; ++j) to[j] = 0.0;
      } else {
        std::memcpy(to, row + runs[q].start, static_cast<std::size_t>(n) * sizeof(double));
      }
      at += n;
    }
  }
  return at;
}

// The routine's derivatives, rows of rowLength entries, copied into the
// Jacobian from `at` for every output: 1.0 for the output, then the entry
// of every input element that is a solver variable. The next position.
// Which elements are solver variables is asked once per call where there
// are several rows (CopyListedRows); a single row, or rows of more than
// kListed elements, ask as they copy. Apart, the single row of a property
// call keeps its few values in registers.
__attribute__((noinline)) inline int CopyRows(double* values, int at, QV_VarParam* const* elements,
                                              const double* derivatives, const RowArg* rowArgs, int rowArgCount,
                                              int rowLength, int rowElements, int rows) {
  if (rowElements <= kListed && rows > 1)
    return CopyListedRows(values, at, elements, derivatives, rowArgs, rowArgCount, rowLength, rows);
  for (int o = 0; o < rows; ++o) {
    values[at++] = 1.0;
    const double* row = derivatives != nullptr ? derivatives + static_cast<std::ptrdiff_t>(o) * rowLength : nullptr;
    for (int a = 0; a < rowArgCount; ++a) {
      const RowArg& arg = rowArgs[a];
      QV_VarParam* const* from = elements + arg.element;
      const int n = arg.count;
      if (row == nullptr || arg.zero) {
        for (int e = 0; e < n; ++e)
          if (from[e]->IsSolverVariable()) values[at++] = 0.0;
      } else {
        const double* entries = row + arg.entry;
        for (int e = 0; e < n; ++e)
          if (from[e]->IsSolverVariable()) values[at++] = entries[e];
      }
    }
  }
  return at;
}

}  // namespace proc
}  // namespace qv

// Running a declaration's routine, alike for every declaration of a binding:
// its members are made once for all of them (see qv::proc above).
template <class Binding>
class QV_ProcedureRunner : public Binding {
 public:
  // The arguments of a call that stay the same from call to call: a loop of
  // calls works them out once.
  struct Arguments {
    double* block;
    int* dims;
    int* outputDims;
    int* inputOffsets;
    int* outputOffsets;
    int* auxInteger;
    double* auxReals;
    double* work;
    int* outputCount;
    int* inputCount;
  };

 protected:
  // Runs `routine` on the packed block with call type `type`; its failure
  // flag.
  __attribute__((always_inline)) inline int RunOnBlock(QV_RoutinePointer routine, int type, const Arguments& a) {
    int ifail = 1;
    int routineType = type;
    int auxCopy = this->auxParameter;
    routine(a.block, a.dims, a.block, a.outputDims, a.inputOffsets, a.outputOffsets, &ifail, a.auxInteger, a.auxReals,
            &auxCopy, a.work, a.outputCount, a.inputCount, &routineType);
    return ifail;
  }

  // Runs `routine` inside the list's bracket (none for a null list) and
  // judges the call, negating the derivatives where asked.
  __attribute__((noinline)) int RunJudged(QV_RoutinePointer routine, int type, const Arguments& a,
                                          QV_COMPONENTLISTNAME* list, bool negateDerivatives) {
    if (list != nullptr) list->BeginPropertiesCall();
    const int ifail = RunOnBlock(routine, type, a);
    if (list != nullptr) list->EndPropertiesCall();
    return this->JudgeCall(ifail, type, negateDerivatives);
  }
};

template <class P, int nIn, int nOut, int k, class Binding>
class QV_PROCEDURE_TEMPLATE_API QV_ProcedureTemplate : public QV_ProcedureRunner<Binding> {
 public:
  QV_PROC_LINKED QV_ProcedureTemplate()
      : dimIndex(0),
        argIndex(-1),
        outputDimsStart(0),
        perturbing_(false),
        elementCount(0),
        dimsRemaining(0),
        slotOffset(0),
        savedOutputs(nullptr),
        constructing(true) {
    for (int i = 0; i <= k; ++i) dimSizes[i] = 0;
    for (int i = 0; i < nIn + nOut; ++i) {
      argOffsets[i] = 0;
      byReference[i] = false;
    }
    this->baseFlag = false;
  }
  QV_PROC_LINKED ~QV_ProcedureTemplate() override { delete[] savedOutputs; }

  // Inputs that name a parameter set rather than hold a number: never
  // differentiated (their columns are 0). A declaration replaces this.
  static bool IsIdentifierInput(int) { return false; }

  static int InputArgs() { return nIn; }
  static int OutputArgs() { return nOut; }
  static int TotalArgs() { return nIn + nOut; }

  // ---- Giving arguments ---------------------------------------------------

  QV_PROC_LINKED void Argument(QV_VarParam& v) {
    SetArg(true);
    Element(v);
  }
  QV_PROC_LINKED void Argument() { SetArg(true); }
  QV_PROC_LINKED void SetDimensionSize(int n) {
    if (!constructing) return;
    if (dimIndex < 0 || dimIndex >= k) {
      Break("more dimension sizes than the declaration has");
      return;
    }
    dimSizes[dimIndex++] = n;
    if (dimsRemaining != 0) elementCount *= n;
    --dimsRemaining;
    if (dimsRemaining > 0) return;
    int type = P::Type(argIndex);
    // The pointer table of a string array holds pointers: pointer-sized
    // entries, whatever the target.
    if (!Binding::IsFortran() && type == QV_TYPE_STRING)
      slotOffset += (static_cast<int>(sizeof(char*)) * elementCount + 7) / 8;
    slotOffset += (QV_ProcedureType::TypeSize(type) * elementCount + 7) / 8;
  }
  QV_PROC_LINKED void Element(QV_VarParam& v) {
    if (argIndex < 0 || argIndex >= nIn + nOut) {
      Break("an element outside the declared arguments");
      return;
    }
    if (argIndex < nIn) {
      if (constructing) {
        if (v.IsSolverVariable()) ++this->freeInputCount;
      } else if (!Store(this->inputVarCount, v)) {
        return;
      }
      ++this->inputVarCount;
      ++this->inputElementCount;
    } else {
      if (!constructing && !Store(this->inputVarCount + this->outputCount, v)) return;
      ++this->outputCount;
    }
  }
  QV_PROC_LINKED void Argument(int value) {
    if (!OpenConstant()) return;
    constArgs[argIndex] = value;
  }
  QV_PROC_LINKED void Argument(double value) {
    if (!OpenConstant()) return;
    constArgs[argIndex] = value;
  }
  QV_PROC_LINKED void Argument(const char* value) {
    if (!OpenConstant()) return;
    constArgs[argIndex] = value;
  }
  QV_PROC_LINKED void Argument(QV_IntegerSetIter& it) { Argument(it.Integer()); }
  QV_PROC_LINKED void Argument(QV_StringSetIter& it) { Argument(it.String()); }

  QV_PROC_LINKED void LastArgument() {
    if (!constructing) return;
    P_()->CreateDerivatives();
    this->FinalizeConstruction(GetOffset(nIn), slotOffset);
    firstPassElements_ = this->inputVarCount + this->outputCount;
    firstPassArgs_ = argIndex + 1;
    this->inputVarCount = 0;
    this->outputCount = 0;
    this->inputElementCount = 0;
    argIndex = -1;
    constructing = false;
  }

  // ---- Counting and equations ---------------------------------------------

  QV_PROC_LINKED int NZAndEqnContribution(QV_ModelType* model, int group, int& eqnCount) {
    model->SetGroupLimits(group);
    eqnCount += this->outputCount;
    return this->outputCount * (this->freeInputCount + 1);
  }

  QV_PROC_LINKED int OutputElementCount() const { return this->outputCount; }

  QV_PROC_LINKED void CreateEquationsAndSetGroup(int group, int callKey, int*& rows, int*& cols, int& eqIndex,
                                                 QV_ModelType* model, const char* name, int flag) {
    if (!this->Broken() &&
        (argIndex + 1 != firstPassArgs_ || this->inputVarCount + this->outputCount != firstPassElements_))
      Break("the second argument pass does not match the first");
    if (!this->Broken() && !ElementsMatchSizes()) Break("the element variables do not match the dimension sizes");
    if (this->Broken()) {
      // Nothing of a mismatched call can be trusted; the model's pattern
      // fails on the reported fault.
      qv::ReportFault("procedure %s (%s): its arguments do not match its declaration", name, P_()->ProcedureName());
      delete this;
      model->AddProcCall(nullptr);
      return;
    }
    if (this->outputCount == 0) {
      delete this;
      model->AddProcCall(nullptr);
      return;
    }
    char suffix[1024];
    suffix[0] = '[';
    int running = 1;
    QV_VarParam** output = this->elementVars + this->inputVarCount;
    int walk = outputDimsStart;
    for (int j = nIn; j < nIn + nOut; ++j) {
      int len = 1 + std::snprintf(suffix + 1, sizeof suffix - 1, "%d", j - nIn + 1);
      int count = 1;
      int dims = P::Dimensions(j);
      for (int d = 0; d < dims; ++d) count *= dimSizes[walk++];
      for (int e = 1; e <= count; ++e) {
        if (dims != 0)
          std::snprintf(suffix + len, sizeof suffix - static_cast<std::size_t>(len), "_%d]", e);
        else
          std::snprintf(suffix + len, sizeof suffix - static_cast<std::size_t>(len), "]");
        QV_ProcedureEquationType* eq =
            qv::New<QV_ProcedureEquationType>(this, running, callKey, model, name, eqIndex, flag, suffix);
        ++running;
        model->AddEquation(eq, eqIndex, group);
        model->AddNonZero(**output, rows, cols, eqIndex);
        ++output;
        for (int i = 0; i < this->inputVarCount; ++i)
          if (this->elementVars[i]->IsSolverVariable()) model->AddNonZero(*this->elementVars[i], rows, cols, eqIndex);
      }
    }
    model->AddProcCall(this);
  }

  // ---- Evaluation -----------------------------------------------------------

  QV_PROC_LINKED int CallFn(QV_ProcedureType::CallType callType, bool flag) { return Call(callType, flag); }

  // CallFn's body, inlined into Residuals and Jacobian: the calls every
  // evaluation makes.
  __attribute__((always_inline)) inline int Call(QV_ProcedureType::CallType callType, bool flag) {
    // The caller's flag does not change the call.
    static_cast<void>(flag);
    if (this->Broken()) return QV_PROC_BROKEN;
    int type = callType;
    switch (type) {
      case QV_ProcedureType::CallPrecall:
        if (this->LastCall(QV_CALL_PRECALL)) return 0;
        for (int i = 0; i < this->workArrayLength; ++i) this->workArray[i] = 0.0;
        this->inputsChanged = true;
        break;
      case QV_ProcedureType::CallPostcall:
        if (this->LastCall(QV_CALL_POSTCALL) || this->LastCall(QV_CALL_NONE)) return 0;
        this->inputsChanged = true;
        break;
      case QV_ProcedureType::CallResidual:
      case QV_ProcedureType::CallJacobian:
      case QV_ProcedureType::CallDerivatives:
        type = (type == QV_ProcedureType::CallDerivatives || P::ReturnsDerivatives()) ? QV_CALL_DERIVATIVES
                                                                                      : QV_CALL_VALUES;
        this->inputsChanged = !(this->LastCall(type) && !P::AlwaysCall() && nIn != 0);
        break;
      default:
        break;
    }
    this->badInput = false;
    if (packPlan_ == 1)
      PackRealInputs();
    else
      PackByPlan();
    if (this->badInput) return BadInput();
    if (!this->inputsChanged) return 0;
    return CallRoutine(type);
  }

  // The rest of a call once its inputs are packed and one changed: runs the
  // routine and judges it. Inside a forward-difference loop the loop holds
  // the list's bracket for all its steps.
  // The routine to run: the host's own while it holds it, else the one the
  // object loaded.
  QV_RoutinePointer RoutineToRun() {
    return this->RoutineHeld() ? this->GetProcedureAddress(this->routineHandle) : this->LoadedRoutine();
  }

  using Arguments = typename QV_ProcedureRunner<Binding>::Arguments;
  __attribute__((always_inline)) inline Arguments CallArguments() {
    return Arguments{this->argumentBlock,     dimSizes,        dimSizes + outputDimsStart,
                     GetOffsets(0),           GetOffsets(nIn), &this->auxInteger,
                     this->auxReals,          this->workArray, &this->outputCount,
                     &this->inputElementCount};
  }

  __attribute__((always_inline)) inline int CallRoutine(int type) {
    if (P_()->PresetOutputs()) PackOutputVars();
    // The routine found before: asked of the host only until it is.
    int r = this->LoadedRoutine() != nullptr && !this->Broken() ? 0 : this->EnsureDLLLoaded();
    if (r < 0) return r;
    // The declaration's own answer, with no virtual call.
    QV_COMPONENTLISTNAME* list = bracketed_ ? nullptr : P_()->P::ComponentListName();
    // The derivatives of a declaration that returns them are negated in the
    // judgement's pass over them.
    r = this->RunJudged(RoutineToRun(), type, CallArguments(), list, P::ReturnsDerivatives());
    if (r < 0) return r;
    if (!this->LastCall(QV_CALL_VALUES) && !this->LastCall(QV_CALL_DERIVATIVES)) return r;
    // A perturbed call must not move the base point of the Jacobian.
    if (P::PostsetInputs() && !perturbing_) UnpackInputVars();
    return r;
  }

  int BadInput() {
    // Calling with a stale slot would report old outputs as the answer.
    JtPrint(-1, "Procedure %s: an input is not a number", P_()->ProcedureName());
    return QV_PROC_BAD_INPUT;
  }

  QV_PROC_LINKED int Residuals(double* values, int& pos) override {
    int r = Call(QV_ProcedureType::CallResidual, true);
    if (r < 0) {
      pos += this->outputSlotCount;
      return r;
    }
    const double* out = this->argumentBlock + GetOffset(nIn);
    QV_VarParam* const* outputs = this->elementVars + this->inputVarCount;
    const int n = OutputSlots();
    int at = pos;
    for (int i = 0; i < n; ++i) values[at++] = outputs[i]->Real() - out[i];
    pos = at;
    return r;
  }

  QV_PROC_LINKED int Jacobian(double* values, int& pos) override {
    int r = Call(QV_ProcedureType::CallJacobian, true);
    if (r < 0 || P::ReturnsDerivatives()) return CopiedDerivatives(values, pos, r);
    return ForwardDifferences(values, pos, r);
  }

  // ---- Packing ------------------------------------------------------------

  void PackInputVars() {
    dimIndex = 0;
    argIndex = 0;
    this->elementCursor = this->elementVars;
    while (argIndex < nIn) {
      switch (P::Type(argIndex)) {
        case QV_TYPE_INTEGER:
        case QV_TYPE_INTEGER_B:
          if (byReference[argIndex])
            PackVarInteger();
          else
            PackVal(GetIntegerArg(argIndex));
          break;
        case QV_TYPE_REAL:
          if (byReference[argIndex])
            PackVarReal();
          else
            PackVal(GetRealArg(argIndex));
          break;
        case QV_TYPE_STRING:
          if (byReference[argIndex])
            PackVarString();
          else
            PackVal(GetStringArg(argIndex));
          break;
        default:
          ++argIndex;
          break;
      }
    }
  }

  // Whether every input is a real given by a variable (the usual case): their
  // slots then follow each other from the first input's, one per element
  // variable, and PackRealInputs packs them in one loop (plan 1). Inputs
  // that are real variables and constants (an equilibrium's flag) pack as
  // runs of real variables, a loop each, and the constants one by one
  // (plan 2). Worked out once, after the argument passes; anything else
  // packs argument by argument.
  bool PlanPacking() {
    packPlan_ = -1;
    packRunCount_ = 0;
    packConstantCount_ = 0;
    if (this->Broken() || this->elementVars == nullptr) return false;
    int elements = 0, sizeIndex = 0;
    bool oneRun = true;
    for (int i = 0; i < nIn; ++i) {
      long n = 1;
      for (int d = 0; d < P::Dimensions(i); ++d) n *= dimSizes[sizeIndex++];
      if (n < 0 || n > this->ElementCapacity()) return false;
      if (!byReference[i]) {
        if (P::Dimensions(i) != 0) return false;
        packConstants_[packConstantCount_++] = i;
        oneRun = false;
        continue;
      }
      if (P::Type(i) != QV_TYPE_REAL) return false;
      const int slot = GetOffset(i);
      if (slot < 0 || slot + n > this->FirstOutputSlot()) return false;
      PackRunPlan* last = packRunCount_ > 0 ? &packRuns_[packRunCount_ - 1] : nullptr;
      if (last != nullptr && last->slot + last->count == slot)
        last->count += static_cast<int>(n);
      else if (n > 0)
        packRuns_[packRunCount_++] = PackRunPlan{slot, elements, static_cast<int>(n)};
      elements += static_cast<int>(n);
    }
    if (elements != this->inputVarCount || elements > this->ElementCapacity()) return false;
    for (int e = 0; e < elements; ++e)
      if (this->elementVars[e] == nullptr) return false;
    if (oneRun && packRunCount_ > 1) oneRun = false;
    if (oneRun && packRunCount_ == 1 && packRuns_[0].slot != GetOffset(0)) oneRun = false;
    packDims_ = sizeIndex;
    packPlan_ = oneRun ? 1 : 2;
    return true;
  }

  // PackInputVars for inputs that are all real variables (plan 1).
  __attribute__((always_inline)) inline void PackRealInputs() {
    bool changed = this->inputsChanged, bad = false;
    qv::proc::PackRun(this->argumentBlock + GetOffset(0), this->elementVars, this->inputVarCount, changed, bad);
    EndPacking(changed, bad);
  }

  // After a planned packing: what it found, and the cursors where packing
  // argument by argument would have left them.
  void EndPacking(bool changed, bool bad) {
    this->inputsChanged = changed;
    if (bad) this->badInput = true;
    this->elementCursor = this->elementVars + this->inputVarCount;
    argIndex = nIn;
    dimIndex = packDims_;
  }

  // The packing of every other plan: worked out at the first call, then runs
  // of real variables and constants (plan 2) or argument by argument.
  void PackByPlan() {
    if (packPlan_ == 0) PlanPacking();
    if (packPlan_ == 1) {
      PackRealInputs();
    } else if (packPlan_ == 2) {
      bool changed = this->inputsChanged, bad = false;
      for (int r = 0; r < packRunCount_; ++r)
        qv::proc::PackRun(this->argumentBlock + packRuns_[r].slot, this->elementVars + packRuns_[r].first,
                          packRuns_[r].count, changed, bad);
      this->inputsChanged = changed;
      for (int c = 0; c < packConstantCount_; ++c) PackConstant(packConstants_[c]);
      EndPacking(this->inputsChanged, bad);
    } else {
      PackInputVars();
    }
  }

  void PackConstant(int i) {
    argIndex = i;
    switch (P::Type(i)) {
      case QV_TYPE_INTEGER:
      case QV_TYPE_INTEGER_B:
        PackVal(GetIntegerArg(i));
        break;
      case QV_TYPE_REAL:
        PackVal(GetRealArg(i));
        break;
      case QV_TYPE_STRING:
        PackVal(GetStringArg(i));
        break;
      default:
        break;
    }
  }

  void PackOutputVars() {
    double* out = this->argumentBlock + GetOffset(nIn);
    for (int i = 0; i < this->outputSlotCount; ++i) out[i] = (*this->elementCursor++)->Real();
  }

  void UnpackInputVars() {
    dimIndex = 0;
    this->elementCursor = this->elementVars;
    QV_Value writeBack(0.0, QV_CALCULATED_TAG);
    argIndex = 0;
    for (int i = 0; i < nIn; ++i) {
      int n = 1;
      for (int d = 0; d < P::Dimensions(i); ++d) n *= dimSizes[dimIndex++];
      if (!byReference[i]) continue;
      if (P::IsVariableInput(i) && P::Type(i) == QV_TYPE_REAL) {
        const double* slot = this->argumentBlock + GetOffset(i);
        for (int e = 0; e < n; ++e) {
          QV_VarParam* v = *this->elementCursor++;
          double s = slot[e];
          double x = v->Real();
          if (x != s && !std::isnan(x) && !std::isnan(s)) {
            if (v->IsDefaultAssignment()) {
              writeBack.ResetValue(s);
              v->Assign(&writeBack);
            } else {
              v->SetCurrentValue(s);
            }
          }
        }
      } else {
        this->elementCursor += n;
      }
    }
    dimIndex = 0;
    argIndex = 0;
  }

  bool PackVal(int value) {
    int* slot = reinterpret_cast<int*>(this->argumentBlock + GetOffset(argIndex++));
    if (*slot != value) {
      *slot = value;
      this->inputsChanged = true;
    }
    return this->inputsChanged;
  }
  bool PackVal(double value) {
    double* slot = this->argumentBlock + GetOffset(argIndex++);
    if (std::isnan(value)) {
      this->badInput = true;
      return this->inputsChanged;
    }
    // A NaN left in the slot (by a routine) is replaced, or the routine would
    // never see the variable's value again.
    if (*slot == value) return this->inputsChanged;
    *slot = value;
    this->inputsChanged = true;
    return this->inputsChanged;
  }
  bool PackVal(const char* value) {
    char* slot = reinterpret_cast<char*>(this->argumentBlock + GetOffset(argIndex++));
    return this->PackStr(slot, value ? value : "");
  }
  bool PackVarInteger() {
    if (P::Dimensions(argIndex) != 0) {
      int dims = P::Dimensions(argIndex);
      this->PackIntegerArray(reinterpret_cast<int*>(this->argumentBlock + GetOffset(argIndex++)), dims,
                             dimSizes + dimIndex);
      dimIndex += dims;
      return this->inputsChanged;
    }
    return PackVal((*this->elementCursor++)->Integer());
  }
  bool PackVarReal() {
    if (P::Dimensions(argIndex) != 0) {
      int dims = P::Dimensions(argIndex);
      this->PackRealArray(this->argumentBlock + GetOffset(argIndex++), dims, dimSizes + dimIndex);
      dimIndex += dims;
      return this->inputsChanged;
    }
    return PackVal((*this->elementCursor++)->Real());
  }
  bool PackVarString() {
    if (P::Dimensions(argIndex) != 0) {
      int dims = P::Dimensions(argIndex);
      this->PackStringArray(reinterpret_cast<char*>(this->argumentBlock + GetOffset(argIndex++)), dims,
                            dimSizes + dimIndex);
      dimIndex += dims;
      return this->inputsChanged;
    }
    return PackVal((*this->elementCursor++)->String());
  }

  // Under the binding whose strings are reached through pointers: each string
  // array's pointer table points at its strings. It overrides the C binding's
  // virtual and is a plain member under the other, so it cannot say override.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  QV_PROC_LINKED void InitializeCStrings() {
    int sizeIndex = 0;
    for (int i = 0; i < nIn; ++i) {
      int dims = P::Dimensions(i);
      if (dims == 0) continue;
      int n = 1;
      for (int d = 0; d < dims; ++d) n *= dimSizes[sizeIndex++];
      if (P::Type(i) != QV_TYPE_STRING) continue;
      double* start = this->argumentBlock + GetOffset(i);
      char** table = reinterpret_cast<char**>(start);
      char* strings = reinterpret_cast<char*>(start + (static_cast<int>(sizeof(char*)) * n + 7) / 8);
      for (int e = 0; e < n; ++e) table[e] = strings + e * QV_ProcedureType::TypeSize(QV_TYPE_STRING);
    }
  }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

  // ---- Argument bookkeeping -------------------------------------------------

  void SetArg(bool byRef) {
    ++argIndex;
    if (argIndex >= nIn + nOut) {
      Break("more arguments than the declaration has");
      argIndex = nIn + nOut - 1;
      return;
    }
    byReference[argIndex] = byRef;
    packPlan_ = 0;
    rowsLaidOut_ = false;
    if (!constructing) return;
    SetOffset(slotOffset);
    dimsRemaining = P::Dimensions(argIndex);
    if (dimsRemaining != 0)
      elementCount = 1;
    else
      slotOffset += (QV_ProcedureType::TypeSize(P::Type(argIndex)) + 7) / 8;
    if (argIndex == nIn) outputDimsStart = dimIndex;
  }
  void SetOffset(int slot) { argOffsets[argIndex] = slot + Binding::LanguageBaseIndex(); }
  int GetOffset(int i) const { return argOffsets[i] - Binding::LanguageBaseIndex(); }
  int* GetOffsets(int i) { return argOffsets + i; }
  bool ByReference(int i) const { return byReference[i]; }
  int GetIntegerArg(int i) const { return constArgs[i].Integer(); }
  double GetRealArg(int i) const { return constArgs[i].Real(); }
  const char* GetStringArg(int i) const { return constArgs[i].String(); }

 protected:
  // What a call reads lies together, after the host's fields of the same
  // kind: the sizes and slot offsets handed to the routine, the cursors the
  // packing leaves, the list, how the inputs pack and how rows copy. What
  // only the argument passes use comes after it.
  int dimSizes[k + 1];
  int argOffsets[nIn + nOut];
  int dimIndex;
  int argIndex;
  int outputDimsStart;

 private:
  // PlanPacking's answer (0: not asked yet, 1: PackRealInputs, 2: runs and
  // constants, -1: argument by argument) and the dimension sizes the inputs
  // take.
  signed char packPlan_ = 0;
  // A step of forward differences is being evaluated (its inputs are not
  // written back), and the loop holds the component list's bracket.
  bool perturbing_;
  bool bracketed_ = false;
  bool rowsLaidOut_ = false;
  int packDims_ = 0;

 protected:
  // The declaration's component list (null for one that takes none).
  QV_COMPONENTLISTNAME* componentList_ = nullptr;

 private:
  // Plan 2: the runs of real variables (first slot, first element, count)
  // and the constants' arguments.
  struct PackRunPlan {
    int slot, first, count;
  };
  int packRunCount_ = 0;
  int packConstantCount_ = 0;
  PackRunPlan packRuns_[nIn > 0 ? nIn : 1];
  int packConstants_[nIn > 0 ? nIn : 1];
  // LayOutRows' answer, made again after the arguments are given again.
  using RowArg = qv::proc::RowArg;
  int rowArgCount_ = 0;
  int rowLength_ = 0;
  int rowElements_ = 0;
  RowArg rowArgs_[nIn > 0 ? nIn : 1];

 protected:
  int elementCount;
  int dimsRemaining;
  int slotOffset;
  double* savedOutputs;
  bool constructing;
  bool byReference[nIn + nOut];
  ConstProcValue constArgs[nIn + nOut];

 private:
  int firstPassElements_ = 0;
  int firstPassArgs_ = 0;

 private:
  P* P_() { return static_cast<P*>(this); }
  const P* P_() const { return static_cast<const P*>(this); }

  void Break(const char* why) { this->MarkBroken(why); }

  bool OpenConstant() {
    SetArg(false);
    if (argIndex >= nIn) {
      Break("a constant given for an output");
      return false;
    }
    ++this->inputElementCount;
    return true;
  }

  // Every argument received as many element variables as its sizes give:
  // the packing, the equations and the residuals walk them by the sizes.
  bool ElementsMatchSizes() const {
    if (argIndex + 1 != nIn + nOut) return false;
    long inputs = 0, outputs = 0;
    int sizeIndex = 0;
    for (int i = 0; i < nIn + nOut; ++i) {
      long n = 1;
      for (int d = 0; d < P::Dimensions(i); ++d) {
        if (sizeIndex >= k) return false;
        n *= dimSizes[sizeIndex++];
      }
      if (i >= nIn)
        outputs += n;
      else if (byReference[i])
        inputs += n;
    }
    return inputs == this->inputVarCount && outputs == this->outputCount && outputs == this->outputSlotCount;
  }

  bool Store(int at, QV_VarParam& v) {
    if (at >= this->ElementCapacity()) {
      Break("more element variables than in the first pass");
      return false;
    }
    this->elementVars[at] = &v;
    return true;
  }

  // Gives v the value x: through Assign when its value is a default, so that
  // it is undone the same way. The carrier is made at the first such step
  // of a loop and then given each new number (most solver variables take
  // the number in place and need none); a carrier made per step cost more
  // than the step's own work.
  static void Give(QV_VarParam& v, bool viaAssign, double x, std::optional<QV_Value>& carrier) {
    if (viaAssign) {
      if (carrier)
        carrier->ResetValue(x);
      else
        carrier.emplace(x, QV_CALCULATED_TAG);
      v.Assign(&*carrier);
    } else {
      v.SetCurrentValue(x);
    }
  }

  // Where each input argument given by variables starts among the element
  // variables and in a row of the derivative array (a constant takes one
  // entry there), and whether its entries are taken or are 0: worked out
  // once after the argument passes rather than again at every call.
  void LayOutRows() {
    rowArgCount_ = 0;
    rowLength_ = 0;
    rowElements_ = 0;
    int sizeIndex = 0;
    for (int i = 0; i < nIn; ++i) {
      int n = 1;
      for (int dd = 0; dd < P::Dimensions(i); ++dd) n *= dimSizes[sizeIndex++];
      if (!byReference[i]) {
        ++rowLength_;
        continue;
      }
      const bool zero = P::IsIdentifierInput(i);
      RowArg* last = rowArgCount_ > 0 ? &rowArgs_[rowArgCount_ - 1] : nullptr;
      // An argument that goes on where the last one ended, among the
      // elements and in the row, extends it: the copy walks one run.
      if (n > 0 && last != nullptr && last->zero == zero && last->element + last->count == rowElements_ &&
          last->entry + last->count == rowLength_)
        last->count += n;
      else if (n > 0)
        rowArgs_[rowArgCount_++] = RowArg{rowElements_, rowLength_, n, zero};
      rowElements_ += n;
      rowLength_ += n;
    }
    rowsLaidOut_ = true;
  }

  int CopiedDerivatives(double* values, int& pos, int r) {
    if (!rowsLaidOut_) LayOutRows();
    pos = qv::proc::CopyRows(values, pos, this->elementVars, this->derivativeArray, rowArgs_, rowArgCount_, rowLength_,
                             rowElements_, this->outputSlotCount);
    return r;
  }

  // One forward-difference step that moved the real input in `slot` to x:
  // every other slot holds the base point (`restored`: the caller has just
  // put one back), so only that one is packed. As Call otherwise: a NaN fails
  // the step, an unchanged block skips the routine, and the judgement
  // records the call. The loop found the routine before its first step
  // (`routine`, null when it must be asked for at each step as CallRoutine does)
  // and holds the list's bracket.
  __attribute__((always_inline)) inline int Step(double* slot, double x, bool restored, QV_RoutinePointer routine,
                                                 const Arguments& arguments, const double* out, int nOutputs) {
    bool changed = restored || !(this->LastCall(QV_CALL_VALUES) && !P::AlwaysCall()), bad = false;
    qv::proc::PackOne(*slot, x, changed, bad);
    this->inputsChanged = changed;
    this->badInput = bad;
    if (bad) return BadInput();
    if (!changed) return 0;
    if (routine == nullptr) {
      this->elementCursor = this->elementVars + this->inputVarCount;
      return CallRoutine(QV_CALL_VALUES);
    }
    // The packing left the cursor after the inputs; only presetting moves it.
    if (P_()->PresetOutputs()) {
      this->elementCursor = this->elementVars + this->inputVarCount;
      PackOutputVars();
    }
    const int ifail = this->RunOnBlock(routine, QV_CALL_VALUES, arguments);
    // A step's inputs are never written back (the steps that could be are
    // not made here), so the judgement is all that is left of CallRoutine.
    return this->JudgeValues(ifail, out, nOutputs);
  }

  // Whether every output argument is a scalar: the outputs are then nOut
  // elements, which the compiler knows (a sound object's count is theirs).
  static bool ScalarOutputs() {
    for (int j = nIn; j < nIn + nOut; ++j)
      if (P::Dimensions(j) != 0) return false;
    return true;
  }
  // The output count of an object that called its routine: only a sound one
  // does (a broken one stops before), and its arguments were checked against
  // their sizes when its equations were made.
  int OutputSlots() const { return ScalarOutputs() ? nOut : this->outputSlotCount; }

  int ForwardDifferences(double* values, int& pos, int r) {
    // Only a sound object gets here (a broken one fails its base call), and
    // its outputs are as many as its arguments' sizes give.
    const int nOutputs = OutputSlots();
    if (nOutputs != this->outputSlotCount) {
      Break("the outputs do not match the declaration");
      return QV_PROC_BROKEN;
    }
    const int nFree = this->freeInputCount;
    if (savedOutputs == nullptr) savedOutputs = new double[nOutputs > 0 ? nOutputs : 1];
    if (savedOutputs == nullptr) {
      for (int o = 0; o < nOutputs; ++o) {
        values[pos] = 1.0;
        pos += nFree + 1;
      }
      return QV_PROC_NO_MEMORY;
    }
    double* out = this->argumentBlock + GetOffset(nIn);
    for (int o = 0; o < nOutputs; ++o) savedOutputs[o] = out[o];
    int result = r;
    QV_VarParam** cursor = this->elementVars;
    int sizeIndex = 0;
    // One bracket of the component list for every step.
    QV_COMPONENTLISTNAME* list = this->ComponentListName();
    if (list != nullptr) list->BeginPropertiesCall();
    bracketed_ = true;
    // The routine, found once for every step: the base call before the loop
    // loaded it, and the host holds or releases it only between evaluations.
    QV_RoutinePointer routine = nullptr;
    if (this->LoadedRoutine() != nullptr && !this->Broken()) routine = RoutineToRun();
    const Arguments arguments = CallArguments();
    // The slot a step moved and the number it holds at the base point: the
    // next step puts it back, so that the block each step sees is the base
    // point but for the element it moves. A routine that writes its inputs
    // back may have moved any slot, and a moved element that is not a real
    // is undone only by packing every slot, so such steps, and the step
    // after one, pack every input.
    double* lastSlot = nullptr;
    double lastValue = 0.0;
    bool packAll = false;
    std::optional<QV_Value> carrier;
    // In locals: the steps' calls into the host and the routine would make
    // every member and the caller's position be read again at each step.
    const double* saved = savedOutputs;
    const int stride = nFree + 1;
    double* column = values + pos + 1;  // the next free element's column
    for (int i = 0; i < nIn; ++i) {
      int n = 1;
      for (int dd = 0; dd < P::Dimensions(i); ++dd) n *= dimSizes[sizeIndex++];
      if (!byReference[i]) continue;
      const bool quick = !P::PostsetInputs() && P::Type(i) == QV_TYPE_REAL;
      double* const slots = this->argumentBlock + GetOffset(i);
      for (int e = 0; e < n; ++e) {
        QV_VarParam& v = **cursor++;
        if (!v.IsSolverVariable()) continue;
        const double x = v.Real();
        const double ax = std::fabs(x);
        double h = ax > 1.0 ? 1e-6 * ax : 1e-6;
        double lower = v.QV_LOWERValue();
        double upper = v.QV_UPPERValue();
        double xp = x + h;
        if (!(lower <= xp && xp <= upper)) {
          h = -h;
          xp = x + h;
          if (!(lower <= xp && xp <= upper)) {
            double dU = upper - x;
            double dL = x - lower;
            if (dU >= dL) {
              h = dU;
              xp = upper;
            } else {
              h = lower - x;
              xp = lower;
            }
          }
        }
        double* const to = column++;
        if (h == 0.0 || P::IsIdentifierInput(i)) {
          // Bounds that pin the variable leave it nothing to vary; a set
          // identifier is a name, not a number.
          for (int o = 0; o < nOutputs; ++o) to[o * stride] = 0.0;
          continue;
        }
        int ep;
        double* const slot = quick ? slots + e : nullptr;
        // A step that packs its own slot reads the moved number from there:
        // a real variable is then left as it is, rather than given the
        // number and its own back (two writes, each moving its stamp).
        const bool inPlace = quick && !packAll && v.Kind() == QV_VT_REAL;
        const bool viaAssign = !inPlace && v.IsDefaultAssignment();
        if (!inPlace) Give(v, viaAssign, xp, carrier);
        if (quick && !packAll) {
          bool restored = false;
          if (lastSlot != nullptr && !(*lastSlot == lastValue)) {
            *lastSlot = lastValue;
            restored = true;
          }
          ep = Step(slot, inPlace ? xp : v.Real(), restored, routine, arguments, out, nOutputs);
        } else {
          perturbing_ = true;
          ep = Call(QV_ProcedureType::CallResidual, true);
          perturbing_ = false;
        }
        lastSlot = slot;
        lastValue = x;
        packAll = !quick;
        if (!inPlace) Give(v, viaAssign, x, carrier);
        if (ep < 0) {
          if (result >= 0) result = ep;
          continue;
        }
        // Not DBL_MAX: the clamp is the largest double written with 15
        // significant digits, a little below it, so that a clamped entry
        // equals the one the host's own procedures write.
        const double kBound = 1.79769313486231e308;
        const double ah = std::fabs(h);
        const bool wide = ah > 1.0;
        for (int o = 0; o < nOutputs; ++o) {
          const double diff = out[o] - saved[o];
          to[o * stride] =
              wide || ah * kBound >= std::fabs(diff) ? -diff / h : (((h < 0) == (diff < 0)) ? -kBound : kBound);
        }
      }
    }
    bracketed_ = false;
    if (list != nullptr) list->EndPropertiesCall();
    for (int o = 0; o < nOutputs; ++o) {
      values[pos] = 1.0;
      pos += nFree + 1;
    }
    return result;
  }
};
