#include "Routine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "orvexp/PropertyContext.h"

namespace qvr {

struct Hook {
  int calls = 0;
  int failNext = 0;
};

namespace {

std::map<std::string, Hook>& Hooks() {
  static std::map<std::string, Hook> hooks;
  return hooks;
}

// A routine's hook, made at its first use; routines met for the first time
// on two threads at once add theirs one after the other.
Hook& HookNamed(const char* routine) {
  static std::mutex adding;
  std::lock_guard<std::mutex> lock(adding);
  return Hooks()[routine];
}

int DimensionsOf(char kind) {
  switch (kind) {
    case 'a':
    case 'S':
      return 1;
    case '2':
      return 2;
    case '3':
      return 3;
    default:
      return 0;
  }
}

}  // namespace

// The hooks' nodes stay put (a reset clears them in place), so each
// routine keeps its own from the first call on.
Declaration::Declaration(const char* routine, const char* inputs, const char* outputs, int routineFlags)
    : name(routine), flags(routineFlags), hook(&HookNamed(routine)) {
  auto read = [this](const char* kinds, signed char* dims, int& count) {
    for (; kinds[count] != '\0'; ++count) {
      if (count == kMaxArgs) {
        valid = false;
        return;
      }
      dims[count] = static_cast<signed char>(DimensionsOf(kinds[count]));
    }
  };
  read(inputs, inDims, nIn);
  read(outputs, outDims, nOut);
}

// One side's arguments: offsets from the host's base, sizes from the
// dimension table in argument order, elements counted through.
bool Call::Layout(const signed char* dims, int count, const int* offsets, Arg* args, int& dim, int& total) {
  const int base = cBinding_ ? 0 : 1;
  for (int k = 0; k < count; ++k) {
    long long n = 1;
    const int first = dim;
    for (int d = 0; d < dims[k]; ++d) {
      if (!raw_.dims) return false;
      const int s = raw_.dims[dim++];
      if (s < 0) return false;
      n *= s;
      if (n > 0x7fffffff) return false;
    }
    if (offsets[k] < base) return false;
    args[k] = Arg{offsets[k] - base, static_cast<int>(n), total, first};
    total += static_cast<int>(n);
  }
  return true;
}

Call::Call(const RawCall& raw, const Declaration& declaration)
    : raw_(raw), inArgs_(declaration.nIn), outArgs_(declaration.nOut), cBinding_((declaration.flags & kCBinding) != 0) {
  if (!declaration.valid) return;
  if (!raw.block || !raw.ifail || !raw.outputCount || !raw.inputCount || !raw.callType) return;
  if ((inArgs_ > 0 && !raw.inputOffsets) || (outArgs_ > 0 && !raw.outputOffsets)) return;
  type_ = *raw.callType;
  int dim = 0;
  if (!Layout(declaration.inDims, inArgs_, raw.inputOffsets, in_, dim, nIn_)) return;
  if (!Layout(declaration.outDims, outArgs_, raw.outputOffsets, out_, dim, nOut_)) return;
  if (nIn_ != *raw.inputCount || nOut_ != *raw.outputCount) return;
  if (type_ == 4 && raw.derivs) {
    // Never write past the array the host made.
    if (!raw.derivLength || *raw.derivLength < nIn_ * nOut_) return;
    derivs_ = raw.derivs;
  }
  valid_ = true;
}

int Call::Integer(int arg) const {
  std::int32_t v;
  std::memcpy(&v, Slot(in_, arg), sizeof v);
  return v;
}

namespace {

// A packed text of at most 64 characters, without its padding.
std::string Unpadded(const char* p) {
  std::size_t n = 0;
  while (n < 64 && p[n] != '\0') ++n;
  std::size_t b = 0;
  while (b < n && p[b] == ' ') ++b;
  while (n > b && p[n - 1] == ' ') --n;
  return std::string(p + b, n - b);
}

}  // namespace

std::string Call::String(int arg) const { return Unpadded(reinterpret_cast<const char*>(Slot(in_, arg))); }

bool Call::Text(int arg, int e, std::string& text) const {
  const int n = Size(arg);
  if (e < 0 || e >= n) return false;
  const char* start = reinterpret_cast<const char*>(Slot(in_, arg));
  const char* own = start + static_cast<std::size_t>(e) * 64;
  if (cBinding_) {
    // The table holds addresses: pointer-sized entries, whatever the target.
    const std::size_t tableSlots = (sizeof(char*) * static_cast<std::size_t>(n) + 7) / 8;
    own += tableSlots * 8;
    const char* address = nullptr;
    std::memcpy(&address, start + static_cast<std::size_t>(e) * sizeof(char*), sizeof address);
    if (address != own) return false;
  }
  text = Unpadded(own);
  return true;
}

bool Call::OutputsFinite() const {
  for (int k = 0; k < outArgs_; ++k) {
    const double* v = raw_.block + out_[k].offset;
    for (int e = 0; e < out_[k].size; ++e)
      if (!std::isfinite(v[e])) return false;
  }
  return true;
}

bool Call::DerivativesFinite() const {
  if (!derivs_) return true;
  for (int k = 0; k < nIn_ * nOut_; ++k)
    if (!std::isfinite(derivs_[k])) return false;
  return true;
}

namespace {

// The lists met last, the latest first, under their stamps: names with a new
// stamp are looked up again, so a list that changed between calls (another
// system, a reordering) is never taken for one seen before. Stamps come from
// one counter for the whole process, so a state may serve any thread.
struct KnownList {
  unsigned long long stamp;
  std::unique_ptr<const Mixture> mixture;
};
constexpr std::size_t kKnownLists = 16;

// What a routine call leaves for the next: the lists met last and the
// scratch arrays, grown to the largest list met.
struct CallState {
  std::atomic<bool> taken{false};
  std::vector<KnownList> lists;
  std::vector<double> scratch[2];
  ActivityTerms activity;
};

// Every state the module made. A thread holds one only while a routine runs
// and gives it back as the routine returns, so the states number the calls
// that ran at once, a thread that ends leaves nothing behind, and they are
// freed as the module unloads. The threads keep plain pointers only: no
// thread_local object has a destructor to run at thread exit, which a DLL
// built by mingw runs after the thread's copy of the object has been freed.
struct CallStates {
  std::mutex adding;
  std::vector<std::unique_ptr<CallState>> all;
};

CallStates& States() {
  static CallStates states;
  return states;
}

// The state this thread holds in the current routine call, and the one it
// held last, asked for first so that a thread mostly finds its own lists.
thread_local CallState* held = nullptr;
thread_local CallState* lastHeld = nullptr;

CallState& HeldState() {
  if (held != nullptr) return *held;
  if (lastHeld != nullptr && !lastHeld->taken.exchange(true, std::memory_order_acquire)) return *(held = lastHeld);
  CallStates& states = States();
  std::lock_guard<std::mutex> lock(states.adding);
  for (auto& state : states.all)
    if (!state->taken.exchange(true, std::memory_order_acquire)) return *(held = lastHeld = state.get());
  states.all.push_back(std::make_unique<CallState>());
  states.all.back()->taken.store(true, std::memory_order_relaxed);
  return *(held = lastHeld = states.all.back().get());
}

// Gives the state back as the outermost routine call on the thread returns.
class StateLease {
 public:
  StateLease() : outer_(held != nullptr) {}
  ~StateLease() {
    if (outer_ || held == nullptr) return;
    held->taken.store(false, std::memory_order_release);
    held = nullptr;
  }
  StateLease(const StateLease&) = delete;
  StateLease& operator=(const StateLease&) = delete;

