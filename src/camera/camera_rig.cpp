#include "camera/camera_rig.h"

CameraRig gCamera;

void UpdateCamera() {}
