// CPU seconds per frame of the rain, drawn offscreen through OSMesa: glyph by glyph, as a plain
// batch, with each of the batch's savings (RainBatchSteps) alone and with all of them; then, for
// the saver's own drawing, our own code's share of a frame (field update, culling and vertex
// building), the replay floor (the same quads redrawn in one call, nothing updated) and the
// process's peak memory.
//
// Each run starts the saver with the real frame driver and the compiled-in bitmaps, lets the
// ramp reach full strength (10 s of frame time in 0.1 s steps), then measures frames with a
// 1/30 s step, each ended by glFinish so that the rasteriser's work is counted. Overlays and
// pictures are off: only the rain is measured. The variants run in turn, round after round, and
// each reports its best round and its worst, since other work on the machine slows some rounds.
//
//   rain_bench [--frames N] [--rounds N] [--lines N] [--size WxH]... [--only DRAWING] [--batched]
//              [--quick]
//
// --only: the plain batch and the one drawing of that name ("all steps", "+ trim to ink", ...).
// --batched: without the glyph-by-glyph drawing (the slowest by far, under valgrind most of all).
// --quick: one small size, few frames, one round (a smoke test of the whole program).
//
// Under `valgrind --tool=callgrind --instr-atstart=no` only the measured frames are counted, and
// the counts are dumped after each run under the drawing's name: instructions a frame that the
// load of the machine does not move (bench/rain_instructions.sh).
#include <sys/resource.h>
#include <time.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_platform.h"
#include "camera/camera_rig.h"
#include "common/gl.h"
#include "common/platform.h"
#include "host/frame_driver.h"
#include "host/gl_state.h"
#include "host/linux/offscreen_surface.h"
#include "host/saver_core.h"
#include "host/saver_records.h"
#include "rain/frustum.h"
#include "rain/linux/bitmap_resources.h"
#include "rain/strand_drawing.h"
#include "rain/strand_field.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"
#include "support/fakes.h"

