#include "host/frame_pacing.h"

void StartFramePacing(int maxFps, double now) {
  gFramePacer = FramePacer{};
  gFramePacer.due = now;
  SetFramePacingRate(maxFps > 0 ? maxFps : 0, now);
}

void SetFramePacingRate(int fps, double now) {
  FramePacer& p = gFramePacer;
  if (fps == p.rate) return;
  const bool wasStopped = p.rate == kNoFrames;
  p.rate = fps;
  p.interval = fps > 0 ? 1.0 / fps : 0.0;
  if (wasStopped || p.due > now + p.interval) p.due = now;
}

double FrameWait(double now) {
  const FramePacer& p = gFramePacer;
  if (p.rate == kNoFrames) return kDisplayOffRecheck;
  if (p.interval <= 0.0 || now >= p.due) return 0.0;
  return p.due - now;
}

void NoteFrameStart(double now) {
  FramePacer& p = gFramePacer;
  if (p.interval <= 0.0) return;
  p.due += p.interval;
  if (p.due < now) p.due = now + p.interval;
}
