#include "rain/strand_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "settings/run_options.h"
#include "settings/saver_settings.h"
#include "unit/rain_fixture.h"

namespace {

// One drawn glyph read back from its four batch vertices.
struct DrawnGlyph {
  float x, y, z, size;
  float r, g, b, a;
  int glyph;
  bool mirrored;
};

class StrandDrawingTest : public RainTest {
 protected:
  void SetUp() override {
    RainTest::SetUp();
    gSettings.numLines = 100;
    SetUpRain();
    // Atlas cell k spans s = k..k+1, so a quad's s tells its glyph and its mirroring.
    for (int k = 0; k < kCodeGlyphCount; ++k) {
      float* c = gTextures.codeAtlas.cells[k];
      c[0] = static_cast<float>(k);
      c[1] = 0.0f;
      c[2] = static_cast<float>(k + 1);
      c[3] = 1.0f;
    }
    gField.normalColor = ColorF{0.2f, 0.6f, 0.4f, 1.0f};
    gField.highlightColor = ColorF{1.0f, 0.5f, 0.25f, 1.0f};
    gField.activeCount = 1.0f;
  }

  // Strand 0, first in the draw order: glyphs 0, 1, 2, ... at the origin, pitch 0.5.
  static CodeStrand& Strand(int glyphCount, int visibleCount) {
    CodeStrand& s = gField.strands[0];
    s = CodeStrand{};
    s.glyphCount = glyphCount;
    s.visibleCount = visibleCount;
    s.glyphSize = 0.25f;
    s.flickerTimer = 1.0f;
    for (int i = 0; i < kMaxGlyphSlots; ++i) s.glyphs[i] = i;
    return s;
  }

  static std::vector<DrawnGlyph> Draw() {
    const int count = FillRainBatch();
    EXPECT_EQ(count % 4, 0);
    std::vector<DrawnGlyph> glyphs;
    for (int q = 0; q < count; q += 4) {
      const RainVertex* v = gField.vertices + q;
      DrawnGlyph d;
      d.size = (v[1].x - v[0].x) / 2;
      d.x = v[0].x + d.size;
      d.y = v[0].y - d.size;
      d.z = v[0].z;
      d.r = v[0].r;
      d.g = v[0].g;
      d.b = v[0].b;
      d.a = v[0].a;
      d.glyph = static_cast<int>(std::fmin(v[0].s, v[1].s));
      d.mirrored = v[0].s > v[1].s;
      // A square parallel to x-y, one colour, texture top at the top edge.
      EXPECT_EQ(v[1].y, v[0].y);
      EXPECT_EQ(v[2].x, v[1].x);
      EXPECT_EQ(v[3].x, v[0].x);
      EXPECT_EQ(v[2].y, v[3].y);
      EXPECT_NEAR(v[0].y - v[3].y, 2 * d.size, 1e-6);
      EXPECT_EQ(v[0].t, 0.0f);
      EXPECT_EQ(v[3].t, 1.0f);
      for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(v[k].z, v[0].z);
        EXPECT_EQ(v[k].a, v[0].a);
        EXPECT_EQ(v[k].r, v[0].r);
      }
      glyphs.push_back(d);
    }
    return glyphs;
  }
};

TEST_F(StrandDrawingTest, GlyphsStackUpFromTheLeadingOne) {
  CodeStrand& s = Strand(39, 4);
  s.position = Vec3{1.5f, -2.0f, 3.0f};
  s.scroll = 0.1f;
  s.mirrored[2] = 1;
  const std::vector<DrawnGlyph> drawn = Draw();
  ASSERT_EQ(drawn.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(drawn[i].x, 1.5f);
    EXPECT_FLOAT_EQ(drawn[i].y, -2.0f + 0.1f + i * 0.5f) << i;
    EXPECT_EQ(drawn[i].z, 3.0f);
    EXPECT_FLOAT_EQ(drawn[i].size, 0.25f);
    EXPECT_EQ(drawn[i].glyph, i);
    EXPECT_EQ(drawn[i].mirrored, i == 2) << i;
  }
}

