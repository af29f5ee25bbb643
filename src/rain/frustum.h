// The six clip planes of the view about to be drawn, in world coordinates, normalised so that
// a*x + b*y + c*z + d is the signed distance in world units, positive inside.
// Planes: 0 right, 1 left, 2 bottom, 3 top, 4 far, 5 near. All zero before the first extraction
// (then every test passes, since 0 > -radius for a positive radius).
#pragma once

#include "common/vec3.h"

enum FrustumPlane : int {
  kRightPlane = 0,
  kLeftPlane = 1,
  kBottomPlane = 2,
  kTopPlane = 3,
  kFarPlane = 4,
  kNearPlane = 5,
};

struct ViewFrustum {
  float planes[6][4] = {};  // a, b, c, d
};

extern ViewFrustum& gFrustum;  // the running scene's (a member of gScene, host/scene.h)

// From the current GL projection and modelview transforms; once per full frame.
void ExtractFrustum();

// The planes of the clip transform C = projection * modelview (column-major, 16 floats each),
// each normalised right after it is built.
void ExtractFrustumFrom(const float projection[16], const float modelview[16]);

// True unless the sphere is entirely outside some plane: distance > -radius for every plane,
// tested in index order and stopping at the first failure. Touching (distance == -radius) is
// outside; radius 0 makes it a strict point test.
// The tests below take the frustum they test against; the forms without one use gFrustum.
bool SphereInFrustum(const ViewFrustum& frustum, float x, float y, float z, float radius);
bool SphereInFrustum(float x, float y, float z, float radius);

// The same strict test against one plane (0..5); false for any other index.
bool SphereInsidePlane(const ViewFrustum& frustum, int plane, float x, float y, float z,
                       float radius);
bool SphereInsidePlane(int plane, float x, float y, float z, float radius);

// The point moved along one axis onto the plane, the other coordinates kept: planes 0 and 1 solve
// for x, 2 and 3 for y, 4 and 5 for z; any other index returns the point unchanged. When the
// coefficient divided by is 0 the solved coordinate is infinite or NaN; callers must check.
Vec3 SolvePlane(const ViewFrustum& frustum, int plane, float x, float y, float z);
Vec3 SolvePlane(int plane, float x, float y, float z);
