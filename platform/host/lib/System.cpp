// A system (qvhost/System.h): its creation, which serves it the library
// through the initialisation record, its model and its structures, and the
// settling of their assignments round after round until nothing changes.
// The tree's walk is in SystemTree.cpp, the library's classes and choices
// in SystemClasses.cpp, the build in SystemBuild.cpp and the evaluation in
// SystemEvaluate.cpp.
#include "qvhost/System.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "TreeWalk.h"
#include "orvexp/Initialization.h"
#include "orvexp/ModelRecord.h"
#include "qvhost/Names.h"

namespace qvhost {

using namespace tree;

namespace {

using ZDInitializeFn = int (*)(const DLLInitializationData*);

}  // namespace

// The systems alive, oldest first, and the one the library and the host
// serve now.
std::vector<System*>& LiveSystems() {
  static std::vector<System*> live;
  return live;
}
System* g_current = nullptr;

System::System(Loader& library) : library_(library) {
  scope_ = QV_Host::Instance().OpenScope();
  LiveSystems().push_back(this);
  try {
    Activate();
  } catch (...) {
    LiveSystems().pop_back();
    QV_Host::Instance().CloseScope(scope_);
    g_current = nullptr;
    throw;
  }
}

void System::Activate() {
  if (g_current == this) return;
  QV_Host::Instance().ActivateScope(scope_);
  auto initialize = library_.FindAs<ZDInitializeFn>("ZDInitialize");
  if (initialize == nullptr) throw HostError(std::string(library_.Path()) + " has no export ZDInitialize");
  DLLInitializationData record = {3, &sink_, &handler_, nullptr};
  if (initialize(&record) != 1) throw HostError(std::string(library_.Path()) + " refused the initialisation record");
  g_current = this;
}

System::~System() {
  try {
    Activate();
    if (precalled_ && !postcalled_) Postcall();
  } catch (const HostError&) {
  }
  if (top_ != nullptr) top_->Release();
  top_ = nullptr;
  // The globals and structures the library made go while it is loaded.
  QV_Host::Instance().CloseScope(scope_);
  auto& live = LiveSystems();
  live.erase(std::find(live.begin(), live.end(), this));
  g_current = nullptr;
  // The sink goes with this system: the library must not keep it. A system
  // made before this one and still alive takes the library back.
  try {
    if (!live.empty()) {
      live.back()->Activate();
      return;
    }
  } catch (const HostError&) {
  }
  if (auto initialize = library_.FindAs<ZDInitializeFn>("ZDInitialize")) {
    DLLInitializationData none = {1, nullptr, nullptr, nullptr};
    initialize(&none);
  }
}

QV_ModelType& System::CreateStructure(const std::string& name, const std::string& className) {
  Activate();
  QV_Host& host = QV_Host::Instance();
  if (name.empty()) throw HostError("a structure needs a name");
  if (host.FindStructure(name.c_str()) != nullptr) throw HostError("a structure " + name + " exists already");
  ModelFactory factory = FactoryOf(className);
  if (factory == nullptr)
    throw HostError("unknown structure class " + className + DidYouMean(className, Exported(true)));
  QV_ModelType* structure = factory();
  if (structure == nullptr) throw HostError("the factory of " + className + " made no structure");
  if (!structure->IsStructureType()) {
    structure->Release();
    throw HostError(className + " is a model, not a structure");
  }
  // The host keeps it from here, under its name.
  host.AddStructure(name.c_str(), structure);
  ownStructures_.push_back(structure);
  return *structure;
}

std::vector<std::string> System::StandIns() const {
  std::vector<std::string> names;
  QV_Host& host = QV_Host::Instance();
  for (int i = 0; i < host.StructureCount(); ++i)
    if (host.IsStandIn(host.StructureName(i))) names.emplace_back(host.StructureName(i));
  return names;
}

void System::Create(const std::string& name) {
  Activate();
  if (top_ != nullptr) throw HostError("the system has a model already");
  ModelFactory factory = FactoryOf(name);
  if (factory == nullptr) {
    // The classes a case can run: the system's own and the library's models.
    std::vector<std::string> models, exported;
    for (const auto& own : factories_) models.push_back(own.first);
    std::string error;
    if (ExportedModels(library_.Path(), &exported, &error))
      for (const std::string& model : exported)
        if (!IsStructureClass(library_, model)) models.push_back(model);
    throw HostError("unknown model " + name + DidYouMean(name, models) + " (qvhost list names the models)");
  }
  QV_ModelType* model = factory();
  if (model == nullptr) throw HostError("the factory of " + name + " made no model");
  if (model->IsStructureType()) {
    model->Release();
    throw HostError(name + " is a structure, not a model: give it under \"structures\" for the model that uses it");
  }
  top_ = model;
  name_ = name;
}

QV_ModelType& System::Top() {
  if (top_ == nullptr) throw HostError("no model has been created");
  return *top_;
}

namespace {

// What a round leaves: the order in which the next round meets the models,
// sub-objects before their owner, each with whether its failure is the
// system's to report; and, where the trees are written out, one entry per
// model, value and reference of the trees, with its path, in walk order.
// The entries are one text with their ends, the path kept as text while the
// walk goes: a round costs the size of the trees, not an allocation per
// entry.
struct Survey {
  std::string text;
  std::vector<std::size_t> ends;
  std::vector<std::pair<QV_ModelType*, bool>> order;