namespace {

struct Services {
  FakeUi ui;        // its messages are printed when a run stops
  FakeTicks ticks;  // one tick a microsecond, moved by hand
  FakeCalendar calendar;
  EmbeddedBitmapResources resources;
  FinishingSurface surface;
};

void Advance(Services& s, double step, int frames) {
  for (int i = 0; i < frames; ++i) {
    s.ticks.counter += static_cast<int64_t>(step * 1e6 + 0.5);
    RunSaverFrame();
  }
}

// Starts the saver on a fresh surface and runs it to full strength. Null, having said why, when
// there is no offscreen surface or the saver does not start.
OffscreenSurface* StartRun(Services& s, int width, int height, int numLines, RainDrawing drawing,
                           RainBatchSteps steps) {
  OffscreenSurface* surface = CreateOffscreenSurface(width, height);
  if (surface == nullptr) {
    std::printf("no offscreen surface\n");
    return nullptr;
  }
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
  gField.steps = steps;
  s.ticks.counter = 0;
  SaverStart start;
  start.drawingArea = DrawingArea{0, 0, width, height};
  start.seed = 1;
  if (!StartSaver(start)) {
    std::printf("the saver did not start\n");
    DestroyOffscreenSurface(surface);
    gPlatform = Platform{};
    return nullptr;
  }
  while (!gFrameDriver.startupFinished) Advance(s, 0.1, 1);
  while (gFrameTimes.sceneTime < 10.0) Advance(s, 0.1, 1);
  return surface;
}

void StopRun(Services& s, OffscreenSurface* surface) {
  for (const ShownMessage& m : s.ui.messages) {
    std::fprintf(stderr, "message: %s: %s\n", m.caption.c_str(), m.text.c_str());
  }
  s.ui.messages.clear();
  StopSaver();
  DestroyOffscreenSurface(surface);
  gPlatform = Platform{};
}

struct Variant {
  const char* name;
  RainDrawing drawing;
  RainBatchSteps steps;
};

RainBatchSteps Plain() { return kPlainBatchSteps; }

std::vector<Variant> Variants() {
  std::vector<Variant> v;
  v.push_back({"per glyph", RainDrawing::PerGlyph, Plain()});
  v.push_back({"plain batch", RainDrawing::Batched, Plain()});
  RainBatchSteps s = Plain();
  s.skipUnseen = true;
  v.push_back({"+ skip unseen", RainDrawing::Batched, s});
  s = Plain();
  s.trimToInk = true;
  v.push_back({"+ trim to ink", RainDrawing::Batched, s});
  s = Plain();
  s.indexed = true;
  v.push_back({"+ indexed", RainDrawing::Batched, s});
  s = Plain();
  s.flatShading = true;
  v.push_back({"+ flat shading", RainDrawing::Batched, s});
  s = Plain();
  s.mirroredWrap = true;
  v.push_back({"+ mirrored wrap", RainDrawing::Batched, s});
  v.push_back({"all steps", RainDrawing::Batched, RainBatchSteps{}});
  return v;
}

struct Area {
  int width, height;
};

// CPU seconds a frame over `frames` frames, and the glyph quads of the last one.
bool MeasureFrames(Services& s, Area area, int numLines, const Variant& v, int frames,
                   double* cpuPerFrame, int* quads) {
  OffscreenSurface* surface = StartRun(s, area.width, area.height, numLines, v.drawing, v.steps);
  if (surface == nullptr) return false;
  Advance(s, 1.0 / 30.0, 1);  // Mesa compiles this drawing's shaders on its first frame
  CALLGRIND_START_INSTRUMENTATION;
  const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  for (int i = 0; i < frames; ++i) Advance(s, 1.0 / 30.0, 1);
  *cpuPerFrame = (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / frames;
  CALLGRIND_STOP_INSTRUMENTATION;
  CALLGRIND_DUMP_STATS_AT(v.name);
  *quads = gField.vertexCount / 4;
  StopRun(s, surface);
  return true;
}

// Our code's share and the replay floor of the saver's own drawing, CPU seconds a frame.
void MeasureShares(Services& s, Area area, int numLines, int frames, double* ours, double* replay,
                   int* quads) {
  OffscreenSurface* surface =
      StartRun(s, area.width, area.height, numLines, RainDrawing::Batched, RainBatchSteps{});
  if (surface == nullptr) return;
  double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  for (int i = 0; i < frames; ++i) {
    gFrameTimes.frameStep = 1.0 / 30.0;
    glCallList(kProjectionList);
    UpdateCamera(false);  // pictures are off
    ExtractFrustum();
    UpdateField();
    FillRainBatch();
  }
  *ours = (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / frames;
  *quads = gField.vertexCount / 4;
  gFrameTimes.frameStep = 0.0;
  cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  for (int i = 0; i < frames; ++i) {
    BeginRainPass();      // buffers cleared, the projection list called
    UpdateCamera(false);  // a step of 0: the same view again
    glEnable(GL_BLEND);
    DrawRainBatch();
    glDisable(GL_BLEND);
    glFinish();
  }
  *replay = (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / frames;
  StopRun(s, surface);
}

bool ParseArea(const char* text, Area* area) {
  return std::sscanf(text, "%dx%d", &area->width, &area->height) == 2 && area->width > 0 &&
         area->height > 0 && area->width <= 8192 && area->height <= 8192;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 40;
  int rounds = 3;
  int numLines = 900;
  bool quick = false;
  bool batchedOnly = false;
  const char* only = nullptr;
  std::vector<Area> areas;
  for (int i = 1; i < argc; ++i) {
    Area area{};
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc) {
      numLines = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
               ParseArea(argv[i + 1], &area)) {
      areas.push_back(area);
      ++i;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (std::strcmp(argv[i], "--batched") == 0) {
      batchedOnly = true;
    } else if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else {
      std::fprintf(
          stderr,
          "usage: %s [--frames N] [--rounds N] [--lines N] [--size WxH]... [--only DRAWING] "
          "[--batched] [--quick]\n",
          argv[0]);
      return 2;
    }
  }
  if (quick) {
    frames = 4;
    rounds = 1;
    if (areas.empty()) areas.push_back(Area{320, 180});
  }
  if (areas.empty()) areas = {Area{1280, 720}, Area{1920, 1080}};
  if (frames < 1) frames = 1;
  if (rounds < 1) rounds = 1;
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf(
      "rain: \"NumLines\" %d, %d measured frames a run, best and worst of %d rounds, "
      "llvmpipe threads %s\n",
      numLines, frames, rounds, threads != nullptr ? threads : "(default)");
  Services services;
  std::vector<Variant> variants = Variants();
  if (only != nullptr) {
    std::vector<Variant> chosen;
    for (const Variant& v : variants) {
      if (std::strcmp(v.name, only) == 0 || std::strcmp(v.name, "plain batch") == 0)
        chosen.push_back(v);
    }
    variants = chosen;
  }
  if (batchedOnly && variants.front().drawing == RainDrawing::PerGlyph)
    variants.erase(variants.begin());
  for (const Area& area : areas) {
    std::printf("%dx%d\n%-16s %12s %12s %8s %9s\n", area.width, area.height, "drawing",
                "CPU ms/frame", "worst", "quads", "vs plain");
    std::vector<double> best(variants.size(), 0.0), worst(variants.size(), 0.0);
    std::vector<int> quads(variants.size(), 0);
    for (int r = 0; r < rounds; ++r) {
      for (size_t k = 0; k < variants.size(); ++k) {
        const int n = variants[k].drawing == RainDrawing::PerGlyph ? frames / 4 + 1 : frames;
        double cpu = 0.0;
        if (!MeasureFrames(services, area, numLines, variants[k], n, &cpu, &quads[k])) return 1;
        if (r == 0 || cpu < best[k]) best[k] = cpu;
        if (r == 0 || cpu > worst[k]) worst[k] = cpu;
      }
    }
    size_t plain = 0;
    for (size_t k = 0; k < variants.size(); ++k) {
      if (std::strcmp(variants[k].name, "plain batch") == 0) plain = k;
    }
    for (size_t k = 0; k < variants.size(); ++k) {
      std::printf("%-16s %12.2f %12.2f %8d %8.2fx\n", variants[k].name, best[k] * 1e3,
                  worst[k] * 1e3, quads[k], best[k] > 0 ? best[plain] / best[k] : 0.0);
    }
    double ours = 0.0, replay = 0.0;
    int replayed = 0;
    MeasureShares(services, area, numLines, frames, &ours, &replay, &replayed);
    const double all = best.back();
    std::printf(
        "all steps: our own code %.3f ms/frame (%.1f %% of a frame); replay floor (%d "
        "quads in one call) %.2f ms/frame\n",
        ours * 1e3, all > 0 ? ours / all * 100 : 0.0, replayed, replay * 1e3);
  }
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);  // ru_maxrss is in KiB
  return 0;
}
