// Model bookkeeping: what a model tells the host while its equations are
// counted and patterned, and the cursors that drive its evaluation. Rows and
// positions are global (the host program sets firstRow, the capacities and
// the first position), so one group or all groups land at the same places.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "orvexp/Container.h"
#include "orvexp/ModelRecord.h"
#include "orvexp/Procedure.h"

namespace {

// Bounds the stored texts, not the count: errorCount goes on rising after the hundredth error.
const std::size_t kKeptErrors = 100;

// Returns a new[] block holding a followed by b, either of which may be null and then counts as
// empty. Copying nb + 1 bytes brings b's terminator along, so "ab" and "c" fill four bytes. The
// caller must release it with delete[].
char* CopyText(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  std::size_t na = std::strlen(a);
  std::size_t nb = std::strlen(b);
  char* text = new char[na + nb + 1];
  std::memcpy(text, a, na);
  std::memcpy(text + na, b, nb + 1);
  return text;
}

// Counts the error first, so errorCount stays exact even when the text is dropped. The text is cut
// to fit 512 bytes, terminator included.
void AddError(QV_ModelRecord& r, const QV_ModelType& model, const char* format, ...) {
  ++r.errorCount;
  if (r.errors.size() >= kKeptErrors) return;
  char text[512];
  const char* name = model.FullName();
  int n = std::snprintf(text, sizeof text, "%s: ", name != nullptr && *name != '\0' ? name : "(model)");
  // snprintf returns the length it wanted, not what it wrote. A name too long for the buffer would
  // put text + n past its end, so the message then starts at 0 and replaces the prefix.
  if (n < 0 || n >= static_cast<int>(sizeof text)) n = 0;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text + n, sizeof text - static_cast<std::size_t>(n), format, args);
  va_end(args);
  r.errors.emplace_back(text);
}

// Group 0 can be current but is not listed. Other groups are listed once, in order of first
// appearance, and ContainsGroup searches that list.
void NoteGroup(QV_ModelRecord& r, int group) {
  r.currentGroup = group;
  if (group != 0 && std::find(r.groups.begin(), r.groups.end(), group) == r.groups.end()) r.groups.push_back(group);
}

// The objects handed over with AddProcCall and AddEquation belong to the host.
void ReleasePattern(QV_ModelRecord& r) {
  // One object may sit in several slots or be registered more than once; the set makes sure
  // Destroy runs once per address across both lists.
  std::set<QV_PtrVectorObject*> released;
  for (auto& slot : r.procedures) {
    if (slot.procedure != nullptr && released.insert(slot.procedure).second) slot.procedure->Destroy();
    slot.procedure = nullptr;
  }
  for (auto* equation : r.equationObjects)
    if (equation != nullptr && released.insert(equation).second) equation->Destroy();
  r.procedures.clear();
  r.equationObjects.clear();
  // The rows keep their numbers and names, but their pointers would dangle after the Destroy calls
  // above.
  for (auto& row : r.equations) row.equation = nullptr;
}

// Without a capacity from the host, the model's own equation count is the limit, so the counting
// pass has to come before any row is checked.
int RowLimit(const QV_ModelRecord& r) { return r.rowCapacity > 0 ? r.rowCapacity : r.countedEquations; }

// The sum is formed in long long because firstRow plus the limit may exceed int. With firstRow 10
// and a limit of 4, rows 10 to 13 pass.
bool RowInside(const QV_ModelRecord& r, int row) {
  return row >= r.firstRow && static_cast<long long>(row) < static_cast<long long>(r.firstRow) + RowLimit(r);
}

// `at` lies inside [base, base + capacity).
bool Inside(const int* at, const int* base, int capacity) {
  if (at == nullptr || base == nullptr || capacity <= 0) return false;
  // Compared as integers, since ordering pointers that may belong to different arrays has no
  // dependable result. With capacity 5, an address 20 bytes past base gives 5 for a 4-byte int and
  // is refused.
  auto a = reinterpret_cast<std::uintptr_t>(at);
  auto b = reinterpret_cast<std::uintptr_t>(base);
  if (a < b) return false;
  return (a - b) / sizeof(int) < static_cast<std::uintptr_t>(capacity);
}

}  // namespace

