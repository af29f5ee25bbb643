#include "host/frame_clock.h"

#include <gtest/gtest.h>

#include "host/frame_driver.h"
#include "host/saver_window.h"
#include "rain/strand_field.h"
#include "unit/fakes.h"

namespace {

class FrameClockTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    gFrameDriver = FrameDriver{};
    gFrameTimes = FrameTimes{};
  }
};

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

TEST(FlatViewTest, ColumnCountFollowsTheFloatGlyphSize) {
  const std::pair<int, int> cases[] = {{10, 139}, {14, 99}, {20, 69}, {25, 56},
                                       {28, 49},  {35, 40}, {40, 34}};
  for (auto [glyphSize, columns] : cases) {
    EXPECT_EQ(StrandColumnCount(static_cast<float>(glyphSize / 100.0)), columns) << glyphSize;
  }
  const float g = static_cast<float>(20 / 100.0);
  EXPECT_NEAR(1024 / (2.0 * StrandColumnCount(g) * g), 37.1, 0.01);
}

TEST(DrawingAreaTest, FullScreenTakesThePrimaryMonitor) {
  // Secondary monitor left of the primary; the saver window covers the virtual screen.
  const std::vector<MonitorDescription> monitors = {
      {{-1280, 0, 0, 1024}, false}, {{0, 0, 1920, 1080}, true}};
  DrawingArea a = ChooseFullScreenArea(1920, 1080, monitors, true, -1280, 0);
  EXPECT_EQ(a.x, 1280);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(a.width, 1920);
  EXPECT_EQ(a.height, 1080);
  a = ChooseFullScreenArea(1920, 1080, monitors, false, -1280, 0);
  EXPECT_EQ(a.x, 0);  // conversion failed: screen coordinates stay
  a = ChooseFullScreenArea(800, 600, {}, true, 0, 0);
  EXPECT_EQ(a.width, 800);
  EXPECT_EQ(a.height, 600);
  const DrawingArea v = VirtualScreenArea(-1280, 0, 3200, 1080, true, -1280, 0);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.width, 3200);
}

}  // namespace
