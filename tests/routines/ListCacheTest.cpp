// The routines keep what they derive from a component list (the components'
// places in the data, the NRTL mixture) from call to call. These tests change
// the list between calls, as several systems in one process do, and check
// that every call answers for the list it is bracketed with.
#include <cmath>
#include <functional>
#include <map>
#include <thread>

#include "Harness.h"
#include "orvexp/Host.h"

namespace {

using rt::A;
using rt::R;
using Vec = std::vector<double>;

const std::vector<std::string> kTen = {"WATER",   "METHANOL", "ETHANOL",  "1-BUTANOL", "ACETONE",
                                       "BENZENE", "TOLUENE",  "N-HEXANE", "N-HEPTANE", "NITROGEN"};
const Vec kTenFeed = {0.2, 0.1, 0.1, 0.05, 0.1, 0.1, 0.1, 0.1, 0.1, 0.05};

Vec KValues(const rt::Module& gpp, const std::vector<std::string>& names, const Vec& x) {
  rt::List list(names);
  rt::Call k(gpp, "JT55IF_gpid0kx", {R(60.0), R(1.0), A(x), A(x)}, {int(x.size())});
  EXPECT_EQ(k.Run(), 0);
  return k.OutArray(0);
}

// Lists that differ in order, in members, in spelling only, and one with a
// name the data do not know, called in turn: each answer equals the one the
// same list gave when it was first seen, reordered lists give reordered
// answers, and the unknown name fails however often its neighbours succeed.
TEST(ListCache, EveryCallAnswersForItsOwnList) {
  rt::Module gpp("gpp");
  const std::vector<std::string> ab = {"WATER", "ETHANOL"}, ba = {"ETHANOL", "WATER"}, spelled = {"water", "Ethanol"},
                                 ac = {"WATER", "BENZENE"};
  const Vec x = {0.3, 0.7}, xr = {0.7, 0.3};
  const Vec kab = KValues(gpp, ab, x), kac = KValues(gpp, ac, x);
  EXPECT_GT(std::fabs(kab[1] - kac[1]), 0.1 * kab[1]);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(KValues(gpp, ab, x), kab);
    const Vec kba = KValues(gpp, ba, xr);
    ASSERT_EQ(kba.size(), 2u);
    EXPECT_NEAR(kba[0], kab[1], 1e-13 * kab[1]);  // summed in another order
    EXPECT_NEAR(kba[1], kab[0], 1e-13 * kab[0]);
    EXPECT_EQ(KValues(gpp, spelled, x), kab);
    EXPECT_EQ(KValues(gpp, ac, x), kac);
    rt::List unknown({"WATER", "UNOBTAINIUM"});
    rt::Call k(gpp, "JT55IF_gpid0kx", {R(60.0), R(1.0), A(x), A(x)}, {2});
    EXPECT_NE(k.Run(), 0);
  }
  // Ten components, then a list of three of them and back: the flash of the
  // ten is the same before and after.
  rt::Call first(gpp, "JT55IF_gpi2fe", {R(70.0), R(1.0), A(kTenFeed)}, {10, 10, 0, 0, 0});
  {
    rt::List ten(kTen);
    ASSERT_EQ(first.Run(), 0);
  }
  KValues(gpp, {"BENZENE", "TOLUENE", "WATER"}, {0.2, 0.3, 0.5});
  rt::List ten(kTen);
  rt::Call again(gpp, "JT55IF_gpi2fe", {R(70.0), R(1.0), A(kTenFeed)}, {10, 10, 0, 0, 0});
  ASSERT_EQ(again.Run(), 0);
  EXPECT_EQ(again.OutArray(0), first.OutArray(0));
  EXPECT_EQ(again.Out(2), first.Out(2));
}

// Many calls on one ten-component list: what a model's evaluations do. The
// answer does not drift, and the loop is what the instruction counts of the
// routine layer are taken from.
TEST(ListCache, RepeatedCallsOnOneList) {
  rt::Module gpp("gpp");
  rt::List ten(kTen);
  rt::Call flash(gpp, "JT55IF_gpi2fe", {R(70.0), R(1.0), A(kTenFeed)}, {10, 10, 0, 0, 0});
  rt::Call k(gpp, "JT55IF_gpid0kx", {R(70.0), R(1.0), A(kTenFeed), A(kTenFeed)}, {10});
  rt::Call h(gpp, "JT55IF_gpidlhx", {R(70.0), R(1.0), A(kTenFeed)}, {0});
  ASSERT_EQ(flash.Run(), 0);
  ASSERT_EQ(k.Run(4), 0);
  ASSERT_EQ(h.Run(4), 0);
  const double vf = flash.Out(2), k0 = k.Out(0, 0), h0 = h.Out(0);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(flash.Run(), 0);
    ASSERT_EQ(k.Run(4), 0);
    ASSERT_EQ(h.Run(4), 0);
  }
  EXPECT_EQ(flash.Out(2), vf);
  EXPECT_EQ(k.Out(0, 0), k0);
  EXPECT_EQ(h.Out(0), h0);
}

// The routines know a list by its stamp rather than by its names. Each case
// is a run of brackets, pushed as a copy or as a host list's shared arrays,
// some of which change between calls; every call must answer for the names
// of its own bracket, as a call on those names met for the first time does.
struct Bracket {
  const char* what;
  std::function<void()> push;         // makes the bracket's list active
  std::vector<std::string> expected;  // the names the call must see ({} : it fails)
};