TEST_F(StrandDrawingTest, DistanceFadesColourAndOpacity) {
  struct Case {
    float distanceSq;
    float fade;
  };
  // At and beyond the fade distance the opacity is 0 or less: blended, such a glyph changes no
  // pixel, so it is sent only when the batch's steps do not skip unseen glyphs.
  const Case cases[] = {{0, 1}, {1750, 0.5f}, {3499.5f, 0.5f / 3500}, {3500, 0}, {5250, -0.5f}};
  for (bool skipUnseen : {true, false}) {
    gField.steps.skipUnseen = skipUnseen;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.distanceSq << (skipUnseen ? " skipping" : ""));
      CodeStrand& s = Strand(39, 2);
      s.distanceSq = c.distanceSq;
      const std::vector<DrawnGlyph> drawn = Draw();
      if (skipUnseen && c.fade < 0.5f / 255) {
        EXPECT_TRUE(drawn.empty());
        continue;
      }
      ASSERT_EQ(drawn.size(), 2u);
      const ColorF& h = gField.highlightColor;
      const ColorF& n = gField.normalColor;
      // The leading glyph takes the highlight colour, the others the normal colour.
      EXPECT_FLOAT_EQ(drawn[0].r, c.fade * h.r);
      EXPECT_FLOAT_EQ(drawn[0].g, c.fade * h.g);
      EXPECT_FLOAT_EQ(drawn[0].b, c.fade * h.b);
      EXPECT_FLOAT_EQ(drawn[1].r, c.fade * n.r);
      EXPECT_FLOAT_EQ(drawn[1].g, c.fade * n.g);
      EXPECT_NEAR(drawn[0].a, c.fade, 1e-6);
      EXPECT_NEAR(drawn[1].a, c.fade, 1e-6);
    }
  }
}

TEST_F(StrandDrawingTest, QuadsAreTrimmedToTheInkAndBlankGlyphsSkipped) {
  // Glyph 1 keeps 1/4..3/4 across and 1/8..1/2 down; glyph 2 is blank.
  GlyphAtlas& atlas = gTextures.codeAtlas;
  const float inset[4] = {0.25f, 0.125f, 0.25f, 0.5f};
  std::copy(inset, inset + 4, atlas.inkInset[1]);
  atlas.blank[2] = true;
  for (bool trim : {true, false}) {
    SCOPED_TRACE(trim ? "trimmed" : "whole cells");
    gField.steps.trimToInk = trim;
    CodeStrand& s = Strand(39, 3);
    s.glyphSize = 1.0f;  // quads 2 units wide: x -1..1 about the centre
    s.mirrored[1] = 1;
    ASSERT_EQ(FillRainBatch(), trim ? 8 : 12);
    const RainVertex* v = gField.vertices + 4;  // glyph 1
    if (!trim) {
      EXPECT_EQ(v[0].x, -1.0f);
      EXPECT_EQ(v[2].y, 2.0f - 1.0f);
      continue;
    }
    // Slot 1 is centred at height 2; mirrored, the cell's left quarter is the quad's right.
    EXPECT_FLOAT_EQ(v[0].x, -0.5f);
    EXPECT_FLOAT_EQ(v[1].x, 0.5f);
    EXPECT_FLOAT_EQ(v[0].y, 2.0f + 0.75f);
    EXPECT_FLOAT_EQ(v[2].y, 2.0f);
    EXPECT_FLOAT_EQ(v[0].s, 1.75f);  // cell 1 spans s 1..2
    EXPECT_FLOAT_EQ(v[1].s, 1.25f);
    EXPECT_FLOAT_EQ(v[0].t, 0.125f);
    EXPECT_FLOAT_EQ(v[3].t, 0.5f);
    EXPECT_EQ(v[2].s, v[1].s);
    EXPECT_EQ(v[3].s, v[0].s);
    EXPECT_EQ(v[3].x, v[0].x);
    EXPECT_EQ(v[1].y, v[0].y);
  }
}

TEST_F(StrandDrawingTest, TheTailFadeFollowsGlyphCount) {
  struct Case {
    int glyphCount;
    int visibleCount;
    std::vector<float> alpha;
  };
  const Case cases[] = {
      {10, 10, {1, 1, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f}},
      {30, 5, {1, 1, 1, 1, 1}},  // the last eight slots are not written yet
      {12, 6, {1, 1, 1, 1, 0.8f, 0.7f}},
  };
  for (const Case& c : cases) {
    CodeStrand& s = Strand(c.glyphCount, c.visibleCount);
    s.distanceSq = 1750;  // F = 0.5 multiplies every opacity
    const std::vector<DrawnGlyph> drawn = Draw();
    ASSERT_EQ(drawn.size(), c.alpha.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_FLOAT_EQ(drawn[i].a, 0.5f * c.alpha[i]) << c.glyphCount << " slot " << i;
      EXPECT_FLOAT_EQ(drawn[i].r, 0.5f * (i == 0 ? 1.0f : 0.2f));  // the colour has no tail fade
    }
  }
}

