// Pictures surfacing through the rain, drawn through Mesa by the real frame driver: while a show
// runs, picture glyphs take the picture's colours, brightness-tinted first and true later.
#include <gtest/gtest.h>

#include <vector>

#include "common/frame_times.h"
#include "pictures/picture_catalogue.h"
#include "pictures/picture_cycle.h"
#include "render/render_fixture.h"
#include "settings/saver_settings.h"

namespace {

class PictureRenderTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    gSettings.showCountdown = 0;
    gSettings.showClock = 0;
    gSettings.codeRotation = 0;  // the camera stays in front of the picture
    gSettings.numLines = 1500;
    step = 0.1;
  }
  // The frame at `seconds` of scene time, a show running (kept as name.png).
  std::vector<uint8_t> ShowAt(double seconds, const char* name) {
    PaintSceneTime(seconds);
    EXPECT_TRUE(gPictureCycle.showing) << seconds;
    const std::vector<uint8_t> pixels = Pixels();
    SavePng(name, pixels);
    return pixels;
  }
  // Every built-in picture one colour.
  void PicturesOf(uint32_t rgb) {
    for (auto& entry : resources.pictures) entry.second = pictures.Add(300, 200, rgb);
  }
  // Pixels whose red stands out of green and blue (the rain itself is green), and the green ones.
  static int RedPixels(const std::vector<uint8_t>& pixels) { return Count(pixels, 0, 1); }
  static int GreenPixels(const std::vector<uint8_t>& pixels) { return Count(pixels, 1, 0); }
  static int Count(const std::vector<uint8_t>& pixels, int bright, int dark) {
    int n = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
      if (pixels[i + bright] > 120 && pixels[i + dark] < 60 &&
          (bright == 1 || pixels[i + 2] < 60)) {
        ++n;
      }
    }
    return n;
  }
};

TEST_F(PictureRenderTest, PictureGlyphsTakeThePicturesColours) {
  PicturesOf(0xFF0000);
  ASSERT_TRUE(Start(480, 270));
  PaintSceneTime(19.0);
  EXPECT_FALSE(gPictureCycle.showing);
  EXPECT_EQ(RedPixels(Pixels()), 0);

  // Early in the show the picture is its brightness times the normal colour: green glyphs.
  EXPECT_EQ(RedPixels(ShowAt(23.0, "picture_early")), 0);
  EXPECT_EQ(gPictureCycle.fade, 0.0f);
  // Later its own colour comes in: the picture's glyphs are red.
  const std::vector<uint8_t> late = ShowAt(45.0, "picture_late");
  ASSERT_GT(gPictureCycle.fade, 0.95f);
  EXPECT_GT(RedPixels(late), 2000);
  // Only the picture strands: the rest of the rain stays green.
  EXPECT_GT(GreenPixels(late), 200);
}

TEST_F(PictureRenderTest, GreenOnlyKeepsThePictureInTheNormalColour) {
  gSettings.greenOnly = 1;
  PicturesOf(0xFF0000);
  ASSERT_TRUE(Start(480, 270));
  EXPECT_EQ(RedPixels(ShowAt(45.0, "picture_green_only")), 0);
}

TEST_F(PictureRenderTest, ThreeDPicsStandsBrightCellsDeeperThanDarkOnes) {
  // Left half white, right half black: with "3D Pics" the white half's glyphs are drawn 3 units
  // further along +z, nearer the camera, so they come out larger on screen.
  std::vector<int> lit;
  for (uint8_t threeD : {0, 1}) {
    TearDown();
    SetUp();
    for (auto& entry : resources.pictures) {
      entry.second = pictures.AddPattern(
          300, 200, [](int32_t x, int32_t) { return x < 150 ? 0xFFFFFFu : 0x000000u; });
    }
    gSettings.threeDPics = threeD;
    ASSERT_TRUE(Start(480, 270));
    lit.push_back(LitPixels(ShowAt(45.0, threeD ? "picture_3d" : "picture_flat"), 100));
  }
  EXPECT_GT(lit[1], lit[0] + lit[0] / 20);
}

}  // namespace
