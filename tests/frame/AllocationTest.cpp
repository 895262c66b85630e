/*
 * Checks that objects made by the library come from the host's allocator while the program's own
 * allocations do not. The counts are shared by the whole process, so each test saves one first and
 * compares against it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Recording.h"
#include "frame/Allocation.h"
#include "frame/JtPrint.h"
#include "orvexp/Memory.h"

namespace {

struct Counted {
  explicit Counted(int v) : value(v) { ++constructed; }
  ~Counted() { ++destroyed; }
  int value;
  static int constructed;
  static int destroyed;
};
int Counted::constructed = 0;
int Counted::destroyed = 0;

class AllocationTest : public ::testing::Test {
 protected:
  // The refusal setting is global and would otherwise carry over into the next test.
  void TearDown() override { orvexp::FailAllocations(0, 0); }
};

TEST_F(AllocationTest, NewTakesItsBlockFromTheHost) {
  long live = orvexp::LiveBlocks();
  Counted* object = qv::New<Counted>(5);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->value, 5);
  EXPECT_EQ(orvexp::LiveBlocks(), live + 1);
  // The object sits in a host block, so it is destroyed by hand before MyFree gives the block
  // back.
  object->~Counted();
  MyFree(object);
  EXPECT_EQ(orvexp::LiveBlocks(), live);
}

TEST_F(AllocationTest, RefusedBlockConstructsNothing) {
  int constructed = Counted::constructed;
  orvexp::FailAllocations(0, 1);
  EXPECT_EQ(qv::New<Counted>(5), nullptr);
  EXPECT_EQ(Counted::constructed, constructed);
}

// The library's operators serve the library: its own allocations reach the
// host allocator, while this program's allocations do not.
TEST_F(AllocationTest, OperatorsServeOnlyTheLibrary) {
  long calls = orvexp::AllocationCalls();
  std::unique_ptr<int> mine(new int(3));
  std::string text(1000, 'x');
  EXPECT_EQ(orvexp::AllocationCalls(), calls);

  // A conversion longer than any before grows the formatter's buffer.
  RecordingSink sink;
  DLLInitializationData record = {3, &sink, nullptr, nullptr};
  ASSERT_EQ(ZDInitialize(&record), 1);
  // Sized from the current capacity, so the buffer must grow whatever length earlier calls left it
  // at.
  std::string longer(qv::JtPrintBufferCapacity() + 1000, 'y');
  JtPrint(0, "%s", longer.c_str());
  ResetFrame();
  EXPECT_GT(orvexp::AllocationCalls(), calls);
  EXPECT_EQ(sink.Joined(), longer);
}

}  // namespace
