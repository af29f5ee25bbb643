// What the benchmarks put in place of the system's clock and buffer swap: ticks moved by hand,
// a swap that waits for the rasteriser, and the clocks they read their figures from.
#pragma once

#include <time.h>

#include "common/gl.h"
#include "common/platform.h"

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

// Ends each frame with glFinish, so that the rasteriser's work is counted in it.
class FinishingSurface : public GlSurfaceOps {
 public:
  void SwapBuffers() override { glFinish(); }
};

// Seconds on a clock: CLOCK_MONOTONIC for wall time, CLOCK_PROCESS_CPUTIME_ID for CPU time.
inline double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}