 private:
  bool outer_;
};

}  // namespace

void RunRoutine(const Declaration& declaration, RoutineBody body, const RawCall& raw) {
  Hook& hook = *declaration.hook;
  const int flags = declaration.flags;
  ++hook.calls;
  if (hook.failNext > 0) {
    --hook.failNext;
    return;
  }
  Call call(raw, declaration);
  if (!call.Valid()) return;
  switch (call.Type()) {
    case 0:
      break;
    case 4:
      if (flags & kNoDerivatives) return;
      break;
    case 1:
      if (flags & kPrecall) break;
      *raw.ifail = 0;
      return;
    case 2:
      *raw.ifail = 0;
      return;
    default:
      return;
  }
  if (call.Derivatives())
    for (int k = 0; k < call.InputElements() * call.OutputElements(); ++k) raw.derivs[k] = 0.0;
  bool ok = false;
  StateLease lease;
  try {
    ok = body(call);
  } catch (...) {
    ok = false;  // nothing may unwind into the host
  }
  if (ok && call.OutputsFinite() && call.DerivativesFinite()) *raw.ifail = 0;
}

namespace {

void Refuse(const std::string& why) { QV_PropertyReport(why.c_str()); }

}  // namespace

std::vector<double>& ScratchArray(Scratch use) { return HeldState().scratch[static_cast<int>(use)]; }

ActivityTerms& ActivityScratchHolds() { return HeldState().activity; }

const Mixture* ListMixture(int n) {
  std::vector<KnownList>& known = HeldState().lists;
  const unsigned long long stamp = QV_PropertyComponentStamp();
  if (stamp != 0 && !known.empty() && known.front().stamp == stamp && known.front().mixture->Size() == n)
    return known.front().mixture.get();
  const int listed = QV_PropertyComponentCount();
  if (listed != n) {
    Refuse("the call's component list has " + std::to_string(listed) + " components, its arrays " + std::to_string(n));
    return nullptr;
  }
  for (std::size_t k = 1; k < known.size(); ++k)
    if (stamp != 0 && known[k].stamp == stamp) {
      std::rotate(known.begin(), known.begin() + static_cast<std::ptrdiff_t>(k),
                  known.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      return known.front().mixture.get();
    }
  std::vector<int> indices;
  indices.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char* name = QV_PropertyComponentName(i);
    const int k = FindComponent(name);
    if (k < 0) {
      Refuse(std::string("component \"") + (name ? name : "") + "\" is not in the routines' data");
      return nullptr;
    }
    indices.push_back(k);
  }
  auto mixture = std::unique_ptr<const Mixture>(new Mixture(std::move(indices)));
  if (known.size() == kKnownLists) known.pop_back();
  known.insert(known.begin(), KnownList{stamp, std::move(mixture)});
  return known.front().mixture.get();
}

}  // namespace qvr

// Test hooks, found by name after loading the module.
extern "C" {

// The next `count` calls of `routine` fail (failure flag left at 1).
QV_DECL_EXPORT void QV_RoutineTestFailNext(const char* routine, int count) {
  if (routine) qvr::HookNamed(routine).failNext = count > 0 ? count : 0;
}

// Calls of `routine` since loading or the last reset, failed ones included.
QV_DECL_EXPORT int QV_RoutineTestCallCount(const char* routine) {
  if (!routine) return 0;
  auto it = qvr::Hooks().find(routine);
  return it == qvr::Hooks().end() ? 0 : it->second.calls;
}

// Clears every count and pending failure.
QV_DECL_EXPORT void QV_RoutineTestReset() {
  for (auto& entry : qvr::Hooks()) entry.second = qvr::Hook{};
}

}  // extern "C"