  std::size_t Count() const { return ends.size(); }
  std::string Entry(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return text.substr(begin, ends[i] - begin);
  }
  bool operator==(const Survey& other) const { return ends == other.ends && text == other.text; }
  // The path of the first entry that differs from `other`'s.
  std::string FirstDifference(const Survey& other) const {
    std::size_t i = 0;
    while (i < other.Count() && i < Count() && other.Entry(i) == Entry(i)) ++i;
    const std::string changing = i < Count() ? Entry(i) : other.Entry(i);
    return changing.substr(0, changing.find(' '));
  }
  void Clear() {
    text.clear();
    ends.clear();
    order.clear();
  }

  // With `written`, the tree as text beside the order.
  void Add(QV_ModelType& top, const std::string& prefix, bool reported, SeenSet& seen, bool written) {
    seen.Clear();
    if (written) {
      Visit visit{*this, prefix, {}, reported};
      Walk<Visit> walk{visit, seen};
      walk.Model(top);
    } else {
      Order visit{order, reported};
      Walk<Order> walk{visit, seen};
      walk.Model(top);
    }
  }

 private:
  struct Order {
    static constexpr bool kPaths = false, kValues = false;
    std::vector<std::pair<QV_ModelType*, bool>>& order;
    bool reported;
    void EnterModel(QV_ModelType&) {}
    void LeaveModel(QV_ModelType& model) { order.emplace_back(&model, reported); }
  };
  struct Visit {
    static constexpr bool kPaths = true, kValues = true;
    Survey& survey;
    std::string path;
    std::vector<std::size_t> marks;
    bool reported;

