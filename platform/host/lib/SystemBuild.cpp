// Building a system: a column for each free variable an equation uses,
// each model's equations counted, named and laid out in the pattern and
// checked against its count; and what the built system says of its
// equations and unknowns (whether it is square, their names).
#include "qvhost/System.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FreeableFixed.h"
#include "Guards.h"
#include "TreeWalk.h"
#include "orvexp/ModelRecord.h"
#include "orvexp/Procedure.h"

namespace qvhost {

using namespace tree;

namespace {

// No system of this host comes near it; it keeps the arrays' sizes in int.
const long long kLargestSystem = 50000000;

}  // namespace

// The variables met by the walk, each kind in walk order with its path.
struct System::Columns {
  std::vector<QV_VarParam*> free, fixed;
  std::vector<std::string> freeNames, fixedNames;
  int freeCount = 0;
  long long count = 0;
};

void System::Build() {
  Activate();
  if (built_) throw HostError("the system is built already");
  QV_ModelType& top = Top();
  const Columns columns = CollectColumns(top);
  CountEquations();
  MakePattern(columns.count);
  NumberUnknowns(top, columns);
  built_ = true;
}

// Columns while the pattern is made: the free variables in walk order, then
// the fixed ones, so that the pattern tells which of each kind an equation
// uses; parameters -1. Only the used free variables keep theirs. The walk
// also gives each model its slot.
System::Columns System::CollectColumns(QV_ModelType& top) {
  slots_.clear();
  Columns columns;
  TreeVisitor visitor;
  visitor.enterModel = [&](QV_ModelType& model, const std::vector<std::string>& keys) {
    ModelSlot slot;
    slot.model = &model;
    slot.path = Join(keys);
    slot.errorsSeen = model.Record().errorCount;
    slots_.push_back(slot);
  };
  visitor.variable = [&](QV_VarParam& value, const std::vector<std::string>& keys) {
    value.SetColumn(-1);
    if (value.IsSolverVariable()) {
      columns.free.push_back(&value);
      columns.freeNames.push_back(Join(keys));
    } else if (dynamic_cast<QV_Variable*>(&value) != nullptr) {
      columns.fixed.push_back(&value);
      columns.fixedNames.push_back(Join(keys));
    }
  };
  WalkTree(top, visitor);
  columns.freeCount = static_cast<int>(columns.free.size());
  columns.count = static_cast<long long>(columns.free.size()) + static_cast<long long>(columns.fixed.size());
  if (columns.count > kLargestSystem) throw HostError("the system is too large");
  for (std::size_t j = 0; j < columns.free.size(); ++j) columns.free[j]->SetColumn(static_cast<int>(j));
  for (std::size_t j = 0; j < columns.fixed.size(); ++j)
    columns.fixed[j]->SetColumn(columns.freeCount + static_cast<int>(j));
  return columns;
}

// Each model's count of equations and non-zeros, and where its rows and
// non-zeros begin in the system's.
void System::CountEquations() {
  long long rows = 0, nonZeros = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    ModelSlot& slot = slots_[i];
    MarkCall();
    int count = slot.model->SetUpEquations();
    TakeRecordErrors(i, "SetUpEquations");
    if (count < 0) {
      // An empty stand-in for a structure the case did not give is the
      // likelier cause of what the model says of it.
      std::string standIns;
      for (const std::string& name : StandIns()) standIns += (standIns.empty() ? "" : ", ") + name;
      throw HostError(Failed("SetUpEquations", i, count) +
                      (standIns.empty() ? ""
                                        : "; no structure " + standIns +
                                              " was given, and an empty one stands in (give it under \"structures\")"));
    }
    int nz = slot.model->NonZeros();
    if (nz < 0) throw HostError("SetUpEquations of " + SlotName(i) + " counted " + std::to_string(nz) + " non-zeros");
    slot.equations = count;
    slot.nonZeros = nz;
    slot.firstRow = static_cast<int>(rows);
    slot.firstNonZero = static_cast<int>(nonZeros);
    rows += count;
    nonZeros += nz;
    if (rows > kLargestSystem || nonZeros > kLargestSystem) throw HostError("the system is too large");
  }
  equations_ = static_cast<int>(rows);
  nonZeros_ = static_cast<int>(nonZeros);
}

