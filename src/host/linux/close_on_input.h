// The full-screen saver's close-on-input rule, as on Windows: a key press, the left, right or
// middle button, a pointer movement of more than 4 pixels (|dx| + |dy| from the previous
// position; the first movement only records where the pointer is) or the loss of the input
// focus ends it. With "Mouse Control" on, movements and the left and right buttons are kept for
// the scene. Other buttons (the wheel's 4 and 5, side buttons) never end it.
#pragma once

#include <cstdint>

enum class InputKind : uint8_t { Key, Button, Motion, FocusLoss };

struct InputEvent {
  InputKind kind = InputKind::Key;
  int button = 0;    // Button: 1 left, 2 middle, 3 right (X numbering)
  int x = 0, y = 0;  // Motion: position on the screen, pixels
};

struct CloseOnInput {
  bool hasLastPosition = false;
  int lastX = 0, lastY = 0;
};

constexpr int kMotionThreshold = 4;  // pixels, |dx| + |dy|

// True when the event ends the saver. Records the pointer position of every movement it sees.
bool InputEndsSaver(CloseOnInput* state, const InputEvent& event, bool mouseControl);
