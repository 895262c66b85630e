// The host allocator: counters, fault injection, and a model tree that gives
// back everything it took.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Fixtures.h"

namespace {

using namespace platform_test;

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { QV_Host::Instance().Reset(); }
  void TearDown() override {
    orvexp::FailAllocations(0, 0);
    orvexp::FailAllocationsOfSize(0, 0);
    QV_Host::Instance().Reset();
  }
};

TEST_F(MemoryTest, CountsBlocksAndCalls) {
  long live = orvexp::LiveBlocks();
  long calls = orvexp::AllocationCalls();
  void* a = MyAllocate(16);
  void* b = MyAllocate(0);  // a usable, distinct block
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(orvexp::LiveBlocks(), live + 2);
  EXPECT_EQ(orvexp::AllocationCalls(), calls + 2);
  MyFree(a);
  MyFree(b);
  MyFree(nullptr);
  EXPECT_EQ(orvexp::LiveBlocks(), live);
}

// A block of a line or more starts on a line where the platform allows it,
// and every block is one that free takes back: a module whose inline code
// releases what another module allocated must not corrupt the heap (the
// sanitizer build reports a block free does not own).
TEST_F(MemoryTest, BlocksAreLineAlignedAndFreeTakesThemBack) {
  for (std::size_t size : {1u, 48u, 64u, 160u, 4096u}) {
    void* block = MyAllocate(size);
    ASSERT_NE(block, nullptr) << size;
    if (size >= 64 && !QV_WINDOWS) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u) << size;
    }
    std::memset(block, 0xA5, size);
    std::free(block);  // not MyFree: the counter stays one up, the heap whole
  }
}

TEST_F(MemoryTest, FaultInjectionAfterSkippingAndBySize) {
  orvexp::FailAllocations(1, 2);
  void* first = MyAllocate(8);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(MyAllocate(8), nullptr);
  EXPECT_EQ(MyAllocate(8), nullptr);
  void* after = MyAllocate(8);
  EXPECT_NE(after, nullptr);
  MyFree(first);
  MyFree(after);

  orvexp::FailAllocationsOfSize(sizeof(QV_REALVARIABLE), 1);
  void* other = MyAllocate(sizeof(QV_REALVARIABLE) + 1);
  EXPECT_NE(other, nullptr);
  MyFree(other);
  // Class allocation yields null and constructs nothing.
  QV_REALVARIABLE* refused = new QV_REALVARIABLE(true);
  EXPECT_EQ(refused, nullptr);
  QV_REALVARIABLE* made = new QV_REALVARIABLE(true);
  ASSERT_NE(made, nullptr);
  delete made;
}

TEST_F(MemoryTest, ArrayWithRefusedElementsAnswersNull) {
  QV_STRINGSET set;
  QV_Value members(QV_StrSetValue("A\"B\""), 0u, 0, 1);
  set.Assign(&members);
  ArrayS<QV_REALVARIABLE> array;
  array.SetDim(set);
  orvexp::FailAllocationsOfSize(sizeof(QV_REALVARIABLE), 1);
  EXPECT_EQ(array.Find("A"), nullptr);
  EXPECT_NE(array.Find("A"), nullptr);  // made on the next use
  EXPECT_EQ(array.ElementCount(), 2);
}

class Plant : public QV_GENERICMODEL {
 public:
  Plant() : QV_GENERICMODEL(false) {
    QV_GENERICMODEL::Construct();
    GLOBALPROPMODE.AddProperty(this, "GLOBALPROPMODE", nullptr, 0, false);
    FEED.AddProperty(this, "FEED", nullptr, 4, false);
    PORTS.AddProperty(this, "PORTS", nullptr, 0, false);
    HOLDER.AddProperty(this, "HOLDER", nullptr, 0, false);
  }
  void SetDims() override {
    FEED.SetDims();
    PORTS.SetDim(*ComponentList());
    QV_GENERICMODEL::SetDims();
  }
  Global<QV_STRINGPARAMETER> GLOBALPROPMODE;
  Port FEED{true};
  ArrayS<Port> PORTS;
  Virtual<Inner> HOLDER;
};

TEST_F(MemoryTest, DestroyingAModelTreeReleasesEverything) {
  QV_Host::Instance().AddList("MAIN")->SetComponents(QV_StrSetValue("A\"B\"C\""));
  long start = orvexp::LiveBlocks();
  Plant* plant = new Plant;
  ASSERT_NE(plant, nullptr);
  plant->AddRef();
  plant->SetDims();
  for (int i = 0; i < plant->PORTS.ElementCount(); ++i) {
    auto* port = static_cast<Port*>(plant->PORTS.ElementAt(i));
    port->SetDims();
    port->Z.NewElements();
  }
  plant->FEED.Z.NewElements();
  (*plant->HOLDER).H.SetCurrentValue(1.0);
  ASSERT_NE(plant->GLOBALPROPMODE.GlobalLink(), nullptr);
  EXPECT_EQ(orvexp::LiveBlocks(), start + 18);  // plant, 3 + 9 + 3 port parts, holder, global

  EXPECT_EQ(plant->Release(), 0u);  // the last reference deletes the tree
  QV_Host::Instance().Reset();      // and the host lets go of the global
  EXPECT_EQ(orvexp::LiveBlocks(), start);
}

TEST_F(MemoryTest, ReleaseOnlyGivesBackHeldReferences) {
  QV_REALVARIABLE member;
  EXPECT_EQ(member.Release(), 0u);  // nothing held: nothing deleted
  auto* p = new QV_REALPARAMETER(true);
  void* out = nullptr;
  EXPECT_EQ(p->QueryInterface(nullptr, &out), 0);
  EXPECT_EQ(out, p);
  EXPECT_EQ(p->RefCount(), 1u);
  EXPECT_EQ(p->AddRef(), 2u);
  EXPECT_EQ(p->Release(), 1u);
  EXPECT_EQ(p->Release(), 0u);
}

}  // namespace