// -------------------------------------------------------------- equations

QV_EquationType::QV_EquationType() : group_(0), index_(-1), model_(nullptr), name_(nullptr) {}

// The name is this object's own copy, made by CopyText with new[].
QV_EquationType::~QV_EquationType() { delete[] name_; }

const char* QV_EquationType::EquationName() const { return name_ != nullptr ? name_ : ""; }

void QV_EquationType::SetName(const char* base, const char* suffix) {
  delete[] name_;
  name_ = CopyText(base, suffix);
}

QV_ProcedureEquationType::QV_ProcedureEquationType(QV_ProcedureType* procedure, int number, int callKey,
                                                   QV_ModelType* model, const char* name, int index, int flag,
                                                   const char* suffix)
    : procedure_(procedure), number_(number), callKey_(callKey), flag_(flag) {
  // These two are base class members, so they are set in the body. Registering the equation
  // through AddEquation overwrites both with the model and row it is added to.
  model_ = model;
  index_ = index;
  SetName(name, suffix);
}

QV_ProcedureEquationType::~QV_ProcedureEquationType() = default;

// ------------------------------------------------------------------ model

QV_ModelRecord* QV_ModelType::Rec() const { return static_cast<QV_ModelRecord*>(calls_); }

// Rec() is dereferenced without a test all through this class, so a constructor must leave a
// record in place.
QV_ModelType::QV_ModelType() : calls_(new QV_ModelRecord()) {}

// The copy is a new model: it starts with no record of equations.
QV_ModelType::QV_ModelType(const QV_ModelType& other) : QV_Container(other), calls_(new QV_ModelRecord()) {}

// Assigns the container part alone. The target keeps its own record with its counts, pattern and
// cursors; sharing the pointer would lead to a double delete.
QV_ModelType& QV_ModelType::operator=(const QV_ModelType& other) {
  QV_Container::operator=(other);
  return *this;
}

QV_ModelType::~QV_ModelType() {
  // Must precede the delete, because the lists of objects to destroy live in the record.
  ReleasePattern(*Rec());
  delete Rec();
}

bool QV_ModelType::IsModel() const { return true; }

QV_ModelRecord& QV_ModelType::Record() { return *Rec(); }
const QV_ModelRecord& QV_ModelType::Record() const { return *Rec(); }

long QV_ModelType::ExecuteAssignments(int, int) { return 0; }

// Starts the counting pass from zero. The phase set here makes AddConditional count instead of
// recording a mark, and the totals gathered serve later as fallback limits for rows and non-zeros.
int QV_ModelType::SetUpEquations() {
  QV_ModelRecord& r = *Rec();
  r.phase = QV_ModelRecord::PhaseCounting;
  r.currentGroup = 0;
  r.countedEquations = 0;
  r.countedNonZeros = 0;
  r.countedConditionals = 0;
  r.groups.clear();
  r.counted = true;
  return 0;
}

// Drops the previous pattern and starts a new one, but keeps the counted totals because RowLimit
// and AddNonZero may need them as limits. The return value is the row the first equation takes.
int QV_ModelType::JacPattern(int*& rows, int*& cols, QV_EquationType**) {
  QV_ModelRecord& r = *Rec();
  ReleasePattern(r);
  r.equations.clear();
  r.nzGroup.clear();
  r.conditionals.clear();
  r.rowsInGroup.clear();
  r.nonZerosInGroup.clear();
  // Copies of the starting pointers: AddNonZero advances the caller's pointers and needs a fixed
  // base to check them against when the host gave none.
  r.patternRows = rows;
  r.patternCols = cols;
  r.callOpen = false;
  r.currentGroup = 0;
  r.procedureCursor = 0;
  r.conditionalCursor = 0;
  r.patterned = true;
  r.phase = QV_ModelRecord::PhasePattern;
  return r.firstRow;
}

int QV_ModelType::Residuals(double*, int, int offset) {
  Rec()->phase = QV_ModelRecord::PhaseEvaluation;
  return offset;
}

