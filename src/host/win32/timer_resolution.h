// The system timer's resolution while the saver draws. The "MaxFPS" wait ends in
// MsgWaitForMultipleObjects, which wakes only at ticks of the system timer: 15.6 ms apart by
// default, so the 25 ms of 40 frames a second would come in steps of 15.6 ms, unevenly. At 1 ms
// the wait ends within a millisecond of its due time.
#pragma once

#ifndef _WIN32
#error "host/win32/timer_resolution.h is for the Windows program only"
#endif

// <mmsystem.h> needs the Windows types before it.
// clang-format off
#include "common/win32/windows_api.h"
#include <mmsystem.h>
// clang-format on

constexpr UINT kFineTimerPeriodMs = 1;

struct FineTimer {
  // winmm's calls; tests put their own in.
  MMRESULT(WINAPI* begin)(UINT) = timeBeginPeriod;
  MMRESULT(WINAPI* end)(UINT) = timeEndPeriod;
  bool raised = false;  // a begin succeeded and has not been ended yet
};

extern FineTimer gFineTimer;

// Asks for 1 ms timer ticks, once; a second call while raised does nothing. False when the
// system refused (the saver still runs, its frames paced coarsely).
bool RaiseTimerResolution();

// Ends the request of RaiseTimerResolution, only when it succeeded; safe to call again or
// without a raise, so every exit path may call it.
void RestoreTimerResolution();
