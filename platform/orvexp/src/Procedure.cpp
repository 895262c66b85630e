// The procedure machinery: routine handles, constant holders, the argument
// block and its packing, the judgement of a routine call and the derivative
// array.
#include "orvexp/Procedure.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "Internal.h"
#include "orvexp/Host.h"
#include "qvcompat/Platform.h"

namespace {

// A null text is stored as an empty string, so the copy is never null. The terminator is copied
// too, and the caller frees the result with delete[], as ~DLLFunction does.
char* CopyText(const char* text) {
  if (text == nullptr) text = "";
  std::size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

// A name that could reach outside the routine directory.
bool UnsafeName(const char* name) {
  if (name == nullptr || *name == '\0') return true;
  if (std::strpbrk(name, "/\\:") != nullptr) return true;
  return std::strstr(name, "..") != nullptr;
}

// Routine libraries stay loaded for the life of the process: one handle per
// library name.
std::map<std::string, void*>& LoadedLibraries() {
  // Allocated once and never deleted, so destructors that run while the process ends can still
  // look in the map.
  static std::map<std::string, void*>* libraries = new std::map<std::string, void*>();
  return *libraries;
}

const int kWorkArrayLength = 256;

}  // namespace

// Gives the module for a bare library name, from the map when it was opened before. Only successes
// are stored, so a library that failed is tried again at the next request. On failure the result
// is null and *why is set; *detail is filled only when the loader itself refused.
void* orvexp_detail::RoutineLibrary(const char* library, const char** why, std::string* detail) {
  auto& loaded = LoadedLibraries();
  auto it = loaded.find(library);
  if (it != loaded.end()) return it->second;
  const char* directory = QV_Host::Instance().RoutineDirectory();
  if (directory == nullptr || *directory == '\0') {
    *why = "no routine directory is set";
    return nullptr;
  }
  std::string path = directory;
  // The directory was checked to be non-empty, so back() is valid. A separator is added only when
  // missing: "lib" and "lib/" both lead to "lib/" before the library name.
  char last = path.back();
  if (last != '/' && last != '\\') path += '/';
  path += library;
  path += qvcompat::ModuleSuffix();
  void* module = qvcompat::OpenLibrary(path.c_str());
  if (module == nullptr) {
    *why = "the library cannot be loaded";
    *detail = qvcompat::LastError();
    return nullptr;
  }
  loaded[library] = module;
  return module;
}

// ---------------------------------------------------------------- DLLFunction

DLLFunction::DLLFunction(const char* library, const char* routine)
    : library_(CopyText(library)), routine_(CopyText(routine)), address_(nullptr), reported_(false) {}

DLLFunction::~DLLFunction() {
  delete[] library_;
  delete[] routine_;
}

// Returns 0 once the routine's address is known, and later calls stop at the first line. A failure
// returns QV_PROC_NOT_FOUND and leaves address_ null, so the next call tries the whole search
// again.
int DLLFunction::Load() {
  if (address_ != nullptr) return 0;
  QV_Host& host = QV_Host::Instance();
  // Every failure leaves through here. reported_ keeps repeated attempts from repeating the
  // message. `detail` must not be null, since its first character is read to decide on the colon.
  auto fail = [&](const char* why, const char* detail) {
    if (!reported_)
      host.Message("Routine \"%s\" of library \"%s\" cannot be used: %s%s%s", routine_, library_, why,
                   detail[0] != '\0' ? ": " : "", detail);
    reported_ = true;
    return static_cast<int>(QV_PROC_NOT_FOUND);
  };
  // The name is joined to the directory as it stands, so separators, a colon and ".." are refused
  // before any path is built.
  if (UnsafeName(library_)) return fail("the library name is not a plain name", "");
  if (UnsafeName(routine_)) return fail("the routine name is not a plain name", "");

  const char* why = "";
  std::string detail;
  void* module = orvexp_detail::RoutineLibrary(library_, &why, &detail);
  if (module == nullptr) return fail(why, detail.c_str());
  void* symbol = qvcompat::FindSymbol(module, routine_);
  if (symbol == nullptr) return fail("the library has no such routine", "");
  address_ = reinterpret_cast<QV_RoutinePointer>(symbol);
  reported_ = false;
  return 0;
}

// ------------------------------------------------------------- ConstProcValue

ConstProcValue::ConstProcValue() = default;
ConstProcValue::~ConstProcValue() = default;

ConstProcValue& ConstProcValue::operator=(int i) {
  value_.SetInteger(i);
  return *this;
}

ConstProcValue& ConstProcValue::operator=(double x) {
  value_.SetReal(x);
  return *this;
}

ConstProcValue& ConstProcValue::operator=(const char* s) {
  // A null text is held as an empty one; String() likewise turns a null into "", so readers need
  // no null check.
  value_.SetText(s != nullptr ? s : "");
  return *this;
}

int ConstProcValue::Integer() const { return value_.Integer(); }
double ConstProcValue::Real() const { return value_.Real(); }
const char* ConstProcValue::String() const {
  const char* s = value_.String();
  return s != nullptr ? s : "";
}

// ----------------------------------------------------------- QV_ProcedureType

QV_ProcedureType::QV_ProcedureType()
    : workArrayLength(0),
      baseFlag(false),
      counting_(false),
      mode_(0),
      totalSlots_(0),
      elementCapacity_(0),
      argumentBlock(nullptr),
      elementVars(nullptr),
      elementCursor(nullptr),
      derivativeArray(nullptr),
      auxReals(nullptr),
      workArray(nullptr),
      routineHandle(nullptr),
      lastCall_(-1),
      firstOutputSlot_(0),
      routineCalls_(0),
      derivativeLength_(0),
      broken_(false),
      inputsChanged(false),
      badInput(false),
      auxParameter(0),
      auxInteger(0),
      freeInputCount(0),
      inputVarCount(0),
      outputSlotCount(0),
      inputElementCount(0),
      outputCount(0) {}

QV_ProcedureType::~QV_ProcedureType() {
  // A routine library may keep state per object, under the address of its
  // argument block: it is told that the object goes, so that a new object at
  // the same address starts afresh.
  if (routineHandle != nullptr && routineHandle->Address() != nullptr && argumentBlock != nullptr) {
    // The map is searched directly instead of through RoutineLibrary, so destroying an object
    // never loads a library. The notice must come before the frees below, while the argument
    // block's address still belongs to this object.
    auto found = LoadedLibraries().find(routineHandle->Library());
    if (found != LoadedLibraries().end())
      if (void* gone = qvcompat::FindSymbol(found->second, "QVR_ObjectGone"))
        reinterpret_cast<void (*)(const void*)>(gone)(argumentBlock);
  }
  std::free(derivativeArray);
  std::free(workArray);
  // elementVars is the start of the shared allocation and argumentBlock points inside it, so this
  // one free releases both.
  std::free(elementVars);  // with the argument block
  delete routineHandle;    // the library itself stays loaded
}

void QV_ProcedureType::SetMode(bool counting, int mode) {
  counting_ = counting;
  mode_ = mode;
  auxInteger = mode;
}

// Gives the bytes one element of a type code takes; 0 marks a code that has no size here.
int QV_ProcedureType::TypeSize(int code) {
  switch (code) {
    case 2:
    case 3:
      return 4;
    case 4:
      return 8;
    case 5:
      return QV_STRING_WIDTH;
    default:
      return 0;
  }
}

// Allocates the block from inputVarCount and outputCount, which must be set before the call. It
// may be called again: the earlier block is released, and pointers taken into it are then stale.
void QV_ProcedureType::FinalizeConstruction(int firstOutputSlot, int totalSlots) {
  if (totalSlots < 0 || firstOutputSlot < 0 || firstOutputSlot > totalSlots || inputVarCount < 0 || outputCount < 0) {
    MarkBroken("the argument block was described inconsistently");
    return;
  }
  std::free(elementVars);  // the element variables and the argument block: one block
  std::free(workArray);
  // Cleared before the allocation, so that a failed one leaves null pointers for the check at the
  // end and not freed addresses.
  argumentBlock = nullptr;
  elementVars = nullptr;
  // The element variables and then the argument block, each with a spare
  // entry (an empty block is still a valid address), in one block from a
  // cache line on: a call reads both, and they share lines that way.
  elementCapacity_ = inputVarCount + outputCount;
  const std::size_t pointers = static_cast<std::size_t>(elementCapacity_) + 1;
  // Rounds the pointer table up to a whole number of doubles, so that the argument slots are
  // aligned. With 4-byte pointers and 8-byte doubles, 3 pointers take 12 bytes: (12 + 7) / 8 * 8
  // puts the slots at byte 16.
  const std::size_t slotsAt = (pointers * sizeof(QV_VarParam*) + sizeof(double) - 1) / sizeof(double) * sizeof(double);
  const std::size_t bytes = slotsAt + (static_cast<std::size_t>(totalSlots) + 1) * sizeof(double);
  if (void* block = qvcompat::LineAlignedAllocate(bytes, 64)) {
    // Zeroing makes every element variable null until it is filled in, and the packing methods
    // skip null entries.
    std::memset(block, 0, bytes);
    elementVars = static_cast<QV_VarParam**>(block);
    argumentBlock = reinterpret_cast<double*>(static_cast<char*>(block) + slotsAt);
  }
  workArray = static_cast<double*>(std::calloc(kWorkArrayLength, sizeof(double)));
  workArrayLength = workArray != nullptr ? kWorkArrayLength : 0;
  // The packing methods consume element variables through this cursor, so it starts at the first
  // input.
  elementCursor = elementVars;
  totalSlots_ = totalSlots;
  firstOutputSlot_ = firstOutputSlot;
  // Outputs fill the tail of the block: with 10 slots and the first output at 7, slots 7 to 9 are
  // the 3 output slots.
  outputSlotCount = totalSlots - firstOutputSlot;
  lastCall_ = -1;
  if (argumentBlock == nullptr || elementVars == nullptr || workArray == nullptr) {
    // With the counts at zero, the element accessors and the output check find nothing to read,
    // even where one of the allocations succeeded.
    elementCapacity_ = 0;
    totalSlots_ = 0;
    outputSlotCount = 0;
    MarkBroken("no memory for the argument block");
  }
}

// A broken procedure is refused before any library is touched. The handle is made at the first
// call with the names given then and is reused afterwards. routineAddress_ is refreshed even when
// loading fails, and is then null.
int QV_ProcedureType::EnsureDLLLoaded() {
  if (broken_) return QV_PROC_BROKEN;
  if (routineHandle == nullptr) routineHandle = new DLLFunction(DLLName(), ProcedureName());
  const int r = routineHandle->Load();
  routineAddress_ = routineHandle->Address();
  return r;
}

namespace {

// Takes the place of the real routine while held_ is set. It writes only a zero failure flag, so
// the call passes as successful and the output slots keep what they held.
void QV_STDCALL HeldRoutine(double*, int*, double*, int*, int*, int*, int* ifail, int*, double*, int*, double*, int*,
                            int*, int*) {
  *ifail = 0;
}

}  // namespace

QV_RoutinePointer QV_ProcedureType::GetProcedureAddress(DLLFunction* handle) {
  // Tested before the handle, so a held procedure gets an address even with no handle or an
  // unloaded one.
  if (held_) return &HeldRoutine;
  return handle != nullptr ? handle->Address() : nullptr;
}

// The caller's flag does not change the judgement.
int QV_ProcedureType::CheckIFailAndOutputs(int ifail, int type, bool /*flag*/) { return JudgeCall(ifail, type, false); }

namespace {

// x - x is 0 for a finite x and NaN otherwise: a sum of such terms is 0
// exactly when every term's number is finite, whatever the order.
inline double Residue(double x) { return x - x; }

}  // namespace

namespace {

std::string Shown(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
}

// What a failed call was given, to say why it failed: an input composition
// (an array of mole or mass fractions) that sums to 0 or less, which no
// routine can take, with what to do; else the first few inputs' values.
std::string FailedOn(QV_VarParam* const* inputs, int count) {
  std::string values;
  int shown = 0;
  // Goes through the inputs in runs of neighbours with the same owner, so that an array's elements
  // can be summed together. A null entry, or one without an owner, forms a run of its own.
  for (int i = 0; i < count;) {
    const QV_VarParam* v = inputs[i];
    const QV_Containable* owner = v != nullptr ? v->Owner() : nullptr;
    int end = i + 1;
    while (end < count && inputs[end] != nullptr && owner != nullptr && inputs[end]->Owner() == owner) ++end;
    if (v != nullptr && owner != nullptr && owner->IsAnArray() &&
        (std::strcmp(v->PhysicalQuantity(), "MoleFraction") == 0 ||
         std::strcmp(v->PhysicalQuantity(), "MassFraction") == 0)) {
      double sum = 0.0;
      for (int k = i; k < end; ++k) sum += inputs[k]->Real();
      // Written as a negation so that a sum that is NaN is reported too.
      if (!(sum > 0.0))
        return "its input " + std::string(owner->FullName()) + " is a composition that sums to " + Shown(sum) +
               ": give it fractions that sum to 1";
    }
    for (int k = i; k < end; ++k, ++shown)
      if (shown < 6 && inputs[k] != nullptr)
        values += (values.empty() ? "" : ", ") + std::string(inputs[k]->FullName()) + " " + Shown(inputs[k]->Real());
    i = end;
  }
  // `shown` counts every input passed, not only those printed: 9 inputs give up to six values and
  // "and 3 more".
  if (shown > 6) values += " and " + std::to_string(shown - 6) + " more";
  return values.empty() ? "" : "its inputs " + values;
}

}  // namespace

// Judges the failure flag first, then the outputs, then the derivatives, and stops at the first
// fault. A failure sets lastCall_ to -2, and only a call that passes records its type there. The
// call is counted before any check, so failed calls count as well.
int QV_ProcedureType::JudgeCallFully(int ifail, int type, bool negateDerivatives) {
  CountRoutineCall();
  // The names are looked up for a message only: every call comes here.
  if (ifail != 0) {
    // The smaller of the two counts keeps FailedOn within the allocated element variables.
    const int inputs = inputVarCount < ElementVariableCount() ? inputVarCount : ElementVariableCount();
    const std::string given = elementVars != nullptr && inputs > 0 ? FailedOn(elementVars, inputs) : "";
    QV_Host::Instance().Message("Routine \"%s\" of library \"%s\" failed (failure flag %d, call type %d)%s%s",
                                ProcedureName(), DLLName(), ifail, type, given.empty() ? "" : ": ", given.c_str());
    lastCall_ = -2;
    return QV_PROC_ROUTINE_FAILED;
  }
  if (argumentBlock != nullptr) {
    const double* out = argumentBlock + firstOutputSlot_;
    double residue = 0.0;
    // One pass with no branch per element. It depends on IEEE NaN arithmetic: a compiler option
    // that assumes finite numbers could fold x - x to 0 and hide every fault.
    for (int i = 0; i < outputSlotCount; ++i) residue += Residue(out[i]);
    // NaN compares unequal to everything, so this form catches it. The search that follows needs
    // no bound, because some output is then known not to be finite.
    if (!(residue == 0.0)) {
      int i = 0;
      while (std::isfinite(out[i])) ++i;
      QV_Host::Instance().Message(
          "Routine \"%s\" of library \"%s\" returned a value that is not finite for output element %d", ProcedureName(),
          DLLName(), i + 1);
      lastCall_ = -2;
      return QV_PROC_NOT_FINITE;
    }
  }
  // Other call types leave the derivative array untouched: it is neither checked nor negated for
  // them.
  if (type == CallDerivatives && derivativeArray != nullptr) {
    // A whole equilibrium block at every call: one pass, four entries a
    // step with a sum each, negating as it goes; the entry at fault looked
    // for only when a sum says there is one.
    double* derivatives = derivativeArray;
    const int n = derivativeLength_;
    double r0 = 0.0, r1 = 0.0, r2 = 0.0, r3 = 0.0;
    int i = 0;
    if (negateDerivatives) {
      // Takes whole groups of four, and the loop after it takes the rest: with n = 10, entries 0
      // to 7 go here and 8 and 9 there. Each value is read before it is overwritten, so check and
      // negation share one pass.
      for (; i + 4 <= n; i += 4) {
        const double a = derivatives[i], b = derivatives[i + 1], c = derivatives[i + 2], d = derivatives[i + 3];
        r0 += Residue(a);
        r1 += Residue(b);
        r2 += Residue(c);
        r3 += Residue(d);
        derivatives[i] = -a;
        derivatives[i + 1] = -b;
        derivatives[i + 2] = -c;
        derivatives[i + 3] = -d;
      }
      for (; i < n; ++i) {
        const double a = derivatives[i];
        r0 += Residue(a);
        derivatives[i] = -a;
      }
    } else {
      for (; i + 4 <= n; i += 4) {
        r0 += Residue(derivatives[i]);
        r1 += Residue(derivatives[i + 1]);
        r2 += Residue(derivatives[i + 2]);
        r3 += Residue(derivatives[i + 3]);
      }
      for (; i < n; ++i) r0 += Residue(derivatives[i]);
    }
    // Each sum is either 0 or NaN, so adding the four gives 0 only when all entries are finite.
    if (!((r0 + r1) + (r2 + r3) == 0.0)) {
      // Negation is exact: undoing it gives back what the routine wrote.
      if (negateDerivatives)
        for (int k = 0; k < n; ++k) derivatives[k] = -derivatives[k];
      int k = 0;
      while (std::isfinite(derivatives[k])) ++k;
      // The entry is printed counting from 0, while the message for outputs counts from 1.
      QV_Host::Instance().Message(
          "Routine \"%s\" of library \"%s\" returned a derivative that is not finite (entry %d)", ProcedureName(),
          DLLName(), k);
      lastCall_ = -2;
      return QV_PROC_NOT_FINITE;
    }
  }
  lastCall_ = type;
  return 0;
}

// Tells whether `count` items of `bytes` bytes each fit between `first` and the end of the
// argument block. A count of 0 fits even at the very end.
bool QV_ProcedureType::InBlock(const void* first, long count, long bytes) const {
  if (argumentBlock == nullptr || first == nullptr || count < 0 || bytes <= 0) return false;
  auto begin = reinterpret_cast<std::uintptr_t>(argumentBlock);
  auto end = begin + static_cast<std::uintptr_t>(totalSlots_) * sizeof(double);
  auto at = reinterpret_cast<std::uintptr_t>(first);
  if (at < begin || at > end) return false;
  // Dividing the room left avoids a product that could overflow. In a block of 10 slots, starting
  // at slot 7 leaves 24 bytes: three 8-byte items fit and a fourth does not.
  return static_cast<std::uintptr_t>(count) <= (end - at) / static_cast<std::uintptr_t>(bytes);
}

// Gives the number of elements the next array argument takes, or -1 after marking the procedure
// broken. It does not move the cursor; the caller does. With dims 0 the product stays 1, which is
// a scalar.
long QV_ProcedureType::ElementsFromCursor(int dims, const int* sizes) {
  if (dims < 0 || (dims > 0 && sizes == nullptr)) {
    MarkBroken("an array argument has no sizes");
    return -1;
  }
  long long n = 1;
  bool empty = false;
  // All sizes are looked at before an empty array is accepted, so a negative size after a zero is
  // still caught.
  for (int d = 0; d < dims; ++d) {
    if (sizes[d] < 0) {
      MarkBroken("an array argument has a negative size");
      return -1;
    }
    if (sizes[d] == 0) empty = true;
  }
  // Must come before the product, whose loop stops early: with sizes {1000, 0} and room for 10, it
  // would stop at 1000 and refuse an empty array.
  if (empty) return 0;
  // n is at most elementCapacity_ before each multiplication, so the product of two int-sized
  // numbers always fits in a long long.
  for (int d = 0; d < dims && n <= elementCapacity_; ++d) n *= sizes[d];  // stops once it cannot fit
  long long left = elementVars != nullptr ? elementCapacity_ - static_cast<long long>(elementCursor - elementVars) : 0;
  if (n > left) {
    MarkBroken("an array argument has more elements than were given");
    return -1;
  }
  return static_cast<long>(n);
}

// Copies the next n element variables into the block and writes only slots whose value differs.
// The result is inputsChanged itself, which stays true once any earlier argument changed, so it
// does not speak for this array alone.
bool QV_ProcedureType::PackIntegerArray(int* slot, int dims, const int* sizes) {
  long n = ElementsFromCursor(dims, sizes);
  if (n < 0) return inputsChanged;
  if (!InBlock(slot, n, sizeof(int))) {
    MarkBroken("an integer array does not fit its argument slots");
    // The elements are passed over even though nothing was stored, so that the next argument still
    // starts at its own variables.
    elementCursor += n;
    return inputsChanged;
  }
  for (long i = 0; i < n; ++i) {
    QV_VarParam* v = *elementCursor++;
    // A null entry uses up its place in the array but leaves the slot as it was.
    if (v == nullptr) continue;
    int x = v->Integer();
    if (slot[i] != x) {
      slot[i] = x;
      inputsChanged = true;
    }
  }
  return inputsChanged;
}

bool QV_ProcedureType::PackRealArray(double* slot, int dims, const int* sizes) {
  long n = ElementsFromCursor(dims, sizes);
  if (n < 0) return inputsChanged;
  if (!InBlock(slot, n, sizeof(double))) {
    MarkBroken("a real array does not fit its argument slots");
    elementCursor += n;
    return inputsChanged;
  }
  // The cursor and the flags in locals while the slots are written: every
  // input of every call comes through here.
  QV_VarParam** cursor = elementCursor;
  bool changed = inputsChanged, bad = false;
  for (long i = 0; i < n; ++i) {
    QV_VarParam* v = *cursor++;
    if (v == nullptr) continue;
    double x = v->Real();
    if (std::isnan(x)) {
      bad = true;  // keep the slot; the caller fails the evaluation
      continue;
    }
    // A NaN slot (left by a routine) is replaced too.
    if (!(slot[i] == x)) {
      slot[i] = x;
      changed = true;
    }
  }
  // The members are updated only here, so code reached from Real() during the loop still sees the
  // old cursor and flag.
  elementCursor = cursor;
  inputsChanged = changed;
  // Only ever set here, never cleared, so a bad value in one array is not lost when a later array
  // is good.
  if (bad) badInput = true;
  return inputsChanged;
}

QV_COMPONENTLISTNAME* QV_ProcedureType::ComponentListName() const { return nullptr; }
int QV_ProcedureType::Precall(bool) { return 0; }
int QV_ProcedureType::Postcall(bool) { return 0; }

// The input and output counts can be changed after the allocation, so their sum is limited to the
// number of entries that were allocated.
int QV_ProcedureType::ElementVariableCount() const {
  if (elementVars == nullptr) return 0;
  const int n = inputVarCount + outputCount;
  return n < 0 ? 0 : (n < elementCapacity_ ? n : elementCapacity_);
}

QV_VarParam* QV_ProcedureType::ElementVariable(int index) const {
  if (index < 0 || index >= ElementVariableCount()) return nullptr;
  return elementVars[index];
}

QV_VarParam* QV_ProcedureType::OutputVar(int index) const {
  if (elementVars == nullptr || index < 0 || index >= outputCount) return nullptr;
  // Outputs follow the inputs in elementVars: with 4 inputs, output 1 is entry 5.
  int at = inputVarCount + index;
  if (at < 0 || at >= elementCapacity_) return nullptr;
  return elementVars[at];
}

// Only the first reason is reported. Nothing here resets broken_, so EnsureDLLLoaded returns
// QV_PROC_BROKEN from then on.
void QV_ProcedureType::MarkBroken(const char* why) {
  if (!broken_) {
    QV_Host::Instance().Message("Procedure for routine \"%s\" of library \"%s\" cannot be evaluated: %s",
                                ProcedureName(), DLLName(), why != nullptr ? why : "");
  }
  broken_ = true;
}

// ------------------------------------------------------------------ bindings

namespace {

// Writes `text` as a string slot of QV_STRING_WIDTH bytes; true when the slot
// changed. Fixed: blank-padded and cut to the width; else NUL-terminated,
// cut to the width less one, zero-filled.
bool StoreString(char* slot, const char* text, bool fixed) {
  // The whole slot image is built aside first, so that it can be compared with the slot in one
  // step and an unchanged text leaves the slot alone.
  char buffer[QV_STRING_WIDTH];
  if (text == nullptr) text = "";
  std::size_t limit = fixed ? QV_STRING_WIDTH : QV_STRING_WIDTH - 1;
  std::size_t n = 0;
  while (n < limit && text[n] != '\0') ++n;
  std::memcpy(buffer, text, n);
  // Every byte after the text is set, because the comparison covers the full width and leftover
  // bytes would look like a change. A fixed text that fills the width leaves nothing to pad.
  std::memset(buffer + n, fixed ? ' ' : '\0', QV_STRING_WIDTH - n);
  if (std::memcmp(slot, buffer, QV_STRING_WIDTH) == 0) return false;
  std::memcpy(slot, buffer, QV_STRING_WIDTH);
  return true;
}

}  // namespace

// Stores the text blank-padded, without a terminator. The result speaks for this string alone;
// inputsChanged gathers the changes of all arguments.
bool QV_ProcedureType_F::PackStr(char* slot, const char* text) {
  if (!InBlock(slot, 1, QV_STRING_WIDTH)) {
    MarkBroken("a string does not fit its argument slots");
    return false;
  }
  if (!StoreString(slot, text, true)) return false;
  inputsChanged = true;
  return true;
}

bool QV_ProcedureType_F::PackStringArray(char* slot, int dims, const int* sizes) {
  long n = ElementsFromCursor(dims, sizes);
  if (n < 0) return false;
  if (!InBlock(slot, n, QV_STRING_WIDTH)) {
    MarkBroken("a string array does not fit its argument slots");
    elementCursor += n;
    return false;
  }
  bool changed = false;
  for (long i = 0; i < n; ++i) {
    QV_VarParam* v = *elementCursor++;
    // The strings lie one after another with no table of pointers: string i starts i *
    // QV_STRING_WIDTH bytes into the slot.
    if (v != nullptr && StoreString(slot + i * QV_STRING_WIDTH, v->String(), true)) changed = true;
  }
  if (changed) inputsChanged = true;
  return changed;
}

// Does one of two jobs. With `negate` it flips the signs of the existing entries in place; without
// it, it replaces the array by a zeroed one, for which outputCount and inputElementCount must
// already be set.
void QV_ProcedureType_F::HandleDerivatives(bool negate) {
  if (negate) {
    double* derivatives = derivativeArray;
    const int n = derivativeLength_;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
      derivatives[i] = -derivatives[i];
      derivatives[i + 1] = -derivatives[i + 1];
      derivatives[i + 2] = -derivatives[i + 2];
      derivatives[i + 3] = -derivatives[i + 3];
    }
    for (; i < n; ++i) derivatives[i] = -derivatives[i];
    return;
  }
  std::free(derivativeArray);
  derivativeArray = nullptr;
  derivativeLength_ = 0;
  // Multiplied in 64 bits, because two int counts can exceed an int: 50000 by 50000 is
  // 2,500,000,000, above the limit of 2,147,483,647, and then no array is made.
  long long n = static_cast<long long>(outputCount) * inputElementCount;
  if (outputCount > 0 && inputElementCount > 0 && n <= 0x7fffffffLL) {
    derivativeArray = static_cast<double*>(std::calloc(static_cast<std::size_t>(n), sizeof(double)));
    if (derivativeArray != nullptr)
      derivativeLength_ = static_cast<int>(n);
    else
      MarkBroken("no memory for the derivative array");
  }
  // auxReals is a second pointer to the same array, not an owner. It must be set again whenever
  // the array is replaced, or it would point at freed memory.
  auxReals = derivativeArray;
  auxParameter = derivativeLength_;
}

