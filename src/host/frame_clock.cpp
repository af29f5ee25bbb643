#include "host/frame_clock.h"

#include "common/platform.h"

void StartFrameClock() {
  FrameClock& clock = gFrameClock;
  clock = FrameClock{};
  int64_t frequency = 0;
  if (gPlatform.ticks->QueryFrequency(&frequency) && frequency > 0) {
    clock.usesCounter = true;
    clock.frequency = frequency;
    clock.startCount = gPlatform.ticks->ReadCounter();
    clock.secondsPerTick = 1.0 / static_cast<double>(frequency);
  } else {
    clock.usesCounter = false;
    clock.startMilliseconds = gPlatform.ticks->ReadMilliseconds();
    clock.secondsPerTick = 0.001f;  // a single-precision constant, as the millisecond source had
    clock.frequency = 1000;
  }
}

double ReadFrameClock() {
  const FrameClock& clock = gFrameClock;
  if (clock.usesCounter) {
    const int64_t ticks = gPlatform.ticks->ReadCounter() - clock.startCount;
    return static_cast<double>(ticks) * clock.secondsPerTick;
  }
  // Unsigned difference: a wrap of the 32-bit millisecond time still gives the right span.
  const uint32_t ms = gPlatform.ticks->ReadMilliseconds() - clock.startMilliseconds;
  return static_cast<double>(ms) * clock.secondsPerTick;
}
