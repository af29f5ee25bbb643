// The system mouse as the mouse camera reads it: raw relative movement and button states, read
// once a frame, shared with the rest of the system (non-exclusive) and read whether or not the
// saver is in front. Each platform implements the steps in its adapter (src/camera/win32,
// src/camera/linux); tests install a scripted one. The camera's logic (mouse_rotation.h) calls
// them in the order below and owns every failure message, so the platforms only say yes or no.
//
// The steps and the reading's layout borrow DirectInput's words (create, data format,
// cooperative level, acquire; its standard mouse data format): the Windows adapter wraps that
// interface step for step, one call each, and the Linux adapter maps its XInput 2 calls onto
// the same steps.
#pragma once

#include <cstdint>

// One reading, laid out as the standard mouse data format: movement since the previous reading
// as signed counts (x grows to the right, y downwards, the wheel when turned away from the
// user; one wheel notch is 120), then four button bytes whose high bit is set while pressed
// (0 primary, 1 secondary, 2 middle, 3 unused).
struct MouseState {
  int32_t x = 0;
  int32_t y = 0;
  int32_t wheel = 0;
  uint8_t buttons[4] = {};
};
static_assert(sizeof(MouseState) == 16, "the standard mouse data format is 16 bytes");

enum class MouseReadResult : uint8_t {
  Read,       // the state was filled
  Failed,     // the state was left as it was
  InputLost,  // the state was left as it was; the device must be acquired again
};

class MouseDevice {
 public:
  virtual ~MouseDevice() = default;
  // The input system itself (on Windows the DirectInput object, version 5 interfaces).
  virtual bool CreateInput() = 0;
  // The system mouse as one device.
  virtual bool CreateDevice() = 0;
  // Relative x, y and wheel and four buttons, as MouseState.
  virtual bool SetDataFormat() = 0;
  // Non-exclusive and background on the saver window: read whether or not it is in front, and
  // the system keeps its own use of the mouse (the pointer still moves).
  virtual bool SetCooperativeLevel() = 0;
  // Reads are allowed from now on. Also the way back after InputLost.
  virtual bool Acquire() = 0;
  // Movement since the previous read and the buttons now.
  virtual MouseReadResult ReadState(MouseState* state) = 0;
  // Gives the device and the input system back; safe when either was never made, and twice.
  virtual void Release() = 0;
};
