// Arrays over index sets: sizing, growth, two indices, ports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.h"

namespace {

using namespace platform_test;

class Holder : public QV_GENERICMODEL {
 public:
  Holder() : QV_GENERICMODEL(false) {
    QV_GENERICMODEL::Construct();
    COMPS.AddProperty(this, "COMPS", nullptr, 0, false);
    INTERVALS.AddProperty(this, "INTERVALS", nullptr, 0, false);
    ELEMENTS.AddProperty(this, "ELEMENTS", nullptr, 0, false);
    X.AddProperty(this, "X", nullptr, 0, false);
    SIZES.AddProperty(this, "SIZES", nullptr, 0, false);
    CAUSR1.AddProperty(this, "CAUSR1", nullptr, 0, false);
    BYCOUNT.AddProperty(this, "BYCOUNT", nullptr, 0, false);
    GRID.AddProperty(this, "GRID", nullptr, 0, false);
  }
  void SetDims() override {
    X.SetDim(COMPS);
    SIZES.SetDim(INTERVALS);
    CAUSR1.SetDim(COMPS, ELEMENTS);
    BYCOUNT.SetDim(COMPS, INTERVALS);
    GRID.SetDim(INTERVALS, INTERVALS);
    QV_GENERICMODEL::SetDims();
  }
  void Set(QV_Set& set, const JTValue& value, int ordinal) {
    QV_Value v(value, 0u, 1, ordinal);
    InitialiseInternalIndexSet(set, &v, 0);
  }
  QV_STRINGSET COMPS{true};
  QV_INTEGERSET INTERVALS;
  QV_STRINGSET ELEMENTS{true};
  ArrayS<QV_REALVARIABLE> X;
  ArrayI<QV_LENGTHPARAMETER> SIZES;
  ArraySS<QV_REALVARIABLE> CAUSR1;
  ArraySI<QV_INTEGERPARAMETER> BYCOUNT;
  ArrayII<QV_STRINGPARAMETER> GRID;
};

std::vector<std::string> ElementNames(QV_Matrix& array) {
  std::vector<std::string> names;
  for (int i = 0; i < array.ElementCount(); ++i) names.emplace_back(array.ElementAt(i)->Name());
  return names;
}

class ArrayTest : public ::testing::Test {
 protected:
  void SetUp() override { QV_Host::Instance().Reset(); }
  void TearDown() override { QV_Host::Instance().Reset(); }
};

TEST_F(ArrayTest, FollowsItsSetAfterSizing) {
  Holder h;
  h.SetDims();
  EXPECT_EQ(h.X.ElementCount(), 0);
  EXPECT_EQ(h.X.Find("Water"), nullptr);

  h.Set(h.COMPS, QV_StrSetValue("Water\"Methanol\""), 1);
  QV_Type* water = h.X.Find("water");  // members compare without case
  ASSERT_NE(water, nullptr);
  EXPECT_STREQ(water->Name(), "X(Water)");
  EXPECT_EQ(water->Owner(), &h.X);
  EXPECT_EQ(h.X.Find("Water"), water);
  EXPECT_EQ(h.X.Find("Ethanol"), nullptr);
  EXPECT_DOUBLE_EQ(h.X("Methanol").v(), 0.0);  // made with the type's defaults
  EXPECT_TRUE(h.X("Methanol").IsInitialized());

  // The set grows later: the array follows without a new SetDim.
  h.Set(h.COMPS, QV_StrSetValue("Water\"Methanol\"Ethanol\""), 1);
  EXPECT_EQ(ElementNames(h.X), (std::vector<std::string>{"X(Water)", "X(Methanol)", "X(Ethanol)"}));

  // A member that leaves keeps its element, which is neither found nor enumerated.
  QV_Value kept(2.5, 0u, 1, 2);
  h.X("Methanol").Assign(&kept);
  h.Set(h.COMPS, QV_StrSetValue("Water\"Ethanol\""), 1);
  EXPECT_EQ(h.X.Find("Methanol"), nullptr);
  EXPECT_EQ(h.X.ElementCount(), 2);
  h.Set(h.COMPS, QV_StrSetValue("Water\"Methanol\""), 1);
  EXPECT_DOUBLE_EQ(h.X("Methanol").v(), 2.5);
  EXPECT_EQ(h.X.FindProperty("X(Water)"), water);
  EXPECT_EQ(h.X.Dimensions(), 1);
}

TEST_F(ArrayTest, IntegerAndTwoIndexArrays) {
  Holder h;
  h.SetDims();
  h.Set(h.COMPS, QV_StrSetValue("COAL\"ASH\""), 1);
  h.Set(h.ELEMENTS, QV_StrSetValue("ELEM1\"ELEM2\"ELEM3\""), 2);
  h.Set(h.INTERVALS, QV_IntSetValue(1, 3), 3);

  ASSERT_NE(h.SIZES.Find(3), nullptr);
  EXPECT_STREQ(h.SIZES.Find(3)->Name(), "SIZES(3)");
  EXPECT_EQ(h.SIZES.Find(4), nullptr);
  auto* size = static_cast<QV_LENGTHPARAMETER*>(h.SIZES.Find(1));
  EXPECT_STREQ(size->BaseUnit(), "m");

  QV_Type* cell = h.CAUSR1.Find("COAL", "ELEM2");
  ASSERT_NE(cell, nullptr);
  EXPECT_STREQ(cell->Name(), "CAUSR1(COAL,ELEM2)");
  EXPECT_STREQ(cell->FullName(), "CAUSR1(COAL,ELEM2)");
  EXPECT_EQ(h.CAUSR1.Find("COAL", "ELEM9"), nullptr);
  EXPECT_EQ(h.CAUSR1.Dimensions(), 2);
  EXPECT_EQ(h.CAUSR1.ElementCount(), 6);
  std::vector<std::string> names = ElementNames(h.CAUSR1);
  EXPECT_EQ(names.front(), "CAUSR1(COAL,ELEM1)");  // first index outermost
  EXPECT_EQ(names[3], "CAUSR1(ASH,ELEM1)");

  EXPECT_NE(h.BYCOUNT.Find("ASH", 2), nullptr);
  EXPECT_EQ(h.BYCOUNT.Find("ASH", 0), nullptr);
  EXPECT_STREQ(h.GRID.Find(2, 3)->Name(), "GRID(2,3)");
  EXPECT_EQ(h.GRID.NewElements(), 8);  // (2,3) was there already
  EXPECT_EQ(h.GRID.NewElements(), 0);

  // One-index arrays read an integer set's members as text.
  ArrayS<QV_REALVARIABLE> byText;
  byText.SetDim(h.INTERVALS);
  EXPECT_NE(byText.Find("2"), nullptr);
}

// Elements are found by their indices without regard to case, in constant
// time: an array of many elements is made and searched in about n.
TEST_F(ArrayTest, LargeArraysFindEveryElement) {
  Holder h;
  h.SetDims();
  const int n = 50000;
  h.Set(h.INTERVALS, QV_IntSetValue(1, n), 1);
  EXPECT_EQ(h.SIZES.NewElements(), n);
  int found = 0;
  for (int i = 1; i <= n; ++i) found += h.SIZES.Find(i) == h.SIZES.ElementAt(i - 1);
  EXPECT_EQ(found, n);
  EXPECT_EQ(h.SIZES.Find(n + 1), nullptr);

  h.Set(h.COMPS, QV_StrSetValue("Water\"Oil\"A\"B\"C\"D\"E\"F\"G\""), 2);
  ASSERT_NE(h.X.Find("oil"), nullptr);
  EXPECT_STREQ(h.X.Find("OIL")->Name(), "X(Oil)");
  // Find makes the element; FindProperty only finds one made.
  EXPECT_EQ(h.X.FindProperty("x(WATER)"), nullptr);
  QV_Containable* water = h.X.Find("Water");
  EXPECT_EQ(h.X.FindProperty("x(WATER)"), water);
}

// Elements are kept by position between changes of the sets: a set that
// reorders, shrinks or grows (in either index) must not leave a position
// pointing at another member's element.
TEST_F(ArrayTest, ElementsFollowTheirMembersWhenSetsReorder) {
  Holder h;
  h.SetDims();
  h.Set(h.COMPS, QV_StrSetValue("A\"B\"C\"D\"E\"F\"G\"H\"I\""), 1);
  h.Set(h.ELEMENTS, QV_StrSetValue("E1\"E2\""), 2);
  const std::vector<std::string> members = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
  std::vector<QV_Type*> x, cell;
  for (const auto& m : members) {
    x.push_back(h.X.Find(m.c_str()));
    cell.push_back(h.CAUSR1.Find(m.c_str(), "E2"));
  }
  const struct {
    const char* comps;
    const char* elements;
  } steps[] = {
      {"I\"H\"G\"F\"E\"D\"C\"B\"A\"", "E1\"E2\""},  // reversed
      {"C\"A\"", "E2\"E1\""},                       // shrunk, columns swapped
      {"C\"A\"Z\"B\"", "E2\"E3\"E1\""},             // grown in both
      {"a\"b\"c\"d\"e\"f\"g\"h\"i\"", "e2\""},      // other spelling
  };
  for (const auto& step : steps) {
    h.Set(h.COMPS, QV_StrSetValue(step.comps), 1);
    h.Set(h.ELEMENTS, QV_StrSetValue(step.elements), 2);
    for (int pass = 0; pass < 2; ++pass) {  // the second pass is served by position
      h.SetDims();                          // as a settling does at every round
      for (std::size_t i = 0; i < members.size(); ++i) {
        const bool in = h.COMPS.Contains(members[i].c_str());
        EXPECT_EQ(h.X.Find(members[i].c_str()), in ? x[i] : nullptr) << step.comps << " " << members[i];
        EXPECT_EQ(h.CAUSR1.Find(members[i].c_str(), "E2"), in ? cell[i] : nullptr) << step.comps << " " << members[i];
      }
    }
    for (int i = 0; i < h.X.ElementCount(); ++i)
      EXPECT_EQ(h.X.ElementAt(i), h.X.Find(h.COMPS.v().String(i))) << step.comps;
  }
}

// Sized again over the same sets, an array keeps what it found; over other
// sets it finds by them, and back over the first its elements again.
TEST_F(ArrayTest, SizingOverOtherSetsAndBack) {
  Holder h;
  h.SetDims();
  h.Set(h.COMPS, QV_StrSetValue("A\"B\""), 1);
  h.Set(h.ELEMENTS, QV_StrSetValue("E1\"E2\"E3\""), 2);
  QV_Type* a = h.X.Find("A");
  QV_Type* b = h.X.Find("B");
  h.X.SetDim(h.COMPS);
  EXPECT_EQ(h.X.ElementAt(0), a);
  EXPECT_EQ(h.X.Find("B"), b);

  h.X.SetDim(h.ELEMENTS);
  EXPECT_EQ(h.X.ElementCount(), 3);
  EXPECT_EQ(h.X.Find("A"), nullptr);
  ASSERT_NE(h.X.ElementAt(1), nullptr);
  EXPECT_STREQ(h.X.ElementAt(1)->Name(), "X(E2)");
  EXPECT_EQ(h.X.Find("e2"), h.X.ElementAt(1));

  h.X.SetDim(h.COMPS);
  EXPECT_EQ(h.X.ElementCount(), 2);
  EXPECT_EQ(h.X.ElementAt(1), b);
  EXPECT_EQ(h.X.Find("A"), a);
  EXPECT_EQ(h.X.Find("E2"), nullptr);

  EXPECT_TRUE(h.X.ElementsAreLeaves());
  ArrayS<Inner> models;
  models.SetDim(h.COMPS);
  EXPECT_TRUE(models.ElementsAreLeaves());  // none made yet
  ASSERT_NE(models.ElementAt(0), nullptr);
  EXPECT_FALSE(models.ElementsAreLeaves());

  // Two indices: the second set swapped for another and back.
  h.Set(h.INTERVALS, QV_IntSetValue(1, 3), 3);
  QV_Type* cell = h.CAUSR1.Find("B", "E3");
  h.CAUSR1.SetDim(h.COMPS, h.COMPS);
  EXPECT_EQ(h.CAUSR1.Find("B", "E3"), nullptr);
  EXPECT_STREQ(h.CAUSR1.ElementAt(1)->Name(), "CAUSR1(A,B)");
  h.CAUSR1.SetDim(h.COMPS, h.ELEMENTS);
  EXPECT_EQ(h.CAUSR1.ElementAt(5), cell);
}

// Lookups out of order are remembered by the address of the text asked
// with; a buffer that holds another name at the same address, or the same
// name in other case, must still find by what it holds.
TEST_F(ArrayTest, OutOfOrderLookupsFindWhatTheTextSays) {
  Holder h;
  h.SetDims();
  h.Set(h.COMPS, QV_StrSetValue("A\"B\"C\"D\"E\"F\"G\"H\"I\""), 1);
  std::vector<QV_Type*> x;
  for (const char* m : {"A", "B", "C", "D", "E", "F", "G", "H", "I"}) x.push_back(h.X.Find(m));
  char name[2] = "G";
  for (int pass = 0; pass < 3; ++pass) {
    const struct {
      char text;
      int row;
    } asks[] = {{'G', 6}, {'B', 1}, {'i', 8}, {'E', 4}, {'Z', -1}, {'a', 0}};
    for (const auto& ask : asks) {
      EXPECT_EQ(h.X.Find("E"), x[4]);  // moves the last row found away
      name[0] = ask.text;
      EXPECT_EQ(h.X.Find(name), ask.row < 0 ? nullptr : x[static_cast<std::size_t>(ask.row)]) << ask.text;
    }
  }
}

TEST_F(ArrayTest, ArraysRegisteredLateNameTheirElements) {
  QV_STRINGSET set;
  QV_Value members(QV_StrSetValue("A\""), 0u, 0, 1);
  set.Assign(&members);
  ArrayS<QV_REALVARIABLE> array;
  array.SetDim(set);
  QV_Type* a = array.Find("A");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->Name(), "(A)");
  Holder owner;
  array.AddProperty(&owner, "LATE", nullptr, 0, false);
  EXPECT_STREQ(a->Name(), "LATE(A)");
}

