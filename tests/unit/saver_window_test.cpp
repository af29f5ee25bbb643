#include "host/saver_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DrawingAreaTest, FullScreenTakesThePrimaryMonitor) {
  // Secondary monitor left of the primary; the saver window covers the virtual screen.
  const std::vector<MonitorDescription> monitors = {{{-1280, 0, 0, 1024}, false},
                                                    {{0, 0, 1920, 1080}, true}};
  DrawingArea a = ChooseFullScreenArea(1920, 1080, monitors, true, -1280, 0);
  EXPECT_EQ(a.x, 1280);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(a.width, 1920);
  EXPECT_EQ(a.height, 1080);
  a = ChooseFullScreenArea(1920, 1080, monitors, false, -1280, 0);
  EXPECT_EQ(a.x, 0);  // conversion failed: screen coordinates stay
  a = ChooseFullScreenArea(800, 600, {}, true, 0, 0);
  EXPECT_EQ(a.width, 800);
  EXPECT_EQ(a.height, 600);
  const DrawingArea v = VirtualScreenArea(-1280, 0, 3200, 1080, true, -1280, 0);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.width, 3200);
}

}  // namespace
