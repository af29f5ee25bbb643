// Frames per second and CPU seconds per frame of the rain, drawn offscreen through OSMesa, both
// ways of drawing it, the time of the field update alone, and the process's peak memory.
//
// Each run starts the saver with the real frame driver and the compiled-in bitmaps, lets the
// ramp reach full strength (10 s of frame time in 0.1 s steps), then measures frames with a
// 1/30 s step, each ended by glFinish so that the rasteriser's work is counted. Overlays and
// pictures are off: only the rain is measured.
//
//   rain_bench [--frames N] [--quick]
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/gl.h"
#include "common/platform.h"
#include "host/frame_driver.h"
#include "host/linux/offscreen_surface.h"
#include "host/saver_core.h"
#include "host/saver_records.h"
#include "rain/linux/bitmap_resources.h"
#include "rain/strand_field.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

namespace {

class QuietUi : public SystemUi {
 public:
  void ShowMessage(bool, const char* caption, const char* text, MessageIcon) override {
    std::fprintf(stderr, "message: %s: %s\n", caption, text);
  }
  void RequestQuit(int) override {}
  std::string LastErrorText() override { return std::string(); }
};

// One tick a microsecond, moved by hand.
class ManualTicks : public TickSource {
 public:
  bool QueryFrequency(int64_t* f) override {
    *f = 1000000;
    return true;
  }
  int64_t ReadCounter() override { return counter; }
  uint32_t ReadMilliseconds() override { return static_cast<uint32_t>(counter / 1000); }
  int64_t counter = 0;
};

class FixedCalendar : public Calendar {
 public:
  CalendarTime Now() override { return CalendarTime{}; }
};

class NullSurface : public GlSurfaceOps {
 public:
  void SwapBuffers() override { glFinish(); }
};

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct Services {
  QuietUi ui;
  ManualTicks ticks;
  FixedCalendar calendar;
  EmbeddedBitmapResources resources;
  NullSurface surface;
};

void Advance(Services& s, double step, int frames) {
  for (int i = 0; i < frames; ++i) {
    s.ticks.counter += static_cast<int64_t>(step * 1e6 + 0.5);
    RunSaverFrame();
  }
}

// Starts the saver on a fresh surface and runs it to full strength. Null on failure.
OffscreenSurface* StartRun(Services& s, int width, int height, int numLines,
                             RainDrawing drawing) {
  OffscreenSurface* surface = CreateOffscreenSurface(width, height);
  if (surface == nullptr) return nullptr;
  gPlatform = Platform{};
  gPlatform.ui = &s.ui;
  gPlatform.ticks = &s.ticks;
  gPlatform.calendar = &s.calendar;
  gPlatform.resources = &s.resources;
  gPlatform.surface = &s.surface;
  ResetSaverRecords();
  gSettings.numLines = numLines;
  gSettings.showCountdown = 0;
  gSettings.showClock = 0;
  gSettings.wantPics = 0;
  gRunOptions = RunOptionsFrom(gSettings);  // the settings stand for what the store loaded
  gField.drawing = drawing;
  s.ticks.counter = 0;
  SaverStart start;
  start.drawingArea = DrawingArea{0, 0, width, height};
  start.seed = 1;
  StartSaver(start);
  while (!gFrameDriver.startupFinished) Advance(s, 0.1, 1);
  while (gFrameTimes.sceneTime < 10.0) Advance(s, 0.1, 1);
  return surface;
}

void StopRun(OffscreenSurface* surface) {
  StopSaver();
  DestroyOffscreenSurface(surface);
  gPlatform = Platform{};
}

void MeasureDrawing(Services& s, int width, int height, int numLines, RainDrawing drawing,
                    int frames) {
  OffscreenSurface* surface = StartRun(s, width, height, numLines, drawing);
  if (surface == nullptr) {
    std::printf("%4dx%-4d  %5d  no offscreen surface\n", width, height, numLines);
    return;
  }
  const double wall0 = Seconds(CLOCK_MONOTONIC);
  const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  long long glyphs = 0;
  for (int i = 0; i < frames; ++i) {
    Advance(s, 1.0 / 30.0, 1);
    glyphs += gField.vertexCount / 4;
  }
  const double wall = Seconds(CLOCK_MONOTONIC) - wall0;
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  const bool batched = drawing == RainDrawing::Batched;
  std::printf("%4dx%-4d  %5d  %-9s  %8.2f  %10.4f  %s\n", width, height, numLines,
              batched ? "batched" : "per glyph", frames / wall, cpu / frames,
              batched ? (std::to_string(glyphs / frames) + " glyphs a frame").c_str() : "");
  StopRun(surface);
}

void MeasureUpdate(Services& s, int numLines, int calls) {
  OffscreenSurface* surface = StartRun(s, 320, 240, numLines, RainDrawing::Batched);
  if (surface == nullptr) return;
  gFrameTimes.frameStep = 1.0 / 30.0;
  const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  for (int i = 0; i < calls; ++i) UpdateField();
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  std::printf("UpdateField, %4d strands: %8.1f us a call\n", numLines, cpu / calls * 1e6);
  StopRun(surface);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 40;
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else {
      std::fprintf(stderr, "usage: %s [--frames N] [--quick]\n", argv[0]);
      return 2;
    }
  }
  if (frames < 1) frames = 1;
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("rain: %d measured frames a run, llvmpipe threads %s\n", frames,
              threads != nullptr ? threads : "(default)");
  std::printf("%-9s  %5s  %-9s  %8s  %10s\n", "area", "lines", "drawing", "fps", "CPU s/frame");
  Services services;
  const int areas[][2] = {{1280, 720}, {1920, 1080}};
  const int lines[] = {500, 1500};
  for (const auto& area : areas) {
    for (int n : lines) {
      MeasureDrawing(services, area[0], area[1], n, RainDrawing::Batched, frames);
      MeasureDrawing(services, area[0], area[1], n, RainDrawing::PerGlyph,
                     quick ? frames / 4 + 1 : frames);
    }
  }
  for (int n : lines) MeasureUpdate(services, n, 2000);
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);  // ru_maxrss is in KiB
  return 0;
}
