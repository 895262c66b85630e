// Component lists: resolution through owners, options, the routine context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.h"
#include "orvexp/PropertyContext.h"

namespace {

using namespace platform_test;

class Flowsheet : public QV_GENERICMODEL {
 public:
  Flowsheet() : QV_GENERICMODEL(false) {
    QV_GENERICMODEL::Construct();
    FEED.AddProperty(this, "FEED", nullptr, 4, false);
    SUB.AddProperty(this, "SUB", nullptr, 0, false);
  }
  Port FEED{true};
  Inner SUB{true};
};

class ComponentListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QV_Host& host = QV_Host::Instance();
    host.Reset();
    main_ = host.AddList("MAIN");
    main_->SetComponents(QV_StrSetValue("Water\"Methanol\""));
    QV_ComponentList* solids = host.AddList("SOLIDS");
    solids->SetComponents(QV_StrSetValue("COAL\"ASH\"Water\""));
    solids->SetOption("CAUSR1", QV_StrSetValue("COAL\"Sand\""));
    QV_Value three(3);
    solids->SetOption("P_INTERVALS", three);
  }
  void TearDown() override { QV_Host::Instance().Reset(); }
  QV_ComponentList* main_ = nullptr;
};

TEST_F(ComponentListTest, ResolvesThroughOwnersToTheDefaultList) {
  Flowsheet top;
  EXPECT_EQ(top.ComponentList().List(), main_);  // the first list is the default
  EXPECT_EQ(top.FEED.ComponentList().List(), main_);
  EXPECT_EQ(top.FEED.ComponentList().v().SetSize(), 2);

  top.ComponentList().SetListName("solids");
  EXPECT_STREQ(top.FEED.ComponentList().v().String(0), "COAL");  // follows its owner's list
  EXPECT_TRUE((*top.SUB.ComponentList()).Contains("ash"));

  top.FEED.ComponentList().SetListName("MAIN");
  EXPECT_EQ(top.FEED.ComponentList().v().SetSize(), 2);
  top.FEED.ComponentList().SetListName("");
  EXPECT_EQ(top.FEED.ComponentList().v().SetSize(), 3);

  // A change of the host's list reaches arrays sized over it.
  top.FEED.SetDims();
  EXPECT_EQ(top.FEED.Z.ElementCount(), 3);
  QV_Host::Instance().FindList("SOLIDS")->AddComponent("Sand");
  EXPECT_EQ(top.FEED.Z.ElementCount(), 4);

  top.ComponentList().SetListName("NOSUCHLIST");
  EXPECT_EQ(top.FEED.ComponentList().v().SetSize(), 0);

  // A list found once is kept, so every later change of what it resolves
  // to must show: the named list made after all, the default moved.
  QV_Host::Instance().AddList("NOSUCHLIST")->SetComponents(QV_StrSetValue("N2\""));
  EXPECT_EQ(top.FEED.ComponentList().v().SetSize(), 1);
  top.ComponentList().SetListName("");
  EXPECT_EQ(top.FEED.ComponentList().List(), main_);
  QV_Host::Instance().SetDefaultList("SOLIDS");
  EXPECT_EQ(top.FEED.ComponentList().v().SetSize(), 4);  // SOLIDS, with Sand
}

TEST_F(ComponentListTest, OptionsAreSetValues) {
  QV_GENERICPORT port;
  port.ComponentList().SetListName("SOLIDS");
  QV_ComponentListOptionArray options = port.ComponentList().OptionArray();
  QV_StrSetValue carriers(options("causr1").v());
  carriers *= port.ComponentList().v();
  ASSERT_EQ(carriers.SetSize(), 1);
  EXPECT_STREQ(carriers.String(0), "COAL");
  EXPECT_EQ(options("P_INTERVALS").v().SetSize(), 1);  // a single value is a one-member set
  EXPECT_EQ(options("P_INTERVALS").v().Integer(0), 3);
  EXPECT_EQ(options("MISSING").v().SetSize(), 0);

  QV_ComponentListOptionArray none(nullptr);
  EXPECT_EQ(none("CAUSR1").v().SetSize(), 0);
}

TEST_F(ComponentListTest, PropertyCallsBracketTheActiveList) {
  QV_GENERICMODEL model;
  model.ComponentList().SetListName("SOLIDS");
  ASSERT_EQ(QV_PropertyComponentCount(), 0);
  model.ComponentList().BeginPropertiesCall();
  EXPECT_EQ(QV_PropertyComponentCount(), 3);
  EXPECT_STREQ(QV_PropertyComponentName(1), "ASH");
  EXPECT_EQ(QV_PropertyOptionSize("CAUSR1"), 2);
  EXPECT_STREQ(QV_PropertyOptionMember("CAUSR1", 1), "Sand");

  QV_GENERICMODEL nested;  // brackets nest
  nested.ComponentList().BeginPropertiesCall();
  EXPECT_EQ(QV_PropertyComponentCount(), 2);
  nested.ComponentList().EndPropertiesCall();
  EXPECT_EQ(QV_PropertyComponentCount(), 3);

  model.ComponentList().EndPropertiesCall();
  EXPECT_EQ(QV_PropertyComponentCount(), 0);

  // Without any list the bracket still balances.
  QV_Host::Instance().Reset();
  model.ComponentList().BeginPropertiesCall();
  EXPECT_EQ(QV_PropertyComponentCount(), 0);
  model.ComponentList().EndPropertiesCall();
}

