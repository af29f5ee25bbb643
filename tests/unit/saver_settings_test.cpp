/*
 * Checks the default settings record and the limits put on stored numbers when they are used.
 * Limiting leaves the record as it is: the field keeps its stored value and the helpers return the
 * one to use.
 */
#include "settings/saver_settings.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(DefaultSettingsTest, TheTablesDefaultsMakeTheRecord) {
  const SaverSettings s = DefaultSettings();
  EXPECT_EQ(s.numLines, 500);
  EXPECT_EQ(s.glyphSize, 20);
  EXPECT_EQ(s.fallSpeed, 40);
  EXPECT_EQ(s.forwardSpeed, 20);
  EXPECT_EQ(s.picDelay, 60);
  EXPECT_EQ(s.countToYear, 2003);
  // Months count from 0, so 10 is November, while days count from 1.
  EXPECT_EQ(s.countToMonth, 10);
  EXPECT_EQ(s.countToDay, 7);
  EXPECT_EQ(s.forwardMotion, 1);
  EXPECT_EQ(s.wantPics, 1);
  EXPECT_EQ(s.codeRotation, 1);
  EXPECT_EQ(s.attemptStretch, 1);
  EXPECT_EQ(s.showCountdown, 1);
  EXPECT_EQ(s.filenameCaptions, 1);
  EXPECT_EQ(s.twoDMode, 0);
  EXPECT_EQ(s.mouseControl, 0);
  EXPECT_EQ(s.col1G, 178);
  EXPECT_EQ(s.col2G, 255);
  EXPECT_EQ(s.col2B, 178);
  EXPECT_EQ(s.countMessage, "The battle concludes in...");
  EXPECT_EQ(s.picturePath, "");
  EXPECT_FLOAT_EQ(s.backgroundColor.r, 0.0f);
  EXPECT_FLOAT_EQ(s.backgroundColor.a, 1.0f);
  // The dialog's reset keeps the folder.
  SaverSettings edited = s;
  edited.numLines = 9;
  edited.picturePath = "/pics/";
  ResetToDefaults(&edited);
  EXPECT_EQ(edited.numLines, 500);
  EXPECT_EQ(edited.picturePath, "/pics/");
}

TEST(ValueInRangeTest, NumbersAreBroughtIntoTheDialogsRange) {
  SaverSettings s = DefaultSettings();
  struct Case {
    // A pointer to member lets one table drive the same check over different fields.
    int32_t SaverSettings::*field;
    int32_t stored;
    int32_t used;
  };
  const Case cases[] = {
      {&SaverSettings::numLines, 0, 100},
      {&SaverSettings::numLines, INT32_MAX, 1500},
      {&SaverSettings::numLines, 777, 777},
      {&SaverSettings::glyphSize, 0, 10},
      {&SaverSettings::pictureScale, 0, 100},
      {&SaverSettings::countToMonth, 12, 11},
      // The stored DWORD read unsigned: 2^31..2^32-1 are above every range, and so are the
      // negative numbers of the settings file, which are the same 32 bits (-3 is 4294967293).
      {&SaverSettings::numLines, INT32_MIN, 1500},
      {&SaverSettings::numLines, -1, 1500},
      {&SaverSettings::countToMonth, -3, 11},
      {&SaverSettings::fallSpeed, -1, 150},
  };
  for (const Case& c : cases) {
    // The raw number is written straight into the record, so the limit has to be applied on
    // reading.
    s.*c.field = c.stored;
    EXPECT_EQ(ValueInRange(s, c.field), c.used) << c.stored;
  }
  // The day's upper limit depends on the month, so the month is set first: 31 becomes 28 here.
  s.countToMonth = 1;
  s.countToDay = 31;
  EXPECT_EQ(UsedCountToDay(s), 28);  // February always 28
  s.countToDay = 0;
  EXPECT_EQ(UsedCountToDay(s), 1);
  // Read as unsigned this is above the range, so it goes to the top, 28, and not to 1 as a signed
  // reading would give.
  s.countToDay = INT32_MIN;  // 2^31
  EXPECT_EQ(UsedCountToDay(s), 28);
}

}  // namespace
