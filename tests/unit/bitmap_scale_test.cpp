#include "common/bitmap_scale.h"

#include <gtest/gtest.h>

namespace {

BitmapPixels Greys(int width, int height, std::initializer_list<int> levels) {
  BitmapPixels picture;
  picture.width = width;
  picture.height = height;
  for (int level : levels) {
    for (int c = 0; c < 3; ++c) picture.rgb.push_back(static_cast<uint8_t>(level));
  }
  return picture;
}

std::vector<int> Levels(const BitmapPixels& picture) {
  std::vector<int> levels;
  for (size_t i = 0; i < picture.rgb.size(); i += 3) levels.push_back(picture.rgb[i]);
  return levels;
}

TEST(ScaleBitmapAreaTest, EachPixelIsTheMeanOfTheAreaItCovers) {
  struct Case {
    const char* what;
    BitmapPixels source;
    int width, height;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"2:1 both ways", Greys(4, 2, {0, 100, 200, 255, 50, 50, 0, 0}), 2, 1, {50, 114}},
      {"3 to 2: the middle pixel is shared", Greys(3, 1, {0, 90, 180}), 2, 1, {30, 150}},
      {"1 to 3: an upscale repeats", Greys(1, 1, {77}), 3, 2, {77, 77, 77, 77, 77, 77}},
      {"2 to 3: blends only across the edge", Greys(2, 1, {0, 240}), 3, 1, {0, 120, 240}},
      {"same size: unchanged", Greys(2, 1, {9, 200}), 2, 1, {9, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BitmapPixels out;
    ASSERT_TRUE(ScaleBitmapArea(c.source, c.width, c.height, &out));
    EXPECT_EQ(out.width, c.width);
    EXPECT_EQ(out.height, c.height);
    EXPECT_EQ(Levels(out), c.expected);
  }
}

TEST(ScaleBitmapAreaTest, ChannelsStaySeparateAndBadSizesFail) {
  BitmapPixels colour;
  colour.width = 2;
  colour.height = 1;
  colour.rgb = {255, 0, 10, 255, 100, 30};
  BitmapPixels out;
  ASSERT_TRUE(ScaleBitmapArea(colour, 1, 1, &out));
  EXPECT_EQ(out.rgb, (std::vector<uint8_t>{255, 50, 20}));
  out.width = 42;
  EXPECT_FALSE(ScaleBitmapArea(colour, 0, 5, &out));
  EXPECT_FALSE(ScaleBitmapArea(BitmapPixels{}, 5, 5, &out));
  colour.rgb.pop_back();  // too few bytes for its size
  EXPECT_FALSE(ScaleBitmapArea(colour, 1, 1, &out));
  EXPECT_EQ(out.width, 42);  // untouched
}

}  // namespace
