/*
 * Supplies the rotation arithmetic of the camera: turning vectors by Euler angles, and building,
 * combining, blending and applying quaternions. The functions keep no state. On the quaternion
 * path, QuatFromEuler makes a turn, QuatMultiply adds it to an orientation, QuatSlerp blends two
 * of them, and QuatToTransform prepares the result for TransformVec3.
 */
#include "camera/rotation.h"

#include <cmath>

#include "common/math_constants.h"

namespace {

float Radians(float degrees) { return static_cast<float>(degrees * kPi / 180.0); }

// Turns the pair (u, v) by `angle` radians, counter-clockwise from u towards v.
void TurnPair(float* u, float* v, float angle) {
  const double cs = std::cos(static_cast<double>(angle));
  const double sn = std::sin(static_cast<double>(angle));
  // Both results need the old u and v, so neither is written back until both are computed.
  const float turnedU = static_cast<float>(*u * cs - *v * sn);
  const float turnedV = static_cast<float>(*u * sn + *v * cs);
  *u = turnedU;
  *v = turnedV;
}

}  // namespace

Vec3 MakeVec3(float x, float y, float z) { return Vec3{x, y, z}; }

// The turns are about the fixed axes, x first, then y, then z, and changing the order changes the
// result. For example, (0, 0, 25) with ay = 90 ends at about (25, 0, 0).
void RotateVec3(Vec3* v, float ax, float ay, float az) {
  if (ax == 0.0f && ay == 0.0f && az == 0.0f) return;
  const float a = Radians(ax);
  const float b = Radians(ay);
  const float c = Radians(az);
  if (a != 0.0f) TurnPair(&v->y, &v->z, a);  // about x: y towards z
  if (b != 0.0f) TurnPair(&v->z, &v->x, b);  // about y: z towards x
  if (c != 0.0f) TurnPair(&v->x, &v->y, c);  // about z: x towards y
}

void SetZero(Transform4* t) {
  for (double& e : t->m) e = 0.0;
}

void SetIdentity(Transform4* t) {
  SetZero(t);
  t->m[0] = t->m[5] = t->m[10] = t->m[15] = 1.0;
}

void SetIdentity(Quaternion* q) { *q = Quaternion{}; }

// The order of the factors matters: the product applies b first, then a.
Quaternion QuatMultiply(Quaternion a, Quaternion b) {
  Quaternion r;
  r.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
  r.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
  r.y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
  r.z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
  return r;
}

Quaternion QuatFromEuler(float ax, float ay, float az) {
  // Quaternions use half angles: ax = 90 alone gives x and w of about 0.707. The products below
  // combine the turns in RotateVec3's order, x, y, z.
  const double hx = ax * kPi / 180.0 * 0.5;
  const double hy = ay * kPi / 180.0 * 0.5;
  const double hz = az * kPi / 180.0 * 0.5;
  const double sx = std::sin(hx), cx = std::cos(hx);
  const double sy = std::sin(hy), cy = std::cos(hy);
  const double sz = std::sin(hz), cz = std::cos(hz);
  Quaternion q;
  q.x = sx * cy * cz - cx * sy * sz;
  q.y = cx * sy * cz + sx * cy * sz;
  q.z = cx * cy * sz - sx * sy * cz;
  q.w = cx * cy * cz + sx * sy * sz;
  return q;
}

// Expects a unit quaternion. The elements are stored column by column, as TransformVec3 reads
// them.
Transform4 QuatToTransform(const Quaternion& q) {
  Transform4 t;
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  t.m[0] = 1 - 2 * (y * y + z * z);
  t.m[1] = 2 * (x * y + w * z);
  t.m[2] = 2 * (x * z - w * y);
  t.m[3] = 0;
  t.m[4] = 2 * (x * y - w * z);
  t.m[5] = 1 - 2 * (x * x + z * z);
  t.m[6] = 2 * (y * z + w * x);
  t.m[7] = 0;
  t.m[8] = 2 * (x * z + w * y);
  t.m[9] = 2 * (y * z - w * x);
  t.m[10] = 1 - 2 * (x * x + y * y);
  t.m[11] = 0;
  t.m[12] = t.m[13] = t.m[14] = 0;
  t.m[15] = 1;
  return t;
}

Quaternion QuatSlerp(Quaternion a, Quaternion b, double t) {
  double d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same orientation; flipping b makes the blend take the shorter way.
  if (d < 0.0) {
    d = -d;
    b = Quaternion{-b.x, -b.y, -b.z, -b.w};
  }
  double s0 = 1.0 - t;
  double s1 = t;
  // For nearly equal orientations sin(omega) approaches 0, so the plain linear weights stay. This
  // also keeps a d rounded above 1 away from acos.
  if (1.0 - d > 0.00001) {
    const double omega = std::acos(d);
    const double so = std::sin(omega);
    s0 = std::sin((1.0 - t) * omega) / so;
    s1 = std::sin(t * omega) / so;
  }
  return Quaternion{s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z,
                    s0 * a.w + s1 * b.w};
}

Vec3 TransformVec3(const Transform4& m, Vec3 v) {
  const double in[3] = {v.x, v.y, v.z};
  double out[3];
  // Elements 12 to 14, the translation, are not added.
  for (int i = 0; i < 3; ++i) { out[i] = m.m[i] * in[0] + m.m[4 + i] * in[1] + m.m[8 + i] * in[2]; }
  return Vec3{static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}
