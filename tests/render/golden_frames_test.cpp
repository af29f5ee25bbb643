// The golden frames through the render command: every run's checkpoint hashes are the recorded
// ones (see golden/golden_frames.h).
#include "golden/golden_frames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/linux/offscreen_surface.h"
#include "host/linux/render_command.h"
#include "host/saver_records.h"
#include "pictures/linux/gdk_picture_decoder.h"
#include "rain/linux/bitmap_resources.h"
#include "unit/fakes.h"

namespace {

class GoldenFramesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Installed after CoreTest::SetUp, so the bitmaps and pictures come from these two members.
    // gPlatform holds plain pointers to them, so they must outlive every render.
    gPlatform.resources = &resources_;
    gPlatform.pictures = &decoder_;  // the built-in pictures as the program decodes them
  }
  void TearDown() override {
    ResetSaverRecords();
    CoreTest::TearDown();
  }
  EmbeddedBitmapResources resources_;
  GdkPictureDecoder decoder_;
};

TEST_F(GoldenFramesTest, EveryRunDrawsTheRecordedFrames) {
  // Printing does not replace the comparison: the hashes are written out first and then checked as
  // usual.
  const bool print = std::getenv("SORVANE_GOLDEN_PRINT") != nullptr;
  const char* folder = std::getenv("SORVANE_TEST_PNG_DIR");
  for (const GoldenRun& run : GoldenRuns()) {
    // Each run starts from reset records and an emptied store, so a setting given to one run
    // cannot carry over into the next.
    ResetSaverRecords();
    store.values.clear();
    store.keyExists = true;
    for (const GoldenSetting& s : run.settings)
      store.SetDword(s.name, static_cast<uint32_t>(s.value));

    RenderOptions options;
    options.frames = kGoldenFrames;
    options.width = kGoldenWidth;
    options.height = kGoldenHeight;
    options.seed = run.seed;
    options.step = kGoldenStep;
    options.hasStartTime = true;
    options.startTime = GoldenStartTime();
    GoldenHash hash;
    // Frames count from 1, so the last one is kGoldenFrames and a checkpoint falls on each
    // multiple of kGoldenCheckpointEvery, after that frame has been added.
    const FrameSink sink = [&](int frame, int, int, const std::vector<uint8_t>& rgba) {
      hash.AddFrame(rgba);
      if (frame % kGoldenCheckpointEvery == 0) hash.Checkpoint();
      // Started once this frame is hashed, so the message can change the hashes of later frames
      // only.
      if (frame == run.decodingAfterFrame) StartGoldenDecodingMessage();
      if (frame == kGoldenFrames && folder != nullptr && *folder != '\0') {
        WritePng(std::string(folder) + "/golden-" + run.name + ".png", kGoldenWidth, kGoldenHeight,
                 rgba);
      }
      return true;
    };
    std::string error;
    ASSERT_TRUE(RenderFrames(options, sink, &error)) << run.name << ": " << error;
    // The comparison below indexes up to kGoldenCheckpoints, so a wrong count ends the whole test
    // here.
    ASSERT_EQ(hash.checkpoints.size(), static_cast<size_t>(kGoldenCheckpoints));
    if (print) {
      std::printf("    {\"%s\", {", run.name);
      for (uint64_t h : hash.checkpoints)
        std::printf("0x%016llxull, ", static_cast<unsigned long long>(h));
      std::printf("}},\n");
    }
    const auto recorded = GoldenRecorded().find(run.name);
    // Looked up after the printing, so a run with no record still gets its hashes printed; it
    // fails, and the loop goes on to the next run.
    if (recorded == GoldenRecorded().end()) {
      ADD_FAILURE() << run.name << " has no recorded hashes";
      continue;
    }
    for (int i = 0; i < kGoldenCheckpoints; ++i) {
      EXPECT_EQ(hash.checkpoints[i], recorded->second[i])
          << run.name << ": frames up to " << (i + 1) * kGoldenCheckpointEvery << " differ";
    }
  }
}

}  // namespace
