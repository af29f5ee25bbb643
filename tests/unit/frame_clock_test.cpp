#include "host/frame_clock.h"

#include <gtest/gtest.h>

#include "host/frame_driver.h"
#include "unit/fakes.h"

namespace {

class FrameClockTest : public CoreTest {};

TEST_F(FrameClockTest, CounterSourceReadsSecondsSinceStart) {
  ticks.frequency = 1000000;
  ticks.counter = 5000000;
  StartFrameClock();
  EXPECT_TRUE(gFrameClock.usesCounter);
  ticks.counter += 250000;
  EXPECT_DOUBLE_EQ(ReadFrameClock(), 0.25);
}

TEST_F(FrameClockTest, MillisecondSourceStepsByOneMillisecondAndSurvivesTheWrap) {
  ticks.hasCounter = false;
  ticks.milliseconds = 0xFFFFFFF0u;
  StartFrameClock();
  EXPECT_FALSE(gFrameClock.usesCounter);
  EXPECT_EQ(gFrameClock.frequency, 1000);
  EXPECT_EQ(gFrameClock.secondsPerTick, static_cast<double>(0.001f));
  ticks.milliseconds += 1;
  EXPECT_DOUBLE_EQ(ReadFrameClock(), static_cast<double>(0.001f));
  ticks.milliseconds = 0x10;  // past the wrap: 32 ms later
  EXPECT_DOUBLE_EQ(ReadFrameClock(), 32 * static_cast<double>(0.001f));
}

TEST_F(FrameClockTest, FrameStepIsClampedAtOneTenthButElapsedIsNot) {
  struct Case {
    double now;
    double elapsed;
    double step;
  };
  const Case cases[] = {
      {0.05, 0.05, 0.05},  // first paint: time since the clock started
      {0.15, 0.1, 0.1},    // exactly 0.1 passes unchanged
      {0.40, 0.25, 0.1},
      {0.39, -0.01, -0.01},  // no lower bound
  };
  double scene = 0.0;
  for (const Case& c : cases) {
    AdvanceFrameTimes(c.now);
    EXPECT_NEAR(gFrameTimes.frameElapsed, c.elapsed, 1e-12) << c.now;
    EXPECT_NEAR(gFrameTimes.frameStep, c.step, 1e-12) << c.now;
    scene += gFrameTimes.frameStep;
    EXPECT_DOUBLE_EQ(gFrameTimes.sceneTime, scene);
  }
}

}  // namespace