TEST_F(ArrayTest, PortArraysPassDirectionAndExportToTheirElements) {
  QV_Host::Instance().AddList("MAIN")->SetComponents(QV_StrSetValue("N2\""));
  Holder h;
  ArrayS<Port> ports;
  ports.AddProperty(&h, "CONNECTION", "Active connections", 0, false);
  ports.SetDim(h.COMPS);
  h.Set(h.COMPS, QV_StrSetValue("S1\""), 1);
  QV_Type* first = ports.Find("S1");
  ports.SetDirection(4);
  ports.HostPortType(2);
  EXPECT_EQ(first->Direction(), 4);
  EXPECT_EQ(first->HostPortType(), 2);
  EXPECT_TRUE(first->IsToBeExported());

  h.Set(h.COMPS, QV_StrSetValue("S1\"S2\""), 1);
  QV_Type* second = ports.Find("S2");  // made after: takes the same settings
  EXPECT_EQ(second->Direction(), 4);
  EXPECT_EQ(second->HostPortType(), 2);
  ports.UnsetIsToBeExported();
  EXPECT_FALSE(first->IsToBeExported());
  EXPECT_FALSE(second->IsToBeExported());

  EXPECT_EQ(ports.PortCount(false), 2);
  int index = 1;
  EXPECT_EQ(ports.GetPort(index, false), second);
  index = 2;
  EXPECT_EQ(ports.GetPort(index, false), nullptr);

  // An element port reads the component list of the model above the array.
  auto* port = static_cast<Port*>(second);
  port->SetDims();
  EXPECT_EQ(port->Z.ElementCount(), 1);
  EXPECT_STREQ(port->Z.ElementAt(0)->FullName(), "CONNECTION(S2).Z(N2)");
}

}  // namespace
