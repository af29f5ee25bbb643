#include "host/linux/render_command.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/frame_driver.h"
#include "host/linux/system_services.h"
#include "settings/linux/ini_store.h"
#include "support/fakes.h"
#include "unit/linux/temp_folder.h"

namespace {

// The render loop through the real adapters, settings from a file under a temporary folder.
class RenderFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", temp_.path().c_str());
    temp_.Write("sorvane3d/settings.ini", "[Sorvane3D]\nBGCR=255\nBGCG=0\nBGCB=0\n");
    cwd_ = services_.files.CurrentDirectory();
  }
  void TearDown() override {
    services_.files.ChangeDirectory(cwd_);  // as a test found it, whatever a render did
    gPlatform = Platform{};
  }
  // Frames handed to the sink, by number, with their pixels.
  std::vector<std::pair<int, std::vector<uint8_t>>> Render(
      const RenderOptions& options, std::vector<std::pair<std::string, std::string>> overrides,
      bool* ok) {
    IniSettingsStore store(SettingsFilePath(), std::move(overrides));
    InstallLinuxServices(&services_, &store);
    std::vector<std::pair<int, std::vector<uint8_t>>> frames;
    std::string error;
    *ok = RenderFrames(
        options,
        [&](int frame, int width, int height, const std::vector<uint8_t>& rgba) {
          EXPECT_EQ(rgba.size(), static_cast<size_t>(width) * height * 4);
          frames.emplace_back(frame, rgba);
          return true;
        },
        &error);
    gPlatform = Platform{};
    return frames;
  }

  TempFolder temp_;
  std::unique_ptr<ScopedEnv> env_;
  LinuxServices services_;
  std::string cwd_;
};

RenderOptions Small(int frames, int every) {
  RenderOptions options;
  options.frames = frames;
  options.every = every;
  options.width = 64;
  options.height = 48;
  options.hasStartTime = true;
  options.startTime = CalendarAt(2024, 2, 1, 12, 0, 0);
  return options;
}

TEST_F(RenderFramesTest, EveryKthFrameInTheSettingsBackgroundDuringStartUp) {
  bool ok = false;
  const auto frames = Render(Small(6, 3), {}, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].first, 3);
  EXPECT_EQ(frames[1].first, 6);
  // The first six paints show only the background.
  for (const auto& frame : frames) {
    for (size_t i = 0; i < frame.second.size(); i += 4) {
      ASSERT_EQ(frame.second[i], 255);
      ASSERT_EQ(frame.second[i + 1], 0);
      ASSERT_EQ(frame.second[i + 2], 0);
    }
  }
  EXPECT_EQ(gFrameDriver.loadingStage, 5);
}

TEST_F(RenderFramesTest, SameOptionsGiveTheSamePixels) {
  bool ok = false;
  const RenderOptions options = Small(40, 20);
  const auto first = Render(options, {{"BGCR", "0"}}, &ok);
  ASSERT_TRUE(ok);
  const auto second = Render(options, {{"BGCR", "0"}}, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_TRUE(first[1].second == second[1].second);
}

// Which monitors of a layout each mode draws on, in a start-up frame (the background alone, red
// here): a drawn monitor is all red, one left out all black. The layout: a 40 x 48 monitor, the
// 24 x 30 primary right of it, and 24 x 18 below that which no monitor covers.
TEST_F(RenderFramesTest, AMonitorLayoutIsDrawnWhereTheModeDrawsAndBlackElsewhere) {
  struct Case {
    const char* mode;  // stored: 0 span, 1 primary, 2 each
    const char* left;  // what fills the left monitor, the primary and the uncovered corner
    const char* primary;
    const char* corner;
  } cases[] = {
      {"2", "red", "red", "black"}, {"1", "black", "red", "black"}, {"0", "red", "red", "red"}};
  const ScreenRect left{0, 0, 40, 48}, primary{40, 0, 64, 30}, corner{40, 30, 64, 48};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    RenderOptions options = Small(6, 6);
    ASSERT_TRUE(ParseMonitorLayout("40x48+0+0,*24x30+40+0", &options.monitors));
    bool ok = false;
    const auto frames = Render(options, {{"Monitor Mode", c.mode}}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(frames.size(), 1u);
    const std::vector<uint8_t>& rgba = frames[0].second;
    ASSERT_EQ(rgba.size(), 64u * 48 * 4);
    const std::pair<const ScreenRect*, const char*> regions[] = {
        {&left, c.left}, {&primary, c.primary}, {&corner, c.corner}};
    for (const auto& region : regions) {
      const ScreenRect& r = *region.first;
      const int red = std::string(region.second) == "red" ? 255 : 0;
      for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
          const uint8_t* p = &rgba[(static_cast<size_t>(y) * 64 + x) * 4];
          ASSERT_EQ(p[0] + 256 * (p[1] + p[2]), red) << x << ", " << y << " not " << region.second;
        }
      }
    }
  }
}

// A layout of one monitor is the plain render of that size, frame for frame.
TEST_F(RenderFramesTest, ALayoutOfOneMonitorDrawsAsThePlainRender) {
  bool ok = false;
  const RenderOptions plain = Small(40, 20);
  RenderOptions layout = plain;
  layout.width = layout.height = 1;  // the layout sets the size
  ASSERT_TRUE(ParseMonitorLayout("64x48+-100+-20", &layout.monitors));
  const auto first = Render(plain, {{"BGCR", "0"}}, &ok);
  ASSERT_TRUE(ok);
  const auto second = Render(layout, {{"BGCR", "0"}, {"Monitor Mode", "2"}}, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_TRUE(first[1].second == second[1].second);
}

}  // namespace
