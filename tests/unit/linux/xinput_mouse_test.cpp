// The arithmetic of the X mouse's raw events: what a valuator moves, the wheel's counts and the
// fractions kept for the next reading. (The events themselves are tested under Xvfb, in
// tests/e2e/linux_mouse.sh.)
#include "camera/linux/xinput_mouse.h"

#include <gtest/gtest.h>

namespace {

TEST(XInputMouseTest, RelativeValuatorsMoveByTheirValueAbsoluteOnesByTheirChange) {
  struct Case {
    const char* what;
    bool absolute;
    double scale;
    double values[3];
    double changes[3];
  };
  const Case cases[] = {
      {"a mouse's relative axis", false, 1.0, {5.5, -2.0, 0.0}, {5.5, -2.0, 0.0}},
      // A tablet 0..20000 wide on a screen 1000 pixels wide: 0.05 pixels a unit.
      {"a tablet's absolute axis: the first event only says where it is",
       true,
       0.05,
       {10000.0, 10400.0, 10100.0},
       {0.0, 20.0, -15.0}},
  };
  for (const Case& c : cases) {
    bool hasLast = false;
    double last = 0.0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(ValuatorChange(c.absolute, c.scale, c.values[i], &hasLast, &last),
                       c.changes[i])
          << c.what << ", event " << i;
    }
  }
}

TEST(XInputMouseTest, ScrollingUpIsTheWheelAwayFromTheUser) {
  EXPECT_DOUBLE_EQ(ScrollCounts(15.0, 15.0), -120.0);  // one notch down
  EXPECT_DOUBLE_EQ(ScrollCounts(-7.5, 15.0), 60.0);    // half a notch up
  EXPECT_DOUBLE_EQ(ScrollCounts(1.0, -1.0), 120.0);    // an increment that counts upwards
}

TEST(XInputMouseTest, FractionsWaitForTheNextReading) {
  double x = 0.0;
  const double moves[] = {0.4, 0.4, 0.4, -2.7};
  const int32_t counts[] = {0, 0, 1, -2};
  for (int i = 0; i < 4; ++i) {
    x += moves[i];
    EXPECT_EQ(TakeWholeCounts(&x), counts[i]) << i;
  }
  EXPECT_NEAR(x, -0.5, 1e-12);
  double huge = 1e12;
  EXPECT_EQ(TakeWholeCounts(&huge), 2147483647);
}

}  // namespace
