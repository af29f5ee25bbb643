#include "settings/saver_settings.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(UsedValueTest, NumbersAreBroughtIntoTheDialogsRange) {
  SaverSettings s;
  struct Case {
    int32_t SaverSettings::*field;
    int32_t stored;
    int32_t used;
  };
  const Case cases[] = {
      {&SaverSettings::numLines, 0, 100},          {&SaverSettings::numLines, INT32_MAX, 1500},
      {&SaverSettings::numLines, 777, 777},        {&SaverSettings::glyphSize, 0, 10},
      {&SaverSettings::pictureScale, 0, 100},      {&SaverSettings::countToMonth, 12, 11},
      // The stored DWORD read unsigned: 2^31..2^32-1 are above every range, and so are the
      // negative numbers of the settings file, which are the same 32 bits (-3 is 4294967293).
      {&SaverSettings::numLines, INT32_MIN, 1500}, {&SaverSettings::numLines, -1, 1500},
      {&SaverSettings::countToMonth, -3, 11},      {&SaverSettings::fallSpeed, -1, 150},
  };
  for (const Case& c : cases) {
    s.*c.field = c.stored;
    EXPECT_EQ(UsedValue(s, c.field), c.used) << c.stored;
  }
  s.countToMonth = 1;
  s.countToDay = 31;
  EXPECT_EQ(UsedCountToDay(s), 28);  // February always 28
  s.countToDay = 0;
  EXPECT_EQ(UsedCountToDay(s), 1);
  s.countToDay = INT32_MIN;  // 2^31
  EXPECT_EQ(UsedCountToDay(s), 28);
}

}  // namespace
