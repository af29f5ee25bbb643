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
      {&SaverSettings::pictureScale, 0, 100},      {&SaverSettings::countToMonth, -3, 0},
      {&SaverSettings::countToMonth, 12, 11},      {&SaverSettings::fallSpeed, -1, 0},
  };
  for (const Case& c : cases) {
    s.*c.field = c.stored;
    EXPECT_EQ(UsedValue(s, c.field), c.used) << c.stored;
  }
  s.countToMonth = 1;
  s.countToDay = 31;
  EXPECT_EQ(UsedCountToDay(s), 28);  // February always 28
  s.countToDay = -5;
  EXPECT_EQ(UsedCountToDay(s), 1);
}

}  // namespace
