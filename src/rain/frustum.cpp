#include "rain/frustum.h"

ViewFrustum gFrustum;

void ExtractFrustum() {}
bool SphereInFrustum(float, float, float, float) { return false; }
bool SphereInsidePlane(int, float, float, float, float) { return false; }
Vec3 SolvePlane(int, float x, float y, float z) { return Vec3{x, y, z}; }
