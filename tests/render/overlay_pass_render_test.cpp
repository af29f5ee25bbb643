// The overlay pass inside real frames of the frame driver, on a scripted time: paints 0.1 s
// apart, a fixed local time, a font of filled squares so that text shows as solid blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "overlay/decoding_message.h"
#include "render/render_fixture.h"
#include "settings/saver_settings.h"

namespace {

constexpr double kStep = 0.1;
constexpr int kStartupPaints = 6;

// Overlay-screen regions: the banner's two lines in view span y 730..761; the clock's line
// spans y 354..414; the decoding message's line spans y 74..106. kScreen is all of it.
struct Region {
  double left, bottom, right, top;
};
constexpr Region kBanner{0, 724, 1024, 768};
constexpr Region kClock{280, 350, 744, 418};
constexpr Region kMessage{300, 70, 724, 110};
constexpr Region kScreen{0, 0, 1024, 768};

class OverlayPassTest : public RenderFixture,
                        public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    resources.UseOverlayBitmaps(false);
    gSettings.wantPics = 0;
    gSettings.numLines = 100;
    step = kStep;
    seed = 1;
    calendar.now.year = 2025;
    calendar.now.month = 5;
    calendar.now.day = 14;
    calendar.now.yearDay = 164;
    calendar.now.hour = 10;
    calendar.now.minute = 20;
    calendar.now.second = 30;
    calendar.now.millisecond = 500;
  }

  bool StartInArea() { return Start(GetParam().first, GetParam().second); }
  void ReadPixels() { pixels = Pixels(); }
  // Paints until `seconds` of full frames have been drawn since the start-up.
  void PaintUntil(double seconds) {
    const int frames = static_cast<int>(seconds / kStep + 0.5) - fullFrames;
    Paint(frames);
    fullFrames += frames;
    ReadPixels();
  }
  int Lit(const Region& r) const {
    return LitInOverlayScreen(pixels, r.left, r.bottom, r.right, r.top);
  }

  int fullFrames = 0;
  std::vector<uint8_t> pixels;
};

TEST_P(OverlayPassTest, BannerSlidesOutAndClockFadesIn) {
  gSettings.showClock = 1;
  ASSERT_TRUE(StartInArea());
  // A notice started during the start-up begins its hold with the first full frame.
  StartDecodingMessage("NOTICE", Vec3{0.0f, 1.0f, 0.7f}, 30.0f, 32.0f);
  Paint(kStartupPaints);
  ReadPixels();
  EXPECT_EQ(Lit(kScreen), 0) << "the start-up shows only the background";

  enum Seen { kNo, kYes, kEither };
  struct Expectation {
    double seconds;
    Seen banner, clock, message;
  } timeline[] = {
      {1.0, kYes, kNo, kNo},     {5.0, kYes, kNo, kNo},    // no opacity of the message above 0 yet
      {6.0, kYes, kNo, kEither},                           // the clock still below 0
      {10.0, kYes, kYes, kYes},                            // the slide out starts now
      {12.0, kNo, kYes, kYes},                             // out of view after a 1 s slide
      {15.0, kNo, kYes, kYes},   {31.0, kNo, kYes, kYes},  // the message dissolving
      {33.0, kYes, kYes, kNo},  // back after 20 s out of view and a 1 s slide
  };
  for (const Expectation& e : timeline) {
    PaintUntil(e.seconds);
    const Seen seen[3] = {e.banner, e.clock, e.message};
    const Region* regions[3] = {&kBanner, &kClock, &kMessage};
    for (int i = 0; i < 3; ++i) {
      if (seen[i] == kEither) continue;
      EXPECT_EQ(Lit(*regions[i]) > 0, seen[i] == kYes) << e.seconds << " s, region " << i;
    }
  }
  // Nothing but the three texts is lit: the rain's glyphs are black here.
  EXPECT_EQ(Lit(kScreen), Lit(kBanner) + Lit(kClock) + Lit(kMessage));
}

TEST_P(OverlayPassTest, PreviewDrawsNoOverlay) {
  gSettings.showClock = 1;
  previewMode = true;
  ASSERT_TRUE(StartInArea());
  StartDecodingMessage("NOTICE", Vec3{0.0f, 1.0f, 0.7f}, 30.0f, 32.0f);
  Paint(kStartupPaints);
  PaintUntil(12.0);
  EXPECT_EQ(Lit(kScreen), 0);
}

// A drawing area over two monitors stretches the overlay screen over one of them (here the right
// half); a further monitor's scene draws the captions of its pictures and nothing else.
TEST_P(OverlayPassTest, OverlaysKeepToTheirAreaAndAFurtherSceneShowsItsMessageAlone) {
  gSettings.showClock = 1;
  const int w = GetParam().first, h = GetParam().second;
  overlayArea = DrawingArea{w / 2, 0, w - w / 2, h};
  ASSERT_TRUE(StartInArea());
  StartDecodingMessage("NOTICE", Vec3{0.0f, 1.0f, 0.7f}, 30.0f, 32.0f);
  Paint(kStartupPaints);
  PaintUntil(10.0);  // banner, clock and message in view
  // In the overlay screen's terms the right half is 512..1024 of a screen twice as wide.
  auto litIn = [&](double left, double bottom, double right, double top) {
    return LitInOverlayScreen(pixels, left, bottom, right, top);
  };
  EXPECT_EQ(litIn(0, 0, 512, 768), 0) << "nothing outside the overlay area";
  EXPECT_GT(litIn(512 + kClock.left / 2, kClock.bottom, 512 + kClock.right / 2, kClock.top), 0);
  EXPECT_GT(litIn(512 + kBanner.left / 2, kBanner.bottom, 512 + kBanner.right / 2, kBanner.top), 0);
  const int all = Lit(kScreen);

  Restart();
  resources.UseOverlayBitmaps(false);
  drawsOverlays = false;
  ASSERT_TRUE(StartInArea());
  StartDecodingMessage("NOTICE", Vec3{0.0f, 1.0f, 0.7f}, 30.0f, 32.0f);
  fullFrames = 0;
  Paint(kStartupPaints);
  PaintUntil(10.0);
  const int message =
      litIn(512 + kMessage.left / 2, kMessage.bottom, 512 + kMessage.right / 2, kMessage.top);
  EXPECT_GT(message, 0);
  EXPECT_EQ(Lit(kScreen), message) << "the message alone, where it was";
  EXPECT_LT(message, all);
}

// The overlay screen is stretched over any drawing area, 4:3 or not.
INSTANTIATE_TEST_SUITE_P(DrawingAreas, OverlayPassTest,
                         ::testing::Values(std::make_pair(256, 192), std::make_pair(480, 120)));

}  // namespace
