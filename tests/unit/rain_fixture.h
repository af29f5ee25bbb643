// A strand field in a known state for the rain's unit tests: fakes installed and every record
// reset (CoreTest), a frame step of 0.1 s, the random generator seeded, and an open view (every
// plane passes).
#pragma once

#include <vector>

#include "camera/camera_rig.h"
#include "common/random.h"
#include "host/frame_driver.h"
#include "pictures/picture_cycle.h"
#include "rain/frustum.h"
#include "rain/strand_field.h"
#include "rain/textures.h"
#include "unit/fakes.h"

class RainTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    gFrameTimes.frameStep = 0.1;
    OpenView();
    SeedRandom(20240601);
  }
  void TearDown() override {
    gPictureGrid = PictureGrid{};
    FreeRain();
    CoreTest::TearDown();
  }

  // Every plane a*x + b*y + c*z + d with only d = 1: every sphere is inside.
  static void OpenView() {
    gFrustum = ViewFrustum{};
    for (auto& plane : gFrustum.planes) plane[3] = 1.0f;
  }
};
