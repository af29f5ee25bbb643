// The mouse camera of "Mouse Control": moving the mouse spins the scene instead of ending the
// saver. Movement adds to a spin rate about each axis (degrees a second, each within -90..90);
// the spin keeps turning the scene after the mouse stops, until 20 seconds pass without
// movement, when it stops and the view glides back to its rest orientation. The orientation is
// a quaternion that each frame's small turn is multiplied onto; the shown orientation follows it
// through a spherical blend. The camera takes the resulting eye and up (MouseStep's result) before
// the automatic rotation is applied.
//
// The mouse is read through gPlatform.mouse (camera/mouse_device.h). Times are seconds, angles
// degrees, movement in the device's counts. Failures are told in boxes owned by the GL surface
// and never end the saver.
#pragma once

#include <cstdint>

#include "camera/mouse_device.h"
#include "camera/rotation.h"
#include "common/vec3.h"

constexpr float kMouseSpinLimit = 90.0f;    // degrees a second about each axis
constexpr float kMouseIdleSeconds = 20.0f;  // stillness before the spin stops and the view returns

struct MouseRotation {
  bool open = false;  // InitMouse succeeded and the device is read every frame
  bool lost = false;  // the device was lost for good and released; never read again
  MouseState state;   // the last reading; zero while closed or lost
  int32_t deltaX = 0, deltaY = 0, deltaWheel = 0;  // this frame's movement, from `state`
  Vec3 spin{};                                     // degrees a second about x, y, z
  float idleTimer = 0.0f;        // seconds of stillness left; 20 after any movement
  bool active = false;           // the mouse moved within the last 20 seconds
  Quaternion targetOrientation;  // all spin so far
  Quaternion shownOrientation;   // what is drawn; follows targetOrientation
  float blend = 0.0f;            // towards targetOrientation; grows to 1 (at most 0.05 above)
  Transform4 orientationTransform;
};

extern MouseRotation& gMouseRotation;  // the running scene's (a member of gScene, host/scene.h)

// The eye and up of the shown orientation: the rest view's (0, 0, 25) and (0, 1, 0) turned.
struct MouseOrientation {
  Vec3 eye;
  Vec3 up;
};

// Opens and acquires the mouse and reads it once. A failure after the input system was made
// shows its step's box ("Couldn't create DInput mouse object", "Couldn't set mouse data
// format", "Couldn't set mouse cooperation level", "Couldn't acquire the mouse", "Failed to get
// the mouse state"); every failure releases what was made and returns false.
bool InitMouse();

// This frame's reading into state and the three deltas. A failed read keeps the previous
// reading. A lost device is acquired again; when that fails too the box "Lost the mouse and
// couldn't get it back!" is shown, the device released, and from then on the mouse counts as
// still with no button pressed; mouse control is switched off for the rest of the run (in
// memory only), so the mouse ends the saver again.
void ReadMouse();

// One frame of the rotation, dt seconds (the clamped frame step): ReadMouse, the spin and the
// idle timer, buttons 0 (stop and go home) and 1 (stop), the turn, the blend; returns the eye and
// up of the shown orientation, which the camera takes. The first still frame with the timer at 0
// already resets, so an untouched mouse leaves the rest view.
MouseOrientation MouseStep(double dt);

// Gives the device and the input system back; safe when closed, lost or never opened.
void ReleaseMouse();
