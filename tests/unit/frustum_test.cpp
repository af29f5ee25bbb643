#include "rain/frustum.h"

#include <gtest/gtest.h>

#include <cmath>

#include "unit/fakes.h"

namespace {

// Column-major transforms of the saver's two views, built by hand.
struct Matrix {
  float m[16];
};

Matrix Identity() { return Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
      r.m[c * 4 + row] = static_cast<float>(s);
    }
  return r;
}

// gluPerspective(fovy, aspect, near, far).
Matrix Perspective(double fovy, double aspect, double n, double f) {
  const double t = 1.0 / std::tan(fovy * 3.141592653589793 / 360.0);
  Matrix p{};
  p.m[0] = static_cast<float>(t / aspect);
  p.m[5] = static_cast<float>(t);
  p.m[10] = static_cast<float>((f + n) / (n - f));
  p.m[11] = -1;
  p.m[14] = static_cast<float>(2 * f * n / (n - f));
  return p;
}

Matrix Translate(float x, float y, float z) {
  Matrix t = Identity();
  t.m[12] = x;
  t.m[13] = y;
  t.m[14] = z;
  return t;
}

// The flat view: glOrtho(0, w, 0, h, -1, 1) and modelview translate(w/2, h/2) * scale(s, s, 1).
void ExtractFlat(float w, float h, float s) {
  Matrix ortho{};
  ortho.m[0] = 2 / w;
  ortho.m[5] = 2 / h;
  ortho.m[10] = -1;
  ortho.m[12] = -1;
  ortho.m[13] = -1;
  ortho.m[15] = 1;
  Matrix scale = Identity();
  scale.m[0] = s;
  scale.m[5] = s;
  ExtractFrustumFrom(ortho.m, Multiply(Translate(w / 2, h / 2, 0), scale).m);
}

// The front camera: eye (0, 0, 25) looking down -z, 45 degrees, 4:3.
void ExtractFront() {
  ExtractFrustumFrom(Perspective(45, 4.0 / 3.0, 1, 100).m, Translate(0, 0, -25).m);
}

class FrustumTest : public CoreTest {};

TEST_F(FrustumTest, ThePlanesOfTheFrontViewAreUnitLengthAndFaceInwards) {
  ExtractFront();
  for (int p = 0; p < 6; ++p) {
    const float* q = gFrustum.planes[p];
    EXPECT_NEAR(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]), 1.0, 1e-6) << p;
  }
  const double top = 25 * std::tan(22.5 * 3.141592653589793 / 180);  // at z = 0
  struct Case {
    int plane;
    float x, y, z;
    float distanceSign;  // +1 inside, -1 outside
  };
  const Case cases[] = {
      {kRightPlane, 0, 0, 0, 1},     {kRightPlane, 20, 0, 0, -1},   {kLeftPlane, -20, 0, 0, -1},
      {kBottomPlane, 0, -11, 0, -1}, {kTopPlane, 0, 11, 0, -1},     {kTopPlane, 0, 10, 0, 1},
      {kFarPlane, 0, 0, -80, -1},    {kNearPlane, 0, 0, 24.5f, -1}, {kNearPlane, 0, 0, 23.5f, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SphereInsidePlane(c.plane, c.x, c.y, c.z, 0.0f), c.distanceSign > 0)
        << c.plane << " " << c.y;
  }
  // The top plane solved at z = 0 is the top edge of the view there, for any x.
  for (float x : {-5.0f, 0.0f, 7.0f}) {
    EXPECT_NEAR(SolvePlane(kTopPlane, x, 99, 0).y, top, 1e-4) << x;
    EXPECT_EQ(SolvePlane(kTopPlane, x, 99, 0).x, x);
  }
  // And the far plane 100 units from the eye.
  EXPECT_NEAR(SolvePlane(kFarPlane, 0, 0, 5).z, -75.0f, 1e-3);
}