// Rows and the row and column lists, each model's part in its record. The
// lists carry guards either side: a model that writes past its part is
// named rather than left to spoil a neighbour's.
void System::MakePattern(long long columns) {
  std::vector<int> rowList(static_cast<std::size_t>(nonZeros_) + 2 * kGuard, kRowMarker);
  std::vector<int> colList(rowList.size(), kRowMarker);
  equationTable_.assign(static_cast<std::size_t>(equations_) + 1, nullptr);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    ModelSlot& slot = slots_[i];
    QV_ModelRecord& record = slot.model->Record();
    record.firstRow = slot.firstRow;
    record.rowCapacity = slot.equations;
    record.nzCapacity = slot.nonZeros;
    record.rowsBase = rowList.data() + kGuard + slot.firstNonZero;
    record.colsBase = colList.data() + kGuard + slot.firstNonZero;
    record.valueCapacity = std::max(equations_, nonZeros_);

    int* r = record.rowsBase;
    int* c = record.colsBase;
    MarkCall();
    int end = slot.model->JacPattern(r, c, equationTable_.data());
    TakeRecordErrors(i, "JacPattern");
    if (end < 0) throw HostError(Failed("JacPattern", i, end));
    CheckPattern(i, end, r, c, columns);
  }
  for (int g = 0; g < kGuard; ++g)
    if (rowList[static_cast<std::size_t>(g)] != kRowMarker || colList[static_cast<std::size_t>(g)] != kRowMarker ||
        rowList[rowList.size() - 1 - static_cast<std::size_t>(g)] != kRowMarker ||
        colList[colList.size() - 1 - static_cast<std::size_t>(g)] != kRowMarker)
      throw HostError("JacPattern wrote outside the host's row and column lists");
  rows_.assign(rowList.begin() + kGuard, rowList.end() - kGuard);
  cols_.assign(colList.begin() + kGuard, colList.end() - kGuard);
}

// What a model's JacPattern gave against what its SetUpEquations counted:
// the row it ended at, the non-zeros listed (`r` and `c` where it left
// off), the equations and conditional branches named, and every non-zero
// inside its rows and the columns.
void System::CheckPattern(std::size_t i, int end, const int* r, const int* c, long long columns) const {
  const ModelSlot& slot = slots_[i];
  const QV_ModelRecord& record = slot.model->Record();
  std::string name = SlotName(i);
  if (end != slot.firstRow + slot.equations)
    throw HostError("JacPattern of " + name + " ended at row " + std::to_string(end) + ", not " +
                    std::to_string(slot.firstRow + slot.equations));
  long listed = static_cast<long>(r - record.rowsBase);
  if (listed != slot.nonZeros || c - record.colsBase != listed)
    throw HostError("JacPattern of " + name + " listed " + std::to_string(listed) +
                    " non-zeros; SetUpEquations counted " + std::to_string(slot.nonZeros));
  if (static_cast<int>(record.equations.size()) != slot.equations)
    throw HostError("JacPattern of " + name + " named " + std::to_string(record.equations.size()) +
                    " equations; SetUpEquations counted " + std::to_string(slot.equations));
  if (static_cast<int>(record.conditionals.size()) != record.countedConditionals)
    throw HostError("JacPattern of " + name + " marked " + std::to_string(record.conditionals.size()) +
                    " conditional branches; SetUpEquations marked " + std::to_string(record.countedConditionals));
  for (int k = 0; k < slot.nonZeros; ++k) {
    int row = record.rowsBase[k];
    int col = record.colsBase[k];
    if (row < slot.firstRow || row >= slot.firstRow + slot.equations || col < -1 || col >= columns)
      throw HostError("JacPattern of " + name + " listed non-zero " + std::to_string(k + 1) + " at row " +
                      std::to_string(row) + ", column " + std::to_string(col) + ", outside its rows or the columns");
  }
}

