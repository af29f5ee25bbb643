#include "camera/mouse_rotation.h"

MouseRotation gMouseRotation;

// Mouse rotation is not built yet: the start-up reports it and the mouse ends the saver as usual.
bool InitMouse() { return false; }
void ReleaseMouse() {}
