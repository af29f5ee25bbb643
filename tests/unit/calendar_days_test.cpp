#include "common/calendar_days.h"

#include <gtest/gtest.h>

namespace {

TEST(DayOfYear, CountsLeapDaysByTheGregorianRule) {
  struct Case {
    int year, month, day, expected;
  };
  const Case cases[] = {
      {2023, 0, 1, 0},  {2023, 11, 31, 364}, {2024, 1, 29, 59}, {2024, 2, 1, 60},
      {2023, 2, 1, 59}, {1900, 2, 1, 59},    {2000, 2, 1, 60},  {2024, 11, 31, 365},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayOfYear(c.year, c.month, c.day), c.expected)
        << c.year << "-" << c.month + 1 << "-" << c.day;
  }
}

}  // namespace
