// The frame-rate limit ("MaxFPS"): when the next frame may start. The hosts ask before each frame
// and wait out the answer while still handling input, so the limit holds whether or not the
// driver honours a swap interval. Animation is unaffected: every frame still advances by the time
// that really passed (common/frame_times.h).
//
// Seconds of the frame clock (host/frame_clock.h).
#pragma once

#include "host/frame_rate.h"

struct FramePacer {
  double interval = 0.0;  // seconds from one frame's start to the next; 0: no limit
  double due = 0.0;       // the clock reading at which the next frame may start
  int rate = 0;           // frames a second as last set; 0: no limit, kNoFrames: none
};

extern FramePacer& gFramePacer;  // process-wide (a member of gProcess, host/saver_records.h)

// A limit of maxFps frames a second from clock reading `now` on; 0 or less: no limit. The first
// frame may start at once.
void StartFramePacing(int maxFps, double now);

// The limit becomes `fps` (host/frame_rate.h: 0 no limit, kNoFrames none) from `now` on; the
// same rate again changes nothing. A frame already due keeps its time when the new interval
// would make it later than one new interval from now; after kNoFrames the next frame may start
// at once.
void SetFramePacingRate(int fps, double now);

// Seconds from `now` until the next frame may start; 0 when it may start now. With no frames
// (kNoFrames) never 0: kDisplayOffRecheck, after which the host looks again.
double FrameWait(double now);

// A frame starts at `now`. The next is due one interval after this one was due, so that the
// rate holds on average even when waits end late; a frame that starts more than an interval late
// (a slow frame, a stalled machine) sets the schedule afresh from `now`, so that frames never
// follow each other in a burst to catch up.
void NoteFrameStart(double now);