TEST_F(FrustumTest, TouchingTheOuterLimitIsOutside) {
  // Plane 0 as x <= 2 exactly: distance = 2 - x; the others far away.
  for (auto& plane : gFrustum.planes) plane[3] = 100;
  gFrustum.planes[kRightPlane][0] = -1;
  gFrustum.planes[kRightPlane][3] = 2;
  struct Case {
    float x;
    float radius;
    bool inside;
  };
  const float justInside = std::nextafter(2.5f, 0.0f);
  const Case cases[] = {
      {2.5f, 0.5f, false},       // distance -0.5 == -radius
      {justInside, 0.5f, true},  // a step closer
      {2.0f, 0.0f, false},       // radius 0: a point on the plane is outside
      {1.999f, 0.0f, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SphereInsidePlane(kRightPlane, c.x, 0, 0, c.radius), c.inside) << c.x;
    EXPECT_EQ(SphereInFrustum(c.x, 0, 0, c.radius), c.inside) << c.x;
  }
}

TEST_F(FrustumTest, SphereInFrustumNeedsEveryPlane) {
  ExtractFront();
  EXPECT_TRUE(SphereInFrustum(0, 0, 0, 0.2f));
  EXPECT_TRUE(SphereInFrustum(0, 10.5f, 0, 0.2f));  // the sphere still reaches in
  EXPECT_FALSE(SphereInFrustum(0, 10.7f, 0, 0.2f));
  EXPECT_FALSE(SphereInFrustum(0, 0, 30, 0.2f));  // behind the eye
  EXPECT_FALSE(SphereInFrustum(-200, 0, -50, 0.2f));
  // Before any extraction every coefficient is 0: everything is inside for a positive radius.
  gFrustum = ViewFrustum{};
  EXPECT_TRUE(SphereInFrustum(1e6f, -1e6f, 3, 0.1f));
}

TEST_F(FrustumTest, SolvePlaneAxesAndOutOfRangeIndices) {
  // a x + b y + c z + d with distinct coefficients per plane.
  for (int p = 0; p < 6; ++p) {
    gFrustum.planes[p][0] = 2;
    gFrustum.planes[p][1] = 4;
    gFrustum.planes[p][2] = 8;
    gFrustum.planes[p][3] = 16;
  }
  struct Case {
    int plane;
    Vec3 want;
  };
  // From (1, 1, 1): x = -(4 + 8 + 16) / 2, y = -(2 + 8 + 16) / 4, z = -(2 + 4 + 16) / 8.
  const Case cases[] = {
      {0, {-14, 1, 1}},   {1, {-14, 1, 1}},    {2, {1, -6.5f, 1}},
      {3, {1, -6.5f, 1}}, {4, {1, 1, -2.75f}}, {5, {1, 1, -2.75f}},
      {6, {1, 1, 1}},     {-1, {1, 1, 1}},     {100, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    const Vec3 got = SolvePlane(c.plane, 1, 1, 1);
    EXPECT_EQ(got.x, c.want.x) << c.plane;
    EXPECT_EQ(got.y, c.want.y) << c.plane;
    EXPECT_EQ(got.z, c.want.z) << c.plane;
  }
  EXPECT_FALSE(SphereInsidePlane(6, 0, 0, 0, 1));
  EXPECT_FALSE(SphereInsidePlane(-1, 0, 0, 0, 1));
  // A zero coefficient gives no finite answer; callers check for that.
  gFrustum.planes[kTopPlane][1] = 0;
  EXPECT_FALSE(std::isfinite(SolvePlane(kTopPlane, 1, 1, 1).y));
}

TEST_F(FrustumTest, FlatViewPutsZeroOneUnitInsideNearAndFar) {
  // 1024 x 768 pixels over 69 columns of 0.4 units: 27.6 units wide, 37.101449 pixels a unit.
  ExtractFlat(1024, 768, 37.101449f);
  EXPECT_NEAR(gFrustum.planes[kNearPlane][0] * 0 + gFrustum.planes[kNearPlane][3], 1.0f, 1e-6);
  EXPECT_NEAR(gFrustum.planes[kFarPlane][3], 1.0f, 1e-6);
  // Its sides are half the span either side of 0, its top 384 pixels up: 10.35 units.
  EXPECT_NEAR(SolvePlane(kRightPlane, 0, 0, 0).x, 13.8f, 1e-3);
  EXPECT_NEAR(SolvePlane(kLeftPlane, 0, 0, 0).x, -13.8f, 1e-3);
  EXPECT_NEAR(SolvePlane(kTopPlane, 0, 0, 0).y, 10.35f, 1e-3);
}

}  // namespace
