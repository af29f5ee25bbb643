// The scripted clock and calendar of the render command and the golden frames.
#include "host/scripted_time.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/frame_clock.h"
#include "host/frame_driver.h"
#include "support/fakes.h"

namespace {

TEST(ScriptedTimeTest, CalendarArithmeticAcrossDaysMonthsAndYears) {
  struct Case {
    CalendarTime start;
    int64_t ms;
    CalendarTime expected;
    int yearDay;
  };
  // Months and yearDay both count from 0: 29 February is day 31 + 28 = 59, and so is 1 March in a
  // common year. In the first row 59.5 s plus 1.5 s makes 61 s, which carries through minute, hour
  // and day to leave second 1. The last row crosses a whole leap year; its LL suffix is needed
  // because 366 * 86400000 does not fit in 32 bits.
  const Case cases[] = {
      {CalendarAt(2024, 1, 28, 23, 59, 59, 500), 1500, CalendarAt(2024, 1, 29, 0, 0, 1, 0),
       59},  // leap day
      {CalendarAt(2023, 1, 28, 23, 59, 59), 1000, CalendarAt(2023, 2, 1, 0, 0, 0), 59},
      {CalendarAt(2023, 11, 31, 23, 59, 59, 999), 1, CalendarAt(2024, 0, 1, 0, 0, 0, 0), 0},
      {CalendarAt(2000, 1, 28, 12, 0, 0), 86400000, CalendarAt(2000, 1, 29, 12, 0, 0),
       59},  // 2000 leaps
      {CalendarAt(2100, 1, 28, 12, 0, 0), 86400000, CalendarAt(2100, 2, 1, 12, 0, 0),
       59},  // 2100 does not
      {CalendarAt(2024, 5, 10, 8, 30, 0), 0, CalendarAt(2024, 5, 10, 8, 30, 0), 161},
      {CalendarAt(2024, 0, 1, 0, 0, 0), 366LL * 86400000, CalendarAt(2025, 0, 1, 0, 0, 0), 0},
  };
  for (const Case& c : cases) {
    const CalendarTime t = AdvanceCalendar(c.start, c.ms);
    SCOPED_TRACE(std::to_string(c.start.year) + " + " + std::to_string(c.ms) + " ms");
    EXPECT_EQ(t.year, c.expected.year);
    EXPECT_EQ(t.month, c.expected.month);
    EXPECT_EQ(t.day, c.expected.day);
    EXPECT_EQ(t.hour, c.expected.hour);
    EXPECT_EQ(t.minute, c.expected.minute);
    EXPECT_EQ(t.second, c.expected.second);
    EXPECT_EQ(t.millisecond, c.expected.millisecond);
    EXPECT_EQ(t.yearDay, c.yearDay);
  }
}

TEST(ScriptedTimeTest, TheFrameClockAdvancesByExactlyOneStepAFrame) {
  struct Case {
    double step;
    int64_t frequency;
  };
  // When the step is one over a whole number, that number is the frequency and a frame is exactly
  // one tick: 0.04 s gives 25. Steps such as 0.3 and 2.5 have no such number and use nanoseconds,
  // so 0.3 s is 300000000 ticks.
  for (const Case& c : {Case{1.0 / 30.0, 30}, Case{0.04, 25}, Case{0.5, 2}, Case{0.3, 1000000000},
                        Case{2.5, 1000000000}}) {
    SCOPED_TRACE(c.step);
    ScriptedTicks ticks(c.step);
    int64_t frequency = 0;
    ASSERT_TRUE(ticks.QueryFrequency(&frequency));
    EXPECT_EQ(frequency, c.frequency);

    const Platform saved = gPlatform;
    gPlatform.ticks = &ticks;
    // Started after the scripted ticks are installed and before the frame moves, so that time zero
    // is frame 0.
    StartFrameClock();
    // Clears what an earlier step size left behind, or the first frame's elapsed time would be
    // measured from the old clock.
    gFrameDriver = FrameDriver{};
    gFrameTimes = FrameTimes{};
    for (int f = 1; f <= 1000; ++f) {
      ticks.frame = f;
      AdvanceFrameTimes(ReadFrameClock());
      // Checked on each frame, not only at the end, so that uneven steps that cancel out are
      // caught too.
      ASSERT_NEAR(gFrameTimes.frameElapsed, c.step, 1e-9) << "frame " << f;
    }
    EXPECT_NEAR(ReadFrameClock(), 1000 * c.step, 1e-9);
    // Rounded to the nearest millisecond: 1000 frames of 1/30 s give 33333.
    EXPECT_EQ(ticks.ReadMilliseconds(), static_cast<uint32_t>(std::llround(1000 * c.step * 1000)));
    gPlatform = saved;
  }
}

TEST(ScriptedTimeTest, CalendarFollowsTheFrames) {
  ScriptedTicks ticks(0.25);
  // The calendar shares the ticks object, so moving its frame moves the date too. Month 11 is
  // December.
  ScriptedCalendar calendar(CalendarAt(2024, 11, 31, 23, 59, 59), 0.25, &ticks);
  const CalendarTime start = calendar.Now();
  EXPECT_EQ(start.second, 59);
  ticks.frame = 5;  // 1.25 s later
  const CalendarTime later = calendar.Now();
  EXPECT_EQ(later.year, 2025);
  EXPECT_EQ(later.second, 0);
  EXPECT_EQ(later.millisecond, 250);
  // Epoch seconds are whole: 1.25 s on, they have gone up by 1 and the rest is in the
  // milliseconds.
  EXPECT_EQ(later.epochSeconds - start.epochSeconds, 1);
}

}  // namespace
