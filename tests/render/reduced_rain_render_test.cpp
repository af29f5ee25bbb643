// The rain drawn at 1080 lines and scaled up, on a software renderer with "Reduced Rain
// Resolution" (Mesa here is llvmpipe, so the run's switch is on when the setting is).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/gl.h"
#include "host/reduced_rain.h"
#include "host/saver_core.h"
#include "host/saver_records.h"
#include "render/render_fixture.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

namespace {

TEST(ReducedRainSizeTest, TallerThan1080LinesKeepsTheAspectAt1080) {
  struct Case {
    bool savings;
    int width, height;
    bool reduced;
    int reducedWidth;
  } cases[] = {
      {true, 1920, 1080, false, 0},                                   // at 1080 lines: as always
      {true, 1280, 720, false, 0},    {false, 3840, 2160, false, 0},  // the setting off
      {true, 1920, 1081, true, 1918}, {true, 2560, 1440, true, 1920},
      {true, 3840, 2160, true, 1920}, {true, 1080, 1920, true, 608},  // portrait, 607.5 rounded
      {true, 1, 5000, true, 1},                                       // never narrower than 1
  };
  for (const Case& c : cases) {
    int w = -1;
    int h = -1;
    EXPECT_EQ(ReducedRainSize(c.savings, c.width, c.height, &w, &h), c.reduced)
        << c.width << "x" << c.height;
    if (c.reduced) {
      EXPECT_EQ(w, c.reducedWidth) << c.width << "x" << c.height;
      EXPECT_EQ(h, 1080) << c.width << "x" << c.height;
    } else {
      EXPECT_EQ(w, -1);
    }
  }
}

class ReducedRainTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    gSettings.wantPics = 0;
    seed = 99;
  }

  // The frame after `frames` paints (the start-up included) of a fresh run at this size.
  std::vector<uint8_t> Frame(int w, int h, bool savings, int frames) {
    Restart();
    Configure();
    gSettings.reducedRain = savings ? 1 : 0;
    EXPECT_TRUE(Start(w, h));
    EXPECT_EQ(gRunOptions.reducedRain, savings) << "Mesa's renderer is not a software one";
    Paint(frames);
    madeTexture = gProcess.reducedRain.texture != 0;
    return Pixels();
  }

  virtual void Configure() {}

  static int Channel(const std::vector<uint8_t>& p, int w, int x, int y, int c) {
    return p[(static_cast<size_t>(y) * w + x) * 4 + c];
  }

  // The largest channel difference, and how many pixels differ by more than `tolerance`.
  static int CountDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                            int tolerance, int* largest) {
    int count = 0;
    *largest = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a[i + c] - b[i + c]));
      *largest = std::max(*largest, d);
      if (d > tolerance) ++count;
    }
    return count;
  }

  bool madeTexture = false;
};

// A frame at 1080 lines is what it is with the setting off, pixel for pixel, and makes no
// texture.
TEST_F(ReducedRainTest, At1080LinesEveryPixelIsAsWithTheSettingOff) {
  const std::vector<uint8_t> on = Frame(1920, 1080, true, 6 + 20);
  EXPECT_FALSE(madeTexture);
  const std::vector<uint8_t> off = Frame(1920, 1080, false, 6 + 20);
  EXPECT_GT(LitPixels(on, 40), 100) << "no rain drawn";
  EXPECT_TRUE(on == off);
}

