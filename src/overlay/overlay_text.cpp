// The countdown and clock texts, composed afresh at every frame from the local calendar time.
#include <cstdio>
#include <cstring>

#include "common/calendar_days.h"
#include "common/platform.h"
#include "common/random.h"
#include "overlay/overlays.h"
#include "settings/saver_settings.h"

namespace {

constexpr const char* kWaitIsOver = "The wait is over! Or has it just begun?";

// Appends piece at *used, never past capacity - 1 characters (capacity at least 1); *used stays
// the length of the text.
void AppendText(char* text, size_t capacity, size_t* used, const char* piece) {
  while (*piece != '\0' && *used + 1 < capacity) text[(*used)++] = *piece++;
  text[*used] = '\0';
}

void AppendPiece(char* text, size_t capacity, size_t* used, long long value, const char* unit,
                 bool last) {
  if (value <= 0) return;
  const char* suffix = value > 1 ? (last ? "s." : "s,") : (last ? "." : ",");
  char piece[48];
  std::snprintf(piece, sizeof piece, "%lld %s%s", value, unit, suffix);
  AppendText(text, capacity, used, piece);
}

}  // namespace

void BuildCountdownText(char* text, size_t capacity) {
  if (capacity == 0) return;
  text[0] = '\0';
  const CalendarTime now = gPlatform.calendar->Now();
  const int32_t targetYear = ValueInRange(gSettings, &SaverSettings::countToYear);
  const int32_t targetMonth = ValueInRange(gSettings, &SaverSettings::countToMonth);
  const int32_t targetDay = UsedCountToDay(gSettings);

  const int yearLength = IsLeapYear(now.year) ? 366 : 365;
  int yearDay = now.yearDay;
  if (yearDay < 0) yearDay = 0;
  if (yearDay > yearLength - 1) yearDay = yearLength - 1;
  const int64_t today = DayNumber(now.year, 0, 1) + yearDay;

  // The time of day left until midnight; the whole days then count from that midnight.
  long long hours = -now.hour;
  long long minutes = -now.minute;
  long long seconds = -now.second;
  int64_t start = today;
  if (seconds < 0) {
    seconds += 60;
    --minutes;
  }
  if (minutes < 0) {
    minutes += 60;
    --hours;
  }
  if (hours < 0) {
    hours += 24;
    ++start;
  }

  // Whole years run between anniversaries of the target date (never 29 February: the day is
  // capped by MonthLengths), so a year is 365 or 366 days as the calendar has it.
  int64_t startYear = now.year;
  if (start >= DayNumber(startYear + 1, 0, 1)) ++startYear;
  int64_t anniversaryYear = startYear;
  int64_t anniversary = DayNumber(anniversaryYear, targetMonth, targetDay);
  if (anniversary < start) {
    ++anniversaryYear;
    anniversary = DayNumber(anniversaryYear, targetMonth, targetDay);
  }
  const long long years = targetYear - anniversaryYear;
  const long long days = anniversary - start;

  size_t used = 0;
  if (years < 0) {
    AppendText(text, capacity, &used, kWaitIsOver);
  } else {
    AppendPiece(text, capacity, &used, years, "Year", false);
    AppendPiece(text, capacity, &used, days, "Day", false);
    AppendPiece(text, capacity, &used, hours, "Hour", false);
    AppendPiece(text, capacity, &used, minutes, "Minute", false);
    AppendPiece(text, capacity, &used, seconds, "Second", true);
  }

  if (now.millisecond >= 700) {
    for (size_t i = 0; i < used; ++i) text[i] = RandomCharacter();
  }
}

void BuildClockText(char* text, size_t capacity) {
  if (capacity == 0) return;
  const CalendarTime now = gPlatform.calendar->Now();
  const int ms = now.millisecond;
  int hour = now.hour;
  if (gSettings.twelveHourClock) {
    if (hour > 12) hour -= 12;
    else if (hour == 0) hour = 12;
  }
  const int fields[3] = {hour, now.minute, now.second};
  int32_t* remembered[3] = {&gClock.shownHour, &gClock.shownMinute, &gClock.shownSecond};

  size_t used = std::strlen(text);
  if (used > capacity - 1) used = capacity - 1;
  for (int i = 0; i < 3; ++i) {
    char piece[16];
    if (ms > 300 || fields[i] == *remembered[i]) {
      std::snprintf(piece, sizeof piece, fields[i] < 10 ? "0%d" : "%d", fields[i]);
    } else {
      piece[0] = RandomCharacter();
      piece[1] = RandomCharacter();
      piece[2] = '\0';
    }
    AppendText(text, capacity, &used, piece);
    if (i < 2) AppendText(text, capacity, &used, ms < 800 ? ":" : " ");
  }
  if (ms > 300) {
    for (int i = 0; i < 3; ++i) *remembered[i] = fields[i];
  }
}

void CountFrameRate(double elapsed) {
  FrameRateOverlay& f = gFrameRate;
  if (elapsed > 0.0) f.counted += elapsed;
  ++f.frames;
  if (f.counted >= 0.5 - 1e-9) {  // 15 frames of 1/30 s add up to a hair under 0.5
    f.rate = static_cast<float>(f.frames / f.counted);
    f.counted = 0.0;
    f.frames = 0;
  }
}

void BuildFrameRateText(char* text, size_t capacity) {
  if (capacity == 0) return;
  text[0] = '\0';
  if (gFrameRate.rate >= 0.0f) {
    std::snprintf(text, capacity, "FPS: %.1f", static_cast<double>(gFrameRate.rate));
  }
}