// The host's bracket shares the list's arrays instead of copying them, and
// popped frames are reused: a change of the list must show in the next
// bracket, a frame must carry nothing of the one before, a copied push
// must outlive the caller's arrays, and an option set on a shared frame
// must not reach the list.
TEST_F(ComponentListTest, BracketsShowTheListAsItIsNow) {
  QV_GENERICMODEL model;
  model.ComponentList().SetListName("SOLIDS");
  QV_ComponentList* solids = QV_Host::Instance().FindList("SOLIDS");
  ASSERT_NE(solids, nullptr);
  model.ComponentList().BeginPropertiesCall();
  model.ComponentList().EndPropertiesCall();

  solids->AddComponent("LIME");
  solids->SetOption("CAUSR1", QV_StrSetValue("Lime\""));
  model.ComponentList().BeginPropertiesCall();
  EXPECT_EQ(QV_PropertyComponentCount(), 4);
  EXPECT_STREQ(QV_PropertyComponentName(3), "LIME");
  EXPECT_EQ(QV_PropertyOptionSize("causr1"), 1);
  QV_PropertyContextSetOption("CAUSR1", 0, nullptr);  // this frame's only
  EXPECT_EQ(QV_PropertyOptionSize("CAUSR1"), 0);
  EXPECT_EQ(QV_PropertyOptionSize("P_INTERVALS"), 1);  // the others stay
  model.ComponentList().EndPropertiesCall();
  EXPECT_EQ(solids->Option("CAUSR1").SetSize(), 1);

  {
    std::vector<std::string> names = {"N2", "O2"};
    std::vector<const char*> pointers = {names[0].c_str(), names[1].c_str()};
    QV_PropertyContextPush(2, pointers.data());
  }
  EXPECT_STREQ(QV_PropertyComponentName(1), "O2");  // copied
  EXPECT_EQ(QV_PropertyOptionSize("CAUSR1"), 0);    // nothing of the frame before
  QV_PropertyContextPop();
  EXPECT_EQ(QV_PropertyComponentCount(), 0);
}

// A property's bracket is kept and pushed again while nothing it depends on
// has changed: every change of which list it follows must show at once, and
// a property made where another was must not get the other's bracket.
TEST_F(ComponentListTest, KeptBracketsFollowWhatTheListIs) {
  QV_Host& host = QV_Host::Instance();
  auto bracketed = [](QV_COMPONENTLISTNAME& list) {
    list.BeginPropertiesCall();
    const int n = QV_PropertyComponentCount();
    list.EndPropertiesCall();
    return n;
  };
  QV_GENERICMODEL model;  // unnamed: the default list
  EXPECT_EQ(bracketed(model.ComponentList()), 2);
  model.ComponentList().BeginPropertiesCall();
  const unsigned long long stamp = QV_PropertyComponentStamp();
  model.ComponentList().EndPropertiesCall();
  model.ComponentList().BeginPropertiesCall();
  EXPECT_EQ(QV_PropertyComponentStamp(), stamp);
  model.ComponentList().EndPropertiesCall();
  host.SetDefaultList("SOLIDS");
  EXPECT_EQ(bracketed(model.ComponentList()), 3);
  model.ComponentList().SetListName("MAIN");
  EXPECT_EQ(bracketed(model.ComponentList()), 2);

  host.SetDefaultList("MAIN");
  alignas(QV_COMPONENTLISTNAME) unsigned char place[sizeof(QV_COMPONENTLISTNAME)];
  auto* first = new (place) QV_COMPONENTLISTNAME(true);
  first->SetListName("SOLIDS");
  EXPECT_EQ(bracketed(*first), 3);
  first->~QV_COMPONENTLISTNAME();
  auto* second = new (place) QV_COMPONENTLISTNAME(true);  // the default list
  EXPECT_EQ(bracketed(*second), 2);
  second->~QV_COMPONENTLISTNAME();

  // Another scope has lists of its own (here none).
  const int scope = host.OpenScope();
  EXPECT_EQ(bracketed(model.ComponentList()), 0);
  ASSERT_TRUE(host.ActivateScope(0));
  EXPECT_EQ(bracketed(model.ComponentList()), 2);
  host.CloseScope(scope);
}

TEST_F(ComponentListTest, HostKeepsMessagesAndOwnsWhatItIsGiven) {
  QV_Host& host = QV_Host::Instance();
  host.Message("cannot load %s (%d)", "gpp", 3);
  ASSERT_EQ(host.MessageCount(), 1);
  EXPECT_STREQ(host.MessageAt(0), "cannot load gpp (3)");
  EXPECT_EQ(host.MessageAt(1), nullptr);
  host.SetDefaultList("SOLIDS");
  EXPECT_STREQ(host.DefaultList()->Name(), "SOLIDS");
  EXPECT_EQ(host.AddList("main"), main_);  // names compare without case

  long start = orvexp::LiveBlocks();
  host.AddGlobal("R", new QV_REALPARAMETER(true));
  host.AddGlobal("R", new QV_REALPARAMETER(true));  // the replaced one is released
  EXPECT_EQ(orvexp::LiveBlocks(), start + 1);
  host.Reset();
  EXPECT_EQ(orvexp::LiveBlocks(), start);
  EXPECT_EQ(host.MessageCount(), 0);
  EXPECT_EQ(host.DefaultList(), nullptr);

  std::string dir = host.RoutineDirectory();
  EXPECT_FALSE(dir.empty());
  host.SetRoutineDirectory("/opt/routines");
  EXPECT_STREQ(host.RoutineDirectory(), "/opt/routines/");
  host.SetRoutineDirectory(dir.c_str());
}

}  // namespace