// Rewinds both cursors, so procedure calls and conditionals must then come in the order in which
// the pattern recorded them. The position is kept because conditional marks are relative to it.
int QV_ModelType::Jacobian(double*, int, int position) {
  QV_ModelRecord& r = *Rec();
  r.phase = QV_ModelRecord::PhaseEvaluation;
  r.procedureCursor = 0;
  r.conditionalCursor = 0;
  r.firstPosition = position;
  return position;
}

// Counting.

void QV_ModelType::SetGroupLimits(int group) { NoteGroup(*Rec(), group); }

void QV_ModelType::AddNonZero(QV_VarParam&) { ++Rec()->countedNonZeros; }

// In the pattern phase the mark stores how many non-zeros exist so far, which is where the branch
// ends. SetConditionalNZCount uses it to fill up a shorter branch.
void QV_ModelType::AddConditional() {
  QV_ModelRecord& r = *Rec();
  if (r.phase == QV_ModelRecord::PhasePattern)
    r.conditionals.push_back({r.currentGroup, static_cast<int>(r.nzGroup.size())});
  else
    ++r.countedConditionals;
}

// Replaces the count rather than adding to it.
int QV_ModelType::SetLocalEqnCount(int count) {
  Rec()->countedEquations = count;
  Rec()->counted = true;
  return count;
}

void QV_ModelType::AddNonZeroCount(int count) {
  if (count < 0) {
    AddError(*Rec(), *this, "negative non-zero contribution %d", count);
    return;
  }
  Rec()->countedNonZeros += count;
}

int QV_ModelType::NonZeroTally() const { return Rec()->countedNonZeros; }

// Pattern.

namespace {

// Records `row` under `name`; a row that exists already (the second branch of
// a conditional equation) takes the further name.
void RecordRow(QV_ModelRecord& r, const QV_ModelType& model, const char* name, QV_EquationType* equation, int row,
               int group) {
  // A refused row is reported and left out of both the list and the group's row count.
  if (!RowInside(r, row)) {
    AddError(r, model, "equation \"%s\" has row %d outside the rows %d to %d given to the model",
             name != nullptr ? name : "", row, r.firstRow, r.firstRow + RowLimit(r) - 1);
    return;
  }
  // The usual case: rows arrive in ascending order and are appended without a search.
  if (r.equations.empty() || r.equations.back().row < row) {
    QV_EquationRow entry;
    entry.row = row;
    entry.group = group;
    entry.names.emplace_back(name != nullptr ? name : "");
    entry.equation = equation;
    r.equations.push_back(std::move(entry));
    ++r.rowsInGroup[group];
    return;
  }
  // Searched from the back, as a repeated row is likely a recent one. The row keeps its first
  // group and first equation object, and rowsInGroup does not grow.
  for (auto it = r.equations.rbegin(); it != r.equations.rend(); ++it) {
    if (it->row == row) {
      it->names.emplace_back(name != nullptr ? name : "");
      if (it->equation == nullptr) it->equation = equation;
      return;
    }
  }
  // An earlier row that was not registered yet: keep the rows in order.
  QV_EquationRow entry;
  entry.row = row;
  entry.group = group;
  entry.names.emplace_back(name != nullptr ? name : "");
  entry.equation = equation;
  // With rows 3 and 5 present, row 4 goes in before 5. The appending test above relies on this
  // order, since it looks at the last row alone.
  auto at = std::upper_bound(r.equations.begin(), r.equations.end(), row,
                             [](int value, const QV_EquationRow& e) { return value < e.row; });
  r.equations.insert(at, std::move(entry));
  ++r.rowsInGroup[group];
}

}  // namespace

void QV_ModelType::AddEquation(const char* name, int& index, int group) {
  QV_ModelRecord& r = *Rec();
  NoteGroup(r, group);
  // A plain equation ends any open procedure call, so an AddProcCall straight after it records no
  // row, key or non-zero count.
  r.callOpen = false;
  RecordRow(r, *this, name, nullptr, index, group);
  ++index;
}