TEST_F(StrandDrawingTest, FlatModeHasNoDistanceFadeButItsOwnOpacity) {
  gSettings.twoDMode = 1;
  CodeStrand& s = Strand(10, 10);
  s.distanceSq = 3000;
  s.fade2D = 0.5f;
  const std::vector<DrawnGlyph> drawn = Draw();
  ASSERT_EQ(drawn.size(), 10u);
  EXPECT_FLOAT_EQ(drawn[0].r, 1.0f);
  EXPECT_FLOAT_EQ(drawn[0].a, 0.5f);
  EXPECT_FLOAT_EQ(drawn[9].a, 0.05f);
}

TEST_F(StrandDrawingTest, GlyphsOutsideTheViewAreSkippedWithoutFlicker) {
  // Only heights above 1 are in view: slot i is at i * 0.5 with a radius of 0.25.
  gFrustum.planes[kBottomPlane][1] = 1;
  gFrustum.planes[kBottomPlane][3] = -1;
  CodeStrand& s = Strand(39, 6);
  for (int i = 0; i < 6; ++i) s.flicker[i] = 1;
  s.flickerTimer = 0.05f;  // runs out this frame
  SeedRandom(1);           // draws 41, 18467, 6334, 26500, 19169
  const std::vector<DrawnGlyph> drawn = Draw();
  // Slot 2 is at 1.0: distance 0 > -0.25, inside; slot 1 at 0.5 touches -0.5, outside.
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_FLOAT_EQ(drawn[0].y, 1.0f);
  EXPECT_EQ(s.glyphs[0], 0);
  EXPECT_EQ(s.glyphs[1], 1);
  const int changed[4] = {41, 60, 14, 35};  // the first four draws % 79
  for (int i = 2; i < 6; ++i) {
    EXPECT_EQ(s.glyphs[i], changed[i - 2]) << i;
    EXPECT_EQ(drawn[i - 2].glyph, changed[i - 2]) << i;
  }
  // The timer's new interval is the draw after the glyphs': 19169 % 40 = 9 hundredths.
  EXPECT_FLOAT_EQ(s.flickerTimer, 0.09f);
}

TEST_F(StrandDrawingTest, FlickerChangesFlaggedGlyphsOnlyWhenTheTimerRunsOut) {
  struct Case {
    float timer;
    bool runsOut;
  };
  const Case cases[] = {{0.15f, false}, {0.05f, true}, {-0.2f, true}};
  for (const Case& c : cases) {
    CodeStrand& s = Strand(39, 5);
    s.flicker[1] = 1;
    s.flicker[3] = 1;
    s.flickerTimer = c.timer;
    SeedRandom(1);  // draws 41, 18467, 6334
    const RandomGenerator before = gRandom;
    Draw();
    if (c.runsOut) {
      EXPECT_EQ(s.glyphs[1], 41) << c.timer;
      EXPECT_EQ(s.glyphs[3], 60) << c.timer;              // 18467 % 79
      EXPECT_FLOAT_EQ(s.flickerTimer, 0.14f) << c.timer;  // 6334 % 40 = 14 hundredths
    } else {
      EXPECT_EQ(gRandom.state, before.state);
      EXPECT_EQ(s.glyphs[1], 1);
      EXPECT_FLOAT_EQ(s.flickerTimer, static_cast<float>(c.timer - 0.1));
    }
    EXPECT_EQ(s.glyphs[0], 0);
    EXPECT_EQ(s.glyphs[2], 2);
    EXPECT_EQ(s.glyphs[4], 4);
  }
}

TEST_F(StrandDrawingTest, ACalmRunNeverFlickers) {
  CodeStrand& s = Strand(39, 5);
  for (int i = 0; i < 5; ++i) s.flicker[i] = 1;
  s.flickerTimer = -0.2f;
  gRunOptions.calm = true;
  SeedRandom(1);  // draws 41 for the new timer alone: 41 % 40 hundredths
  Draw();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.glyphs[i], i);
  EXPECT_FLOAT_EQ(s.flickerTimer, 0.01f);
}

