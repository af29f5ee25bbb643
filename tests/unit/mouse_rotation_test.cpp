#include "camera/mouse_rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera/camera_rig.h"
#include "common/math_constants.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"
#include "unit/fakes.h"
#include "unit/mouse_box.h"

namespace {

constexpr int kButton0 = 1;
constexpr int kButton1 = 2;
constexpr double kNoCheck = 1e9;  // an expected value left unchecked

struct Frames {
  int count;
  int dx, dy, wheel, buttons;
};

class MouseRotationTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    gSettings.mouseControl = 1;  // as stored
    gRunOptions.mouseControl = true;
  }

  // Opens the mouse with a still first reading and queues the frames' readings behind it.
  void Script(const std::vector<Frames>& frames) {
    mouse = FakeMouse{};
    mouse.readings = {FakeMouse::Moved(0, 0)};
    for (const Frames& f : frames) {
      for (int i = 0; i < f.count; ++i) {
        mouse.readings.push_back(FakeMouse::Moved(f.dx, f.dy, f.wheel, f.buttons));
      }
    }
    ASSERT_TRUE(InitMouse());
  }

  void Run(double dt, int frames) {
    for (int i = 0; i < frames; ++i) shown = MouseStep(dt);
  }

  MouseOrientation shown{Vec3{0.0f, 0.0f, kCameraDistance}, Vec3{0.0f, 1.0f, 0.0f}};
};

int FrameCount(const std::vector<Frames>& frames) {
  int n = 0;
  for (const Frames& f : frames) n += f.count;
  return n;
}

Vec3 TurnedAboutY(Vec3 v, double degrees) {
  const double a = degrees * kPi / 180.0;
  return Vec3{static_cast<float>(v.x * std::cos(a) + v.z * std::sin(a)), v.y,
              static_cast<float>(-v.x * std::sin(a) + v.z * std::cos(a))};
}

Vec3 TurnedAboutZ(Vec3 v, double degrees) {
  const double a = degrees * kPi / 180.0;
  return Vec3{static_cast<float>(v.x * std::cos(a) - v.y * std::sin(a)),
              static_cast<float>(v.x * std::sin(a) + v.y * std::cos(a)), v.z};
}

const Vec3 kRestEye{0.0f, 0.0f, 25.0f};
const Vec3 kRestUp{0.0f, 1.0f, 0.0f};