void QV_ModelType::AddEquation(QV_EquationType* equation, int& index, int group) {
  QV_ModelRecord& r = *Rec();
  NoteGroup(r, group);
  auto openCall = [&](int key) {
    r.callOpen = true;
    r.callFirstRow = index;
    r.callKey = key;
    r.callNzStart = static_cast<int>(r.nzGroup.size());
  };
  if (equation == nullptr) {
    AddError(r, *this, "no equation object for row %d (allocation failed)", index);
    // The missing object may have been the first of its call. Key 0 marks the key as unknown, and
    // the next procedure equation supplies it: a failure at row 10 followed by number 2 with key 4
    // at row 11 still gives first row 10 and key 4.
    if (!r.callOpen) openCall(0);
    // The row is used up even without an object, so the equations after it keep their numbers.
    ++index;
    return;
  }
  // Listed before the row is checked, so ReleasePattern destroys the object even when RecordRow
  // refuses its row.
  r.equationObjects.push_back(equation);
  equation->group_ = group;
  equation->index_ = index;
  equation->model_ = this;
  auto* procedureEquation = dynamic_cast<QV_ProcedureEquationType*>(equation);
  if (procedureEquation != nullptr) {
    // Number 1 begins a new call even if one is still open; higher numbers continue the open call
    // and leave its first row and non-zero start alone.
    if (procedureEquation->Number() == 1 || !r.callOpen)
      openCall(procedureEquation->CallKey());
    else if (r.callKey == 0)
      r.callKey = procedureEquation->CallKey();
  } else {
    r.callOpen = false;
  }
  RecordRow(r, *this, equation->EquationName(), equation, index, group);
  ++index;
}

void QV_ModelType::AddNonZero(QV_VarParam& variable, int*& rows, int*& cols, int index) {
  QV_ModelRecord& r = *Rec();
  // Recorded before the checks, so a refused entry still counts and the marks and call sizes taken
  // from nzGroup.size() stay in step with the equations.
  int position = static_cast<int>(r.nzGroup.size());
  r.nzGroup.push_back(r.currentGroup);
  ++r.nonZerosInGroup[r.currentGroup];

  int* rowsBase = r.rowsBase != nullptr ? r.rowsBase : r.patternRows;
  int* colsBase = r.colsBase != nullptr ? r.colsBase : r.patternCols;
  int capacity = r.nzCapacity > 0 ? r.nzCapacity : r.countedNonZeros;
  // Tested before writing, as the lists belong to the host. On failure neither pointer moves.
  if (!Inside(rows, rowsBase, capacity) || !Inside(cols, colsBase, capacity)) {
    AddError(r, *this, "non-zero %d of the model lies past the %d entries of the host's row and column lists",
             position + 1, capacity);
    return;
  }
  // AddEquation has already moved the running index past the equation's row.
  int row = index - 1;
  if (!RowInside(r, row)) {
    AddError(r, *this, "non-zero %d of the model is in row %d outside the rows %d to %d given to the model",
             position + 1, row, r.firstRow, r.firstRow + RowLimit(r) - 1);
    ++rows;  // keep the later entries in their places
    ++cols;
    return;
  }
  *rows++ = row;
  *cols++ = variable.Column();
}

// Closes the call opened by its equations. If it opened at 12 non-zeros and there are now 17, the
// slot gets 5. Slots are stored in call order, which the evaluation cursor depends on.
void QV_ModelType::AddProcCall(QV_ProcedureType* procedure) {
  QV_ModelRecord& r = *Rec();
  QV_ProcedureSlot slot;
  slot.procedure = procedure;
  slot.group = r.currentGroup;
  if (r.callOpen) {
    slot.firstRow = r.callFirstRow;
    slot.callKey = r.callKey;
    slot.nonZeros = static_cast<int>(r.nzGroup.size()) - r.callNzStart;
  }
  r.procedures.push_back(slot);
  r.callOpen = false;
}

// Evaluation.

