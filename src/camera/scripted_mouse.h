// A mouse that plays a script, so frames of a mouse-spun scene can be made again exactly (the
// render command's --mouse-script). The script is text, one instruction a line; '#' starts a
// comment:
//
//   FRAME[-LAST] DX DY [WHEEL [BUTTONS]]   at each frame FRAME..LAST (1-based, inclusive) the
//                                          reading holds this movement (counts; x right, y down,
//                                          wheel away from the user, 120 a notch) with BUTTONS
//                                          held (bit 0 primary, bit 1 secondary, bit 2 middle);
//                                          lines on the same frame add up, buttons combine
//   fail STEP                              that step fails: input, device, format,
//                                          cooperation, acquire or read (the first read)
//   lose FRAME                             from that frame on the device is lost and cannot
//                                          be acquired again
//
// Frames not named read as still with no button held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "camera/mouse_device.h"

struct MouseScriptLine {
  int64_t first = 1;
  int64_t last = 1;
  MouseState reading;
};

struct MouseScript {
  std::vector<MouseScriptLine> lines;
  std::string failingStep;  // empty: none
  int64_t lostFrame = 0;    // 0: never
};

// False with the line's number and what is wrong in it.
bool ParseMouseScript(const std::string& text, MouseScript* script, std::string* error);

class ScriptedMouse : public MouseDevice {
 public:
  // frame: the number of the frame being painted, read at every step.
  ScriptedMouse(MouseScript script, const int64_t* frame);

  bool CreateInput() override { return Passes("input"); }
  bool CreateDevice() override { return Passes("device"); }
  bool SetDataFormat() override { return Passes("format"); }
  bool SetCooperativeLevel() override { return Passes("cooperation"); }
  bool Acquire() override;
  MouseReadResult ReadState(MouseState* state) override;
  void Release() override { firstRead_ = true; }

 private:
  bool Passes(const char* step) const { return script_.failingStep != step; }
  bool Lost() const { return script_.lostFrame != 0 && *frame_ >= script_.lostFrame; }

  MouseScript script_;
  const int64_t* frame_;
  bool firstRead_ = true;
};
