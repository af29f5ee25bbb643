// The countdown and clock texts as the overlay pass shows them, for scripted local times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "common/random.h"
#include "overlay/overlays.h"
#include "unit/fakes.h"

namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// CalendarAt with the day of the year filled in, as the overlays read it.
CalendarTime At(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
  const int daysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  CalendarTime t = CalendarAt(year, month, day, hour, minute, second, ms);
  t.yearDay = daysBefore[month] + (month > 1 && IsLeap(year) ? 1 : 0) + day - 1;
  return t;
}

class OverlayTextTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    SeedRandom(1);
  }

  std::string Countdown(size_t capacity = kOverlayTextCapacity) {
    char text[kOverlayTextCapacity];
    BuildCountdownText(text, capacity);
    return text;
  }

  std::string Clock(const char* before = "") {
    char text[kOverlayTextCapacity];
    std::snprintf(text, sizeof text, "%s", before);
    BuildClockText(text, sizeof text);
    return text;
  }

  void Target(int year, int month, int day) {
    gSettings.countToYear = year;
    gSettings.countToMonth = month;
    gSettings.countToDay = day;
  }
};

const char kOver[] = "The wait is over! Or has it just begun?";
const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};  // a common year
const int kMidnight[3] = {0, 0, 0};
const int kAfternoon[3] = {15, 42, 7};

struct CountdownCase {
  const char* what;
  int targetYear, targetMonth, targetDay;
  CalendarTime now;
  const char* expected;
};

TEST_F(OverlayTextTest, CountdownReadsTheTimeLeft) {
  const CountdownCase cases[] = {
      // The plain rules, in common years.
      {"the target instant", 2025, 5, 15, At(2025, 5, 15, 0, 0, 0), ""},
      {"one second after", 2025, 5, 15, At(2025, 5, 15, 0, 0, 1), kOver},
      {"later on the target day", 2025, 5, 15, At(2025, 5, 15, 23, 59, 59, 500), kOver},
      {"a date years ago", 2003, 10, 7, At(2025, 5, 15, 10, 0, 0), kOver},
      {"twelve hours before keeps its comma", 2025, 5, 15, At(2025, 5, 14, 12, 0, 0), "12 Hours,"},
      {"zero hours are left out", 2025, 5, 15, At(2025, 5, 13, 23, 54, 59),
       "1 Day,5 Minutes,1 Second."},
      {"every piece, plurals", 2027, 5, 15, At(2025, 5, 12, 21, 58, 57),
       "2 Years,2 Days,2 Hours,1 Minute,3 Seconds."},
      {"one of each", 2026, 5, 15, At(2025, 5, 13, 22, 58, 59),
       "1 Year,1 Day,1 Hour,1 Minute,1 Second."},
      {"a whole year", 2026, 5, 1, At(2025, 5, 1, 0, 0, 0), "1 Year,"},
      {"year-end borrow", 2024, 0, 1, At(2023, 11, 31, 12, 0, 0), "12 Hours,"},
      {"the longest text", 9999, 0, 1, At(1970, 0, 1, 0, 0, 1),
       "8028 Years,364 Days,23 Hours,59 Minutes,59 Seconds."},
      {"hand-edited month and day are brought into range", 2023, 40, 99, At(2023, 11, 30, 0, 0, 0),
       "1 Day,"},
      {"hand-edited year below the range counts from 1900", 0, 0, 1, At(2024, 0, 1, 0, 0, 0),
       kOver},
      {"a year of -5 is the DWORD 4294967291, above the range: 9999", -5, 0, 1,
       At(2024, 0, 1, 0, 0, 0), "7975 Years,"},
      // Leap years: real calendar days.
      {"the target instant in a leap year", 2024, 5, 15, At(2024, 5, 15, 0, 0, 0), ""},
      {"twelve hours before, leap year", 2024, 5, 15, At(2024, 5, 14, 12, 0, 0), "12 Hours,"},
      {"year-end borrow, leap year", 2025, 0, 1, At(2024, 11, 31, 12, 0, 0), "12 Hours,"},
      {"a March date of a leap year", 2024, 2, 20, At(2024, 2, 10, 0, 0, 0), "10 Days,"},
      {"across 29 February", 2024, 2, 1, At(2024, 1, 28, 12, 0, 0), "1 Day,12 Hours,"},
      {"on 29 February", 2024, 2, 1, At(2024, 1, 29, 0, 0, 0), "1 Day,"},
      {"a year from 29 February", 2025, 2, 1, At(2024, 1, 29, 0, 0, 0), "1 Year,1 Day,"},
      {"just under a year that holds 29 February", 2024, 2, 1, At(2023, 2, 1, 0, 0, 1),
       "365 Days,23 Hours,59 Minutes,59 Seconds."},
      {"end of February, common year", 2023, 2, 1, At(2023, 1, 28, 0, 0, 0), "1 Day,"},
      {"2100 has no 29 February", 2100, 2, 1, At(2100, 1, 28, 0, 0, 0), "1 Day,"},
      {"2000 has one", 2000, 2, 1, At(2000, 1, 28, 0, 0, 0), "2 Days,"},
  };
  for (const CountdownCase& c : cases) {
    Target(c.targetYear, c.targetMonth, c.targetDay);
    calendar.now = c.now;
    EXPECT_EQ(Countdown(), c.expected) << c.what;
  }
}

