// The scene's camera. It sits 25 units from the origin looking towards (0, 0, -1); left alone it
// looks down -z from (0, 0, 25). With "Code Rotation" it alternates still phases, which ease back
// to the front view, and turning phases, which drift at a random angular velocity; it also eases
// back while a picture shows, while the mouse turns the scene and always in a calm run.
//
// Angles are degrees, times seconds. The rain measures its distances from `eye` (StrandStep).
#pragma once

#include "common/vec3.h"

struct CameraRig {
  Vec3 eye{0.0f, 0.0f, 25.0f};    // rebuilt every frame
  Vec3 target{0.0f, 0.0f, 0.0f};  // (0, 0, -1) from the first frame on
  Vec3 up{0.0f, 1.0f, 0.0f};      // rebuilt every frame
  Vec3 angles{};                  // current rotation about x, y, z
  Vec3 targetAngles{};            // what `angles` eases towards
  Vec3 angularVelocity{};         // degrees a second of `targetAngles` while turning
  float phaseTimer = 10.0f;       // seconds left in the phase; the first phase is still
  bool turning = false;
};

extern CameraRig& gCamera;  // the running scene's (a member of gScene, host/scene.h)

constexpr float kCameraDistance = 25.0f;

// One frame of the camera for a step of frameStep seconds: eye, target and up from the rest
// position, the mouse orientation when "Mouse Control" is on, then the automatic rotation when
// "Code Rotation" is on (easing home while a picture is showing). Touches no GL state.
void StepCamera(double frameStep, bool pictureShowing);

// StepCamera by the frame driver's frameStep, then the look-at transform of eye, target and up
// multiplied onto the current modelview transform (expected to be the identity).
void UpdateCamera(bool pictureShowing);

// An angle brought into -180..180 the way the returning camera folds it, so that it comes back
// the shorter way: below 0 add 360 until it is not, above 360 take 360 off until it is not, then
// above 180 take 360 off once. A non-finite angle folds to 0.
float FoldAngle(float degrees);
