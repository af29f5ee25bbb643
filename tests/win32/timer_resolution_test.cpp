// The 1 ms timer resolution of the drawing saver: asked for once, given back once and only
// when it was granted, whichever exit path comes first.
#include "host/win32/timer_resolution.h"

#include <gtest/gtest.h>

namespace {

struct PeriodCalls {
  int begins = 0, ends = 0;
  UINT lastPeriod = 0;
  MMRESULT answer = TIMERR_NOERROR;
};
PeriodCalls gCalls;

MMRESULT WINAPI FakeBegin(UINT period) {
  ++gCalls.begins;
  gCalls.lastPeriod = period;
  return gCalls.answer;
}
MMRESULT WINAPI FakeEnd(UINT period) {
  ++gCalls.ends;
  gCalls.lastPeriod = period;
  return TIMERR_NOERROR;
}

class TimerResolutionTest : public testing::Test {
 protected:
  void SetUp() override {
    gCalls = PeriodCalls{};
    gFineTimer = FineTimer{};
    gFineTimer.begin = FakeBegin;
    gFineTimer.end = FakeEnd;
  }
  void TearDown() override { gFineTimer = FineTimer{}; }
};

TEST_F(TimerResolutionTest, RaisedOnceAndRestoredOnceAtOneMillisecond) {
  EXPECT_TRUE(RaiseTimerResolution());
  EXPECT_TRUE(RaiseTimerResolution());  // the saver window made again: no second request
  EXPECT_EQ(gCalls.begins, 1);
  EXPECT_EQ(gCalls.lastPeriod, 1u);
  RestoreTimerResolution();  // the saver window's destruction
  RestoreTimerResolution();  // the end of the message loop
  EXPECT_EQ(gCalls.ends, 1);
  EXPECT_EQ(gCalls.lastPeriod, 1u);
  EXPECT_FALSE(gFineTimer.raised);
}

TEST_F(TimerResolutionTest, ARefusedRequestIsNeverEnded) {
  gCalls.answer = TIMERR_NOCANDO;
  EXPECT_FALSE(RaiseTimerResolution());
  RestoreTimerResolution();
  EXPECT_EQ(gCalls.begins, 1);
  EXPECT_EQ(gCalls.ends, 0);
  RestoreTimerResolution();  // never raised at all
  EXPECT_EQ(gCalls.ends, 0);
}

TEST(TimerResolution, TheSystemGrantsOneMillisecond) {
  gFineTimer = FineTimer{};
  ASSERT_TRUE(RaiseTimerResolution());
  RestoreTimerResolution();
  EXPECT_FALSE(gFineTimer.raised);
}

}  // namespace
