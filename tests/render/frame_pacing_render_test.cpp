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
    gSettings.softwareSavings = 0;  // the tests' Mesa is a software renderer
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

// The rate follows the power source, the refresh rate and the display: the table of every
// {mains, battery, battery saver} x "MaxFPS" {0, 40, 240} x refresh {60, 144} x display
// {on, off}, "Battery FPS" at its default of 20, each combination driven for 10 s of the host
// loop with cheap frames.
TEST_F(FramePacingTest, TheRateIsTheLeastOfTheLimitsAndNoneWhileTheDisplayIsOff) {
  const PowerSource sources[] = {PowerSource::Mains, PowerSource::Battery,
                                 PowerSource::BatterySaver};
  const int maxFpsValues[] = {0, 40, 240};
  const int refreshRates[] = {60, 144};
  // Frames in 10 s with the display on, by source, "MaxFPS" and refresh rate.
  const int expected[3][3][2] = {
      {{600, 1440}, {400, 400}, {600, 1440}},  // mains: MaxFPS and the refresh rate
      {{200, 200}, {200, 200}, {200, 200}},    // battery: "Battery FPS"
      {{200, 200}, {200, 200}, {200, 200}},    // battery saver: the same
  };
  for (int source = 0; source < 3; ++source) {
    for (int fps = 0; fps < 3; ++fps) {
      for (int refresh = 0; refresh < 2; ++refresh) {
        for (bool displayOn : {true, false}) {
          SCOPED_TRACE(testing::Message()
                       << "source " << source << ", MaxFPS " << maxFpsValues[fps] << ", refresh "
                       << refreshRates[refresh] << ", display " << displayOn);
          TearDown();
          SetUp();
          gSettings.maxFps = maxFpsValues[fps];
          ASSERT_EQ(gSettings.batteryFps, 20);  // the default
          SetSaverPower(SaverPower{sources[source], displayOn, refreshRates[refresh]});
          ASSERT_TRUE(Start(64, 48));
          const Run run = Drive(10.0, [](int) { return 0.0005; });
          if (displayOn) {
            EXPECT_NEAR(run.frames, expected[source][fps][refresh], 1);
          } else {
            // Nothing drawn, and the loop wakes once a second to look at the display again.
            EXPECT_EQ(run.frames, 0);
            EXPECT_LE(run.waits, 11);
          }
        }
      }
    }
  }
}

TEST_F(FramePacingTest, OtherLimitsAndTheirOrder) {
  struct Case {
    const char* what;
    PowerSource source;
    int maxFps, batteryFps, refresh;
    bool preview, softwareSavings;
    int frames;  // in 10 s
  };
  const Case cases[] = {
      {"battery, no battery limit", PowerSource::Battery, 40, 0, 60, false, false, 400},
      {"a battery limit above MaxFPS", PowerSource::Battery, 25, 50, 144, false, false, 250},
      {"a battery limit above the refresh rate", PowerSource::Battery, 0, 100, 60, false, false,
       600},
      {"software renderer", PowerSource::Mains, 40, 20, 60, false, true, 300},
      {"software renderer under a lower MaxFPS", PowerSource::Mains, 24, 20, 60, false, true, 240},
      {"software renderer on battery", PowerSource::Battery, 40, 20, 60, false, true, 200},
      {"preview", PowerSource::Mains, 40, 20, 60, true, false, 150},
      {"preview on battery", PowerSource::Battery, 40, 20, 60, true, false, 150},
      {"preview, battery limit below", PowerSource::Battery, 40, 10, 60, true, false, 100},
      {"refresh rate unknown", PowerSource::Mains, 0, 20, 0, false, false, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    gSettings.maxFps = c.maxFps;
    gSettings.batteryFps = c.batteryFps;
    gSettings.softwareSavings = c.softwareSavings ? 1 : 0;
    previewMode = c.preview;
    SetSaverPower(SaverPower{c.source, true, c.refresh});
    ASSERT_TRUE(Start(64, 48));
    EXPECT_NEAR(Drive(10.0, [](int) { return 0.0005; }).frames, c.frames, 1);
  }
}

TEST_F(FramePacingTest, ChangesTakeEffectAtTheNextWait) {
  gSettings.maxFps = 40;
  ASSERT_TRUE(Start(64, 48));
  const auto cheap = [](int) { return 0.001; };
  EXPECT_NEAR(Drive(5.0, cheap).frames, 200, 1);
  SetSaverPower(SaverPower{PowerSource::Battery, true, 60});  // unplugged
  EXPECT_NEAR(Drive(5.0, cheap).frames, 100, 1);
  SetSaverPower(SaverPower{PowerSource::Battery, false, 60});  // the display went off
  EXPECT_EQ(Drive(5.0, cheap).frames, 0);
  // Back on: the first frame at once, then the battery's rate.
  SetSaverPower(SaverPower{PowerSource::Battery, true, 60});
  const double before = Now();
  const Run back = Drive(0.001, cheap);
  EXPECT_EQ(back.frames, 1);
  EXPECT_LT(Now() - before, 0.01);
  EXPECT_NEAR(Drive(5.0, cheap).frames, 100, 1);
  SetSaverPower(SaverPower{PowerSource::Mains, true, 60});  // plugged in again
  EXPECT_NEAR(Drive(5.0, cheap).frames, 200, 1);
}

TEST_F(FramePacingTest, BlankAfterMinutesDrawsOneBlackFrameASecond) {
  gSettings.maxFps = 40;
  gSettings.blankAfterMinutes = 1;
  gSettings.backgroundColor = ColorF{0.2f, 0.3f, 0.4f, 1.0f};  // not black, so black shows
  ASSERT_TRUE(Start(64, 48));
  const auto notBlack = [this] {
    const std::vector<uint8_t> pixels = Pixels();
    int count = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
      count += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0 ? 1 : 0;
    }
    return count;
  };
  const auto cheap = [](int) { return 0.001; };
  EXPECT_NEAR(Drive(59.0, cheap).frames, 59 * 40, 2);
  EXPECT_FALSE(SaverBlanked());
  EXPECT_EQ(notBlack(), 64 * 48);
  EXPECT_NEAR(Drive(11.0, cheap).frames, 40 + 10, 2);  // a second more of rain, then 1 a second
  EXPECT_TRUE(SaverBlanked());
  EXPECT_EQ(notBlack(), 0);
}

TEST_F(FramePacingTest, ThePreviewNeverBlanks) {
  gSettings.maxFps = 40;
  gSettings.blankAfterMinutes = 1;
  previewMode = true;
  ASSERT_TRUE(Start(64, 48));
  EXPECT_NEAR(Drive(70.0, [](int) { return 0.001; }).frames, 70 * 15, 2);
  EXPECT_FALSE(SaverBlanked());
}

}  // namespace
