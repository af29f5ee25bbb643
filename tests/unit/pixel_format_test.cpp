#include "host/pixel_format.h"

#include <gtest/gtest.h>

namespace {

constexpr FormatAcceleration kDriver = FormatAcceleration::Driver;
constexpr FormatAcceleration kGeneric = FormatAcceleration::Software;
constexpr FormatAcceleration kGenericAccel = FormatAcceleration::PartlyAccelerated;

// A double-buffered RGBA window format unless told otherwise.
PixelFormatInfo Format(FormatAcceleration acceleration, int color, int depth, bool rgba = true) {
  PixelFormatInfo f;
  f.window = true;
  f.doubleBuffer = true;
  f.rgba = rgba;
  f.colorBits = color;
  f.depthBits = depth;
  f.acceleration = acceleration;
  return f;
}

PixelFormatInfo Without(PixelFormatInfo f, bool PixelFormatInfo::*fact) {
  f.*fact = false;
  return f;
}

TEST(PixelFormatScore, ColourPlusTwiceDepthLessHalfTheColourAbove16PlusTheAccelerationBonus) {
  struct Case {
    PixelFormatInfo format;
    int score;
  };
  const Case cases[] = {
      {Format(kDriver, 32, 24), 2072},       {Format(kDriver, 16, 16), 2048},
      {Format(kDriver, 24, 32), 2084},       {Format(kDriver, 32, 32), 2088},
      {Format(kGenericAccel, 16, 16), 1048}, {Format(kGeneric, 32, 32), 88},
      {Format(kGenericAccel, 32, 32), 1088}, {Format(kDriver, 17, 0), 2017},  // (16-17)/2 = 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScorePixelFormat(c.format), c.score)
        << c.format.colorBits << "/" << c.format.depthBits;
  }
}

TEST(PixelFormatChoice, OnlyDoubleBufferedRgbaWindowGlFormatsQualify) {
  EXPECT_TRUE(PixelFormatQualifies(Format(kDriver, 32, 24)));
  EXPECT_FALSE(
      PixelFormatQualifies(Without(Format(kDriver, 32, 24), &PixelFormatInfo::doubleBuffer)));
  EXPECT_FALSE(PixelFormatQualifies(Without(Format(kDriver, 32, 24), &PixelFormatInfo::window)));
  EXPECT_FALSE(PixelFormatQualifies(Format(kDriver, 32, 24, false)));
}

TEST(PixelFormatChoice, HighestScoreWinsAndTiesGoToTheLowerIndex) {
  struct Case {
    const char* what;
    std::vector<PixelFormatInfo> formats;
    int chosen;
  };
  const Case cases[] = {
      {"nothing to describe", {}, 0},
      {"none qualifies",
       {Format(kDriver, 32, 24, false), Without(Format(kDriver, 32, 24), &PixelFormatInfo::window)},
       0},
      {"tie", {Format(kGeneric, 8, 0), Format(kDriver, 32, 24), Format(kDriver, 32, 24)}, 2},
      {"driver 16/16 beats generic accelerated 32/32",
       {Format(kGenericAccel, 32, 32), Format(kDriver, 16, 16)},
       2},
      {"24/32 beats 32/24", {Format(kDriver, 32, 24), Format(kDriver, 24, 32)}, 2},
      {"a better format later behind a non-qualifying one",
       {Format(kGeneric, 32, 32), Format(kDriver, 32, 32, false), Format(kDriver, 16, 16)},
       3},
  };
  for (const Case& c : cases) EXPECT_EQ(ChoosePixelFormatIndex(c.formats), c.chosen) << c.what;
}

TEST(PixelFormatPalette, ChannelsSpreadOverTheFullRange) {
  // 3-3-2 RGB: red at shift 0, green at 3, blue at 6.
  EXPECT_EQ(PaletteChannel(0x07, 3, 0), 255);
  EXPECT_EQ(PaletteChannel(0x03, 3, 0), 3 * 255 / 7);
  EXPECT_EQ(PaletteChannel(0xC0, 2, 6), 255);
  EXPECT_EQ(PaletteChannel(0x40, 2, 6), 85);
  EXPECT_EQ(PaletteChannel(0xFF, 0, 0), 0);  // a channel without bits cannot divide by zero
}

}  // namespace