    void Push(const char* key, std::size_t length) {
      marks.push_back(path.size());
      if (marks.size() > 1) path += '.';
      path.append(key, length);
    }
    void Pop() {
      path.resize(marks.back());
      marks.pop_back();
    }
    void Entry(const char* what, const char* value, std::size_t length) {
      survey.text += path;
      survey.text += what;
      survey.text.append(value, length);
      survey.ends.push_back(survey.text.size());
    }
    void Entry(const char* what, const char* value) { Entry(what, value, std::strlen(value)); }
    void EnterModel(QV_ModelType&) { Entry(" {", ""); }
    void LeaveModel(QV_ModelType& model) { survey.order.emplace_back(&model, reported); }
    void Variable(QV_VarParam& value) {
      // A number is compared by its bits, not by its printed text: a round
      // of a large tree printed every number it held.
      // A text, an integer or a logical is written as ToText writes it but
      // from the value itself: ToText copies it into a rendering of the
      // value's own, a block more to touch per variable on every round.
      const JTValue& held = value.Value();
      switch (held.ValueType()) {
        case QV_VT_REAL: {
          char bits[sizeof(double)];
          const double real = held.Real();
          std::memcpy(bits, &real, sizeof bits);
          Entry(" = ", bits, sizeof bits);
          break;
        }
        case QV_VT_TEXT:
          Entry(" = ", held.String());
          break;
        case QV_VT_INTEGER: {
          char digits[16];
          std::snprintf(digits, sizeof digits, "%d", held.Integer());
          Entry(" = ", digits);
          break;
        }
        case QV_VT_LOGICAL:
          Entry(" = ", held.Logical() ? "true" : "false");
          break;
        default:
          Entry(" = ", held.ToText());
      }
      if (value.IsFixed()) {
        survey.text += " fixed";
        survey.ends.back() = survey.text.size();
      }
    }
    void Reference(QV_Containable& reference) {
      if (auto* named = dynamic_cast<QV_VarParamProp*>(&reference)) Entry(" -> ", named->Value().ToText());
    }
  };
};

// A settling's survey holds the system's kept buffers while it runs; they go
// back whichever way the settling ends.
struct KeptBuffers {
  Survey& survey;
  std::string& text;
  std::vector<std::size_t>& ends;
  KeptBuffers(Survey& s, std::string& t, std::vector<std::size_t>& e) : survey(s), text(t), ends(e) {
    survey.text.swap(text);
    survey.ends.swap(ends);
  }
  ~KeptBuffers() {
    survey.text.swap(text);
    survey.ends.swap(ends);
  }
};

// The host stamps every change while a settling runs, and goes back to
// what it did before whichever way the settling ends.
struct WatchedChanges {
  QV_Host& host;
  const bool was;
  explicit WatchedChanges(QV_Host& h) : host(h), was(h.WatchChanges(true)) {}
  ~WatchedChanges() { host.WatchChanges(was); }
};

// The first few failures of a settled round, one error: each failing object
// says its own reason.
[[noreturn]] void ThrowFailures(const std::vector<std::string>& failures) {
  std::string text;
  const std::size_t shown = 4;
  for (std::size_t i = 0; i < failures.size() && i < shown; ++i) text += (i ? "; " : "") + failures[i];
  if (failures.size() > shown) text += " (and " + std::to_string(failures.size() - shown) + " more)";
  throw HostError(text);
}

// Every structure (its failures reported where the system made it or a
// reference stood it in) and the model tree, into `out`.
void SurveyTrees(Survey& out, bool written, SeenSet& seen, const std::vector<const QV_ModelType*>& own,
                 QV_ModelType* top) {
  QV_Host& host = QV_Host::Instance();
  out.Clear();
  for (int i = 0; i < host.StructureCount(); ++i) {
    QV_ModelType* structure = host.StructureAt(i);
    const bool reported = std::count(own.begin(), own.end(), structure) > 0 || host.IsStandIn(host.StructureName(i));
    out.Add(*structure, std::string(host.StructureName(i)) + ":", reported, seen, written);
  }
  if (top != nullptr) out.Add(*top, "", true, seen, written);
}

}  // namespace

// One round of the assignments, in `order`: the failures of the objects
// whose failures are reported, each with its reason.
std::vector<std::string> System::AssignRound(const std::vector<std::pair<QV_ModelType*, bool>>& order) {
  QV_Host& host = QV_Host::Instance();
  std::vector<std::string> failures;
  const long refusals = host.SizeRefusals();
  for (const auto& entry : order) {
    QV_ModelType* model = entry.first;
    // The top model has no name of its own: it goes by its class, as in
    // the evaluation's messages.
    auto label = [&] { return model == top_ || *model->FullName() == '\0' ? name_ : std::string(model->FullName()); };
    MarkCall();
    const long result = model->ExecuteAssignments(0, 0);
    if (result < 0 && entry.second) {
      std::string failure = "ExecuteAssignments of " + label() + " failed (result " + std::to_string(result) + ")";
      const std::vector<std::string> why = MessagesOfCall();
      if (!why.empty()) failure += ": " + why.front();
      failures.push_back(failure);
    }
    model->SetDims();
    // A refused set would leave its arrays empty and the system wrong.
    if (host.SizeRefusals() != refusals)
      throw HostError("the assignments of " + label() + " make a set of more than " + std::to_string(QV_LARGEST_SET) +
                      " members");
  }
  return failures;
}

void System::Settle() {
  Activate();
  if (built_) throw HostError("the system is built: its structure cannot change");
  QV_Host& host = QV_Host::Instance();
  // Every structure and the model tree: the order of the next round, and
  // the trees written out where `written` asks for it. Two surveys filled in
  // turn: a large tree's text keeps its buffer from round to round rather
  // than growing a fresh one by copies each time.
  SeenSet seen;
  auto survey = [&](Survey& out, bool written) { SurveyTrees(out, written, seen, ownStructures_, top_); };
  Survey before, after;
  KeptBuffers keepBefore{before, surveyText_[0], surveyEnds_[0]}, keepAfter{after, surveyText_[1], surveyEnds_[1]};
  // A round that leaves the host's change stamp where it was has changed
  // nothing the trees show. The trees are written out only before and after
  // the last round, to name what still changes, and at every round where a
  // check compares the two.
  WatchedChanges watch{host};
  const bool checked = check_ != nullptr;
  if (checked) ++check_->settlings;
  survey(before, checked || kSettleRounds == 1);
  unsigned long long stamp = host.ChangeStamp();
  for (int round = 1; round <= kSettleRounds; ++round) {
    const int lines = sink_.LineCount(), messages = sink_.MessageCount(), hostMessages = host.MessageCount();
    const std::vector<std::string> failures = AssignRound(before.order);
    const bool moved = host.ChangeStamp() != stamp;
    const bool last = round == kSettleRounds;
    bool settled = !moved;
    if (checked) {
      ++check_->rounds;
      survey(after, true);
      const bool same = after == before;
      if (!same && !moved) check_->unseen.push_back(after.FirstDifference(before));
      if (same && moved) ++check_->idleMoves;
      if (last && moved) settled = same;
    } else if (moved) {
      survey(after, round + 1 >= kSettleRounds);
      if (last) settled = after == before;
    }
    if (settled) {
      // Each failing object says its own reason: a structure's fault need not
      // be the one a model meets.
      if (!failures.empty()) ThrowFailures(failures);
      return;
    }
    if (last)
      throw HostError("the assignments do not settle in " + std::to_string(kSettleRounds) +
                      " rounds: " + after.FirstDifference(before) + " still changes");
    // The round's messages speak of the order in which it met its objects.
    sink_.Rewind(lines, messages);
    host.DropMessagesFrom(hostMessages);
    std::swap(before, after);
    stamp = host.ChangeStamp();
  }
}

}  // namespace qvhost
