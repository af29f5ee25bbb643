/*
 * Begins and ends the finer timer period through gFineTimer, whose flag pairs each successful
 * begin with one end.
 */
#include "host/win32/timer_resolution.h"

FineTimer gFineTimer;

bool RaiseTimerResolution() {
  FineTimer& t = gFineTimer;
  if (t.raised) return true;
  t.raised = t.begin(kFineTimerPeriodMs) == TIMERR_NOERROR;
  return t.raised;
}

void RestoreTimerResolution() {
  FineTimer& t = gFineTimer;
  if (!t.raised) return;
  t.end(kFineTimerPeriodMs);
  t.raised = false;
}
