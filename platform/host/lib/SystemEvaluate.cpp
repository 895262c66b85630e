// Evaluating a built system: every model over one marked array, each
// found to write exactly its own entries (or named, run again alone); the
// messages of a call and what a failed one means; the pre- and post-call
// notifications, the fits' identifiers, and the values of the unknowns.
#include "qvhost/System.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Guards.h"
#include "orvexp/ModelRecord.h"
#include "orvexp/Procedure.h"

namespace qvhost {

std::string System::SlotName(std::size_t slot) const {
  if (slot >= slots_.size() || slots_[slot].path.empty()) return name_;
  return name_ + "." + slots_[slot].path;
}

void System::TakeRecordErrors(std::size_t slot, const char* operation) {
  ModelSlot& s = slots_[slot];
  const QV_ModelRecord& record = s.model->Record();
  if (record.errorCount <= s.errorsSeen) return;
  std::string first = static_cast<std::size_t>(s.errorsSeen) < record.errors.size()
                          ? record.errors[static_cast<std::size_t>(s.errorsSeen)]
                          : std::string("(not kept)");
  int count = record.errorCount - s.errorsSeen;
  s.errorsSeen = record.errorCount;
  throw HostError(std::string(operation) + " of " + SlotName(slot) + ": " + first +
                  (count > 1 ? " (and " + std::to_string(count - 1) + " more)" : ""));
}

std::vector<int> GuardedCall::WrittenEntries() const {
  std::vector<int> entries;
  for (std::size_t i = 0; i < written.size(); ++i)
    if (written[i]) entries.push_back(static_cast<int>(i));
  return entries;
}

namespace {

template <class Call>
GuardedCall Guarded(int size, Call&& call) {
  std::vector<double> buffer(static_cast<std::size_t>(size) + 2 * kGuard, kMarker);
  GuardedCall out;
  out.result = call(buffer.data() + kGuard);
  out.values.assign(buffer.begin() + kGuard, buffer.end() - kGuard);
  out.written.resize(out.values.size());
  for (std::size_t i = 0; i < out.values.size(); ++i) out.written[i] = out.values[i] != kMarker;
  for (int g = 0; g < kGuard; ++g) {
    if (buffer[static_cast<std::size_t>(g)] != kMarker) ++out.guardWrites;
    if (buffer[buffer.size() - 1 - static_cast<std::size_t>(g)] != kMarker) ++out.guardWrites;
  }
  return out;
}

}  // namespace

GuardedCall System::CallResiduals(std::size_t slot, int group) {
  Activate();
  if (!built_) throw HostError("the system is not built");
  if (!precalled_) Precall();
  ModelSlot& s = slots_.at(slot);
  s.model->Record().valueCapacity = equations_;
  MarkCall();
  return Guarded(equations_, [&](double* values) { return s.model->Residuals(values, group, s.firstRow); });
}

GuardedCall System::CallJacobian(std::size_t slot, int group) {
  Activate();
  if (!built_) throw HostError("the system is not built");
  if (!precalled_) Precall();
  ModelSlot& s = slots_.at(slot);
  s.model->Record().valueCapacity = nonZeros_;
  MarkCall();
  return Guarded(nonZeros_, [&](double* values) { return s.model->Jacobian(values, group, s.firstNonZero); });
}

void System::MarkCall() {
  linesAtCall_ = sink_.LineCount();
  messagesAtCall_ = sink_.MessageCount();
  hostMessagesAtCall_ = QV_Host::Instance().MessageCount();
}

namespace {

// Message i of the sink as one text: a long line was wrapped before its
// break character (a blank, mostly), which the continuation starts with.
std::string MessageText(const CollectingSink& sink, int i) {
  std::string text;
  const int end = i + 1 < sink.MessageCount() ? sink.MessageFirstLine(i + 1) : sink.LineCount();
  for (int line = sink.MessageFirstLine(i); line < end; ++line) {
    const char* next = sink.Line(line);
    const bool continues = !text.empty() && next[0] != '\0' && !std::isalnum(static_cast<unsigned char>(next[0]));
    text += (text.empty() || continues ? "" : " ") + std::string(next);
  }
  return text;
}

}  // namespace

std::vector<std::string> System::MessagesOfCall() const {
  std::vector<std::string> out;
  for (int i = messagesAtCall_; i < sink_.MessageCount(); ++i)
    if (sink_.MessageFirstLine(i) >= linesAtCall_) out.push_back(MessageText(sink_, i));
  QV_Host& host = QV_Host::Instance();
  for (int i = hostMessagesAtCall_; i < host.MessageCount(); ++i) out.emplace_back(host.MessageAt(i));
  return out;
}

namespace {

// What a negative result of the library's machinery means, for a call that
// left no message of its own (empty for a code it does not give).
const char* ResultMeaning(long result) {
  switch (result) {
    case QV_PROC_ROUTINE_FAILED:
      return "a routine it calls reported a failure";
    case QV_PROC_NOT_FOUND:
      return "a routine it calls, or that routine's library, was not found";
    case QV_PROC_NOT_FINITE:
      return "a routine it calls returned a value that is not finite";
    case QV_PROC_BROKEN:
      return "a procedure it calls was built inconsistently";
    case -2:  // the library's result for a fault it reported
      return "the model met a fault (a reference not linked, an array element missing or a name not found)";
    default:
      return "";
  }
}

}  // namespace

std::string System::Failed(const char* operation, std::size_t slot, long result) const {
  std::string text =
      std::string(operation) + " of " + SlotName(slot) + " failed (result " + std::to_string(result) + ")";
  // The model's and the routine's messages of the call say why; a few are
  // enough, a differenced Jacobian may repeat one for every column. Without
  // any, the result's meaning in words.
  const std::vector<std::string> why = MessagesOfCall();
  if (why.empty()) {
    const std::string meaning = ResultMeaning(result);
    return text + (meaning.empty() ? ": the model gave no reason" : ": " + meaning);
  }
  const std::size_t shown = 4;
  for (std::size_t i = 0; i < why.size() && i < shown; ++i) text += (i ? "; " : ": ") + why[i];
  if (why.size() > shown) text += " (and " + std::to_string(why.size() - shown) + " more messages)";
  return text;
}

void System::Check(std::size_t slot, const GuardedCall& call, bool jacobian, const char* operation) {
  const ModelSlot& s = slots_[slot];
  const int first = jacobian ? s.firstNonZero : s.firstRow;
  const int count = jacobian ? s.nonZeros : s.equations;
  if (call.result < 0) throw HostError(Failed(operation, slot, call.result));
  TakeRecordErrors(slot, operation);
  if (call.result != first + count) ThrowWrongEnd(slot, operation, call.result, first + count);
  if (call.guardWrites > 0)
    throw HostError(std::string(operation) + " of " + SlotName(slot) + " wrote outside the host's array");
  for (std::size_t i = 0; i < call.written.size(); ++i) {
    const int entry = static_cast<int>(i);
    const bool own = entry >= first && entry < first + count;
    if (call.written[i] && !own)
      throw HostError(std::string(operation) + " of " + SlotName(slot) + " wrote entry " + std::to_string(entry) +
                      " outside its entries " + std::to_string(first) + " to " + std::to_string(first + count - 1));
    if (!call.written[i] && own)
      throw HostError(std::string(operation) + " of " + SlotName(slot) + " left its entry " + std::to_string(entry) +
                      " unwritten");
  }
}

void System::ThrowWrongEnd(std::size_t slot, const char* operation, long result, int end) const {
  throw HostError(std::string(operation) + " of " + SlotName(slot) + " returned " + std::to_string(result) + ", not " +
                  std::to_string(end));
}

namespace {

// Bit for bit: a NaN a model computed is a value it wrote.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A fingerprint of entries first..first + count - 1, bit for bit: the sum of
// each entry's bits times an odd weight of its index. A change of one entry
// always changes it; changes of several cancel only by chance (one in 2^64).
std::uint64_t Fingerprint(const double* values, int first, int count) {
  std::uint64_t sum = 0;
  for (int k = first; k < first + count; ++k) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, values + k, sizeof bits);
    sum += bits * (2 * static_cast<std::uint64_t>(k) + 1);
  }
  return sum;
}

}  // namespace

