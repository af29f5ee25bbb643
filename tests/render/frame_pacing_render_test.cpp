// "MaxFPS" over scripted runs of the real frame driver: a host loop as both programs run it (ask
// the core how long to wait, wait, draw), its waits and frame costs moved on a scripted clock.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/frame_times.h"
#include "host/saver_core.h"
#include "render/render_fixture.h"
#include "settings/saver_settings.h"

namespace {

class FramePacingTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    gSettings.numLines = 100;
  }

  // At least one tick: a real clock always moves on while the loop turns.
  void Move(double seconds) {
    const int64_t moved = std::llround(seconds * static_cast<double>(ticks.frequency));
    ticks.counter += moved > 0 ? moved : 1;
  }
  double Now() const { return static_cast<double>(ticks.counter) / ticks.frequency; }

  struct Run {
    int frames = 0;
    int waits = 0;
    double longestWait = 0.0;
    std::vector<double> elapsed;  // gFrameTimes.frameElapsed of every frame
  };

  // `seconds` of the host loop. A frame costs frameCost(n) seconds for the n-th frame; a wait
  // lasts the time asked times `oversleep` (a late wake-up), each wait one turn of the loop.
  template <typename Cost>
  Run Drive(double seconds, Cost frameCost, double oversleep = 1.0) {
    Run run;
    const int swapsBefore = swapCounter.swaps;
    const double end = Now() + seconds;
    while (Now() < end) {
      const double wait = SaverFrameWait();
      if (wait > 0.0) {
        ++run.waits;
        run.longestWait = std::fmax(run.longestWait, wait);
        Move(wait * oversleep);
        continue;
      }
      RunSaverFrame();
      run.elapsed.push_back(gFrameTimes.frameElapsed);
      Move(frameCost(run.frames));
      ++run.frames;
    }
    EXPECT_EQ(swapCounter.swaps - swapsBefore, run.frames);
    return run;
  }
};

TEST_F(FramePacingTest, TheLimitHoldsWhateverAFrameCosts) {
  struct Case {
    int maxFps;
    double frameCost;  // seconds
    double oversleep;  // a wait's real length over the time asked
    int frames;        // in 10 s, within 1
  };
  const Case cases[] = {
      {40, 0.005, 1.0, 400},  // cheap frames: the limit
      {30, 0.020, 1.0, 300},
      {40, 0.005, 1.3, 400},  // waits that end late: the rate still holds on average
      {60, 0.001, 1.0, 600},
      {0, 0.005, 1.0, 2000},      // no limit: as fast as frames go
      {40, 0.050, 1.0, 200},      // frames slower than the limit: one after the other, no wait
      {5000, 0.0001, 1.0, 2400},  // the range's top: 240 a second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "MaxFPS " << c.maxFps << ", frames of " << c.frameCost
                                    << " s, oversleep " << c.oversleep);
    TearDown();
    SetUp();
    gSettings.maxFps = c.maxFps;
    ASSERT_TRUE(Start(64, 48));
    const Run run = Drive(
        10.0, [&](int) { return c.frameCost; }, c.oversleep);
    EXPECT_NEAR(run.frames, c.frames, 1);
    if (c.maxFps == 0 || c.frameCost >= 1.0 / c.maxFps) { EXPECT_EQ(run.waits, 0); }
    // Never a wait longer than one frame's interval.
    if (c.maxFps > 0) { EXPECT_LE(run.longestWait, 1.0 / std::fmin(c.maxFps, 240) + 1e-9); }
  }
}

TEST_F(FramePacingTest, AfterAStallFramesResumeAtTheLimitAndTheSceneSeesTheTimeThatPassed) {
  gSettings.maxFps = 30;
  ASSERT_TRUE(Start(64, 48));
  // A 2 s stall at frame 100 (the machine busy, the process stopped).
  const Run run = Drive(10.0, [](int n) { return n == 100 ? 2.0 : 0.004; });
  EXPECT_NEAR(run.frames, 30 * 8 + 1, 2);  // no burst to catch up on the lost 2 s
  ASSERT_GT(run.elapsed.size(), 110u);
  EXPECT_NEAR(run.elapsed[101], 2.0, 1e-6);  // the frame after the stall: the real time
  for (size_t i = 102; i < run.elapsed.size(); ++i) {
    EXPECT_NEAR(run.elapsed[i], 1.0 / 30, 1e-5) << "frame " << i;
  }
  // Animation follows elapsed time, so the limit does not change the look: scene time is the
  // clock's time since the start-up ended, with frame steps of at most kMaxFrameStep.
  EXPECT_GT(gFrameTimes.sceneTime, 7.5);
}

}  // namespace
