// Scripted time: a frame clock that moves one fixed step a frame and a calendar that follows
// it from a fixed start, so a seed, a step and a start time always give the same frames (the
// render command, the golden frames on both platforms, the tests).
//
// Frame f is read with the tick counter at exactly f steps and the calendar at the start time +
// f x step (milliseconds included). The calendar counts plain calendar time with no
// daylight-saving jumps, so the frames are the same in every time zone.
#pragma once

#include <cstdint>

#include "common/platform.h"

// The frame clock's source of a scripted run: one step a frame. The frequency is 1 / step
// when that is a whole number (one tick a frame, so 1/30 s is exact), else 1e9 (nanoseconds).
class ScriptedTicks : public TickSource {
 public:
  explicit ScriptedTicks(double step);
  bool QueryFrequency(int64_t* ticksPerSecond) override;
  int64_t ReadCounter() override;
  uint32_t ReadMilliseconds() override;

  int64_t frame = 0;  // frames painted so far, the current one included

 private:
  double step_;
  int64_t frequency_;
  bool wholeTicks_;  // one tick a frame
};

// The calendar of a scripted run: start + frames x step.
class ScriptedCalendar : public Calendar {
 public:
  // start: local calendar fields (millisecond honoured); its epochSeconds is recomputed.
  ScriptedCalendar(const CalendarTime& start, double step, const ScriptedTicks* ticks);
  CalendarTime Now() override;

 private:
  CalendarTime start_;
  double step_;
  const ScriptedTicks* ticks_;
};

// Calendar fields moved on by a number of milliseconds (>= 0), by plain calendar arithmetic.
CalendarTime AdvanceCalendar(const CalendarTime& start, int64_t milliseconds);