// What the equations use: the pattern's columns, and the fixed inputs of
// procedure calls, which a call lists nowhere else.
std::vector<char> System::UsedColumns(long long columns) const {
  std::vector<char> used(static_cast<std::size_t>(columns), 0);
  for (int col : cols_)
    if (col >= 0) used[static_cast<std::size_t>(col)] = 1;
  for (const ModelSlot& slot : slots_)
    for (const QV_ProcedureSlot& call : slot.model->Record().procedures) {
      if (call.procedure == nullptr) continue;
      for (int e = 0; e < call.procedure->ElementVariableCount(); ++e) {
        const QV_VarParam* v = call.procedure->ElementVariable(e);
        if (v != nullptr && v->Column() >= 0 && v->Column() < columns) used[static_cast<std::size_t>(v->Column())] = 1;
      }
    }
  return used;
}

// The used free variables become the unknowns, numbered anew; the others
// keep their values and have no column, nor have the fixed ones.
void System::NumberUnknowns(QV_ModelType& top, const Columns& columns) {
  const std::vector<char> used = UsedColumns(columns.count);
  // Which fixed variables each row uses, for a row that uses no unknown.
  fixedUses_.clear();
  for (std::size_t k = 0; k < cols_.size(); ++k)
    if (cols_[k] >= columns.freeCount) fixedUses_.emplace_back(rows_[k], cols_[k] - columns.freeCount);
  fixedVariables_ = columns.fixed;
  fixedNames_ = columns.fixedNames;
  std::vector<int> renumbered(static_cast<std::size_t>(columns.count), -1);
  unknowns_.clear();
  unknownNames_.clear();
  ownUnknown_.clear();
  elementUnknown_.clear();
  unusedNames_.clear();
  fixedInEquations_.clear();
  for (std::size_t j = 0; j < columns.free.size(); ++j) {
    if (used[j] == 0) {
      unusedNames_.push_back(columns.freeNames[j]);
      columns.free[j]->SetColumn(-1);
      continue;
    }
    renumbered[j] = static_cast<int>(unknowns_.size());
    unknowns_.push_back(columns.free[j]);
    unknownNames_.push_back(columns.freeNames[j]);
    // The top model's own, or an element of an array of its own.
    const QV_Containable* owner = columns.free[j]->Owner();
    const bool element = owner != nullptr && owner != &top && owner->IsAnArray();
    if (element) owner = owner->Owner();
    ownUnknown_.push_back(owner == &top);
    elementUnknown_.push_back(element);
    columns.free[j]->SetColumn(renumbered[j]);
  }
  for (std::size_t j = 0; j < columns.fixed.size(); ++j) {
    // Only what the case fixed can it free: a variable the model fixes
    // itself (an efficiency, a residual) takes no "guess" in its place.
    if (used[columns.free.size() + j] && columns.fixed[j]->SPEC().Source() == QV_SOURCE_USER)
      fixedInEquations_.push_back(columns.fixedNames[j]);
    columns.fixed[j]->SetColumn(-1);
  }
  for (int& col : cols_)
    if (col >= 0) col = renumbered[static_cast<std::size_t>(col)];
  // The lists the records point at go now; evaluation does not use them.
  for (ModelSlot& slot : slots_) {
    slot.model->Record().rowsBase = nullptr;
    slot.model->Record().colsBase = nullptr;
  }
}

std::string NameSome(const std::vector<std::string>& names, std::size_t shown) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < shown; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
  return text;
}

std::string System::SquareProblem() const {
  const int m = Equations(), n = Unknowns();
  if (m == n) return "";
  std::string text =
      "the system is not square: " + std::to_string(m) + " equations, " + std::to_string(n) + " unknowns; ";
  if (n > m) {
    // The model's own first, then its parts', each with the single values
    // before the arrays' elements: what a user fixes is usually a state
    // (T, P), and lists over every reaction or component hid it.
    std::vector<std::string> names;
    for (int pass = 0; pass < 4; ++pass)
      for (std::size_t j = 0; j < unknownNames_.size(); ++j)
        if (elementUnknown_[j] == (pass >= 2) && ownUnknown_[j] == (pass % 2 == 0)) names.push_back(unknownNames_[j]);
    text += "it is under-specified: fix " + std::to_string(n - m) + " of its " + std::to_string(n) +
            " free variables (" + NameSome(names, 40) + ")";
  } else if (fixedInEquations_.empty()) {
    text += "it is over-specified, with no variable the case fixes in its equations to free";
  } else {
    const FixedChoice choice = FixedToFree();
    text += FreeFixedText(m - n, choice.freeable, choice.rest);
  }
  return text;
}

