#include "overlay/burn_in_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "unit/fakes.h"

namespace {

using BurnInGuardTest = CoreTest;

struct Place {
  double x, y;  // pixels
};

struct Size {
  int width, height;
};

// Twelve hours in steps of 0.5 s: the shifts in pixels at every step.
struct Night {
  std::vector<Place> clock;
  std::vector<Place> banner;
};

constexpr double kStep = 0.5;
constexpr int kStepsAMinute = 120;

Night RunNight(Size size) {
  gBurnInGuard = BurnInGuard{};
  Night night;
  const OverlayBox banner = BannerBox(26);
  for (int i = 1; i <= 12 * 60 * kStepsAMinute; ++i) {
    const GuardShift s = StepBurnInGuard(kStep, size.width, size.height, ClockBox(), banner);
    night.clock.push_back(Place{s.clockX * size.width / 1024.0, s.clockY * size.height / 768.0});
    night.banner.push_back(Place{s.bannerX * size.width / 1024.0, s.bannerY * size.height / 768.0});
  }
  return night;
}

double Distance(Place a, Place b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST_F(BurnInGuardTest, ShiftsOnceAMinuteByGlidesOfTwoSeconds) {
  const Size size{1024, 768};
  const Night night = RunNight(size);
  // Nothing moves in the first minute.
  for (int i = 0; i < kStepsAMinute - 1; ++i) {
    ASSERT_EQ(night.clock[i].x, 0.0) << i;
    ASSERT_EQ(night.clock[i].y, 0.0) << i;
    ASSERT_EQ(night.banner[i].y, 0.0) << i;
  }
  int baseChanges = 0;
  int sinceBase = 0;
  for (int minute = 1; minute < 12 * 60; ++minute) {
    const int mark = minute * kStepsAMinute - 1;  // the step that ends at the minute
    const Place before = night.clock[mark];
    const Place midway = night.clock[mark + 2];  // 1 s into the glide
    const Place settled = night.clock[mark + 4];
    // Still from 2 s after the mark to the next one.
    for (int i = mark + 4; i < mark + kStepsAMinute; ++i) {
      ASSERT_EQ(night.clock[i].x, settled.x) << minute;
      ASSERT_EQ(night.banner[i].y, night.banner[mark + 4].y) << minute;
    }
    // A glide, not a jump: halfway there after half of it.
    if (Distance(before, settled) > 0.5) {
      EXPECT_NEAR(Distance(before, midway), Distance(before, settled) / 2, 0.05) << minute;
    }
    const bool newBase = Distance(before, settled) > 0.015 * size.height + 1e-9;
    if (newBase) {
      ++baseChanges;
      sinceBase = 0;
    } else {
      ++sinceBase;
    }
    ASSERT_LT(sinceBase, 10) << "no new place for 10 minutes, at minute " << minute;
    if (!newBase) {
      EXPECT_LE(Distance(night.banner[mark], night.banner[mark + 4]), 0.015 * size.height + 1e-9)
          << minute;
    }
  }
  EXPECT_GE(baseChanges, 12 * 60 / 10);
}

TEST_F(BurnInGuardTest, StaysTenPixelsInsideEveryEdgeItIsNotAlreadyNear) {
  for (const Size size : {Size{320, 240}, Size{1920, 1080}, Size{800, 1280}, Size{3840, 600}}) {
    const Night night = RunNight(size);
    const OverlayBox c = ClockBox();
    const OverlayBox b = BannerBox(26);
    const double sx = size.width / 1024.0;
    const double sy = size.height / 768.0;
    double lowestBanner = 0.0;
    for (size_t i = 0; i < night.clock.size(); ++i) {
      const Place p = night.clock[i];
      ASSERT_GE(c.left * sx + p.x, 10.0 - 1e-9) << size.width << " step " << i;
      ASSERT_LE(c.right * sx + p.x, size.width - 10.0 + 1e-9) << size.width << " step " << i;
      ASSERT_GE(c.bottom * sy + p.y, 10.0 - 1e-9) << size.width << " step " << i;
      ASSERT_LE(c.top * sy + p.y, size.height - 10.0 + 1e-9) << size.width << " step " << i;
      // The banner lies at the top edge: 10 px from it where it starts that far, else it only
      // ever moves down from there; and not far down.
      const Place q = night.banner[i];
      const double bannerTop = b.top * sy;
      if (bannerTop <= size.height - 10.0) {
        ASSERT_LE(bannerTop + q.y, size.height - 10.0 + 1e-9) << size.width << " step " << i;
      } else {
        ASSERT_LE(q.y, 0.0) << size.width << " step " << i;
      }
      ASSERT_GE(q.y, -0.04 * size.height - 0.0075 * size.height - 1e-9) << size.width;
      ASSERT_GE(b.left * sx + q.x, 10.0 - 1e-9) << size.width << " step " << i;
      ASSERT_LE(b.right * sx + q.x, size.width - 10.0 + 1e-9) << size.width << " step " << i;
      lowestBanner = std::min(lowestBanner, q.y);
    }
    EXPECT_LT(lowestBanner, -0.01 * size.height) << size.width;  // it does move
  }
}

TEST_F(BurnInGuardTest, AShrunkenAreaPullsThePlaceBackInside) {
  // Settled far from the centre on a large area, then the area shrinks: the clock is kept inside
  // at once, without waiting for the next minute.
  for (int i = 0; i < 11 * 60 * 2; ++i)
    StepBurnInGuard(kStep, 1920, 1080, ClockBox(), BannerBox(0));
  const GuardShift s = StepBurnInGuard(kStep, 480, 360, ClockBox(), BannerBox(0));
  const OverlayBox c = ClockBox();
  EXPECT_GE((c.left + s.clockX) * 480 / 1024.0, 10.0 - 1e-9);
  EXPECT_LE((c.right + s.clockX) * 480 / 1024.0, 470.0 + 1e-9);
  EXPECT_GE((c.bottom + s.clockY) * 360 / 768.0, 10.0 - 1e-9);
  EXPECT_LE((c.top + s.clockY) * 360 / 768.0, 350.0 + 1e-9);
}

}  // namespace
