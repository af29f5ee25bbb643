#include "host/close_on_input.h"

#include <cstdlib>

CloseOnInput StartFromPointer(int x, int y) { return CloseOnInput{true, x, y}; }

bool InputEndsSaver(CloseOnInput* state, const InputEvent& event, bool mouseControl) {
  switch (event.kind) {
    case InputKind::Key:
    case InputKind::FocusLoss:
    case InputKind::Suspend:
      return true;
    case InputKind::Button:
      if (event.button == kMiddleButton) return true;
      if (event.button == kLeftButton || event.button == kRightButton) return !mouseControl;
      return false;
    case InputKind::Motion: {
      if (mouseControl) {
        state->hasLastPosition = false;
        return false;
      }
      const bool first = !state->hasLastPosition;
      const int distance = std::abs(event.x - state->lastX) + std::abs(event.y - state->lastY);
      state->hasLastPosition = true;
      state->lastX = event.x;
      state->lastY = event.y;
      return !first && distance > kMotionThreshold;
    }
  }
  return false;
}
