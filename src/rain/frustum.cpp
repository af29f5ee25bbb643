#include "rain/frustum.h"

#include <cmath>

#include "common/gl.h"

namespace {

// Row 3 of the clip transform plus sign times row `row`, normalised.
void BuildPlane(const float clip[16], int row, float sign, float plane[4]) {
  float a = clip[3] + sign * clip[row];
  float b = clip[7] + sign * clip[4 + row];
  float c = clip[11] + sign * clip[8 + row];
  float d = clip[15] + sign * clip[12 + row];
  const float length = static_cast<float>(std::sqrt(
      static_cast<double>(a) * a + static_cast<double>(b) * b + static_cast<double>(c) * c));
  a /= length;
  b /= length;
  c /= length;
  d /= length;
  plane[0] = a;
  plane[1] = b;
  plane[2] = c;
  plane[3] = d;
}

float Distance(const float plane[4], float x, float y, float z) {
  return plane[0] * x + plane[1] * y + plane[2] * z + plane[3];
}

}  // namespace

void ExtractFrustumFrom(const float projection[16], const float modelview[16]) {
  float clip[16];
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelview[col * 4 + k];
      clip[col * 4 + row] = sum;
    }
  }
  ViewFrustum& f = gFrustum;
  BuildPlane(clip, 0, -1.0f, f.planes[kRightPlane]);
  BuildPlane(clip, 0, +1.0f, f.planes[kLeftPlane]);
  BuildPlane(clip, 1, +1.0f, f.planes[kBottomPlane]);
  BuildPlane(clip, 1, -1.0f, f.planes[kTopPlane]);
  BuildPlane(clip, 2, -1.0f, f.planes[kFarPlane]);
  BuildPlane(clip, 2, +1.0f, f.planes[kNearPlane]);
}

void ExtractFrustum() {
  float projection[16];
  float modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  ExtractFrustumFrom(projection, modelview);
}

bool SphereInFrustum(const ViewFrustum& frustum, float x, float y, float z, float radius) {
  for (const float* plane : frustum.planes) {
    if (!(Distance(plane, x, y, z) > -radius)) return false;
  }
  return true;
}

bool SphereInFrustum(float x, float y, float z, float radius) {
  return SphereInFrustum(gFrustum, x, y, z, radius);
}

bool SphereInsidePlane(const ViewFrustum& frustum, int plane, float x, float y, float z,
                       float radius) {
  if (plane < 0 || plane > 5) return false;
  return Distance(frustum.planes[plane], x, y, z) > -radius;
}

bool SphereInsidePlane(int plane, float x, float y, float z, float radius) {
  return SphereInsidePlane(gFrustum, plane, x, y, z, radius);
}

Vec3 SolvePlane(const ViewFrustum& frustum, int plane, float x, float y, float z) {
  Vec3 p{x, y, z};
  if (plane < 0 || plane > 5) return p;
  const float* q = frustum.planes[plane];
  if (plane <= 1) {
    p.x = -(q[1] * y + q[2] * z + q[3]) / q[0];
  } else if (plane <= 3) {
    p.y = -(q[0] * x + q[2] * z + q[3]) / q[1];
  } else {
    p.z = -(q[0] * x + q[1] * y + q[3]) / q[2];
  }
  return p;
}

Vec3 SolvePlane(int plane, float x, float y, float z) {
  return SolvePlane(gFrustum, plane, x, y, z);
}
