// The burn-in guard over a night: 12 hours of real frames, one a minute on a scripted clock and
// calendar, the clock and the banner on, pictures off (the clock at its steadiest), a font of
// filled squares so that the text lights every pixel it covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/scripted_time.h"
#include "overlay/burn_in_guard.h"
#include "render/render_fixture.h"
#include "settings/saver_settings.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kMinutes = 12 * 60;
// Half past the second, so that no field of the clock shows its glitch.
const CalendarTime evening = CalendarAt(2026, 11, 21, 20, 0, 0, 500);

struct Night {
  double bandShare;  // of the clock's own place, lit on average over the samples
  int longestRun;    // minutes a pixel stayed lit in a row, anywhere on the screen
};

class BurnInRenderTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    Configure();
  }

  // The clock over a thin rain, no pictures, on the evening the nights start; again after a
  // Restart, which forgets the settings.
  void Configure() {
    resources.UseOverlayBitmaps(false);
    gSettings.wantPics = 0;
    gSettings.numLines = 100;
    gSettings.showClock = 1;
    calendar.now = evening;
  }

  Night RunNight(bool guard) {
    gSettings.burnInGuard = guard ? 1 : 0;
    if (!Start(kWidth, kHeight)) return Night{};
    step = 0.1;
    PaintSceneTime(12.0);  // the clock at its full opacity
    const OverlayBox band = ClockBox();
    const int left = static_cast<int>(band.left * kWidth / 1024.0);
    const int right = static_cast<int>(band.right * kWidth / 1024.0);
    const int top = static_cast<int>((768.0 - band.top) * kHeight / 768.0);
    const int bottom = static_cast<int>((768.0 - band.bottom) * kHeight / 768.0);
    std::vector<int> run(static_cast<size_t>(kWidth) * kHeight, 0);
    Night night{0.0, 0};
    long long bandLit = 0;
    step = 60.0;
    for (int minute = 1; minute <= kMinutes; ++minute) {
      calendar.now = AdvanceCalendar(evening, minute * 60000LL);
      Paint(1);
      const std::vector<uint8_t> pixels = Pixels();
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const size_t i = static_cast<size_t>(y) * kWidth + x;
          const bool lit = pixels[i * 4 + 1] > 40;
          run[i] = lit ? run[i] + 1 : 0;
          night.longestRun = std::max(night.longestRun, run[i]);
          if (lit && x >= left && x < right && y >= top && y < bottom) ++bandLit;
        }
      }
    }
    night.bandShare = static_cast<double>(bandLit) /
                      (static_cast<double>(right - left) * (bottom - top) * kMinutes);
    return night;
  }
};

TEST_F(BurnInRenderTest, TheGuardedClockLightsItsPlaceSeldomAndNoPixelForLong) {
  const Night guarded = RunNight(true);
  std::printf("guarded: the clock's place lit %.1f %% of the time, a pixel %d minutes at most\n",
              100.0 * guarded.bandShare, guarded.longestRun);
  EXPECT_LE(guarded.bandShare, 0.10);
  EXPECT_LT(guarded.longestRun, 10);
}

TEST_F(BurnInRenderTest, AnUnguardedClockBurnsIn) {
  // Without the guard the same night fails both measures: they see what they are meant to.
  const Night still = RunNight(false);
  std::printf("unguarded: the clock's place lit %.1f %% of the time, a pixel %d minutes at most\n",
              100.0 * still.bandShare, still.longestRun);
  EXPECT_GT(still.bandShare, 0.10);
  EXPECT_GE(still.longestRun, 10);
}

TEST_F(BurnInRenderTest, NothingMovesInTheFirstMinute) {
  // The same run with the guard on and off: every frame alike up to the minute, then not. The
  // guard's minute is one of overlay passes, which start after the start-up's six paints (3 s).
  std::vector<std::vector<uint8_t>> frames[2];
  for (int guard = 0; guard < 2; ++guard) {
    Restart();
    Configure();
    gSettings.burnInGuard = static_cast<uint8_t>(guard);
    ASSERT_TRUE(Start(kWidth, kHeight));
    step = 0.5;
    for (int paint = 0; paint < 140; ++paint) {
      Paint(1);
      frames[guard].push_back(Pixels());
    }
  }
  for (size_t f = 0; f < frames[0].size(); ++f) {
    const bool alike = frames[0][f] == frames[1][f];
    if ((f + 1) * 0.5 < 60.0) {
      ASSERT_TRUE(alike) << "paint " << f + 1;
    } else if ((f + 1) * 0.5 >= 64.0) {
      EXPECT_FALSE(alike) << "paint " << f + 1;
    }
  }
}

}  // namespace
