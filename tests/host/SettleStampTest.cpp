// The host's change stamp, which the settling reads instead of writing the
// trees out at every round: each mutator moves it on a change and leaves it
// on a write of what is already there; a settling ends on the first round
// that leaves it; and every example's set-up, checked against the trees
// written out at every round, shows no change the stamp missed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvhost/Case.h"
#include "support/Harness.h"

namespace {

using nlohmann::json;

unsigned long long Stamp() { return QV_Host::Instance().ChangeStamp(); }

// A one-index array of reals.
class Reals final : public QV_BASE_S {
 public:
  QV_Type* NewElement() override { return new QV_REALVARIABLE(); }
};

// Types with defaults of their own: a bound, a valid set.
class Bounded final : public QV_REALVARIABLE {
 public:
  Bounded() : QV_REALVARIABLE(false) { InitializeSystemAttributes(); }
  const QV_Value* QV_DefaultLOWER() const override {
    static const QV_Value value(0.0);
    return &value;
  }
};
class Choice final : public QV_STRINGPARAMETER {
 public:
  Choice() : QV_STRINGPARAMETER(false) { InitializeSystemAttributes(); }
  const QV_Value* QV_DefaultVALID() const override {
    static const QV_Value value(QV_StrSetValue("a\"b\""));
    return &value;
  }
};

// What the settling model's assignments do in a round (1, 2, ...).
std::function<void(class Settler&, int)> g_assignments;

// A model whose assignments the test gives: a number, a text, a set that
// sizes an array, a sub-model.
class Settler : public QV_ModelType {
 public:
  Settler() {
    X.AddProperty(this, "X", nullptr, 0, false);
    LABEL.AddProperty(this, "LABEL", nullptr, 0, false);
    MEMBERS.AddProperty(this, "MEMBERS", nullptr, 0, false);
    Z.AddProperty(this, "Z", nullptr, 0, false);
    OTHER.AddProperty(this, "OTHER", nullptr, 0, false);
    H.AddProperty(this, "H", nullptr, 0, false);
  }
  long ExecuteAssignments(int, int) override {
    ++rounds;
    if (g_assignments) g_assignments(*this, rounds);
    return 0;
  }
  void SetDims() override { Z.SetDim(MEMBERS); }

