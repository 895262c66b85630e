#include "orvexp/PropertyContext.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Internal.h"
#include "PropertyStack.h"
#include "orvexp/Host.h"
#include "qvcompat/Platform.h"

namespace {

// Stamps the context makes itself have the top bit set, so that they never
// equal one a caller gives.
unsigned long long NewStamp() {
  static unsigned long long counter = 0;
  return (1ULL << 63) | ++counter;
}

// What a routine asks of one bracket: its names, their stamp and its
// options. Every bracket pushes one; a shared push sets nothing else.
struct View {
  int count;
  const char* const* names;
  unsigned long long stamp;
  int optionCount;
  const QV_PropertyOption* options;
};

// The copies a bracket keeps of its own (Push, SetOption), by depth. A
// copy's names are kept in `ownNames`. Frames are kept for reuse after a
// pop, so that a bracket of a list seen before allocates nothing, and a
// copy keeps its stamp while the names pushed at its depth repeat.
struct Frame {
  unsigned long long ownStamp = 0;  // of ownNames
  std::vector<std::string> ownNames;
  std::vector<const char*> ownPointers;
  // Options set on the frame; each entry's pointers point into its texts.
  struct Option {
    std::string name;
    std::vector<std::string> texts;
    std::vector<const char*> members;
  };
  std::vector<Option> ownOptions;
  std::vector<QV_PropertyOption> ownViews;
  std::size_t ownOptionCount = 0;
};

struct Stack {
  // The brackets' views, [0, depth); the block grows, and never shrinks,
  // when brackets nest deeper than it has room for.
  std::vector<View> block;
  View* views = nullptr;
  std::size_t capacity = 0;
  std::size_t depth = 0;
  std::vector<Frame> frames;

  const View* Top() const { return depth == 0 ? nullptr : &views[depth - 1]; }
  View& Push() {
    if (depth == capacity) Grow();
    return views[depth++];
  }
  void Grow() {
    std::vector<View> bigger(capacity < 8 ? 8 : 2 * capacity);
    for (std::size_t k = 0; k < depth; ++k) bigger[k] = views[k];
    block.swap(bigger);
    views = block.data();
    capacity = block.size();
  }
  // The top bracket's own copies.
  Frame& TopFrame() {
    if (frames.size() < depth) frames.resize(depth);
    return frames[depth - 1];
  }
};

// At namespace scope rather than in a function: every bracket and every
// question of a routine reaches it, and a function's static would be guarded.
// Its members start empty before any code runs.
Stack theStack;

Stack& TheStack() { return theStack; }

// A push that first grows the block.
__attribute__((noinline)) void PushGrowing(const View& view) { TheStack().Push() = view; }

// The brackets of component list properties, by the property's address: its
// view, made while the list links stood at `links`. A view points into the
// host list's arrays, which are made again only when its names or options
// change, and every such change (and every change of which list a property
// follows) moves the links. Direct-mapped: a property whose slot another
// took makes its bracket again. One line each.
struct alignas(64) KeptBracket {
  const void* property;
  unsigned long links;
  View view;
};
constexpr std::size_t kKeptBrackets = 32;
KeptBracket keptBrackets[kKeptBrackets];

KeptBracket& KeptFor(const void* property) {
  const auto at = reinterpret_cast<std::uintptr_t>(property);
  return keptBrackets[((at >> 4) ^ (at >> 10)) % kKeptBrackets];
}

const QV_PropertyOption* FindOption(const char* option) {
  const View* top = TheStack().Top();
  if (top == nullptr || option == nullptr) return nullptr;
  for (int k = 0; k < top->optionCount; ++k)
    if (top->options[k].name != nullptr && qvcompat::StrICmp(top->options[k].name, option) == 0)
      return &top->options[k];
  return nullptr;
}

// Points the frame's views, and the bracket's, at its own options (after
// one was added, the vectors may have moved).
void ViewOwnOptions(Frame& frame, View& view) {
  frame.ownViews.resize(frame.ownOptionCount);
  for (std::size_t k = 0; k < frame.ownOptionCount; ++k) {
    Frame::Option& o = frame.ownOptions[k];
    o.members.resize(o.texts.size());
    for (std::size_t i = 0; i < o.texts.size(); ++i) o.members[i] = o.texts[i].c_str();
    frame.ownViews[k] = QV_PropertyOption{o.name.c_str(), static_cast<int>(o.members.size()), o.members.data()};
  }
  view.options = frame.ownViews.data();
  view.optionCount = static_cast<int>(frame.ownOptionCount);
}

}  // namespace

