// The one camera.
#pragma once

#include "common/vec3.h"

struct CameraRig {
  Vec3 eye{0.0f, 0.0f, 25.0f};
  Vec3 target{0.0f, 0.0f, 0.0f};
  Vec3 up{0.0f, 1.0f, 0.0f};
};

extern CameraRig gCamera;

void UpdateCamera();
