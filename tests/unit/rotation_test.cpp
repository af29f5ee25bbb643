/*
 * Checks the rotation maths that turns vectors by Euler angles in degrees, directly and through
 * quaternions and 4x4 transforms. The direct rotation is pinned to worked quarter turns first, and
 * the path from Euler angles to quaternion to transform is then held to agree with it. The slerp
 * tests build on the same Euler quaternions, so a wrong conversion shows up there as well.
 */
#include "camera/rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr float kTol = 1e-6f;

// The label is printed on failure, since a table-driven caller reports the same source line for
// each row.
void ExpectVecNear(Vec3 got, Vec3 want, float tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Compares component by component, so q and -q count as different although they turn a vector the
// same way. The slerp tests rely on this to check which sign comes back.
void ExpectQuatNear(const Quaternion& got, const Quaternion& want, double tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
  EXPECT_NEAR(got.w, want.w, tol);
}

// The two-angle rows fix the order. With 90 about x and then y, +y goes to +z and on to +x; with y
// first, +y would stay put and end at +z.
TEST(RotateVec3Test, QuarterTurnsFollowTheRightHandAndTheXYZOrder) {
  struct Case {
    const char* what;
    Vec3 in;
    float ax, ay, az;
    Vec3 out;
  };
  const Case cases[] = {
      {"x: +y goes to +z", {0, 1, 0}, 90, 0, 0, {0, 0, 1}},
      {"y: +z goes to +x", {0, 0, 1}, 0, 90, 0, {1, 0, 0}},
      {"z: +x goes to +y", {1, 0, 0}, 0, 0, 90, {0, 1, 0}},
      {"x first, then y", {0, 1, 0}, 90, 90, 0, {1, 0, 0}},
      {"y first, then z", {0, 0, 1}, 0, 90, 90, {0, 1, 0}},
      {"negative angle", {0, 1, 0}, -90, 0, 0, {0, 0, -1}},
      {"half turn", {1, 2, 3}, 0, 180, 0, {-1, 2, -3}},
  };
  for (const Case& c : cases) {
    Vec3 v = c.in;
    RotateVec3(&v, c.ax, c.ay, c.az);
    ExpectVecNear(v, c.out, kTol, c.what);
  }
}

// Compares bytes rather than values, so a change in the last bit or in the sign of a zero fails.
// The 1e-30 would vanish in a sum with any rounding residue from the larger components.
TEST(RotateVec3Test, ZeroAnglesLeaveTheVectorBitForBit) {
  Vec3 v{0.1f, -3.3f, 1e-30f};
  const Vec3 before = v;
  RotateVec3(&v, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(std::memcmp(&v, &before, sizeof v), 0);
}

TEST(QuaternionTest, EulerThroughATransformAgreesWithRotateVec3) {
  const float angles[][3] = {{10, 20, 30}, {-45, 170, 5}, {359, -1, 90}, {0, 0, 123}, {77, 0, 0}};
  const Vec3 vectors[] = {{0, 0, 25}, {0, 1, 0}, {3, -4, 5}};
  for (const auto& a : angles) {
    const Transform4 m = QuatToTransform(QuatFromEuler(a[0], a[1], a[2]));
    for (const Vec3& v : vectors) {
      Vec3 direct = v;
      RotateVec3(&direct, a[0], a[1], a[2]);
      // The tolerance is scaled to the longest vector, of length 25, which gives 5e-4.
      ExpectVecNear(TransformVec3(m, v), direct, 2e-5f * 25, "euler");
    }
  }
}

TEST(QuaternionTest, KnownValuesAndIdentities) {
  // A turn of 90 degrees has a half angle of 45, whose sine and cosine are both sqrt(0.5).
  const double h = std::sqrt(0.5);
  ExpectQuatNear(QuatFromEuler(90, 0, 0), Quaternion{h, 0, 0, h}, 1e-12);

  const Quaternion q = QuatFromEuler(12, -40, 75);
  ExpectQuatNear(QuatMultiply(Quaternion{}, q), q, 1e-15);
  ExpectQuatNear(QuatMultiply(q, Quaternion{}), q, 1e-15);
  // The Euler form is qz * qy * qx.
  const Quaternion composed = QuatMultiply(
      QuatFromEuler(0, 0, 75), QuatMultiply(QuatFromEuler(0, -40, 0), QuatFromEuler(12, 0, 0)));
  ExpectQuatNear(composed, q, 1e-12);

  const Transform4 identity = QuatToTransform(Quaternion{});
  Transform4 expected;
  SetIdentity(&expected);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(identity.m[i], expected.m[i]) << i;

  Transform4 t;
  SetZero(&t);
  for (double e : t.m) EXPECT_EQ(e, 0.0);
  Quaternion r = q;
  SetIdentity(&r);
  ExpectQuatNear(r, Quaternion{0, 0, 0, 1}, 0.0);
}

// The matrix is used as constructed apart from elements 12 to 14, so the test also needs a new
// Transform4 to start as the identity.
TEST(QuaternionTest, TransformVec3IgnoresTheTranslationColumn) {
  Transform4 m;
  m.m[12] = 100;
  m.m[13] = 200;
  m.m[14] = 300;
  ExpectVecNear(TransformVec3(m, Vec3{1, 2, 3}), Vec3{1, 2, 3}, 0.0f, "translation");
}

TEST(QuatSlerpTest, EndsMidpointAndTheShorterArc) {
  const Quaternion a = QuatFromEuler(0, 0, 0);
  const Quaternion b = QuatFromEuler(0, 90, 0);
  ExpectQuatNear(QuatSlerp(a, b, 0.0), a, 1e-12);
  ExpectQuatNear(QuatSlerp(a, b, 1.0), b, 1e-12);
  ExpectQuatNear(QuatSlerp(a, b, 0.5), QuatFromEuler(0, 45, 0), 1e-12);

  // b and -b are the same orientation: the blend goes to whichever is nearer a.
  const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  // The expected value is b, not the negB passed in: the second end is negated when the dot
  // product is negative, here -cos 45.
  ExpectQuatNear(QuatSlerp(a, negB, 1.0), b, 1e-12);
  ExpectQuatNear(QuatSlerp(a, negB, 0.5), QuatFromEuler(0, 45, 0), 1e-12);

  // Blending with the negation of itself stays put for every t.
  const Quaternion q = QuatFromEuler(30, 60, -20);
  const Quaternion negQ{-q.x, -q.y, -q.z, -q.w};
  // Without the sign flip, t = 0.3 would give 0.7q - 0.3q = 0.4q.
  for (double t : {0.0, 0.3, 1.0, 1.2}) ExpectQuatNear(QuatSlerp(q, negQ, t), q, 1e-9);

  // t is not clamped: slightly past 1 carries on past b.
  ExpectQuatNear(QuatSlerp(a, b, 1.1), QuatFromEuler(0, 99, 0), 1e-12);
}

TEST(QuatSlerpTest, NearlyEqualOrientationsBlendLinearly) {
  // 1 - d just below and just above the threshold of 0.00001.
  const Quaternion a{};
  for (double gap : {0.999e-5, 1.001e-5}) {
    // The first end is the identity, so the dot product d is just w, and x is chosen to give b
    // unit length.
    const double w = 1.0 - gap;
    const Quaternion b{std::sqrt(1.0 - w * w), 0, 0, w};
    const double t = 0.25;
    const Quaternion r = QuatSlerp(a, b, t);
    const Quaternion linear{t * b.x, 0, 0, (1 - t) * a.w + t * b.w};
    // The branch is picked from w after rounding, not from the nominal gap. At t = 0.25 the linear
    // blend has a squared length of about 1 - 2 * 0.25 * 0.75 * 1e-5 = 0.99999625, far outside the
    // 1e-12 allowed for the spherical one.
    if (1.0 - w > 0.00001) {
      // Spherical: of unit length where the linear blend is a little short.
      EXPECT_NEAR(r.x * r.x + r.w * r.w, 1.0, 1e-12) << gap;
      EXPECT_NE(r.w, linear.w) << gap;
    } else {
      // Exact equality, so the linear branch must compute the same weighted sum, with no
      // normalising afterwards.
      EXPECT_EQ(r.x, linear.x) << gap;
      EXPECT_EQ(r.w, linear.w) << gap;
    }
  }
}

}  // namespace