std::vector<double> System::Evaluate(bool jacobian) {
  Activate();
  if (!built_) throw HostError("the system is not built");
  if (!precalled_) Precall();
  const char* operation = jacobian ? "Jacobian" : "Residuals";
  const int size = jacobian ? nonZeros_ : equations_;
  // One marked array for the whole pass, which becomes the result: each
  // model must find its own entries unwritten, write all of them, and leave
  // the others as it found them. The slots' ranges tile the array, so what a
  // model writes outside its own lands in a range checked before its
  // model's call (a later one) or in one whose fingerprint was taken already
  // (an earlier one), which the pass takes again at its end; the guard
  // entries show a write past either end. A second copy of the values would
  // double what a large system's evaluation reads.
  std::vector<double> marked(static_cast<std::size_t>(size) + 2 * kGuard, kMarker);
  double* values = marked.data() + kGuard;
  std::vector<std::uint64_t> fingerprints(slots_.size(), 0);
  bool faulty = false;
  for (std::size_t i = 0; i < slots_.size() && !faulty; ++i) {
    ModelSlot& s = slots_[i];
    const int first = jacobian ? s.firstNonZero : s.firstRow;
    const int count = jacobian ? s.nonZeros : s.equations;
    const double* own = values + first;
    if (!std::all_of(own, own + count, [](double v) { return Same(v, kMarker); })) {
      faulty = true;
      break;
    }
    s.model->Record().valueCapacity = size;
    MarkCall();
    const int result = jacobian ? s.model->Jacobian(values, 0, first) : s.model->Residuals(values, 0, first);
    if (result < 0) throw HostError(Failed(operation, i, result));
    TakeRecordErrors(i, operation);
    if (result != first + count) ThrowWrongEnd(i, operation, result, first + count);
    faulty = std::any_of(own, own + count, [](double v) { return Same(v, kMarker); });
    fingerprints[i] = Fingerprint(values, first, count);
  }
  if (!faulty) {
    for (int g = 0; g < kGuard; ++g)
      faulty = faulty || !Same(marked[static_cast<std::size_t>(g)], kMarker) ||
               !Same(marked[marked.size() - 1 - static_cast<std::size_t>(g)], kMarker);
    for (std::size_t i = 0; i < slots_.size() && !faulty; ++i) {
      const ModelSlot& s = slots_[i];
      faulty = Fingerprint(values, jacobian ? s.firstNonZero : s.firstRow, jacobian ? s.nonZeros : s.equations) !=
               fingerprints[i];
    }
  }
  if (faulty) Diagnose(jacobian, operation);
  marked.erase(marked.begin(), marked.begin() + kGuard);
  marked.resize(static_cast<std::size_t>(size));
  return marked;
}