TEST_F(StrandDrawingTest, ACalmPictureComesInFromThePlainGlyphs) {
  // One cell of colour (1, 0, 0) under slot 2 of a picture strand; the plain glyph there is the
  // normal colour at the strand's distance fade, 0.5.
  std::vector<PictureCell> cells(3 * 3);
  for (PictureCell& cell : cells) cell = PictureCell{1.0f, 0.0f, 0.0f, 1.0f / 3.0f};
  const auto drawSlot2 = [&](bool calm, float timer, bool withGrid) {
    gPictureGrid = withGrid ? PictureGrid{cells.data(), 2, 2} : PictureGrid{};
    gPictureCycle.timer = timer;
    gPictureCycle.fade = 1.0f;
    gRunOptions.calm = calm;
    gRunOptions.threeDPics = true;
    CodeStrand& s = Strand(39, 3);
    s.inPicture = 1;
    s.glyphSize = 0.5f;
    s.distanceSq = 1750;
    s.position = Vec3{1.5f, -3.5f, 0.0f};  // column 1, slot 2 on row 1
    return Draw()[2];
  };
  const DrawnGlyph plain = drawSlot2(false, -10.0f, false);
  const DrawnGlyph picture = drawSlot2(false, -10.0f, true);
  ASSERT_EQ(picture.r, 1.0f);  // the cell shows at all: the case is sound
  ASSERT_EQ(picture.a, 1.0f);
  struct Case {
    float timer;
    float shown;  // of the way from the plain glyph to the picture's
  };
  for (const Case& c : {Case{3.0f, 0.0f}, Case{-0.0f, 0.0f}, Case{-2.5f, 0.5f}, Case{-5.0f, 1.0f},
                        Case{-25.0f, 1.0f}}) {
    const DrawnGlyph got = drawSlot2(true, c.timer, true);
    EXPECT_NEAR(got.r, plain.r + (picture.r - plain.r) * c.shown, 1e-6) << c.timer;
    EXPECT_NEAR(got.g, plain.g + (picture.g - plain.g) * c.shown, 1e-6) << c.timer;
    EXPECT_NEAR(got.a, plain.a + (picture.a - plain.a) * c.shown, 1e-6) << c.timer;
    EXPECT_NEAR(got.z, picture.z * c.shown, 1e-6) << c.timer;
  }
}

