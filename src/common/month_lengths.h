// Month lengths, January first. February is always 28: the countdown and the dialog's day check
// count with this table, not with the calendar.
#pragma once

constexpr int MonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
