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

}  // namespace