// The plain rule: day-of-year differences with MonthLengths and 365-day borrows, right while
// no 29 February lies between now and the target.
std::string DayOfYearCountdown(int ty, int tm, int td, const CalendarTime& now) {
  int years = ty - now.year;
  int days = td - 1 - now.yearDay;
  for (int m = 0; m < tm; ++m) days += kMonthDays[m];
  if (days < 0) {
    days += 365;
    --years;
  }
  int hours = -now.hour, minutes = -now.minute, seconds = -now.second;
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
    --days;
  }
  if (days < 0) {
    days += 365;
    --years;
  }
  if (years < 0) return kOver;
  std::string text;
  const int values[5] = {years, days, hours, minutes, seconds};
  const char* units[5] = {"Year", "Day", "Hour", "Minute", "Second"};
  for (int i = 0; i < 5; ++i) {
    if (values[i] <= 0) continue;
    text += std::to_string(values[i]) + " " + units[i] + (values[i] > 1 ? "s" : "") +
            (i == 4 ? "." : ",");
  }
  return text;
}

TEST_F(OverlayTextTest, CountdownKeepsThePlainRuleAwayFromLeapDays) {
  // Every day of 2025 as now, targets through 2025..2027: no 29 February anywhere between.
  int compared = 0;
  for (int month = 0; month < 12; ++month) {
    for (int day = 1; day <= kMonthDays[month]; ++day) {
      for (const int* clock : {kMidnight, kAfternoon}) {
        calendar.now = At(2025, month, day, clock[0], clock[1], clock[2], 100);
        for (int ty = 2025; ty <= 2027; ++ty) {
          for (int tm = 0; tm < 12; ++tm) {
            for (int td : {1, 28}) {
              Target(ty, tm, td);
              const std::string expected = DayOfYearCountdown(ty, tm, td, calendar.now);
              ASSERT_EQ(Countdown(), expected) << "now 2025-" << month + 1 << "-" << day
                                               << " target " << ty << "-" << tm + 1 << "-" << td;
              ++compared;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(compared, 365 * 2 * 72);
}

TEST_F(OverlayTextTest, CountdownIsNoiseInTheLastThreeTenthsOfASecond) {
  Target(2024, 5, 15);
  calendar.now = At(2024, 5, 14, 12, 0, 0, 699);
  EXPECT_EQ(Countdown(), "12 Hours,");

  for (const CalendarTime& now : {At(2024, 5, 14, 12, 0, 0, 700), At(2030, 0, 1, 0, 0, 0, 999)}) {
    calendar.now = now;
    calendar.now.millisecond = 0;
    const std::string plain = Countdown();
    calendar.now.millisecond = now.millisecond;
    SeedRandom(7);
    const std::string noise = Countdown();
    SeedRandom(7);
    std::string expected;
    for (size_t i = 0; i < plain.size(); ++i) expected += RandomCharacter();
    EXPECT_EQ(noise, expected) << plain;  // one random character per character
  }

  calendar.now = At(2024, 5, 15, 0, 0, 0, 900);
  const uint32_t state = gRandom.state;
  EXPECT_EQ(Countdown(), "");
  EXPECT_EQ(gRandom.state, state);
}

TEST_F(OverlayTextTest, CountdownNeverWritesPastItsBuffer) {
  Target(9999, 0, 1);
  calendar.now = At(1970, 0, 1, 0, 0, 1);
  char text[12];
  std::fill(std::begin(text), std::end(text), '#');
  BuildCountdownText(text, 8);
  EXPECT_STREQ(text, "8028 Ye");
  EXPECT_EQ(text[8], '#');
}

struct ClockCase {
  bool twelveHour;
  int hour;
  const char* expected;
};

TEST_F(OverlayTextTest, ClockShowsTwoDigitFields) {
  const ClockCase cases[] = {
      {false, 0, "00:05:07"}, {false, 9, "09:05:07"}, {false, 13, "13:05:07"},
      {true, 0, "12:05:07"},  {true, 1, "01:05:07"},  {true, 12, "12:05:07"},
      {true, 13, "01:05:07"}, {true, 23, "11:05:07"},
  };
  for (const ClockCase& c : cases) {
    gSettings.twelveHourClock = c.twelveHour;
    calendar.now = At(2024, 5, 1, c.hour, 5, 7, 500);
    EXPECT_EQ(Clock(), c.expected) << c.hour << (c.twelveHour ? " 12h" : " 24h");
  }
}

TEST_F(OverlayTextTest, ClockAppendsAndBlinksItsColons) {
  calendar.now = At(2024, 5, 1, 10, 20, 30, 799);
  EXPECT_EQ(Clock("x"), "x10:20:30");
  calendar.now.millisecond = 800;
  EXPECT_EQ(Clock(), "10 20 30");
  calendar.now.millisecond = 999;
  EXPECT_EQ(Clock(), "10 20 30");
}

TEST_F(OverlayTextTest, ChangedFieldsGlitchForTheFirst300Milliseconds) {
  // The first pass inside the first 300 ms: nothing is remembered yet, every field is noise.
  calendar.now = At(2024, 5, 1, 10, 20, 30, 300);
  SeedRandom(3);
  const std::string first = Clock();
  SeedRandom(3);
  std::string expected;
  for (int field = 0; field < 3; ++field) {
    expected += RandomCharacter();
    expected += RandomCharacter();
    if (field < 2) expected += ':';
  }
  EXPECT_EQ(first, expected);

  calendar.now.millisecond = 301;  // past 300 ms the fields show and are remembered
  EXPECT_EQ(Clock(), "10:20:30");
  calendar.now.millisecond = 0;  // nothing has changed since
  EXPECT_EQ(Clock(), "10:20:30");

  calendar.now = At(2024, 5, 1, 10, 20, 31, 100);
  std::string text = Clock();
  EXPECT_EQ(text.substr(0, 6), "10:20:");
  EXPECT_EQ(text.size(), 8u);

  calendar.now = At(2024, 5, 1, 10, 21, 0, 250);  // seconds 30 were the last remembered
  text = Clock();
  EXPECT_EQ(text.substr(0, 3), "10:");
  EXPECT_EQ(text[5], ':');
  EXPECT_EQ(text.size(), 8u);

  calendar.now.millisecond = 400;
  EXPECT_EQ(Clock(), "10:21:00");
}

TEST_F(OverlayTextTest, TwelveHourClockRemembersTheHourAsShown) {
  gSettings.twelveHourClock = 1;
  calendar.now = At(2024, 5, 1, 13, 0, 0, 500);
  EXPECT_EQ(Clock(), "01:00:00");
  calendar.now = At(2024, 5, 1, 13, 0, 1, 100);
  EXPECT_EQ(Clock().substr(0, 6), "01:00:");
}

}  // namespace

namespace {

struct FrameRateCase {
  const char* what;
  std::vector<double> frames;  // elapsed seconds of each frame
  const char* expected;
};

TEST_F(OverlayTextTest, FrameRateReadsEachWholeHalfSecond) {
  const FrameRateCase cases[] = {
      {"nothing before half a second", std::vector<double>(14, 1.0 / 30.0), ""},
      {"30 frames a second", std::vector<double>(15, 1.0 / 30.0), "FPS: 30.0"},
      {"the last half second counts, not the first",
       [] {
         std::vector<double> f(15, 1.0 / 30.0);
         f.insert(f.end(), 5, 0.1);
         return f;
       }(),
       "FPS: 10.0"},
      {"a stall of two seconds", {2.0}, "FPS: 0.5"},
      {"60 frames a second", std::vector<double>(30, 1.0 / 60.0), "FPS: 60.0"},
  };
  for (const FrameRateCase& c : cases) {
    SCOPED_TRACE(c.what);
    gFrameRate = FrameRateOverlay{};
    for (double elapsed : c.frames) CountFrameRate(elapsed);
    char text[kOverlayTextCapacity];
    BuildFrameRateText(text, sizeof text);
    EXPECT_STREQ(text, c.expected);
  }
  char small[5];
  BuildFrameRateText(small, sizeof small);
  EXPECT_STREQ(small, "FPS:");  // cut to the buffer
}

}  // namespace
