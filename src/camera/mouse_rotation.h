// The mouse-driven camera of "Mouse Control".
#pragma once

struct MouseRotation {
  bool active = false;  // the user is turning the scene
};

extern MouseRotation gMouseRotation;

bool InitMouse();  // false when the mouse cannot be used
void ReleaseMouse();