// The rain at 2560 x 1440 is the same scene's rain at 1920 x 1080 stretched with linear
// filtering, texel centre to texel centre across the whole area.
TEST_F(ReducedRainTest, RainIsTheReducedRainScaledUp) {
  drawsOverlays = false;  // the banner would differ: it is drawn at full size
  constexpr int kW = 2560, kH = 1440, kSw = 1920, kSh = 1080;
  const std::vector<uint8_t> full = Frame(kW, kH, true, 6 + 30);
  EXPECT_TRUE(madeTexture);
  const std::vector<uint8_t> small = Frame(kSw, kSh, false, 6 + 30);
  ASSERT_GT(LitPixels(small, 40), 1000) << "no rain drawn";

  std::vector<uint8_t> scaled(full.size());
  for (int y = 0; y < kH; ++y) {
    const double sy = (y + 0.5) * (kSh - 1) / kH;  // texel space, from the first texel's centre
    const int y0 = static_cast<int>(sy);
    const int y1 = std::min(y0 + 1, kSh - 1);
    const double fy = sy - y0;
    for (int x = 0; x < kW; ++x) {
      const double sx = (x + 0.5) * (kSw - 1) / kW;
      const int x0 = static_cast<int>(sx);
      const int x1 = std::min(x0 + 1, kSw - 1);
      const double fx = sx - x0;
      for (int c = 0; c < 4; ++c) {
        const double top =
            Channel(small, kSw, x0, y0, c) * (1 - fx) + Channel(small, kSw, x1, y0, c) * fx;
        const double bottom =
            Channel(small, kSw, x0, y1, c) * (1 - fx) + Channel(small, kSw, x1, y1, c) * fx;
        scaled[(static_cast<size_t>(y) * kW + x) * 4 + c] =
            static_cast<uint8_t>(top * (1 - fy) + bottom * fy + 0.5);
      }
    }
  }
  SavePng("reduced_rain_full", full);
  SavePng("reduced_rain_scaled", scaled);
  int largest = 0;
  // llvmpipe weighs the texels in 8 bits: a few levels apart at most.
  EXPECT_EQ(CountDiffering(full, scaled, 3, &largest), 0) << "largest difference " << largest;
}

// The overlays are drawn at full size over the stretched rain, not stretched with it: with a
// rain that leaves the ground black, the frame is the one drawn with the setting off.
class ReducedRainOverlayTest : public ReducedRainTest {
 protected:
  void Configure() override {
    resources.UseOverlayBitmaps(false);
    gSettings.showClock = 1;
    calendar.now.hour = 10;
    calendar.now.minute = 20;
  }
};

TEST_F(ReducedRainOverlayTest, OverlaysAreDrawnAtFullSize) {
  constexpr int kW = 2560, kH = 1440;
  // 3 s in: the banner still in view, the clock fading in.
  const std::vector<uint8_t> on = Frame(kW, kH, true, 6 + 30);
  EXPECT_TRUE(madeTexture);
  const std::vector<uint8_t> off = Frame(kW, kH, false, 6 + 30);
  EXPECT_GT(LitInOverlayScreen(on, 0, 724, 1024, 768), 1000) << "no banner";
  int largest = 0;
  EXPECT_EQ(CountDiffering(on, off, 1, &largest), 0) << "largest difference " << largest;
}

// A scene that shares its surface with others (a viewport at 100, 60) draws its reduced rain,
// and reads it back, within its own rectangle: what lies outside it is never written, and no
// pixel of it is left from before.
TEST_F(ReducedRainTest, AViewportsReducedRainStaysInItsRectangle) {
  constexpr int kSurfaceW = 1400, kSurfaceH = 1260, kX = 100, kY = 60, kW = 1200, kH = 1100;
  ASSERT_TRUE(OpenSurface(kSurfaceW, kSurfaceH));
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  gSettings.reducedRain = 1;
  gRunOptions = RunOptionsFrom(gSettings);
  SaverStart start;
  start.drawingArea = DrawingArea{0, 0, kW, kH};
  start.viewportX = kX;
  start.viewportY = kY;
  start.seed = seed;
  ASSERT_TRUE(StartSaver(start));
  Paint(6 + 30);
  EXPECT_NE(gProcess.reducedRain.texture, 0u);
  const std::vector<uint8_t> p = Pixels();
  int redInside = 0;
  int notRedOutside = 0;
  int litInside = 0;
  for (int y = 0; y < kSurfaceH; ++y) {
    const int glY = kSurfaceH - 1 - y;
    for (int x = 0; x < kSurfaceW; ++x) {
      const bool inside = x >= kX && x < kX + kW && glY >= kY && glY < kY + kH;
      const bool red = Channel(p, kSurfaceW, x, y, 0) == 255 && Channel(p, kSurfaceW, x, y, 1) == 0;
      if (inside && red) ++redInside;
      if (inside && Channel(p, kSurfaceW, x, y, 1) > 40) ++litInside;
      if (!inside && !red) ++notRedOutside;
    }
  }
  EXPECT_EQ(redInside, 0);
  EXPECT_EQ(notRedOutside, 0);
  EXPECT_GT(litInside, 1000) << "no rain drawn";
}

}  // namespace
