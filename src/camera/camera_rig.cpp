#include "camera/camera_rig.h"

#include <cmath>

#include "camera/mouse_rotation.h"
#include "camera/rotation.h"
#include "common/frame_times.h"
#include "common/gl.h"
#include "common/random.h"
#include "settings/run_options.h"

namespace {

float& Component(Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

void Return(CameraRig& cam) {
  cam.targetAngles = Vec3{};
  cam.angles.x = FoldAngle(cam.angles.x);
  cam.angles.y = FoldAngle(cam.angles.y);
  cam.angles.z = FoldAngle(cam.angles.z);
  // The draws come z first, then y, then x.
  cam.angularVelocity.z = static_cast<float>(Random() % 40 - 20);
  cam.angularVelocity.y = static_cast<float>(Random() % 40 - 20);
  cam.angularVelocity.x = static_cast<float>(Random() % 40 - 20);
}

void Turn(CameraRig& cam, double dt) {
  for (int axis = 0; axis < 3; ++axis) {
    float& target = Component(cam.targetAngles, axis);
    float& angle = Component(cam.angles, axis);
    target = static_cast<float>(target + Component(cam.angularVelocity, axis) * dt);
    // Both move by a full turn together, so the view does not jump.
    if (target > 360.0f) {
      target -= 360.0f;
      angle -= 360.0f;
    } else if (target < 0.0f) {
      target += 360.0f;
      angle += 360.0f;
    }
  }
}

}  // namespace

float FoldAngle(float degrees) {
  if (!std::isfinite(degrees)) return 0.0f;
  // Only a far-off angle (after a wild frame step) needs this; it keeps the loops short.
  if (std::fabs(degrees) > 720.0f) degrees = std::fmod(degrees, 360.0f);
  while (degrees < 0.0f) degrees += 360.0f;
  while (degrees > 360.0f) degrees -= 360.0f;
  if (degrees > 180.0f) degrees -= 360.0f;
  return degrees;
}

void StepCamera(double dt, bool pictureShowing) {
  CameraRig& cam = gCamera;
  cam.eye = Vec3{0.0f, 0.0f, kCameraDistance};
  cam.target = Vec3{0.0f, 0.0f, -1.0f};
  cam.up = Vec3{0.0f, 1.0f, 0.0f};

  // A mouse lost for good goes on as a still one (the spin runs out, the view glides home)
  // although mouse control is off from then on.
  if (gRunOptions.mouseControl || gMouseRotation.lost) {
    const MouseOrientation turned = MouseStep(dt);
    cam.eye = turned.eye;
    cam.up = turned.up;
  }
  if (!gRunOptions.codeRotation) return;

  cam.phaseTimer = static_cast<float>(cam.phaseTimer - dt);
  if (cam.phaseTimer < 0.0f) {
    cam.turning = !cam.turning;
    cam.phaseTimer = static_cast<float>(Random() % 120 + (cam.turning ? 10 : 0));
  }

  // A calm run keeps to the still phases: the phases still alternate, the sweeps never start.
  if (pictureShowing || !cam.turning || gMouseRotation.active || gRunOptions.calm) {
    Return(cam);
  } else {
    Turn(cam, dt);
  }

  cam.angles.x = static_cast<float>(cam.angles.x + (cam.targetAngles.x - cam.angles.x) * dt);
  cam.angles.y = static_cast<float>(cam.angles.y + (cam.targetAngles.y - cam.angles.y) * dt);
  cam.angles.z = static_cast<float>(cam.angles.z + (cam.targetAngles.z - cam.angles.z) * dt);

  RotateVec3(&cam.eye, cam.angles.x, cam.angles.y, cam.angles.z);
  RotateVec3(&cam.up, cam.angles.x, cam.angles.y, cam.angles.z);
}

void UpdateCamera(bool pictureShowing) {
  StepCamera(gFrameTimes.frameStep, pictureShowing);
  const CameraRig& cam = gCamera;
  gluLookAt(cam.eye.x, cam.eye.y, cam.eye.z, cam.target.x, cam.target.y, cam.target.z, cam.up.x,
            cam.up.y, cam.up.z);
}
