// Calendar arithmetic of the proleptic Gregorian calendar, with real leap years (unlike
// MonthLengths, which the saver's own date rules count with).
#pragma once

#include <cstdint>

bool IsLeapYear(int64_t year);
// Days of month 0..11 of the year: 28 or 29 for February.
int DaysInMonth(int64_t year, int month);
// Days from 1 January of year 1 to the date; month 0..11, day 1-based and not checked against
// the month's length, so day 32 of January is 1 February.
int64_t DayNumber(int64_t year, int month, int day);
// 0 for 1 January.
int DayOfYear(int64_t year, int month, int day);
