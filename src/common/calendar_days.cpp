#include "common/calendar_days.h"

#include "common/month_lengths.h"

namespace {

int64_t FloorDivide(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int64_t year, int month) {
  return MonthLengths[month] + (month == 1 && IsLeapYear(year) ? 1 : 0);
}

int64_t DayNumber(int64_t year, int month, int day) {
  const int64_t before = year - 1;
  int64_t days =
      365 * before + FloorDivide(before, 4) - FloorDivide(before, 100) + FloorDivide(before, 400);
  for (int m = 0; m < month && m < 12; ++m) days += DaysInMonth(year, m);
  return days + day - 1;
}

int DayOfYear(int64_t year, int month, int day) {
  return static_cast<int>(DayNumber(year, month, day) - DayNumber(year, 0, 1));
}