void System::Diagnose(bool jacobian, const char* operation) {
  // Once more model by model, each on an array of its own, to name the one
  // at fault.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    GuardedCall call = jacobian ? CallJacobian(i, 0) : CallResiduals(i, 0);
    Check(i, call, jacobian, operation);
  }
  throw HostError(std::string(operation) + " of " + SlotName(0) +
                  ": a model wrote outside its entries in one evaluation, not when called alone");
}

std::vector<double> System::Residuals() { return Evaluate(false); }

std::vector<double> System::JacobianValues() { return Evaluate(true); }

std::vector<double> System::Values() const {
  std::vector<double> values;
  values.reserve(unknowns_.size());
  for (const QV_VarParam* unknown : unknowns_) values.push_back(unknown->Real());
  return values;
}

void System::SetValues(const std::vector<double>& values) {
  if (values.size() != unknowns_.size()) throw HostError("wrong number of values for the unknowns");
  for (std::size_t j = 0; j < values.size(); ++j)
    if (!unknowns_[j]->SetCurrentValue(values[j])) throw HostError("the value of " + unknownNames_[j] + " was refused");
}

std::vector<QV_ProcedureType*> System::Procedures() const {
  std::vector<QV_ProcedureType*> out;
  std::set<QV_ProcedureType*> seen;
  for (const ModelSlot& slot : slots_)
    for (const QV_ProcedureSlot& call : slot.model->Record().procedures)
      if (call.procedure != nullptr && seen.insert(call.procedure).second) out.push_back(call.procedure);
  return out;
}

void System::Precall() {
  Activate();
  postcalled_ = false;
  // A pre-call that failed is made again before the next evaluation: a fit
  // that failed in it may have left its set without the parts it fits.
  precalled_ = false;
  for (QV_ProcedureType* procedure : Procedures())
    if (procedure->Precall(true) < 0)
      throw HostError(std::string("the pre-call notification of ") + procedure->ProcedureName() + " failed");
  precalled_ = true;
  TakeFittedIdentifiers();
}

namespace {

// Rows of local-parameter equations, with the column of each one's output
// (the row's first non-zero).
std::vector<std::pair<int, int>> IdentifierRows(const std::vector<ModelSlot>& slots, const std::vector<int>& rows,
                                                const std::vector<int>& cols) {
  std::map<int, int> firstColumn;
  for (std::size_t k = 0; k < rows.size(); ++k) firstColumn.emplace(rows[k], cols[k]);
  std::vector<std::pair<int, int>> out;
  for (const ModelSlot& slot : slots)
    for (const QV_EquationRow& e : slot.model->Record().equations) {
      auto* p = dynamic_cast<QV_ProcedureEquationType*>(e.equation);
      if (p == nullptr || p->Flag() != 1) continue;
      auto it = firstColumn.find(e.row);
      if (it != firstColumn.end() && it->second >= 0) out.emplace_back(e.row, it->second);
    }
  return out;
}

}  // namespace