// Differs from the _F form only in the stored text, which is NUL-terminated and so holds at most
// QV_STRING_WIDTH - 1 characters.
bool QV_ProcedureType_C::PackStr(char* slot, const char* text) {
  if (!InBlock(slot, 1, QV_STRING_WIDTH)) {
    MarkBroken("a string does not fit its argument slots");
    return false;
  }
  if (!StoreString(slot, text, false)) return false;
  inputsChanged = true;
  return true;
}

bool QV_ProcedureType_C::PackStringArray(char* slot, int dims, const int* sizes) {
  long n = ElementsFromCursor(dims, sizes);
  if (n < 0) return false;
  if (n == 0) return false;
  // The argument starts with a table of n pointers, and the texts follow it. The table's size is
  // counted in whole double slots, so the texts start a whole number of slots after it.
  char* strings = slot + static_cast<std::size_t>(PointerTableSlots(static_cast<int>(n))) * sizeof(double);
  // Both parts are checked before anything is written, since the table may fit where the texts do
  // not.
  if (!InBlock(slot, n, sizeof(char*)) || !InBlock(strings, n, QV_STRING_WIDTH)) {
    MarkBroken("a string array does not fit its argument slots");
    elementCursor += n;
    return false;
  }
  bool changed = false;
  for (long i = 0; i < n; ++i) {
    char* text = strings + i * QV_STRING_WIDTH;
    // Each pointer is written again at every packing and does not count as a change. It is set
    // even for a null variable, whose text stays as it was.
    std::memcpy(slot + i * static_cast<long>(sizeof(char*)), &text, sizeof(char*));
    QV_VarParam* v = *elementCursor++;
    if (v != nullptr && StoreString(text, v->String(), false)) changed = true;
  }
  if (changed) inputsChanged = true;
  return changed;
}

void QV_ProcedureType_C::FinalizeConstruction(int firstOutputSlot, int totalSlots) {
  // The base class must run first, since it allocates the block. When it marks the procedure
  // broken there may be no block, so the string set-up is skipped.
  QV_ProcedureType::FinalizeConstruction(firstOutputSlot, totalSlots);
  if (!Broken()) InitializeCStrings();
}