  QV_REALVARIABLE X;
  QV_STRINGPARAMETER LABEL;
  QV_STRINGSET MEMBERS;
  Reals Z;
  QV_STRINGSET OTHER;
  QV_VirtualBase H{nullptr};
  QV_REALVARIABLE LATE;  // registered by a test
  int rounds = 0;
};

// A global structure whose number the test's assignments may move.
class Shared final : public QV_StructureType {
 public:
  Shared() { K.AddProperty(this, "K", nullptr, 0, false); }
  // Moves its number in its first round only.
  long ExecuteAssignments(int, int) override {
    if (++calls == 1 && moves) K.AssignUser(QV_Value(5.0));
    return 0;
  }
  QV_REALPARAMETER K;
  int calls = 0;
  static bool moves;
};
bool Shared::moves = false;

// The system holds the model by a reference, which it gives back at its end.
QV_ModelType* SettlerFactory() {
  auto* model = new Settler();
  model->AddRef();
  return model;
}
QV_ModelType* SharedFactory() { return new Shared(); }

QV_SetValue Members(std::initializer_list<const char*> names) {
  QV_SetValue set;
  for (const char* name : names) set += name;
  return set;
}

void Set(QV_VarParamProp& p, const JTValue& v) { ASSERT_EQ(p.AssignUser(v), 0); }
JTValue Real(double x) {
  JTValue v;
  v.SetReal(x);
  return v;
}
JTValue Text(const char* s) {
  JTValue v;
  v.SetText(s);
  return v;
}

// Each mutator on its own: the stamp moves on a change, as a walk of the
// trees would see it, and stays on a write of what is there.
TEST(SettleStamp, MovesOnEveryChangeAndOnlyThen) {
  struct Case {
    const char* what;
    std::function<void(Settler&)> first, then;
    bool moves;
  };
  auto none = [](Settler&) {};
  auto statement = [](Settler& m) {
    QV_Value v(2.0, 0, 1);
    m.X.Assign(&v);
  };
  const std::vector<Case> cases = {
      {"a number again", [](Settler& m) { Set(m.X, Real(2)); }, [](Settler& m) { Set(m.X, Real(2)); }, false},
      {"another number", [](Settler& m) { Set(m.X, Real(2)); }, [](Settler& m) { Set(m.X, Real(3)); }, true},
      {"-0 after 0", [](Settler& m) { Set(m.X, Real(0.0)); }, [](Settler& m) { Set(m.X, Real(-0.0)); }, true},
      {"a calculated number again", [](Settler& m) { m.X.SetCurrentValue(2); },
       [](Settler& m) { m.X.SetCurrentValue(2); }, false},
      {"another calculated number", [](Settler& m) { m.X.SetCurrentValue(2); },
       [](Settler& m) { m.X.SetCurrentValue(2.5); }, true},
      {"a statement again", statement, statement, false},
      {"fixed again", [](Settler& m) { Set(m.X.SPEC(), QV_Value(QV_SPEC_FIXED)); },
       [](Settler& m) { Set(m.X.SPEC(), QV_Value(QV_SPEC_FIXED)); }, false},
      {"fixed, then free", [](Settler& m) { Set(m.X.SPEC(), QV_Value(QV_SPEC_FIXED)); },
       [](Settler& m) { Set(m.X.SPEC(), QV_Value(QV_SPEC_FREE)); }, true},
      {"a text again", [](Settler& m) { Set(m.LABEL, Text("a")); }, [](Settler& m) { Set(m.LABEL, Text("a")); }, false},
      {"a text in another case", [](Settler& m) { Set(m.LABEL, Text("a")); },
       [](Settler& m) { Set(m.LABEL, Text("A")); }, true},
      {"a set again",
       [](Settler& m) {
         Set(m.MEMBERS, Members({"a", "b"}));
       },
       [](Settler& m) {
         Set(m.MEMBERS, Members({"a", "b"}));
       },
       false},
      {"a set reordered",
       [](Settler& m) {
         Set(m.MEMBERS, Members({"a", "b"}));
       },
       [](Settler& m) {
         Set(m.MEMBERS, Members({"b", "a"}));
       },
       true},
      // A set's attributes are made when first asked for: that alone is no
      // change; a write to one is.
      {"a set's attributes first read", none,
       [](Settler& m) {
         m.OTHER.SPEC();
         m.OTHER.VALID();
       },
       false},
      {"a set's first valid members", none, [](Settler& m) { Set(m.OTHER.VALID(), Members({"a"})); }, true},
      // A variable's type defaults count before its attributes are made,
      // as the attributes made from them would.
      {"a variable's attributes first read", none,
       [](Settler& m) {
         m.X.SPEC();
         m.X.VALID();
       },
       false},
      {"a variable made and dropped", none, [](Settler&) { Bounded v; }, false},
      {"a variable made, its attributes read, and dropped", none,
       [](Settler&) {
         Bounded v;
         v.SPEC();
       },
       false},
      {"an option made, its valid set read, and dropped", none,
       [](Settler&) {
         Choice c;
         c.QV_VALIDValue();
       },
       false},
      {"a copy of a variable made and dropped", none, [](Settler& m) { QV_REALVARIABLE copy(m.X); }, false},
      {"a bound written as its default", none, [](Settler& m) { Set(m.X.LOWER(), Real(-1e37)); }, false},
      {"a variable given the defaults it has", none, [](Settler& m) { m.X = QV_REALVARIABLE(); }, false},
      {"a variable given other defaults", none, [](Settler& m) { m.X = Bounded(); }, true},
      {"a variable made, its bound written, and dropped", none,
       [](Settler&) {
         QV_REALVARIABLE v;
         Set(v.UPPER(), Real(4));
       },
       false},
      {"a copy of a bounded variable made and dropped", [](Settler& m) { Set(m.X.UPPER(), Real(4)); },
       [](Settler& m) { QV_REALVARIABLE copy(m.X); }, false},
      {"renamed to its own name", none, [](Settler& m) { m.X.SetOwnerAndName(&m, "X"); }, false},
      {"renamed in place", none, [](Settler& m) { m.X.SetOwnerAndName(&m, "W"); }, true},
      {"registered again", none, [](Settler& m) { m.X.AddProperty(&m, "X", nullptr, 0, false); }, false},
      {"a property registered", none, [](Settler& m) { m.LATE.AddProperty(&m, "LATE", nullptr, 0, false); }, true},
      {"an array given its set again", [](Settler& m) { m.SetDims(); }, [](Settler& m) { m.SetDims(); }, false},
      {"an array given an empty set", none, [](Settler& m) { m.SetDims(); }, false},
      {"an array given a set of the same members",
       [](Settler& m) {
         Set(m.MEMBERS, Members({"a"}));
         Set(m.OTHER, Members({"a"}));
         m.SetDims();
       },
       [](Settler& m) { m.Z.SetDim(m.OTHER); }, false},
      {"an array given a set of other members",
       [](Settler& m) {
         Set(m.MEMBERS, Members({"a"}));
         m.SetDims();
       },
       [](Settler& m) { m.Z.SetDim(m.OTHER); }, true},
      {"an element reached again",
       [](Settler& m) {
         Set(m.MEMBERS, Members({"a", "b.c"}));
         m.SetDims();
         m.Z.ElementAt(1);
       },
       [](Settler& m) { m.Z.ElementAt(1); }, false},
      {"an element made (its key with a dot)",
       [](Settler& m) {
         Set(m.MEMBERS, Members({"a", "b.c"}));
         m.SetDims();
         m.Z.ElementAt(0);
       },
       [](Settler& m) { m.Z.ElementAt(1); }, true},
      {"a holder linked again", [](Settler& m) { m.H.SetVirtualLink(&m.LATE, false); },
       [](Settler& m) { m.H.SetVirtualLink(&m.LATE, false); }, false},
      {"a holder linked", none, [](Settler& m) { m.H.SetVirtualLink(&m.LATE, false); }, true},
  };
  QV_Host& host = QV_Host::Instance();
  for (const Case& c : cases) {
    Settler m;
    const bool was = host.WatchChanges(true);
    c.first(m);
    const unsigned long long before = Stamp();
    c.then(m);
    EXPECT_EQ(Stamp() != before, c.moves) << c.what;
    host.WatchChanges(was);
  }
}

// A settling over a model and a structure, its rounds checked against the
// trees written out.
struct Settling {
  explicit Settling(bool withStructure) {
    system.reset(new qvhost::System(qvtest::Library()));
    system->AddFactory("SETTLER", &SettlerFactory);
    system->AddFactory("SHARED", &SharedFactory);
    if (withStructure) system->CreateStructure("S1", "SHARED");
    system->Create("SETTLER");
  }
  Settler& Model() { return static_cast<Settler&>(system->Top()); }
  std::unique_ptr<qvhost::System> system;
};

// A round that writes only what the values hold ends the settling; a change
// in the first round alone, of any kind, takes one round more, in a checked
// settling and in one that reads the stamp alone.
TEST(SettleStamp, ARoundWithoutChangeEndsTheSettling) {
  struct Case {
    const char* what;
    std::function<void(Settler&, int)> assignments;
    bool structureMoves;
    int rounds;
  };
  auto same = [](Settler& m, int) {
    Set(m.X, Real(2));
    Set(m.X.SPEC(), QV_Value(QV_SPEC_FIXED));
    Set(m.LABEL, Text("a"));
    Set(m.MEMBERS, Members({"a", "b"}));
  };
  // No walk meets a global: one made and written changes nothing a round
  // would look at again.
  auto global = [](Settler&, int round) {
    if (round != 1) return;
    auto* g = new QV_REALPARAMETER();
    g->SetOwnerAndName(nullptr, "SETTLEGLOBAL");
    QV_Host::Instance().AddGlobal("SETTLEGLOBAL", g);
    Set(*g, Real(7));
  };
  const std::vector<Case> cases = {
      {"the same values every round", same, false, 2},
      {"renamed in place in the first round",
       [](Settler& m, int round) {
         if (round == 1) m.X.SetOwnerAndName(&m, "W");
       },
       false, 2},
      {"a member with a dot in the first round",
       [](Settler& m, int round) {
         if (round == 1) Set(m.MEMBERS, Members({"a.b", "c"}));
       },
       false, 2},
      {"the structure's number in its first round", nullptr, true, 2},
      {"a global made and written in the first round", global, false, 1},
  };
  for (const Case& c : cases)
    for (bool checked : {true, false}) {
      g_assignments = c.assignments;
      Shared::moves = c.structureMoves;
      Settling s(true);
      qvhost::System::SettleCheck check;
      if (checked) s.system->CheckSettling(&check);
      EXPECT_NO_THROW(s.system->Settle()) << c.what;
      EXPECT_EQ(s.Model().rounds, c.rounds) << c.what << (checked ? ", checked" : "");
      EXPECT_TRUE(check.unseen.empty()) << c.what << ": " << (check.unseen.empty() ? "" : check.unseen.front());
      EXPECT_EQ(check.idleMoves, 0) << c.what;
      g_assignments = nullptr;
    }
}

// A set refused for its size stops the settling in its round, whatever the
// stamp says.
TEST(SettleStamp, ASetRefusedForItsSizeStopsTheSettling) {
  g_assignments = [](Settler& m, int) { m.MEMBERS.AssignUser(QV_IntSetValue(1, QV_LARGEST_SET + 1)); };
  Settling s(false);
  try {
    s.system->Settle();
    ADD_FAILURE() << "settled";
  } catch (const qvhost::HostError& e) {
    EXPECT_NE(std::string(e.what()).find("the assignments of SETTLER make a set of more than " +
                                         std::to_string(QV_LARGEST_SET) + " members"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(s.Model().rounds, 1);
  g_assignments = nullptr;
}

// Every example set up with each settling checked: no round changes what
// the trees show without moving the stamp, and none moves it without (the
// settlings take the rounds the trees' text would).
TEST(SettleStamp, EveryExampleSetsUpWithNoChangeUnseen) {
  const std::string directory = std::string(QV_SOURCE_DIR) + "/examples";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().extension() == ".json") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 40u);
  int settlings = 0, rounds = 0, idle = 0;
  for (const std::string& name : names) {
    qvhost::System system(qvtest::Library());
    qvhost::System::SettleCheck check;
    system.CheckSettling(&check);
    try {
      qvhost::SetUpCase(system, qvhost::ReadCase(directory + "/" + name), "", directory);
      system.Build();
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
    }
    for (const std::string& path : check.unseen) ADD_FAILURE() << name << ": " << path << " changed unseen";
    settlings += check.settlings;
    rounds += check.rounds;
    idle += check.idleMoves;
    // A round that moved the stamp and left the text is one the trees'
    // text would have ended: the settling would run a round more.
    EXPECT_EQ(check.idleMoves, 0) << name;
  }
  std::printf("%zu examples: %d settlings, %d rounds, %d rounds that moved the stamp and not the trees\n", names.size(),
              settlings, rounds, idle);
}

}  // namespace