void System::HoldFits(bool hold) {
  for (const ModelSlot& slot : slots_)
    for (const QV_EquationRow& e : slot.model->Record().equations) {
      auto* p = dynamic_cast<QV_ProcedureEquationType*>(e.equation);
      if (p != nullptr && p->Flag() == 1 && p->Procedure() != nullptr) p->Procedure()->HoldRoutine(hold);
    }
}

std::vector<int> System::ForwardDifferenceRows() const {
  std::vector<int> out;
  for (const ModelSlot& slot : slots_)
    for (const QV_EquationRow& e : slot.model->Record().equations) {
      auto* p = dynamic_cast<QV_ProcedureEquationType*>(e.equation);
      // The derivative array exists from construction for a procedure whose
      // routine gives derivatives.
      if (p != nullptr && p->Procedure() != nullptr && p->Procedure()->DerivativeArray() == nullptr)
        out.push_back(e.row);
    }
  return out;
}

std::vector<int> System::IdentifierColumns() const {
  std::vector<int> out;
  for (const auto& rc : IdentifierRows(slots_, rows_, cols_)) out.push_back(rc.second);
  return out;
}

void System::TakeFittedIdentifiers() {
  Activate();
  const std::vector<std::pair<int, int>> identifiers = IdentifierRows(slots_, rows_, cols_);
  if (identifiers.empty()) return;
  // Each fit is called by itself, not through its model: a model's
  // evaluation stops at its first failing call, and a call that reads an
  // identifier before its fit stands fails while the identifier is stale.
  // Only the identifiers move; whatever else the fits write back stays.
  std::map<int, int> columnOfRow(identifiers.begin(), identifiers.end());
  std::vector<std::pair<QV_ProcedureType*, std::vector<std::pair<int, int>>>> fits;  // (equation number, column)
  for (const ModelSlot& slot : slots_)
    for (const QV_EquationRow& e : slot.model->Record().equations) {
      auto* p = dynamic_cast<QV_ProcedureEquationType*>(e.equation);
      auto column = columnOfRow.find(e.row);
      if (p == nullptr || p->Procedure() == nullptr || column == columnOfRow.end()) continue;
      auto fit = std::find_if(fits.begin(), fits.end(), [&](const auto& f) { return f.first == p->Procedure(); });
      if (fit == fits.end()) fit = fits.insert(fits.end(), {p->Procedure(), {}});
      fit->second.emplace_back(p->Number(), column->second);
    }
  const std::vector<double> before = Values();
  // Twice: a fit may read an identifier another fit sets.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& fit : fits) {
      int outputs = 0;
      for (const auto& nc : fit.second) outputs = std::max(outputs, nc.first);
      std::vector<double> residuals(static_cast<std::size_t>(outputs) + kGuard, kMarker);
      int position = 0;
      MarkCall();
      if (fit.first->Residuals(residuals.data(), position) < 0 || position > outputs) continue;
      for (const auto& nc : fit.second) {
        const double r = residuals[static_cast<std::size_t>(nc.first - 1)];
        if (nc.second < 0 || nc.second >= Unknowns()) continue;
        QV_VarParam& identifier = Unknown(nc.second);
        if (r != kMarker && std::isfinite(r)) identifier.SetCurrentValue(identifier.Real() - r);
      }
    }
  std::vector<double> x = before;
  for (const auto& rc : identifiers)
    if (rc.second >= 0 && rc.second < Unknowns()) x[static_cast<std::size_t>(rc.second)] = Unknown(rc.second).Real();
  SetValues(x);
}

void System::Postcall() {
  Activate();
  postcalled_ = true;
  // The next evaluation starts another round: the fits refit in its
  // pre-call, so that a set a failed refit left behind is not read again.
  precalled_ = false;
  for (QV_ProcedureType* procedure : Procedures())
    if (procedure->Postcall(true) < 0)
      throw HostError(std::string("the post-call notification of ") + procedure->ProcedureName() + " failed");
}

std::vector<std::string> System::ModelWarnings() const {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (int i = 0; i < sink_.MessageCount(); ++i) {
    if (sink_.MessageSeverity(i) < 0) continue;
    std::string text = MessageText(sink_, i);
    if (text.rfind("warning: ", 0) == 0) text.erase(0, 9);
    if (!text.empty() && seen.insert(text).second) out.push_back(text);
  }
  return out;
}

std::vector<std::string> System::Messages() const {
  std::vector<std::string> out;
  for (int i = 0; i < sink_.LineCount(); ++i) out.emplace_back(sink_.Line(i));
  QV_Host& host = QV_Host::Instance();
  for (int i = 0; i < host.MessageCount(); ++i) out.emplace_back(host.MessageAt(i));
  return out;
}

}  // namespace qvhost
