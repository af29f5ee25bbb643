// The six clip planes of the view about to be drawn, in world coordinates, normalised so that
// a*x + b*y + c*z + d is the signed distance in world units, positive inside.
// Planes: 0 right, 1 left, 2 bottom, 3 top, 4 far, 5 near.
#pragma once

#include "common/vec3.h"

struct ViewFrustum {
  float planes[6][4] = {};
};

extern ViewFrustum gFrustum;

void ExtractFrustum();  // from the current GL projection and modelview transforms
bool SphereInFrustum(float x, float y, float z, float radius);
bool SphereInsidePlane(int plane, float x, float y, float z, float radius);
Vec3 SolvePlane(int plane, float x, float y, float z);
