// The saver's own frames held to the flash limits: 20 s of the render command for each preset,
// every frame analysed (render/flash_analysis.h).
//
// The frames are 256 x 192, a quarter of a 1024 x 768 screen each way, so the 10 degree field is
// the same share of the frame. They come at 40 a second, the "MaxFPS" default: every frame the
// saver draws at its usual rate is seen, so no flash can fall between two samples.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/linux/render_command.h"
#include "host/saver_records.h"
#include "pictures/linux/gdk_picture_decoder.h"
#include "rain/linux/bitmap_resources.h"
#include "render/flash_analysis.h"
#include "unit/fakes.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr double kRate = 40.0;
constexpr double kCaptureSeconds = 20.0;

struct Setting {
  const char* name;
  uint32_t value;
};

struct Preset {
  const char* name;
  std::vector<Setting> settings;  // on top of the defaults
  double skipSeconds;             // drawn before the capture starts
};

std::vector<Preset> Presets() {
  return {
      {"defaults", {}, 0.0},
      {"2d", {{"2DMode", 1}}, 0.0},
      {"densest-fastest",
       {{"NumLines", 1500},
        {"GlyphSize", 40},
        {"FallSpeed", 150},
        {"ForwardSpeed", 65},
        {"SidewaysMotion", 1}},
       0.0},
      // The first picture shows 20 s in; its true colours come 5 s later.
      {"pictures", {{"PicDelay", 0}, {"PictureScale", 100}}, 15.0},
      {"pictures-3d", {{"3D Pics", 1}, {"PicDelay", 0}}, 15.0},
      // The banner's characters turn random every second and the clock's changed fields too;
      // white text shows them at their brightest.
      {"banner-clock-glitches",
       {{"Show Clock", 1}, {"Show Countdown", 1}, {"Col2R", 255}, {"Col2G", 255}, {"Col2B", 255}},
       0.0},
      {"red-rain",
       {{"Col1R", 255},
        {"Col1G", 0},
        {"Col2R", 255},
        {"Col2G", 60},
        {"Col2B", 60},
        {"Show Clock", 1}},
       0.0},
  };
}

class FlashRenderTest : public CoreTest, public testing::WithParamInterface<Preset> {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    gPlatform.resources = &resources_;
    gPlatform.pictures = &decoder_;
  }
  void TearDown() override {
    ResetSaverRecords();
    CoreTest::TearDown();
  }
  EmbeddedBitmapResources resources_;
  GdkPictureDecoder decoder_;
};

TEST_P(FlashRenderTest, StaysWithinTheFlashLimits) {
  const Preset& preset = GetParam();
  store.values.clear();
  store.keyExists = true;
  for (const Setting& s : preset.settings) store.SetDword(s.name, s.value);

  const int skipped = static_cast<int>(preset.skipSeconds * kRate);
  RenderOptions options;
  options.frames = skipped + static_cast<int>(kCaptureSeconds * kRate);
  options.width = kWidth;
  options.height = kHeight;
  options.seed = 23;
  options.step = 1.0 / kRate;
  options.hasStartTime = true;
  options.startTime.year = 2026;
  options.startTime.month = 11;
  options.startTime.day = 21;
  options.startTime.yearDay = 354;
  options.startTime.hour = 23;
  options.startTime.minute = 59;
  options.startTime.second = 50;  // the clock rolls every field over midnight
  FlashAnalysis analysis(kWidth, kHeight, kRate);
  const FrameSink sink = [&](int frame, int, int, const std::vector<uint8_t>& rgba) {
    if (frame > skipped) analysis.AddFrame(rgba);
    return true;
  };
  std::string error;
  ASSERT_TRUE(RenderFrames(options, sink, &error)) << error;

  const FlashReport report = analysis.Report();
  std::printf("%s: %d opposing transitions, at most %d in a second (from %.2f s), %d red\n",
              preset.name, report.transitions, report.mostTransitionsInSecond,
              report.worstSecondStart + preset.skipSeconds, report.redTransitions);
  EXPECT_EQ(report.frames, static_cast<int>(kCaptureSeconds * kRate));
  EXPECT_LE(report.mostTransitionsInSecond, 6) << "from " << report.worstSecondStart << " s";
  EXPECT_EQ(report.RedFlashes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Presets, FlashRenderTest, testing::ValuesIn(Presets()),
                         [](const testing::TestParamInfo<Preset>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
