// The dispatchers and class holders under the reaction model: each reaction
// gets exactly the rate model its class names, a GLHHW class one adsorption
// model per subclass; the reaction model's wiring; a fresh dispatcher;
// subclass counts the configuration's bounds do not allow; a class outside
// CLSSET.
#include "Tree.h"
#include "containers/FaultCapture.h"

namespace treetest {
namespace {

using qvtest::ModelSystem;

const std::vector<std::string> kABC = {"A", "B", "C"};

// One reaction per class (R5 in RXNSET but not listed), three concentration
// types.
json EveryClass() {
  json params = json::object();
  for (const char* r : {"R1", "R2", "R3", "R4", "R5"})
    params[r] = {{"ACTIVECOMPS", {"A"}}, {"REACTANTS", {"A"}}, {"PRODUCTS", {"B"}}};
  return {
      {"RXNSET", {"R1", "R2", "R3", "R4", "R5"}},
      {"NCLS", 4},
      {"NCONCTYPE", 3},
      {"RXNLIST", {{"1", "R1"}, {"2", "R2"}, {"3", "R3"}, {"4", "R4"}}},
      {"ACTIVECLS", {{"1", "PowerLaw"}, {"2", "LHHW"}, {"3", "GLHHW"}, {"4", "Equil"}}},
      {"RXNCLS",
       {{"R1,1", 1},
        {"R1,2", 1},
        {"R2,1", 2},
        {"R2,2", 1},
        {"R3,1", 3},
        {"R3,2", 1},
        {"R4,1", 4},
        {"R4,2", 1},
        {"R5,1", 1},
        {"R5,2", 1}}},
      {"ACTIVECONCTYPE",
       {{"1,1", "Vapor"},
        {"1,2", "Molarity"},
        {"2,1", "Vapor"},
        {"2,2", "Mole fraction"},
        {"3,1", "Vapor"},
        {"3,2", "Partial pressure"}}},
      {"CLSCONCTYPE", {{"1", 1}, {"2", 2}, {"3", 1}, {"4", 3}}},
      {"RXNCONCTYPE", {{"R1", 1}, {"R2", 2}, {"R3", 1}, {"R4", 3}, {"R5", 1}}},
      {"RXNPARAM", params},
      {"CSTOICH",
       {{"Vapor,A",
         {{"ACTIVERXN", {"R1", "R2", "R3", "R4"}}, {"COEF", {{"R1", -1.0}, {"R2", -1.0}, {"R3", -1.0}, {"R4", -1.0}}}}},
        {"Vapor,B",
         {{"ACTIVERXN", {"R1", "R2", "R3", "R4"}}, {"COEF", {{"R1", 1.0}, {"R2", 1.0}, {"R3", 1.0}, {"R4", 1.0}}}}}}}};
}

// Which of a dispatcher's four arrays hold a model, as "POWERLAW" ..., and
// the class of what it holds.
std::string Held(QV_KORRXNDISTUNION& d) {
  std::string held;
  for (QV_BASE_I* array : std::initializer_list<QV_BASE_I*>{&d.POWERLAW, &d.LHHW, &d.GLHHW, &d.EQUIL})
    for (int i = 0; i < array->ElementCount(); ++i)
      held += std::string(held.empty() ? "" : " ") + array->ElementAt(i)->QV_DefaultDESCRIPTION();
  return held;
}

TEST(Dispatch, EachReactionItsRateModelEachClassItsWiring) {
  UseConfiguration(EveryClass());
  ModelSystem s(kTree, Case(kABC), qvtest::When::Later);
  ASSERT_TRUE(s.Ok()) << s.Error();
  QV_KORRXNMODEL& m = ReactionModel(s);
  const char* expected[][2] = {{"R1", "Model POWERLAWRXNRATE"},
                               {"R2", "Model LHHWRXNRATE"},
                               {"R3", "Model GLHHWRXNRATE"},
                               {"R4", "Model EQUILRXNRATE"},
                               {"R5", ""}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e[0]);
    QV_KORRXNDISTUNION& d = m.RXNDIST(e[0]);
    EXPECT_EQ(Held(d), e[1]);
    EXPECT_STREQ(d.IRXNCFG.fv(), "IRXNCFG");
  }
  // The listed reactions' own parameters; the unlisted one has none.
  QV_KORRXNDISTUNION& r3 = m.RXNDIST("R3");
  EXPECT_STREQ(r3.IRXN.fv(), "R3");
  EXPECT_STREQ(r3.RXNCLASS.fv(), "GLHHW");
  EXPECT_EQ(r3.ICLS.fv(), 3);
  EXPECT_EQ(r3.ISUBCLS.fv(), 1);
  EXPECT_EQ(r3.IRXNCONCTYPE.fv(), 1);
  EXPECT_STREQ(r3.GLHHW(1).IRXNCFG.fv(), "IRXNCFG");
  EXPECT_STREQ(m.RXNDIST("R5").IRXN.fv(), "");
  EXPECT_STREQ(m.RXNDIST("R5").RXNCLASS.fv(), "");
  // Each converter its row of ACTIVECONCTYPE; only the GLHHW class holds
  // adsorption models.
  const char* bases[] = {"Molarity", "Mole fraction", "Partial pressure"};
  for (int d = 1; d <= 3; ++d) {
    EXPECT_STREQ(m.DRVFORCE(d).CBASIS.fv(), bases[d - 1]);
    EXPECT_STREQ(m.DRVFORCE(d).PHASE.fv(), "Vapor");
  }
  for (int c = 1; c <= 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(m.CLSDIST(c).ICLS.fv(), c);
    EXPECT_EQ(m.CLSDIST(c).GLHHW.ElementCount(), c == 3 ? 1 : 0);
  }
  EXPECT_EQ(m.CLSDIST(4).ICLSCONCTYPE.fv(), 3);
  EXPECT_EQ(m.CLSDIST(3).GLHHW(1).ISUBCLS.fv(), 1);
  EXPECT_STREQ(m.IDRVFORCE.IRXNCFG.fv(), "IRXNCFG");
}

// A dispatcher made afresh and given its reaction: the first assignments
// copy the class and say nothing (its arrays are not sized yet); after
// sizing, the second makes the rate model and points it at the
// configuration.
TEST(Dispatch, FreshDispatcher) {
  rxncfgtest::FreshHost(kABC);
  rxncfgtest::Configuration(EveryClass());
  QV_KORRXNDISTUNION d(true);
  ASSERT_EQ(d.IRXN.AssignUser([] {
    JTValue v;
    v.SetText("R2");
    return v;
  }()),
            0);
  const FaultsSeen first = rxncfgtest::Watched([&] { EXPECT_GE(d.ExecuteAssignments(0, 0), 0); });
  EXPECT_EQ(first.count, 0) << first.text;
  EXPECT_STREQ(d.RXNCLASS.fv(), "LHHW");
  EXPECT_STREQ(d.QV_LHHW_SET1.fv().ToText(), "{1}");
  d.SetDims();
  const FaultsSeen second = rxncfgtest::Watched([&] { EXPECT_GE(d.ExecuteAssignments(0, 0), 0); });
  EXPECT_EQ(second.count, 0) << second.text;
  ASSERT_EQ(d.LHHW.ElementCount(), 1);
  EXPECT_STREQ(d.LHHW(1).IRXNCFG.fv(), "IRXNCFG");
  EXPECT_EQ(d.POWERLAW.ElementCount() + d.GLHHW.ElementCount() + d.EQUIL.ElementCount(), 0);
}

// NSUBCLS is bounded to 1, yet any count that reaches the holder is safe:
// 3 gives three adsorption models with ISUBCLS 1 to 3, 0 and -1 none, and a
// class that is not GLHHW none whatever its count. A class outside CLSSET
// fails the assignments with a message.
TEST(Dispatch, SubclassCountsAndClasses) {
  struct Row {
    int cls, nsubcls, models;
  };
  for (const Row& r : {Row{3, 3, 3}, Row{3, 0, 0}, Row{3, -1, 0}, Row{2, 3, 0}}) {
    SCOPED_TRACE(std::to_string(r.cls) + " " + std::to_string(r.nsubcls));
    rxncfgtest::FreshHost(kABC);
    QV_KORRXNCFG& cf = rxncfgtest::Configuration(EveryClass());
    qv::Assigner(9, 0)(cf.CLSPARAM(r.cls).NSUBCLS, r.nsubcls, 1);
    rxncfgtest::LastHost().Settle();
    QV_KORCLSDISTUNION holder(true);
    qv::Assigner(1, 0)(holder.ICLS, r.cls, 1);
    for (int round = 0; round < 2; ++round) {
      EXPECT_GE(holder.ExecuteAssignments(0, 0), 0);
      holder.SetDims();
    }
    ASSERT_EQ(holder.GLHHW.ElementCount(), r.models);
    for (int s = 1; s <= r.models; ++s) EXPECT_EQ(holder.GLHHW(s).ISUBCLS.fv(), s);
  }
  rxncfgtest::FreshHost(kABC);
  rxncfgtest::Configuration(EveryClass());
  QV_KORCLSDISTUNION holder(true);
  qv::Assigner(1, 0)(holder.ICLS, 7, 1);
  long result = 0;
  const FaultsSeen seen = rxncfgtest::Watched([&] { result = holder.ExecuteAssignments(0, 0); });
  EXPECT_LT(result, 0);
  EXPECT_NE(seen.text.find("names class 7, which is not in CLSSET"), std::string::npos) << seen.text;
}

}  // namespace
}  // namespace treetest
