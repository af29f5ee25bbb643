// Seconds since the saver window was made, from the high-resolution counter when there is one,
// else from the millisecond time (then in steps of 1 ms).
#pragma once

#include <cstdint>

struct FrameClock {
  bool usesCounter = false;
  int64_t frequency = 0;  // ticks per second; 1000 for the millisecond source
  double secondsPerTick = 0.0;
  int64_t startCount = 0;
  uint32_t startMilliseconds = 0;
};

extern FrameClock& gFrameClock;  // process-wide (a member of gProcess, host/saver_records.h)

void StartFrameClock();
double ReadFrameClock();
