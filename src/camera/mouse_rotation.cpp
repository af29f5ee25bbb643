/*
 * Turns mouse movement into a spinning orientation and derives the camera's eye and up from it.
 * InitMouse opens the device step by step; after that MouseStep, once a frame, calls ReadMouse for
 * the deltas, updates spin and idle timer, and blends the shown orientation towards the target.
 * All of it works on gMouseRotation, which outlives the device: after a loss MouseStep carries on
 * with zero deltas.
 */
#include "camera/mouse_rotation.h"

#include "camera/camera_rig.h"  // kCameraDistance
#include "common/platform.h"
#include "settings/run_options.h"

namespace {

constexpr uint8_t kPressed = 0x80;

void ShowMouseError(const char* text) {
  gPlatform.ui->ShowMessage(MessageSource::RunningSaver, "Error", text, MessageIcon::Error);
}

bool Pressed(const MouseState& state, int button) {
  return (state.buttons[button] & kPressed) != 0;
}

float ClampSpin(double rate) {
  if (rate > kMouseSpinLimit) return kMouseSpinLimit;
  if (rate < -kMouseSpinLimit) return -kMouseSpinLimit;
  return static_cast<float>(rate);
}

// The steps after the input system, each with the text of its failure.
bool OpenDevice(MouseDevice* device, MouseState* state) {
  struct Step {
    bool (MouseDevice::*run)();
    const char* failure;
  };
  const Step steps[] = {
      {&MouseDevice::CreateDevice, "Couldn't create DInput mouse object"},
      {&MouseDevice::SetDataFormat, "Couldn't set mouse data format"},
      {&MouseDevice::SetCooperativeLevel, "Couldn't set mouse cooperation level"},
      {&MouseDevice::Acquire, "Couldn't acquire the mouse"},
  };
  // The order matters, as each step builds on the one before; the first failure shows its box and
  // ends the sequence. Releasing is left to InitMouse.
  for (const Step& step : steps) {
    if (!(device->*step.run)()) {
      ShowMouseError(step.failure);
      return false;
    }
  }
  if (device->ReadState(state) != MouseReadResult::Read) {
    ShowMouseError("Failed to get the mouse state");
    return false;
  }
  return true;
}

// shownOrientation is left alone, so the view glides home from where it is instead of jumping.
void ResetOrientation(MouseRotation& m) {
  m.spin = Vec3{};
  SetIdentity(&m.targetOrientation);
  m.blend = 0.0f;
}

}  // namespace

bool InitMouse() {
  MouseRotation& m = gMouseRotation;
  m = MouseRotation{};  // a run starts from the rest orientation
  MouseDevice* device = gPlatform.mouse;
  if (device == nullptr) return false;
  if (!device->CreateInput()) {
    ReleaseMouse();
    return false;
  }
  MouseState first;
  if (!OpenDevice(device, &first)) {
    ReleaseMouse();
    return false;
  }
  m.state = first;
  m.open = true;
  return true;
}

void ReadMouse() {
  MouseRotation& m = gMouseRotation;
  if (m.open) {
    const MouseReadResult result = gPlatform.mouse->ReadState(&m.state);
    if (result == MouseReadResult::InputLost && !gPlatform.mouse->Acquire()) {
      ShowMouseError("Lost the mouse and couldn't get it back!");
      ReleaseMouse();
      m.lost = true;
      // Without this the last movement and buttons would count again in every later frame.
      m.state = MouseState{};
      SwitchOffForRun(&RunOptions::mouseControl);  // the mouse ends the saver again
    }
  }
  // A failed read leaves the previous reading in state, which counts again this frame.
  m.deltaX = m.state.x;
  m.deltaY = m.state.y;
  m.deltaWheel = m.state.wheel;
}

MouseOrientation MouseStep(double dt) {
  MouseRotation& m = gMouseRotation;
  ReadMouse();

  if (m.deltaX == 0 && m.deltaY == 0 && m.deltaWheel == 0) {
    m.idleTimer = static_cast<float>(m.idleTimer - dt);
    if (m.idleTimer < 0.0f) {
      m.active = false;
      ResetOrientation(m);
    }
  } else {
    m.idleTimer = kMouseIdleSeconds;
    m.active = true;
    // Counts are weighted by dt: 10 counts in a frame of 0.05 seconds change the rate by 0.5
    // degrees a second.
    m.spin.x = ClampSpin(m.spin.x - m.deltaY * dt);
    m.spin.y = ClampSpin(m.spin.y - m.deltaX * dt);
    m.spin.z = ClampSpin(m.spin.z - m.deltaWheel * dt);
  }
  // Buttons come after the movement, so a held button overrides the spin just added. Button 1
  // keeps the orientation reached; button 0 drops that too.
  if (Pressed(m.state, 1)) m.spin = Vec3{};
  if (Pressed(m.state, 0)) ResetOrientation(m);

  // The new turn on the right: each turn is about the axes as already turned.
  const Quaternion turn =
      QuatFromEuler(static_cast<float>(m.spin.x * dt), static_cast<float>(m.spin.y * dt),
                    static_cast<float>(m.spin.z * dt));
  m.targetOrientation = QuatMultiply(m.targetOrientation, turn);
  // During movement the blend reaches 1 after about 2 seconds. Once idle, the reset zeroes it each
  // frame, so at dt 0.05 it stays at 0.025 and each frame closes that share of the remaining way.
  if (m.blend < 1.0f) m.blend = static_cast<float>(m.blend + 0.5 * dt);
  m.shownOrientation = QuatSlerp(m.shownOrientation, m.targetOrientation, m.blend);
  m.orientationTransform = QuatToTransform(m.shownOrientation);

  return MouseOrientation{TransformVec3(m.orientationTransform, Vec3{0.0f, 0.0f, kCameraDistance}),
                          TransformVec3(m.orientationTransform, Vec3{0.0f, 1.0f, 0.0f})};
}

void ReleaseMouse() {
  MouseRotation& m = gMouseRotation;
  if (gPlatform.mouse != nullptr) gPlatform.mouse->Release();
  m.open = false;
}
