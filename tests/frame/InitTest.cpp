/*
 * Checks how the library takes over the host's sink, handler and service object, and how a dummy
 * handler is put in front of the host's handler. ZDInitialize fills one library-held record and
 * the live pointers; RegisterDummyOptionsHandler then replaces the live handler and remembers the
 * one it displaced. This state is global, so tests reset it before building the order of calls
 * they need.
 */
#include <gtest/gtest.h>

#include "Recording.h"
#include "frame/Init.h"

namespace {

class InitTest : public ::testing::Test {
 protected:
  // Reset on both sides: earlier tests may have left settings behind, and the live pointers would
  // outlast this fixture's sink and handlers.
  void SetUp() override { ResetFrame(); }
  void TearDown() override { ResetFrame(); }

  RecordingSink sink_;
  // Answers -1, the one answer that makes the dummy handler go on to its fallback.
  RecordingHandler host_{-1};
  int service_ = 0;
};

TEST_F(InitTest, AcceptsVersionsOneToThree) {
  // Taken before any initialisation; the same address must hold the settings after every later
  // call.
  DLLInitializationData* copy = GetDLLInitializationData();
  for (int version : {1, 2, 3}) {
    SCOPED_TRACE(version);
    DLLInitializationData record = {version, &sink_, &host_, &service_};
    ASSERT_EQ(ZDInitialize(&record), 1);
    EXPECT_EQ(GetDLLInitializationData(), copy);
    EXPECT_EQ(qv::LiveMessageSink(), &sink_);
    EXPECT_EQ(qv::LiveOptionsHandler(), &host_);
    // Version 1 has no service object, yet its fourth word is copied.
    EXPECT_EQ(qv::LiveServiceObject(), version == 1 ? nullptr : &service_);
    EXPECT_EQ(copy->version, version);
    EXPECT_EQ(copy->sink, &sink_);
    EXPECT_EQ(copy->handler, &host_);
    EXPECT_EQ(copy->service, &service_);
  }
}

TEST_F(InitTest, RefusesOtherVersionsAndKeepsTheLiveSettings) {
  DLLInitializationData good = {3, &sink_, &host_, &service_};
  ASSERT_EQ(ZDInitialize(&good), 1);
  RecordingSink other_sink;
  RecordingHandler other_handler(5);
  for (int version : {0, 4, -1}) {
    SCOPED_TRACE(version);
    // A refused version clears the live service object, so each round installs it afresh;
    // otherwise the null check below could pass on an earlier round's refusal.
    ASSERT_EQ(ZDInitialize(&good), 1);
    DLLInitializationData bad = {version, &other_sink, &other_handler, &service_};
    EXPECT_EQ(ZDInitialize(&bad), 0);
    EXPECT_EQ(qv::LiveMessageSink(), &sink_);
    EXPECT_EQ(qv::LiveOptionsHandler(), &host_);
    EXPECT_EQ(qv::LiveServiceObject(), nullptr);
    EXPECT_EQ(GetDLLInitializationData()->version, 3);
    EXPECT_EQ(GetDLLInitializationData()->sink, &sink_);
  }
  // A null record changes nothing at all.
  ASSERT_EQ(ZDInitialize(&good), 1);
  EXPECT_EQ(ZDInitialize(nullptr), 0);
  EXPECT_EQ(qv::LiveServiceObject(), &service_);
}

TEST_F(InitTest, DummyHandlerBeforeInitialisationMakesAVersionOneRecord) {
  RecordingHandler fallback(-1);
  // Returns 1 when no record existed and one had to be made, 0 when the host had already
  // initialised.
  EXPECT_EQ(RegisterDummyOptionsHandler(&fallback), 1);
  const DLLInitializationData* copy = GetDLLInitializationData();
  EXPECT_EQ(copy->version, 1);
  EXPECT_EQ(copy->sink, nullptr);
  EXPECT_EQ(copy->service, nullptr);
  ASSERT_NE(copy->handler, nullptr);
  EXPECT_NE(copy->handler, &fallback);
  EXPECT_EQ(qv::LiveOptionsHandler(), copy->handler);
}

TEST_F(InitTest, DummyHandlerAfterInitialisationKeepsTheVersion) {
  DLLInitializationData record = {2, &sink_, &host_, nullptr};
  ASSERT_EQ(ZDInitialize(&record), 1);
  EXPECT_EQ(RegisterDummyOptionsHandler(nullptr), 0);
  EXPECT_EQ(GetDLLInitializationData()->version, 2);
  EXPECT_NE(qv::LiveOptionsHandler(), &host_);
  // The library's record changes along with the live pointer. The caller's own record still names
  // host_, which is why passing it again restores that handler.
  EXPECT_EQ(GetDLLInitializationData()->handler, qv::LiveOptionsHandler());

  // A later ZDInitialize puts the host's handler back.
  ASSERT_EQ(ZDInitialize(&record), 1);
  EXPECT_EQ(qv::LiveOptionsHandler(), &host_);
}

// The dummy handler asks the handler it replaced, then the fallback.
TEST_F(InitTest, DummyHandlerDelegates) {
  struct Case {
    int previous;  // 0: none
    int fallback;  // 0: none
    int expected;
    int previous_calls;
    int fallback_calls;
  };
  // In {-1, 7, 7, 1, 1} the previous handler answers -1, so the fallback is asked and its 7 is
  // returned, one call each.
  const Case cases[] = {
      {0, 0, -1, 0, 0},    // nobody to ask
      {-2, 9, -2, 1, 0},   // any answer but -1 counts
      {-1, -1, -1, 1, 1},  // the fallback's -1 is returned
      {-1, 7, 7, 1, 1},   {0, 4, 4, 0, 1}, {6, 0, 6, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.previous << " " << c.fallback);
    // The handlers are locals of one round. Without the reset, the {0, 4} row would still find the
    // previous handler of an earlier round.
    ResetFrame();
    RecordingHandler previous(c.previous);
    RecordingHandler fallback(c.fallback);
    if (c.previous != 0) {
      DLLInitializationData record = {3, nullptr, &previous, nullptr};
      ASSERT_EQ(ZDInitialize(&record), 1);
    }
    RegisterDummyOptionsHandler(c.fallback != 0 ? &fallback : nullptr);
    int answer = 0;
    int pair[2] = {0, 0};
    char* text = nullptr;
    EXPECT_EQ(qv::LiveOptionsHandler()->Request(12, &answer, pair, &text), c.expected);
    EXPECT_EQ(previous.calls, c.previous_calls);
    EXPECT_EQ(fallback.calls, c.fallback_calls);
    // When both were asked, the fallback is the one inspected; in the {0, 0} row neither was, and
    // the argument checks are skipped.
    RecordingHandler& asked = c.fallback_calls != 0 ? fallback : previous;
    if (asked.calls != 0) {
      EXPECT_EQ(asked.last_code, 12);
      // Addresses are compared, so the caller's own pointers must be passed through, not copies of
      // what they point to.
      EXPECT_EQ(asked.last_answer, &answer);
      EXPECT_EQ(asked.last_pair, pair);
      EXPECT_EQ(asked.last_text, &text);
    }
  }
}

// Registering again while the dummy handler is live must not make it its own
// previous handler (which would recurse without end).
TEST_F(InitTest, RepeatedRegistrationKeepsThePreviousHandler) {
  DLLInitializationData record = {3, nullptr, &host_, nullptr};
  ASSERT_EQ(ZDInitialize(&record), 1);
  RecordingHandler first(1);
  RecordingHandler second(2);
  EXPECT_EQ(RegisterDummyOptionsHandler(&first), 0);
  OptionsHandler* dummy = qv::LiveOptionsHandler();
  EXPECT_EQ(RegisterDummyOptionsHandler(&second), 0);
  EXPECT_EQ(qv::LiveOptionsHandler(), dummy);

  int answer = 0;
  // host_ is still the previous handler and answers -1, so the request moves on to second, which
  // has replaced first as the fallback.
  EXPECT_EQ(dummy->Request(3, &answer, nullptr, nullptr), 2);
  EXPECT_EQ(host_.calls, 1);
  EXPECT_EQ(first.calls, 0);
  EXPECT_EQ(second.calls, 1);

  // Without a host handler the repeated dummy ends at its fallback.
  ResetFrame();
  EXPECT_EQ(RegisterDummyOptionsHandler(nullptr), 1);
  EXPECT_EQ(RegisterDummyOptionsHandler(nullptr), 0);
  EXPECT_EQ(qv::LiveOptionsHandler()->Request(3, &answer, nullptr, nullptr), -1);

  // The same when the host hands the dummy handler back through ZDInitialize.
  ResetFrame();
  RegisterDummyOptionsHandler(&first);
  // This copy names the dummy itself as the host's handler, so the next registration must not take
  // it as the previous one. With the fallback now null, nobody is left to ask and the answer is
  // -1.
  DLLInitializationData copy = *GetDLLInitializationData();
  ASSERT_EQ(ZDInitialize(&copy), 1);
  RegisterDummyOptionsHandler(nullptr);
  EXPECT_EQ(qv::LiveOptionsHandler()->Request(3, &answer, nullptr, nullptr), -1);
}

}  // namespace
