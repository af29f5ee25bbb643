/*
 * Derives both clocks of a scripted run from one frame count. ScriptedTicks holds the count and
 * the calendar reads it through a pointer, so the ticks object must outlive the calendar. Every
 * reading is computed afresh as frame times step, so rounding errors do not add up over a long
 * run.
 */
#include "host/scripted_time.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "common/calendar_days.h"

namespace {

// The epoch seconds of local calendar fields.
int64_t EpochOfLocalFields(const CalendarTime& t) {
  struct tm local;
  std::memset(&local, 0, sizeof(local));
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  // Negative lets mktime decide whether daylight saving applies on that date.
  local.tm_isdst = -1;
  const time_t seconds = mktime(&local);
  if (seconds != static_cast<time_t>(-1)) return static_cast<int64_t>(seconds);
  // Out of the system's range: count the fields as universal time.
  const int64_t days = DayNumber(t.year, t.month, t.day) - DayNumber(1970, 0, 1);
  return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace

ScriptedTicks::ScriptedTicks(double step)
    : step_(step), frequency_(1000000000), wholeTicks_(false) {
  const double perSecond = 1.0 / step;
  const double rounded = std::round(perSecond);
  // Allows for rounding in the division: a step of 1/30 gives 30 ticks a second, while 0.3 gives
  // 3.33 and keeps the nanosecond frequency.
  if (rounded >= 1.0 && rounded <= 1e9 && std::fabs(perSecond - rounded) < 1e-9 * rounded) {
    frequency_ = static_cast<int64_t>(rounded);
    wholeTicks_ = true;
  }
}

bool ScriptedTicks::QueryFrequency(int64_t* ticksPerSecond) {
  *ticksPerSecond = frequency_;
  return true;
}

int64_t ScriptedTicks::ReadCounter() {
  if (wholeTicks_) return frame;
  // With a step of 0.3, frame 2 reads 600000000.
  return std::llround(static_cast<double>(frame) * step_ * 1e9);
}

uint32_t ScriptedTicks::ReadMilliseconds() {
  // The cast wraps modulo 2^32, after about 49.7 days of scripted time.
  return static_cast<uint32_t>(std::llround(static_cast<double>(frame) * step_ * 1000.0));
}

CalendarTime AdvanceCalendar(const CalendarTime& start, int64_t milliseconds) {
  const int64_t startMs =
      (static_cast<int64_t>(start.hour) * 3600 + start.minute * 60 + start.second) * 1000 +
      start.millisecond;
  // From 31 December 23:59:59.500, adding 1000 ms gives 86400500: one day over, with 500 ms left
  // in it, hence 1 January 00:00:00.500.
  const int64_t total = startMs + milliseconds;
  const int64_t dayMs = 86400000;
  int64_t dayNumber = DayNumber(start.year, start.month, start.day) + total / dayMs;
  int64_t inDay = total % dayMs;

  int64_t year = start.year;
  while (DayNumber(year + 1, 0, 1) <= dayNumber) ++year;
  // Counted from 0, as months are, while the day of the month counts from 1.
  int yearDay = static_cast<int>(dayNumber - DayNumber(year, 0, 1));
  CalendarTime t;
  t.year = static_cast<int>(year);
  t.yearDay = yearDay;
  int month = 0;
  while (yearDay >= DaysInMonth(year, month)) yearDay -= DaysInMonth(year, month++);
  t.month = month;
  t.day = yearDay + 1;
  t.hour = static_cast<int>(inDay / 3600000);
  inDay %= 3600000;
  t.minute = static_cast<int>(inDay / 60000);
  inDay %= 60000;
  t.second = static_cast<int>(inDay / 1000);
  t.millisecond = static_cast<int>(inDay % 1000);
  // startMs % 1000 is the start's own millisecond part, so the second turns over together with the
  // fields: .600 plus 500 ms adds one second.
  t.epochSeconds = start.epochSeconds + (startMs % 1000 + milliseconds) / 1000;
  return t;
}

ScriptedCalendar::ScriptedCalendar(const CalendarTime& start, double step,
                                   const ScriptedTicks* ticks)
    : start_(start), step_(step), ticks_(ticks) {
  start_.epochSeconds = EpochOfLocalFields(start);
}

CalendarTime ScriptedCalendar::Now() {
  const int64_t ms = std::llround(static_cast<double>(ticks_->frame) * step_ * 1000.0);
  return AdvanceCalendar(start_, ms);
}