bool QV_ModelType::ContainsGroup(int group) const {
  // Group 0 asks for the whole model; NoteGroup keeps it out of the list, so it needs its own
  // answer.
  if (group == 0) return true;
  const auto& groups = Rec()->groups;
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// The counted total wins once a counting pass has run; otherwise the size of the recorded pattern
// is used.
int QV_ModelType::EqnCount() const {
  const QV_ModelRecord& r = *Rec();
  return r.counted ? r.countedEquations : static_cast<int>(r.equations.size());
}

int QV_ModelType::NonZeros() const {
  const QV_ModelRecord& r = *Rec();
  return r.counted ? r.countedNonZeros : static_cast<int>(r.nzGroup.size());
}

void QV_ModelType::AddEqnsInGroup(int group, int& offset) const { offset += Rec()->EquationsInGroup(group); }

// Steps over a group that is not evaluated, moving the position and both cursors together so the
// next group finds its own entries. Only the run at the cursor is skipped: with slots in groups 1,
// 1, 2 and the cursor at 0, skipping group 1 leaves it at 2.
void QV_ModelType::AddNZsInGroup(int group, int& position) {
  QV_ModelRecord& r = *Rec();
  position += r.NonZerosInGroup(group);
  while (static_cast<std::size_t>(r.procedureCursor) < r.procedures.size() &&
         r.procedures[static_cast<std::size_t>(r.procedureCursor)].group == group)
    ++r.procedureCursor;
  while (static_cast<std::size_t>(r.conditionalCursor) < r.conditionals.size() &&
         r.conditionals[static_cast<std::size_t>(r.conditionalCursor)].group == group)
    ++r.conditionalCursor;
}

void QV_ModelType::SetConditionalNZCount(double* values, int& position) {
  QV_ModelRecord& r = *Rec();
  if (static_cast<std::size_t>(r.conditionalCursor) >= r.conditionals.size()) {
    AddError(r, *this, "more conditional branches evaluated than the pattern declared (%d)",
             static_cast<int>(r.conditionals.size()));
    return;
  }
  const QV_ConditionalMark& mark = r.conditionals[static_cast<std::size_t>(r.conditionalCursor++)];
  // The mark counts from the model's first non-zero, while position is global. With a first
  // position of 100 and a mark of 7, a branch that stopped at 105 gets zeros at 105 and 106 and
  // continues at 107.
  int end = r.firstPosition + mark.nzEnd;
  if (position > end) {
    AddError(r, *this, "a conditional branch wrote %d values more than its non-zeros", position - end);
    // Moves back to the declared end so the following equations write to their own places.
    position = end;
    return;
  }
  // The branch not taken wrote nothing: its entries are zero.
  for (int p = position; p < end && values != nullptr; ++p) {
    // A valueCapacity of 0 means the host gave no size, and then just the lower bound is tested.
    if (p < 0 || (r.valueCapacity > 0 && p >= r.valueCapacity)) {
      AddError(r, *this, "value %d lies outside the %d values the host passed", p, r.valueCapacity);
      break;
    }
    values[p] = 0.0;
  }
  // Also reached when values is null or the loop broke off, so later positions still match the
  // pattern.
  position = end;
}

// What the inline lookup did not find at once: a call past the last one
// recorded, or a residual call out of slot order.
QV_ProcedureType* QV_ModelType::SearchProcedureEquation(int index, int callNumber) {
  QV_ModelRecord& r = *Rec();
  if (index == 0 && callNumber == 0) {
    if (static_cast<std::size_t>(r.procedureCursor) >= r.procedures.size()) {
      AddError(r, *this, "more procedure calls evaluated than the pattern declared (%d)",
               static_cast<int>(r.procedures.size()));
      return nullptr;
    }
    return r.procedures[static_cast<std::size_t>(r.procedureCursor++)].procedure;
  }
  if (index <= 0) return nullptr;
  // By row and call number, from the slot after the one found last.
  const std::size_t n = r.procedures.size();
  // procedureFound may equal n after a hit on the last slot, or exceed it after a smaller pattern;
  // both restart at 0.
  std::size_t at = static_cast<std::size_t>(r.procedureFound) < n ? static_cast<std::size_t>(r.procedureFound) : 0;
  // Visits each slot at most once, wrapping at the end. Calls made in slot order match on the
  // first try.
  for (std::size_t k = 0; k < n; ++k, at = at + 1 == n ? 0 : at + 1) {
    const QV_ProcedureSlot& slot = r.procedures[at];
    if (slot.firstRow == index - 1 && slot.callKey == callNumber) {
      r.procedureFound = static_cast<int>(at + 1);
      return slot.procedure;
    }
  }
  return nullptr;
}

// ------------------------------------------------------------------ ports

QV_PortType::QV_PortType() = default;

bool QV_PortType::IsAPort() const { return true; }
QV_PortType* QV_PortType::CreateConnectionPort(const char*, unsigned int) { return nullptr; }
QV_PortType* QV_PortType::FindConnectionPort(const char*) { return nullptr; }
int QV_PortType::Connect(const char*) { return 0; }
int QV_PortType::Disconnect(const char*) { return 0; }

// A plain port is one port: it takes index 0 of the enumeration.
int QV_PortType::PortCount(bool) { return 1; }

// Counts index down as it passes this port, so a caller can hand the same variable to one port
// after another. Index 0 becomes -1 and selects this port; index 3 becomes 2 and yields null.
QV_Type* QV_PortType::GetPort(int& index, bool) {
  --index;
  return index < 0 ? this : nullptr;
}

// ------------------------------------------------------------- structures

QV_StructureType::QV_StructureType() = default;

bool QV_StructureType::IsStructureType() const { return true; }

// Returns -1 if the property is not a QV_VarParamProp or there is no value; otherwise the
// property's own status is passed on.
int QV_StructureType::Assign(QV_Containable& property, QV_Value* value) {
  auto* target = dynamic_cast<QV_VarParamProp*>(&property);
  if (target == nullptr || value == nullptr) return -1;
  return target->Assign(value);
}

// Gives an empty string for a missing name, so callers need no null test.
const char* QV_StructureType::v() const {
  const char* name = Name();
  return name != nullptr ? name : "";
}

// -------------------------------------------------------------- multiport

QV_MULTIPORT_BaseType::QV_MULTIPORT_BaseType() : connections_(true) {}

QV_MULTIPORT_BaseType::~QV_MULTIPORT_BaseType() = default;

const char* QV_MULTIPORT_BaseType::QV_ContainerId() { return "Port MULTIPORT"; }

bool QV_MULTIPORT_BaseType::IsAMultiport() const { return true; }

const char* QV_MULTIPORT_BaseType::QV_DefaultDESCRIPTION() const { return QV_ContainerId(); }

// Tests its own id first and leaves the rest, a null id included, to the base class.
bool QV_MULTIPORT_BaseType::ContainerDerivesFrom(const char* id) const {
  if (id != nullptr && qvcompat::StrICmp(id, QV_ContainerId()) == 0) return true;
  return QV_PortType::ContainerDerivesFrom(id);
}

// Connecting a name twice succeeds and changes nothing. A new name is added to a copy of the set,
// which is then assigned back as a whole; negative statuses from that assignment are returned,
// others become 0.
int QV_MULTIPORT_BaseType::Connect(const char* name) {
  if (name == nullptr || *name == '\0') return -1;
  if (connections_.Contains(name)) return 0;
  QV_StrSetValue names(connections_.v());
  names += name;
  QV_Value value(names);
  int status = connections_.Assign(&value);
  return status < 0 ? status : 0;
}

// Unlike a repeated Connect, removing a name that is not connected fails with -1.
int QV_MULTIPORT_BaseType::Disconnect(const char* name) {
  if (name == nullptr || !connections_.Contains(name)) return -1;
  QV_StrSetValue names(connections_.v());
  // The name is wrapped in a set of one because it is removed by set difference.
  QV_SetValue removed;
  removed += name;
  names -= removed;
  QV_Value value(names);
  int status = connections_.Assign(&value);
  return status < 0 ? status : 0;
}

// Hands out the set itself, so changes made through the reference bypass the checks in Connect and
// Disconnect.
QV_STRINGSET& QV_MULTIPORT_BaseType::ConnectionNames() { return connections_; }