// Each row's expected orientation is worked out by hand from the rule: a turn of spin x dt a
// frame; while the blend is below 1 the shown orientation trails; once it is 1 or more it
// follows, a blend b carrying it (b - 1) / b of a frame's turn past the target; every reset
// frame (idle timer run out, button 0) covers 5 % of the way home along the shorter arc.
TEST_F(MouseRotationTest, MouseStepFollowsTheScriptedReadings) {
  struct Case {
    const char* what;
    double dt;
    std::vector<Frames> frames;
    bool active;
    Vec3 spin;
    double blend;  // kNoCheck: not checked
    Vec3 eye;
    Vec3 up;
  };
  const Case cases[] = {
      {"stillness from the start: the first frame already resets, the rest view stays",
       0.1,
       {{3, 0, 0, 0, 0}},
       false,
       Vec3{},
       0.05,
       kRestEye,
       kRestUp},
      // A flick of 100 counts right at 0.1 s: spin y -10 deg/s, a -1 degree turn a frame, for
      // the flick frame and 199 still ones. The blend ends at 1.0000001: no visible lead.
      {"a flick keeps turning at the last spin for the 19.9 s after it",
       0.1,
       {{1, 100, 0, 0, 0}, {199, 0, 0, 0, 0}},
       true,
       Vec3{0, -10, 0},
       1.0000001,
       TurnedAboutY(kRestEye, -200.0),
       kRestUp},
      // The 200th still frame finds the timer below 0: from -200 degrees, i.e. +160 the shorter
      // way, 60 reset frames leave 160 x 0.95^60 = 7.37 degrees.
      {"20 s after the flick the spin stops and the view glides home the shorter way",
       0.1,
       {{1, 100, 0, 0, 0}, {259, 0, 0, 0, 0}},
       false,
       Vec3{},
       0.05,
       TurnedAboutY(kRestEye, 7.3712),
       kRestUp},
      {"the spin never leaves -90..90, and comes back from the limit at once",
       0.1,
       {{1, 5000, -3000, 2000, 0}, {1, -100, 0, 0, 0}},
       true,
       Vec3{90, -80, -90},
       kNoCheck,
       Vec3{static_cast<float>(kNoCheck), 0, 0},
       kRestUp},
      // One notch (120) away from the user: spin z -12, -1.2 degrees a frame over 40 frames.
      {"the wheel rolls the scene about z",
       0.1,
       {{1, 0, 0, 120, 0}, {39, 0, 0, 0, 0}},
       true,
       Vec3{0, 0, -12},
       1.0000001,
       kRestEye,
       TurnedAboutZ(kRestUp, -48.0)},
      {"button 1 stops the spin and keeps the orientation",
       0.1,
       {{1, 100, 0, 0, 0}, {39, 0, 0, 0, 0}, {10, 0, 0, 0, kButton1}},
       true,
       Vec3{},
       1.0000001,
       TurnedAboutY(kRestEye, -40.0),
       kRestUp},
      // -40 x 0.95^10.
      {"button 0 stops the spin and glides home",
       0.1,
       {{1, 100, 0, 0, 0}, {39, 0, 0, 0, 0}, {10, 0, 0, 0, kButton0}},
       true,
       Vec3{},
       0.05,
       TurnedAboutY(kRestEye, -23.9495),
       kRestUp},
      {"both buttons act as button 0",
       0.1,
       {{1, 100, 0, 0, 0}, {39, 0, 0, 0, 0}, {10, 0, 0, 0, kButton0 | kButton1}},
       true,
       Vec3{},
       0.05,
       TurnedAboutY(kRestEye, -23.9495),
       kRestUp},
      // At 0.0999 s the blend grows by 0.04995: 20 steps leave it at 0.999, the 21st at
      // 1.04895, where it stops. Spin -9.99, a turn of -0.998 degrees a frame, 60 frames:
      // -59.880, and the blend carries the view 0.04895 / 1.04895 of a turn further: -59.927.
      {"a blend that ends above 1 carries the view a little past the target",
       0.0999,
       {{1, 100, 0, 0, 0}, {59, 0, 0, 0, 0}},
       true,
       Vec3{0, -9.99f, 0},
       1.04895,
       TurnedAboutY(kRestEye, -59.9266),
       kRestUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gMouseRotation = MouseRotation{};
    Script(c.frames);
    Run(c.dt, FrameCount(c.frames));
    const MouseRotation& m = gMouseRotation;
    EXPECT_EQ(m.active, c.active);
    EXPECT_NEAR(m.spin.x, c.spin.x, 1e-4);
    EXPECT_NEAR(m.spin.y, c.spin.y, 1e-4);
    EXPECT_NEAR(m.spin.z, c.spin.z, 1e-4);
    if (c.blend != kNoCheck) { EXPECT_NEAR(m.blend, c.blend, 1e-5); }
    if (c.eye.x != static_cast<float>(kNoCheck)) {
      EXPECT_NEAR(shown.eye.x, c.eye.x, 2e-3);
      EXPECT_NEAR(shown.eye.y, c.eye.y, 2e-3);
      EXPECT_NEAR(shown.eye.z, c.eye.z, 2e-3);
      EXPECT_NEAR(shown.up.x, c.up.x, 1e-4);
      EXPECT_NEAR(shown.up.y, c.up.y, 1e-4);
      EXPECT_NEAR(shown.up.z, c.up.z, 1e-4);
    }
  }
}

TEST_F(MouseRotationTest, SpinComesFromMovementAgainstTheAxesAndTheTimerRestartsAt20) {
  // Right (+x) turns about -y, down (+y) about -x, the wheel away (+) about -z.
  Script({{1, 30, 40, 50, 0}, {3, 0, 0, 0, 0}});
  MouseStep(0.05);
  EXPECT_FLOAT_EQ(gMouseRotation.spin.x, -2.0f);
  EXPECT_FLOAT_EQ(gMouseRotation.spin.y, -1.5f);
  EXPECT_FLOAT_EQ(gMouseRotation.spin.z, -2.5f);
  EXPECT_FLOAT_EQ(gMouseRotation.idleTimer, 20.0f);
  Run(0.05, 3);
  EXPECT_FLOAT_EQ(gMouseRotation.idleTimer, 19.85f);
  EXPECT_FLOAT_EQ(gMouseRotation.spin.y, -1.5f);  // still frames keep the spin
}

TEST_F(MouseRotationTest, InitMouseRunsTheStepsInOrderAndTellsWhichFailed) {
  struct Case {
    const char* failing;
    const char* text;  // null: no box
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"", nullptr, {"input", "device", "format", "cooperation", "acquire", "read"}},
      {"input", nullptr, {"input", "release"}},
      {"device", "Couldn't create DInput mouse object", {"input", "device", "release"}},
      {"format", "Couldn't set mouse data format", {"input", "device", "format", "release"}},
      {"cooperation",
       "Couldn't set mouse cooperation level",
       {"input", "device", "format", "cooperation", "release"}},
      {"acquire",
       "Couldn't acquire the mouse",
       {"input", "device", "format", "cooperation", "acquire", "release"}},
      {"read",
       "Failed to get the mouse state",
       {"input", "device", "format", "cooperation", "acquire", "read", "release"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    gMouseRotation = MouseRotation{};
    mouse = FakeMouse{};
    mouse.failing = c.failing;
    ui.messages.clear();
    const bool opened = InitMouse();
    EXPECT_EQ(opened, c.text == nullptr && *c.failing == '\0');
    EXPECT_EQ(gMouseRotation.open, opened);
    EXPECT_EQ(mouse.calls, c.calls);
    if (c.text == nullptr) {
      EXPECT_TRUE(ui.messages.empty());
    } else {
      ExpectOneMouseBox(ui.messages, c.text);
    }
    EXPECT_TRUE(ui.quitCodes.empty());  // none of them ends the saver
  }

  gPlatform.mouse = nullptr;  // a program that reads no mouse
  EXPECT_FALSE(InitMouse());
  ReleaseMouse();  // safe with nothing open
}

TEST_F(MouseRotationTest, AFailedReadCountsThePreviousReadingAgain) {
  Script({});
  FakeMouse::Reading failed;
  failed.result = MouseReadResult::Failed;
  FakeMouse::Reading lost;
  lost.result = MouseReadResult::InputLost;
  mouse.readings.push_back(FakeMouse::Moved(7, -3, 120, kButton1));
  mouse.readings.push_back(failed);
  mouse.readings.push_back(lost);  // acquired again at once
  for (int frame = 0; frame < 3; ++frame) {
    ReadMouse();
    EXPECT_EQ(gMouseRotation.deltaX, 7) << frame;
    EXPECT_EQ(gMouseRotation.deltaY, -3) << frame;
    EXPECT_EQ(gMouseRotation.deltaWheel, 120) << frame;
    EXPECT_EQ(gMouseRotation.state.buttons[1], 0x80) << frame;
  }
  EXPECT_EQ(mouse.calls.back(), "acquire");
  EXPECT_TRUE(gMouseRotation.open);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MouseRotationTest, AMouseLostForGoodIsReleasedCountsAsStillAndEndsMouseControl) {
  Script({{1, 100, 0, 0, kButton1}, {1, 100, 0, 0, 0}});
  FakeMouse::Reading lost;
  lost.result = MouseReadResult::InputLost;
  mouse.readings.push_back(lost);
  MouseStep(0.1);  // button 1 held: no spin yet
  MouseStep(0.1);
  ASSERT_EQ(gMouseRotation.spin.y, -10.0f);

  mouse.failing = "acquire";
  MouseStep(0.1);
  ExpectOneMouseBox(ui.messages, "Lost the mouse and couldn't get it back!");
  EXPECT_TRUE(ui.quitCodes.empty());
  EXPECT_EQ(mouse.calls.back(), "release");
  EXPECT_FALSE(gMouseRotation.open);
  EXPECT_TRUE(gMouseRotation.lost);
  EXPECT_FALSE(gRunOptions.mouseControl);  // the mouse ends the saver again
  EXPECT_EQ(gSettings.mouseControl, 1);    // as the user saved it

  // Still, no button, never read again; the spin runs on until the timer runs out.
  const size_t callsBefore = mouse.calls.size();
  EXPECT_EQ(gMouseRotation.deltaX, 0);
  EXPECT_EQ(gMouseRotation.state.buttons[1], 0);
  EXPECT_TRUE(gMouseRotation.active);
  EXPECT_EQ(gMouseRotation.spin.y, -10.0f);
  gCamera = CameraRig{};
  gRunOptions.codeRotation = false;
  for (int frame = 0; frame < 400; ++frame) StepCamera(0.1, false);
  EXPECT_EQ(mouse.calls.size(), callsBefore);
  EXPECT_FALSE(gMouseRotation.active);
  EXPECT_NEAR(gCamera.eye.z, 25.0f, 1e-3f);  // home again
  EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(MouseRotationTest, TheMouseOrientationComesBeforeTheAutomaticRotation) {
  Script({{1, 100, 0, 0, 0}, {29, 0, 0, 0, 0}});
  gRunOptions.codeRotation = true;
  gCamera.turning = true;
  gCamera.phaseTimer = 100.0f;
  gCamera.angles = Vec3{10, 0, 0};
  for (int frame = 0; frame < 30; ++frame) StepCamera(0.1, false);
  // The mouse is active, so the automatic camera takes its returning branch: 10 x 0.9^30 about
  // x, on top of the mouse's 30 degrees about y.
  const float ax = 10.0f * std::pow(0.9f, 30.0f);
  EXPECT_NEAR(gCamera.angles.x, ax, 1e-4f);
  Vec3 eye = TurnedAboutY(kRestEye, -30.0);
  RotateVec3(&eye, ax, 0.0f, 0.0f);
  EXPECT_NEAR(gCamera.eye.x, eye.x, 2e-3f);
  EXPECT_NEAR(gCamera.eye.y, eye.y, 2e-3f);
  EXPECT_NEAR(gCamera.eye.z, eye.z, 2e-3f);
  EXPECT_EQ(gCamera.target.z, -1.0f);
}

}  // namespace
