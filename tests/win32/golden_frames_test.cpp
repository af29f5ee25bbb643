// The golden frames through the Windows GL surface (a display is needed: run under Xvfb by the
// Wine end-to-end test, skipped elsewhere). Each run's checkpoint hashes are printed, and written
// to $SORVANE_GOLDEN_OUT when that is set, so that scripts/golden-wine can compare a build with
// another; they must equal the recorded ones, which the Linux render tests check too.
#include "golden/golden_frames.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/gl.h"
#include "host/saver_core.h"
#include "host/saver_records.h"
#include "host/scripted_time.h"
#include "host/win32/gl_surface.h"
#include "settings/run_options.h"
#include "win32/win32_fixture.h"

namespace {

// The real buffer swap, after the back buffer has been hashed (rows turned top first, as the
// Linux frames are read).
class HashingSwap : public GlSurfaceOps {
 public:
  void SwapBuffers() override {
    std::vector<uint8_t> rows(static_cast<size_t>(kGoldenWidth) * kGoldenHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kGoldenWidth, kGoldenHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    std::vector<uint8_t> top(rows.size());
    const size_t stride = static_cast<size_t>(kGoldenWidth) * 4;
    for (int y = 0; y < kGoldenHeight; ++y) {
      std::copy(rows.begin() + (kGoldenHeight - 1 - y) * stride,
                rows.begin() + (kGoldenHeight - y) * stride, top.begin() + y * stride);
    }
    hash->AddFrame(top);
    real.SwapBuffers();
  }
  GoldenHash* hash = nullptr;
  WglSwap real;
};

class WithDisplayGoldenFrames : public WithDisplay {
 protected:
  WithDisplayGoldenFrames() {
    parentWidth_ = kGoldenWidth;
    parentHeight_ = kGoldenHeight;
  }
  void TearDown() override {
    WithDisplay::TearDown();
    ResetSaverRecords();
  }
};

TEST_F(WithDisplayGoldenFrames, EveryRunDrawsTheSameFramesAsOnLinux) {
  std::string report;
  for (const GoldenRun& run : GoldenRuns()) {
    ResetSaverRecords();
    ApplyGoldenSettings(run, &gSettings);
    gRunOptions = RunOptionsFrom(gSettings);  // as LoadSaverSettings makes them
    ScriptedTicks ticks(kGoldenStep);         // the render command's scripted time
    ScriptedCalendar calendar(GoldenStartTime(), kGoldenStep, &ticks);
    GoldenHash hash;
    HashingSwap swap;
    swap.hash = &hash;
    gPlatform.ticks = &ticks;
    gPlatform.calendar = &calendar;
    gPlatform.surface = &swap;

    HWND child = CreateGlSurface(0, 0, kGoldenWidth, kGoldenHeight, parent_);
    ASSERT_NE(child, nullptr) << run.name;
    SaverStart start;
    start.drawingArea = DrawingArea{0, 0, kGoldenWidth, kGoldenHeight};
    start.seed = run.seed;
    ASSERT_TRUE(StartSaver(start)) << run.name;
    for (int f = 1; f <= kGoldenFrames; ++f) {
      ticks.frame = f;
      RunSaverFrame();
      if (f % kGoldenCheckpointEvery == 0) hash.Checkpoint();
      if (f == run.decodingAfterFrame) StartGoldenDecodingMessage();
    }
    StopSaver();
    DestroySurface();
    gPlatform.surface = nullptr;

    char line[256];
    int n = std::snprintf(line, sizeof line, "%s", run.name);
    for (uint64_t h : hash.checkpoints) {
      n += std::snprintf(line + n, sizeof line - n, " %016llx", static_cast<unsigned long long>(h));
    }
    std::printf("golden %s\n", line);
    const auto recorded = GoldenRecorded().find(run.name);
    ASSERT_NE(recorded, GoldenRecorded().end()) << run.name;
    EXPECT_EQ(hash.checkpoints, recorded->second) << run.name;
    report += std::string(line) + "\n";
  }
  if (const char* out = std::getenv("SORVANE_GOLDEN_OUT")) {
    FILE* file = std::fopen(out, "w");
    ASSERT_NE(file, nullptr) << out;
    std::fputs(report.c_str(), file);
    std::fclose(file);
  }
}

}  // namespace
