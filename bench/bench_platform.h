// What the benchmarks put in place of the system's buffer swap (a swap that waits for the
// rasteriser) and the clocks they read their figures from; the ticks moved by hand are the
// tests' FakeTicks (support/fakes.h).
#pragma once

#include <time.h>

#include "common/gl.h"
#include "common/platform.h"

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
