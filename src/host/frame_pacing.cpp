#include "host/frame_pacing.h"

void StartFramePacing(int maxFps, double now) {
  gFramePacer = FramePacer{};
  if (maxFps > 0) gFramePacer.interval = 1.0 / maxFps;
  gFramePacer.due = now;
}

double FrameWait(double now) {
  const FramePacer& p = gFramePacer;
  if (p.interval <= 0.0 || now >= p.due) return 0.0;
  return p.due - now;
}

void NoteFrameStart(double now) {
  FramePacer& p = gFramePacer;
  if (p.interval <= 0.0) return;
  p.due += p.interval;
  if (p.due < now) p.due = now + p.interval;
}
