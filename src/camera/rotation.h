// Rotation arithmetic for the camera: a direct rotation of a vector by three angles, and a small
// quaternion and transform kit for the mouse camera, which accumulates many small turns.
//
// Conventions shared by every operation here, so that the same three angles give the same turn
// through RotateVec3 or through QuatFromEuler, QuatToTransform and TransformVec3:
// - angles are degrees at every interface; arithmetic is double precision;
// - right-handed: a positive angle turns counter-clockwise seen from the positive end of the
//   axis (about x, +y goes to +z; about y, +z goes to +x; about z, +x goes to +y);
// - three angles (ax, ay, az) turn about world x first, then world y, then world z
//   (Rz * Ry * Rx as a transform, qz * qy * qx as a quaternion);
// - vectors are columns multiplied on the right (v' = M v).
#pragma once

#include "common/vec3.h"

// 4 x 4 transform, column-major as OpenGL stores it: row r, column c at index 4c + r.
// A new one is the identity. Only the upper-left 3 x 3 block is read here.
struct Transform4 {
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// x, y, z vector part, w scalar part. A new one is the identity. Expected to be of unit length;
// nothing here renormalises.
struct Quaternion {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 1.0;
};

Vec3 MakeVec3(float x, float y, float z);

// Turns v in place about x by ax, then y by ay, then z by az (degrees). All three exactly 0 leaves
// v bit for bit unchanged; an axis whose angle is 0 is skipped.
void RotateVec3(Vec3* v, float ax, float ay, float az);

void SetZero(Transform4* t);
void SetIdentity(Transform4* t);
void SetIdentity(Quaternion* q);

Quaternion QuatMultiply(Quaternion a, Quaternion b);     // Hamilton product a * b
Quaternion QuatFromEuler(float ax, float ay, float az);  // degrees; already of unit length
Transform4 QuatToTransform(const Quaternion& q);         // q of unit length

// Spherical blend from a (t = 0) to b or -b, whichever is nearer a (t = 1). t is not clamped and
// the result is not renormalised; orientations within about half a degree blend linearly.
Quaternion QuatSlerp(Quaternion a, Quaternion b, double t);

// M v over the 3 x 3 block; the translation column is ignored.
Vec3 TransformVec3(const Transform4& m, Vec3 v);
