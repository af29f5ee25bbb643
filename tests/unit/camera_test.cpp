#include <gtest/gtest.h>

#include <cmath>

#include "camera/camera_rig.h"
#include "camera/mouse_rotation.h"
#include "camera/rotation.h"
#include "common/random.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"
#include "unit/fakes.h"

namespace {

class CameraTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    SeedRandom(12345);
  }
};

void ExpectVecNear(Vec3 got, Vec3 want, float tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(CameraTest, WithoutRotationEveryFrameLooksFromTheFront) {
  gRunOptions.codeRotation = false;
  gRunOptions.mouseControl = false;
  gCamera.angles = Vec3{30, 40, 50};  // kept but not applied
  const RandomGenerator before = gRandom;
  for (int frame = 0; frame < 3; ++frame) {
    StepCamera(0.1, false);
    ExpectVecNear(gCamera.eye, Vec3{0, 0, 25}, 0.0f);
    ExpectVecNear(gCamera.target, Vec3{0, 0, -1}, 0.0f);
    ExpectVecNear(gCamera.up, Vec3{0, 1, 0}, 0.0f);
  }
  EXPECT_EQ(gCamera.phaseTimer, 10.0f);
  EXPECT_EQ(gCamera.angles.y, 40.0f);
  EXPECT_EQ(gRandom.state, before.state);
}

TEST_F(CameraTest, PhaseClockFlipsAndDrawsTheNextLength) {
  struct Case {
    float timer;
    bool turning;
    bool flips;
    int extra;  // seconds added to the drawn length of the new phase
  };
  const Case cases[] = {
      {10.0f, false, false, 0},
      {0.05f, false, true, 10},  // still -> turning: 10..129 s
      {0.05f, true, true, 0},    // turning -> still: 0..119 s
      {0.1f, false, false, 0},   // what is left, a hair above 0, is not below 0
  };
  for (const Case& c : cases) {
    gCamera = CameraRig{};
    gCamera.phaseTimer = c.timer;
    gCamera.turning = c.turning;
    SeedRandom(1);  // the flip's draw is 41: 41 % 120 = 41 seconds
    StepCamera(0.1, false);
    if (c.flips) {
      EXPECT_EQ(gCamera.turning, !c.turning) << c.timer;
      EXPECT_EQ(gCamera.phaseTimer, 41.0f + c.extra) << c.timer;
    } else {
      EXPECT_EQ(gCamera.turning, c.turning) << c.timer;
      EXPECT_FLOAT_EQ(gCamera.phaseTimer, static_cast<float>(c.timer - 0.1)) << c.timer;
    }
  }
}

TEST_F(CameraTest, AZeroLengthStillPhaseFlipsStraightBack) {
  gCamera.turning = true;
  gCamera.phaseTimer = 0.05f;
  // The turning -> still flip draws a length of 0 when the draw is a multiple of 120.
  for (uint32_t seed = 1;; ++seed) {
    SeedRandom(seed);
    if (PeekRandom(1)[0] % 120 == 0) break;
  }
  StepCamera(0.1, false);
  EXPECT_FALSE(gCamera.turning);
  EXPECT_EQ(gCamera.phaseTimer, 0.0f);
  StepCamera(0.1, false);
  EXPECT_TRUE(gCamera.turning);
}

TEST_F(CameraTest, ReturningFoldsAnglesTheShorterWayAndEases) {
  struct Case {
    float angle;
    float folded;
  };
  const Case cases[] = {
      {350.0f, -10.0f}, {-370.0f, -10.0f}, {190.0f, -170.0f}, {180.0f, 180.0f},
      {720.5f, 0.5f},   {-0.5f, -0.5f},    {45.0f, 45.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(FoldAngle(c.angle), c.folded) << c.angle;
    gCamera = CameraRig{};
    gCamera.angles = Vec3{c.angle, c.angle, c.angle};
    gCamera.targetAngles = Vec3{5, 5, 5};
    StepCamera(0.1, false);  // still phase: the returning branch
    EXPECT_EQ(gCamera.targetAngles.x, 0.0f);
    // A tenth of the gap to 0 closes each frame at the 0.1 s ceiling.
    EXPECT_NEAR(gCamera.angles.x, c.folded * 0.9f, 1e-4f) << c.angle;
  }
  EXPECT_EQ(FoldAngle(NAN), 0.0f);
  EXPECT_EQ(FoldAngle(INFINITY), 0.0f);
  EXPECT_FLOAT_EQ(FoldAngle(1e30f), FoldAngle(std::fmod(1e30f, 360.0f)));
}

TEST_F(CameraTest, ThreeHundredFiftyDegreesComesBackThroughNegativeAngles) {
  gCamera.angles = Vec3{0, 350, 0};
  for (int frame = 0; frame < 90; ++frame) {  // the still phase lasts 10 s
    StepCamera(0.1, false);
    ASSERT_LE(gCamera.angles.y, 0.0f) << frame;
    ASSERT_GT(gCamera.angles.y, -10.0f) << frame;
  }
  EXPECT_GT(gCamera.angles.y, -0.01f);  // 10 x 0.9^90
}

TEST_F(CameraTest, ReturningDrawsVelocitiesZThenYThenX) {
  SeedRandom(1);  // draws 41, 18467, 6334: remainders by 40 of 1, 27 and 14, less 20
  StepCamera(0.1, false);
  EXPECT_EQ(gCamera.angularVelocity.z, -19.0f);
  EXPECT_EQ(gCamera.angularVelocity.y, 7.0f);
  EXPECT_EQ(gCamera.angularVelocity.x, -6.0f);
}

TEST_F(CameraTest, ACalmRunKeepsToTheStillPhases) {
  // Three minutes from a turning phase: without calm the camera sweeps off the front view; calm,
  // it never leaves it, while the phases still come and go.
  for (bool calm : {false, true}) {
    gCamera = CameraRig{};
    gCamera.turning = true;
    gCamera.phaseTimer = 60.0f;
    gCamera.angularVelocity = Vec3{10, -15, 5};
    gRunOptions.codeRotation = true;
    gRunOptions.calm = calm;
    SeedRandom(99);
    float farthest = 0.0f;
    int flips = 0;
    for (int frame = 0; frame < 1800; ++frame) {
      const bool turning = gCamera.turning;
      StepCamera(0.1, false);
      if (gCamera.turning != turning) ++flips;
      farthest = std::fmax(farthest, std::fabs(gCamera.eye.x) + std::fabs(gCamera.eye.y));
    }
    if (calm) {
      EXPECT_EQ(farthest, 0.0f);
      EXPECT_GE(flips, 1);
    } else {
      EXPECT_GT(farthest, 1.0f);
    }
  }
}

TEST_F(CameraTest, TurningAdvancesTargetsAndWrapsBothAnglesTogether) {
  gCamera.turning = true;
  gCamera.phaseTimer = 50.0f;
  gCamera.angularVelocity = Vec3{19, -20, 5};
  gCamera.targetAngles = Vec3{359.5f, 1.0f, 100.0f};
  gCamera.angles = Vec3{355.0f, 3.0f, 100.0f};
  const RandomGenerator before = gRandom;
  StepCamera(0.1, false);
  // x: 359.5 + 1.9 = 361.4 -> 1.4, and the current angle drops by 360 in the same frame.
  EXPECT_NEAR(gCamera.targetAngles.x, 1.4f, 1e-4f);
  EXPECT_NEAR(gCamera.angles.x, -5.0f + (1.4f + 5.0f) * 0.1f, 1e-4f);
  // y: 1 - 2 = -1 -> 359, the current angle rises by 360.
  EXPECT_NEAR(gCamera.targetAngles.y, 359.0f, 1e-4f);
  EXPECT_NEAR(gCamera.angles.y, 363.0f + (359.0f - 363.0f) * 0.1f, 1e-4f);
  EXPECT_NEAR(gCamera.targetAngles.z, 100.5f, 1e-4f);
  EXPECT_EQ(gRandom.state, before.state);  // the turning branch draws nothing

  // The eye and up are the rest vectors turned by the eased angles.
  Vec3 eye{0, 0, 25};
  Vec3 up{0, 1, 0};
  RotateVec3(&eye, gCamera.angles.x, gCamera.angles.y, gCamera.angles.z);
  RotateVec3(&up, gCamera.angles.x, gCamera.angles.y, gCamera.angles.z);
  ExpectVecNear(gCamera.eye, eye, 0.0f);
  ExpectVecNear(gCamera.up, up, 0.0f);
  EXPECT_NEAR(std::sqrt(gCamera.eye.x * gCamera.eye.x + gCamera.eye.y * gCamera.eye.y +
                        gCamera.eye.z * gCamera.eye.z),
              25.0f, 1e-4f);
}

TEST_F(CameraTest, APictureOrTheMouseSendsATurningCameraBack) {
  for (int which = 0; which < 2; ++which) {
    gCamera = CameraRig{};
    gCamera.turning = true;
    gCamera.phaseTimer = 50.0f;
    gCamera.targetAngles = Vec3{0, 40, 0};
    gCamera.angles = Vec3{0, 40, 0};
    const bool pictureShowing = which == 0;
    gMouseRotation.active = which == 1;
    StepCamera(0.1, pictureShowing);
    EXPECT_EQ(gCamera.targetAngles.y, 0.0f) << which;
    EXPECT_NEAR(gCamera.angles.y, 36.0f, 1e-4f) << which;
    EXPECT_TRUE(gCamera.turning);

    // Once it is gone, the turning resumes from target 0 with the last drawn velocities.
    gMouseRotation.active = false;
    const float velocity = gCamera.angularVelocity.y;
    StepCamera(0.1, false);
    float target = static_cast<float>(velocity * 0.1);
    if (target < 0.0f) target += 360.0f;
    EXPECT_NEAR(gCamera.targetAngles.y, target, 1e-4f) << which;
  }
}

}  // namespace
