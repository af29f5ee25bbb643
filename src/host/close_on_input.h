// The full-screen saver's close-on-input rule, the same on every platform: a key press, the
// left, right or middle button, a pointer movement of more than 4 pixels (|dx| + |dy| from the
// previous position), the loss of the input focus or a suspend notice ends it. The previous
// position of the first movement is where the host found the pointer at the start
// (StartFromPointer); a host that cannot say lets the first movement only record (Windows needs
// no start: the system sends a move, at the cursor, to a window that appears under it, and that
// move records). With "Mouse Control" on, movements and the left and right buttons are kept for
// the scene, and a movement forgets the position: the pointer has wandered by the time the
// switch may go off. Other buttons (the wheel, side buttons) never end it. Each platform maps
// its own events to InputEvent (Windows: host/win32/screen_saver_framework.h; X11:
// host/linux/x11_saver.cpp).
#pragma once

#include <cstdint>

enum class InputKind : uint8_t { Key, Button, Motion, FocusLoss, Suspend };

constexpr int kLeftButton = 1;  // Button numbers as X numbers them
constexpr int kMiddleButton = 2;
constexpr int kRightButton = 3;

struct InputEvent {
  InputKind kind = InputKind::Key;
  int button = 0;    // Button: kLeftButton, kMiddleButton, kRightButton, or another number
  int x = 0, y = 0;  // Motion: position on the screen, pixels
};

struct CloseOnInput {
  bool hasLastPosition = false;
  int lastX = 0, lastY = 0;
};

constexpr int kMotionThreshold = 4;  // pixels, |dx| + |dy|

// The state of a saver that starts with the pointer at (x, y), screen pixels: the first movement
// is measured from there.
CloseOnInput StartFromPointer(int x, int y);

// True when the event ends the saver. Records the pointer position of every movement it judges.
bool InputEndsSaver(CloseOnInput* state, const InputEvent& event, bool mouseControl);