const std::vector<std::string> kListA = {"WATER", "ETHANOL", "BENZENE"}, kListB = {"BENZENE", "WATER", "ETHANOL"},
                               kListC = {"WATER", "1-BUTANOL", "TOLUENE"},
                               kListBad = {"WATER", "UNOBTAINIUM", "TOLUENE"};
const Vec kListX = {0.2, 0.3, 0.5};

std::string SetLiteral(const std::vector<std::string>& names) {
  std::string literal;
  for (const auto& n : names) literal += n + "\"";
  return literal;
}

// K-values of x under the active list; empty when the call fails.
Vec KUnderActiveList(const rt::Module& gpp) {
  rt::Call k(gpp, "JT55IF_gpid0kx", {R(60.0), R(1.0), A(kListX), A(kListX)}, {3});
  return k.Run() == 0 ? k.OutArray(0) : Vec();
}

TEST(ListCache, AStampStandsForItsNames) {
  rt::Module gpp("gpp");
  QV_Host& host = QV_Host::Instance();
  // What each list gives when its names are first met.
  std::map<std::vector<std::string>, Vec> truth;
  for (const auto& names : {kListA, kListB, kListC}) {
    rt::List list(names);
    truth[names] = KUnderActiveList(gpp);
    ASSERT_EQ(truth[names].size(), 3u);
  }
  ASSERT_NE(truth[kListA], truth[kListC]);

  // One caller's names array whose texts change in place between brackets.
  std::vector<std::string> texts = kListA;
  std::vector<const char*> pointers = {texts[0].c_str(), texts[1].c_str(), texts[2].c_str()};
  auto refill = [&](const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i].replace(0, std::string::npos, names[i]);
    for (std::size_t i = 0; i < texts.size(); ++i) pointers[i] = texts[i].c_str();
  };
  auto copied = [&](const std::vector<std::string>& names) {
    return [&, names] {
      refill(names);
      QV_PropertyContextPush(3, pointers.data());
    };
  };
  // Host lists: one changed in place, two that alternate.
  QV_ComponentList changing("CHANGING"), first("FIRST"), second("SECOND");
  for (const auto& n : kListA) first.AddComponent(n.c_str());
  for (const auto& n : kListC) second.AddComponent(n.c_str());
  auto shared = [](QV_ComponentList& list) { return [&list] { list.PushPropertyContext(); }; };
  auto become = [&](const std::vector<std::string>& names) {
    return [&, names] {
      changing.SetComponents(QV_StrSetValue(SetLiteral(names).c_str()));
      changing.PushPropertyContext();
    };
  };

  const struct {
    const char* name;
    std::vector<Bracket> brackets;
  } cases[] = {
      {"the same names array with new texts",
       {{"A", copied(kListA), kListA},
        {"A again", copied(kListA), kListA},
        {"B in A's array", copied(kListB), kListB},
        {"C in A's array", copied(kListC), kListC},
        {"A back", copied(kListA), kListA}}},
      {"a host list whose members change",
       {{"A", become(kListA), kListA},
        {"B", become(kListB), kListB},
        {"C", become(kListC), kListC},
        {"A", become(kListA), kListA}}},
      {"two host lists alternating",
       {{"first", shared(first), kListA},
        {"second", shared(second), kListC},
        {"first", shared(first), kListA},
        {"second", shared(second), kListC},
        {"first", shared(first), kListA}}},
      {"a copied list and a host list alternating",
       {{"copy of B", copied(kListB), kListB},
        {"first", shared(first), kListA},
        {"copy of B", copied(kListB), kListB},
        {"second", shared(second), kListC},
        {"copy of A", copied(kListA), kListA}}},
      {"an unknown component, between known lists",
       {{"A", copied(kListA), kListA},
        {"unknown", copied(kListBad), {}},
        {"unknown again", copied(kListBad), {}},
        {"first", shared(first), kListA},
        {"unknown", copied(kListBad), {}}}},
  };
  for (int round = 0; round < 2; ++round)
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      for (const Bracket& b : c.brackets) {
        SCOPED_TRACE(b.what);
        const int messages = host.MessageCount();
        b.push();
        const Vec k = KUnderActiveList(gpp);
        QV_PropertyContextPop();
        if (b.expected.empty()) {
          EXPECT_TRUE(k.empty());
          // Every failing call says why, however often the list was met.
          ASSERT_GT(host.MessageCount(), messages);
          EXPECT_NE(std::string(host.MessageAt(host.MessageCount() - 1)).find("UNOBTAINIUM"), std::string::npos);
        } else {
          EXPECT_EQ(k, truth[b.expected]);
        }
      }
    }
  host.ClearMessages();
}

// The routines keep their lists from call to call on each thread: threads
// that start and end one after another (each taking what the last one left)
// answer as the first thread does, which keeps its own lists. Nothing of a
// thread's is left to run as it ends.
TEST(ListCache, EachThreadKeepsItsOwnLists) {
  rt::Module gpp("gpp");
  Vec mainA, mainC;
  {
    rt::List a(kListA);
    mainA = KUnderActiveList(gpp);
  }
  {
    rt::List c(kListC);
    mainC = KUnderActiveList(gpp);
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Vec threadA, threadC;
    std::thread other([&] {
      {
        rt::List c(kListC);
        threadC = KUnderActiveList(gpp);
      }
      rt::List a(kListA);
      threadA = KUnderActiveList(gpp);
    });
    other.join();
    EXPECT_EQ(threadA, mainA);
    EXPECT_EQ(threadC, mainC);
  }
  rt::List a(kListA);
  EXPECT_EQ(KUnderActiveList(gpp), mainA);
}

}  // namespace