TEST_F(StrandDrawingTest, PictureStrandsTakeTheGridColours) {
  // A grid of 4 columns and 3 rows; cell (c, r) has r = c / 4, g = r / 4, b = 1 and brightness
  // (r + 1) / 4, so the row a glyph samples shows in its green and its brightness.
  std::vector<PictureCell> cells(5 * 4);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      PictureCell& cell = cells[r * 4 + c];
      cell.r = c / 4.0f;
      cell.g = r / 4.0f;
      cell.b = 1.0f;
      cell.brightness = (r + 1) / 4.0f;
    }
  gPictureGrid = PictureGrid{cells.data(), 4, 3};
  gPictureCycle.wobble[1] = -3.5f;

  // Worked with the normal colour (0.2, 0.6, 0.4): at fade 0 a glyph is brightness times it,
  // at fade 1 the cell's colour, halfway their mean. Rows 2, 1, 0 have brightness 0.75, 0.5,
  // 0.25 and green 0.5, 0.25, 0.
  struct Rgb3 {
    float r, g, b;
  };
  const Rgb3 kDimmed[3] = {{0.15f, 0.45f, 0.3f}, {0.1f, 0.3f, 0.2f}, {0.05f, 0.15f, 0.1f}};
  const Rgb3 kColumn2[3] = {{0.5f, 0.5f, 1.0f}, {0.5f, 0.25f, 1.0f}, {0.5f, 0.0f, 1.0f}};
  const Rgb3 kColumn2Halfway[3] = {
      {0.325f, 0.475f, 0.65f}, {0.3f, 0.275f, 0.6f}, {0.275f, 0.075f, 0.55f}};
  const Rgb3 kColumn1[3] = {{0.25f, 0.5f, 1.0f}, {0.25f, 0.25f, 1.0f}, {0.25f, 0.0f, 1.0f}};
  const float kFlat[3] = {0, 0, 0};
  const float kLifted[3] = {2.25f, 1.5f, 0.75f};  // brightness times 3

  struct Case {
    const char* what;
    float x;
    float wobble;  // column offset
    uint8_t greenOnly, threeDPics;
    float fade;
    const Rgb3* rows;  // slots 2, 3, 4 (rows 2, 1, 0); null: outside the grid
    const float* z;
  };
  const Case cases[] = {
      {"fade 0: brightness times the normal colour", 2.5f, 0.5f, 0, 0, 0.0f, kDimmed, kFlat},
      {"fade 1: the cell's own colour", 2.5f, 0.5f, 0, 0, 1.0f, kColumn2, kFlat},
      {"halfway", 2.5f, 0.5f, 0, 0, 0.5f, kColumn2Halfway, kFlat},
      {"green only ignores the fade", 2.5f, 0.5f, 1, 0, 1.0f, kDimmed, kFlat},
      {"3D pics lift the glyph by its brightness", 1.0f, 0.5f, 0, 1, 1.0f, kColumn1, kLifted},
      {"the wobble's fraction is dropped", 2.9f, 0.99f, 0, 0, 1.0f, kColumn2, kFlat},
      {"column exactly 4 = columns is outside", 4.5f, 0.0f, 0, 0, 1.0f, nullptr, kFlat},
      {"column exactly 0 is outside", 0.5f, 0.0f, 0, 0, 1.0f, nullptr, kFlat},
      {"a negative column is outside", -1.5f, 0.0f, 0, 0, 1.0f, nullptr, kFlat},
  };
  for (const Case& c : cases) {
    gSettings.greenOnly = c.greenOnly;
    gRunOptions.threeDPics = c.threeDPics;
    gPictureCycle.fade = c.fade;
    gPictureCycle.wobble[0] = c.wobble;
    CodeStrand& s = Strand(39, 7);
    s.inPicture = 1;
    s.glyphSize = 0.5f;  // pitch 1
    s.distanceSq = 1750;
    s.position = Vec3{c.x, -1.5f, 0.0f};
    // rowBase = trunc(-1.5) - 3.5 = -4.5, so slot i samples row 4.5 - i: slots 2, 3, 4 are rows
    // 2, 1, 0; slots 0 and 1 are below the grid, 5 and 6 above it.
    const std::vector<DrawnGlyph> drawn = Draw();
    ASSERT_EQ(drawn.size(), 7u) << c.what;
    for (int i = 0; i < 7; ++i) {
      if (c.rows == nullptr || i < 2 || i > 4) {
        // Ordinary colours at half strength (distance fade 0.5): 0.5 and 0.1 in red.
        EXPECT_FLOAT_EQ(drawn[i].r, i == 0 ? 0.5f : 0.1f) << c.what << " slot " << i;
        EXPECT_LT(drawn[i].a, 1.0f) << c.what << " slot " << i;
        EXPECT_EQ(drawn[i].z, 0.0f);
        continue;
      }
      const Rgb3& want = c.rows[i - 2];
      EXPECT_NEAR(drawn[i].r, want.r, 1e-6) << c.what << " slot " << i;
      EXPECT_NEAR(drawn[i].g, want.g, 1e-6) << c.what << " slot " << i;
      EXPECT_NEAR(drawn[i].b, want.b, 1e-6) << c.what << " slot " << i;
      EXPECT_EQ(drawn[i].a, 1.0f) << c.what;
      EXPECT_FLOAT_EQ(drawn[i].z, c.z[i - 2]) << c.what;
    }
  }
  // Without a grid a picture strand keeps its ordinary colours.
  gPictureGrid = PictureGrid{};
  CodeStrand& s = Strand(39, 3);
  s.inPicture = 1;
  const std::vector<DrawnGlyph> drawn = Draw();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_FLOAT_EQ(drawn[1].g, 0.6f);  // the normal green at full strength
}

TEST_F(StrandDrawingTest, StrandsAreDrawnInTheDrawOrder) {
  gField.activeCount = 2.5f;  // three strands
  for (int k = 0; k < 3; ++k) {
    CodeStrand& s = gField.strands[k];
    s = CodeStrand{};
    s.glyphCount = 10;
    s.visibleCount = 1;
    s.glyphSize = 0.25f;
    s.flickerTimer = 1.0f;
    s.position.x = static_cast<float>(k);
  }
  gField.drawOrder[0] = 2;
  gField.drawOrder[1] = 0;
  gField.drawOrder[2] = 1;
  const std::vector<DrawnGlyph> drawn = Draw();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].x, 2.0f);
  EXPECT_EQ(drawn[1].x, 0.0f);
  EXPECT_EQ(drawn[2].x, 1.0f);

  FreeRain();
  EXPECT_EQ(FillRainBatch(), 0);
}

}  // namespace