namespace orvexp_detail {

bool PushKeptBracket(const void* property) {
  const KeptBracket& kept = KeptFor(property);
  if (kept.property != property || kept.links != ListLinks()) return false;
  Stack& stack = TheStack();
  if (stack.depth == stack.capacity) {
    PushGrowing(kept.view);
  } else {
    stack.views[stack.depth++] = kept.view;
  }
  return true;
}

void KeepTopBracket(const void* property) {
  const View* top = TheStack().Top();
  if (top == nullptr) return;
  KeptBracket& kept = KeptFor(property);
  kept.property = property;
  kept.links = ListLinks();
  kept.view = *top;
}

void ForgetBracket(const void* property) {
  KeptBracket& kept = KeptFor(property);
  if (kept.property == property) kept.property = nullptr;
}

}  // namespace orvexp_detail

extern "C" {

int QV_PropertyComponentCount() {
  const View* top = TheStack().Top();
  return top ? top->count : 0;
}

const char* QV_PropertyComponentName(int i) {
  const View* top = TheStack().Top();
  if (top == nullptr || i < 0 || i >= top->count) return nullptr;
  return top->names[i];
}

unsigned long long QV_PropertyComponentStamp() {
  const View* top = TheStack().Top();
  return top ? top->stamp : 0;
}

int QV_PropertyOptionSize(const char* option) {
  const QV_PropertyOption* found = FindOption(option);
  return found ? found->count : 0;
}

const char* QV_PropertyOptionMember(const char* option, int i) {
  const QV_PropertyOption* found = FindOption(option);
  if (found == nullptr || i < 0 || i >= found->count) return nullptr;
  return found->members[i];
}

void QV_PropertyReport(const char* text) {
  if (text != nullptr) QV_Host::Instance().Message("%s", text);
}

void QV_PropertyContextPush(int count, const char* const* names) {
  Stack& stack = TheStack();
  View& view = stack.Push();
  Frame& frame = stack.TopFrame();
  frame.ownOptionCount = 0;
  if (count < 0 || names == nullptr) count = 0;
  const std::size_t n = static_cast<std::size_t>(count);
  bool same = frame.ownStamp != 0 && frame.ownNames.size() == n;
  frame.ownNames.resize(n);
  frame.ownPointers.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const char* name = names[i] ? names[i] : "";
    if (!same || frame.ownNames[i] != name) {
      same = false;
      frame.ownNames[i] = name;
    }
    frame.ownPointers[i] = frame.ownNames[i].c_str();
  }
  if (!same) frame.ownStamp = NewStamp();
  view.count = count;
  view.names = frame.ownPointers.data();
  view.stamp = frame.ownStamp;
  view.optionCount = 0;
  view.options = nullptr;
}

void QV_PropertyContextPushShared(int count, const char* const* names, int optionCount,
                                  const QV_PropertyOption* options, unsigned long long stamp) {
  View view;
  view.count = (count > 0 && names != nullptr) ? count : 0;
  view.names = names;
  view.stamp = (stamp != 0 && (stamp >> 63) == 0) ? stamp : NewStamp();
  view.optionCount = (optionCount > 0 && options != nullptr) ? optionCount : 0;
  view.options = options;
  // Every property call brackets: the block's room is checked inline and
  // grown out of line, so that the usual push saves no registers.
  Stack& stack = TheStack();
  if (stack.depth == stack.capacity) return PushGrowing(view);
  stack.views[stack.depth++] = view;
}

void QV_PropertyContextSetOption(const char* option, int count, const char* const* members) {
  Stack& stack = TheStack();
  if (stack.depth == 0 || option == nullptr) return;
  View& view = stack.views[stack.depth - 1];
  Frame* frame = &stack.TopFrame();
  if (count < 0 || members == nullptr) count = 0;
  // A shared bracket's options belong to its caller: setting one turns them
  // into the frame's own copies first.
  if (view.options != frame->ownViews.data() || view.optionCount != static_cast<int>(frame->ownOptionCount)) {
    const int shared = view.optionCount;
    const QV_PropertyOption* from = view.options;
    std::vector<Frame::Option> copies(static_cast<std::size_t>(shared));
    for (int k = 0; k < shared; ++k) {
      copies[static_cast<std::size_t>(k)].name = from[k].name ? from[k].name : "";
      for (int i = 0; i < from[k].count; ++i)
        copies[static_cast<std::size_t>(k)].texts.emplace_back(from[k].members[i] ? from[k].members[i] : "");
    }
    frame->ownOptions = std::move(copies);
    frame->ownOptionCount = static_cast<std::size_t>(shared);
  }
  std::size_t k = 0;
  while (k < frame->ownOptionCount && qvcompat::StrICmp(frame->ownOptions[k].name.c_str(), option) != 0) ++k;
  if (k == frame->ownOptionCount) {
    if (frame->ownOptions.size() <= k) frame->ownOptions.resize(k + 1);
    frame->ownOptions[k].name = option;
    ++frame->ownOptionCount;
  }
  std::vector<std::string>& texts = frame->ownOptions[k].texts;
  texts.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) texts[i] = members[i] ? members[i] : "";
  ViewOwnOptions(*frame, view);
}

void QV_PropertyContextPop() {
  Stack& stack = TheStack();
  if (stack.depth > 0) --stack.depth;
}

}  // extern "C"