System::FixedChoice System::FixedToFree() const {
  FixedChoice choice;
  const int m = Equations(), n = Unknowns();
  if (m <= n) return choice;
  // Only those whose freeing can leave the Jacobian structurally
  // nonsingular: freeing a molar weight a balance does not hold solves
  // nothing.
  std::vector<std::vector<int>> unknownsOfRow(static_cast<std::size_t>(m));
  for (std::size_t k = 0; k < cols_.size(); ++k)
    if (cols_[k] >= 0) unknownsOfRow[static_cast<std::size_t>(rows_[k])].push_back(cols_[k]);
  std::vector<int> candidates;
  for (std::size_t j = 0; j < fixedNames_.size(); ++j)
    if (std::find(fixedInEquations_.begin(), fixedInEquations_.end(), fixedNames_[j]) != fixedInEquations_.end())
      candidates.push_back(static_cast<int>(j));
  std::vector<std::pair<int, int>> uses = ProcedureFixedUses(slots_, fixedVariables_);
  uses.insert(uses.end(), fixedUses_.begin(), fixedUses_.end());
  const std::vector<int> freeable = StructurallyFreeable(unknownsOfRow, n, uses, candidates);
  for (const int j : candidates)
    (std::find(freeable.begin(), freeable.end(), j) != freeable.end() ? choice.freeable : choice.rest)
        .push_back(fixedNames_[static_cast<std::size_t>(j)]);
  return choice;
}

std::string System::OnlyFixedNote(int row) const {
  struct FixedUse {
    std::string name, unit;
  };
  std::vector<std::string> names;
  std::vector<FixedUse> used;
  for (const auto& use : fixedUses_) {
    const std::size_t j = static_cast<std::size_t>(use.second);
    if (use.first != row || std::find(names.begin(), names.end(), fixedNames_[j]) != names.end()) continue;
    names.push_back(fixedNames_[j]);
    const char* unit = fixedVariables_[j]->BaseUnit();
    used.push_back({fixedNames_[j], unit != nullptr ? unit : ""});
  }
  if (names.empty()) return "";
  std::string text = ", which uses only the fixed " + NameSome(names, 6);
  // The fixed ones all elements of one array ("X.BENZENE"), and an array of
  // unknowns with the same elements and unit ("Y.BENZENE"): the case fixed
  // the one in place of the other.
  auto split = [](const std::string& name, std::string* array, std::string* key) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    *array = name.substr(0, dot);
    *key = name.substr(dot + 1);
    return true;
  };
  std::string array, key, other;
  bool one = true;
  for (const FixedUse& use : used) {
    std::string a, k;
    one = one && split(use.name, &a, &k) && (array.empty() || a == array);
    array = a;
  }
  if (one && !array.empty()) {
    std::map<std::string, int> matches;  // unknown array -> elements matched
    for (const FixedUse& use : used) {
      std::string a, k;
      split(use.name, &a, &k);
      for (std::size_t j = 0; j < unknowns_.size(); ++j) {
        std::string ua, uk;
        const char* unit = unknowns_[j]->BaseUnit();
        if (split(unknownNames_[j], &ua, &uk) && uk == k && ua != array && (unit != nullptr ? unit : "") == use.unit)
          ++matches[ua];
      }
    }
    for (const auto& match : matches)
      if (match.second == static_cast<int>(used.size())) {
        other = match.first;
        break;
      }
  }
  return other.empty() ? "" : text + ": fix " + other + " in place of " + array;
}

std::string System::UnknownName(int column) const {
  if (column < 0 || column >= Unknowns()) return "";
  return unknownNames_[static_cast<std::size_t>(column)];
}

int System::SlotOfRow(int row) const {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (row >= slots_[i].firstRow && row < slots_[i].firstRow + slots_[i].equations) return static_cast<int>(i);
  return -1;
}

std::string System::EquationName(int row) const {
  int slot = SlotOfRow(row);
  if (slot < 0) return "";
  for (const QV_EquationRow& equation : slots_[static_cast<std::size_t>(slot)].model->Record().equations) {
    if (equation.row != row) continue;
    std::string name;
    for (const std::string& part : equation.names) name += (name.empty() ? "" : "|") + part;
    return name;
  }
  return "";
}

}  // namespace qvhost
