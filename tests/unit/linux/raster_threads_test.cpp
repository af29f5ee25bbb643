#include "host/linux/raster_threads.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(RasterThreadsTest, FewerThreadsOnSmallerScreensAndNeverMoreThanTheProcessors) {
  struct Case {
    int width, height, processors, threads;
  };
  const Case cases[] = {
      {1280, 720, 15, 2},   {1280, 800, 15, 2},  {1281, 800, 15, 4},   {1920, 1080, 15, 4},
      {2560, 1440, 15, 4},  {3840, 1080, 15, 4}, {3841, 1080, 15, 15}, {3840, 2160, 15, 15},
      {3840, 2160, 32, 16}, {1920, 1080, 3, 3},  {1920, 1080, 1, 1},   {1920, 1080, 0, 1},
      {0, 0, 15, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RasterThreadsFor(c.width, c.height, c.processors), c.threads)
        << c.width << "x" << c.height << " on " << c.processors;
  }
}

TEST(RasterThreadsTest, TheUsersSettingWinsAndOtherwiseOursIsSetAndSaid) {
  const char* before = std::getenv("LP_NUM_THREADS");
  const std::string saved = before != nullptr ? before : "";

  setenv("LP_NUM_THREADS", "0", 1);  // whatever the user wrote, even what llvmpipe reads as none
  RasterThreads kept = SetRasterThreads(3840, 2160, 15);
  EXPECT_FALSE(kept.chosen);
  EXPECT_EQ(kept.count, "0");
  EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "0");
  EXPECT_EQ(DescribeRasterThreads(kept, 3840, 2160), "llvmpipe threads 0 (LP_NUM_THREADS)");

  unsetenv("LP_NUM_THREADS");
  RasterThreads ours = SetRasterThreads(1920, 1080, 15);
  EXPECT_TRUE(ours.chosen);
  EXPECT_EQ(ours.count, "4");
  EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "4");
  EXPECT_EQ(DescribeRasterThreads(ours, 1920, 1080), "llvmpipe threads 4 (for 1920x1080)");

  if (before != nullptr) {
    setenv("LP_NUM_THREADS", saved.c_str(), 1);
  } else {
    unsetenv("LP_NUM_THREADS");
  }
}

}  // namespace
