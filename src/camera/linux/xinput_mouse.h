// The system mouse on X: XInput 2 raw events of every master pointer, read on a connection of
// the mouse's own and selected on the root window, so neither the pointer's position nor a grab
// by anyone matters and the pointer keeps moving as usual (as DirectInput's non-exclusive
// background mouse).
//
//   x, y    raw relative motion of valuators 0 and 1 (unaccelerated); a device with absolute
//           axes (a tablet) gives the change from its previous event, scaled to screen pixels,
//           its first event only recording where it is
//   wheel   120 a notch: raw buttons 4 (away from the user, +) and 5 (-), or a device's
//           vertical scroll valuator in its increments; horizontal scrolling (6, 7) is not read
//   buttons raw buttons 1 (primary, button 0), 3 (secondary, 1) and 2 (middle, 2)
//
// The steps: the input system is the connection with XInput 2.0 or later (none: no XInput 2 on
// the server); the device is the first master pointer (none: no pointer device); the
// cooperative level is the raw-event selection on the root window. A removed master pointer
// reads as lost, and acquiring again takes the next master pointer, if there is one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "camera/mouse_device.h"

struct _XDisplay;

// What one raw valuator value moves: a relative valuator's value as it is; an absolute one's
// difference from its previous value (0 for the first, which only records it), times scale.
double ValuatorChange(bool absolute, double scale, double value, bool* hasLast, double* last);

// Wheel counts (120 a notch, positive away from the user) of a vertical scroll valuator's
// change, whose increment is one notch scrolling down.
double ScrollCounts(double change, double increment);

// The whole counts of an accumulated movement, leaving its fraction for the next reading;
// clamped to the 32-bit range.
int32_t TakeWholeCounts(double* amount);

class XInputMouse : public MouseDevice {
 public:
  explicit XInputMouse(std::string displayName);  // empty: $DISPLAY
  ~XInputMouse() override { Release(); }

  bool CreateInput() override;
  bool CreateDevice() override;
  bool SetDataFormat() override;
  bool SetCooperativeLevel() override;
  bool Acquire() override;
  MouseReadResult ReadState(MouseState* state) override;
  void Release() override;

  // What one slave device's raw valuators mean; learnt on its first event.
  struct ScrollAxis {
    int number = 0;
    double increment = 1.0;  // valuator units a notch; positive: down
    bool absolute = false;
    bool hasLast = false;
    double last = 0.0;
  };
  struct SourceAxes {
    int device = 0;
    bool absolute[2] = {false, false};
    double scale[2] = {1.0, 1.0};  // to screen pixels, for absolute axes
    bool hasLast[2] = {false, false};
    double last[2] = {0.0, 0.0};
    std::vector<ScrollAxis> scroll;
  };

 private:
  bool FindMasterPointer();
  SourceAxes& Axes(int device);
  void TakeEvent(void* xEvent);

  std::string displayName_;
  _XDisplay* display_ = nullptr;
  int opcode_ = 0;
  int master_ = 0;  // 0: none
  bool acquired_ = false;
  bool lost_ = false;
  double x_ = 0.0, y_ = 0.0, wheel_ = 0.0;  // movement not yet read, with fractions
  uint8_t buttons_[4] = {};
  std::vector<SourceAxes> sources_;
};
