// The rain drawn through Mesa by the real frame driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "camera/camera_rig.h"
#include "common/gl.h"
#include "common/random.h"
#include "host/frame_driver.h"
#include "pictures/picture_cycle.h"
#include "rain/frustum.h"
#include "rain/linux/bitmap_resources.h"
#include "rain/strand_field.h"
#include "rain/textures.h"
#include "render/render_fixture.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

namespace {

class RainRenderTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // Only the rain on screen.
    gSettings.showCountdown = 0;
    gSettings.showClock = 0;
    gSettings.wantPics = 0;
  }

  static int Brightest(const Rgb& p) { return std::max({p.r, p.g, p.b}); }

  // A fresh start for one case of a table: every record reset, then these settings.
  void Restart(uint8_t twoD, uint8_t sideways, int numLines) {
    TearDown();
    SetUp();
    gSettings.twoDMode = twoD;
    gSettings.sidewaysMotion = sideways;
    gSettings.numLines = numLines;
  }

  // The pixel under a world point, with the camera of the last paint.
  Rgb PixelOf(const std::vector<uint8_t>& pixels, Vec3 world) const {
    double x = 0, y = 0;
    EXPECT_TRUE(Project(world, &x, &y));
    return At(pixels, width, static_cast<int>(x), static_cast<int>(y));
  }

  // After the start-up: every strand active but parked just in front of the eye (outside the near
  // plane, so never drawn, and never respawned), so that the test can place the few it looks at.
  // The paints after this have a step of 0: nothing moves, the ramp is over, no flicker.
  void ParkTheField() {
    while (!gFrameDriver.startupFinished) Paint(1);
    gField.activeCount = static_cast<float>(gField.strandCount);
    for (int i = 0; i < gField.strandCount; ++i) {
      CodeStrand& s = gField.strands[i];
      s.position = Vec3{0.0f, 0.0f, 24.9f};
      s.visibleCount = 1;
      s.scroll = 0.0f;
      std::memset(s.flicker, 0, sizeof s.flicker);
    }
    step = 0.0;
  }

  static CodeStrand& Place(int index, Vec3 position, int glyphCount, float glyphSize) {
    CodeStrand& s = gField.strands[index];
    s.position = position;
    s.glyphCount = glyphCount;
    s.visibleCount = glyphCount;
    s.glyphSize = glyphSize;
    s.scroll = 0.0f;
    s.inPicture = 0;
    return s;
  }
};

TEST_F(RainRenderTest, SixStartUpPaintsShowTheBackgroundAndTheSeventhTheRain) {
  // Flat mode in a tall area shows the top of the box, where the first strands start.
  gSettings.twoDMode = 1;
  gSettings.numLines = 1000;
  ASSERT_TRUE(Start(320, 640));
  for (int paint = 1; paint <= 6; ++paint) {
    Paint(1);
    EXPECT_EQ(LitPixels(Pixels(), 0), 0) << "paint " << paint;
  }
  EXPECT_TRUE(gFrameDriver.startupFinished);
  Paint(1);
  const std::vector<uint8_t> seventh = Pixels();
  SavePng("rain_seventh_paint", seventh);
  EXPECT_GT(LitPixels(seventh, 8), 20);
  EXPECT_EQ(swapCounter.swaps, 7);
  EXPECT_NEAR(gField.activeCount, 10.0f, 1e-4);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RainRenderTest, TheLeadingGlyphTakesTheHighlightColourAndTheTailFades) {
  gSettings.codeRotation = 0;  // the camera stays at the front
  gSettings.numLines = 100;
  gSettings.col1R = 255;
  gSettings.col1G = 0;
  gSettings.col1B = 0;
  gSettings.col2R = 0;
  gSettings.col2G = 0;
  gSettings.col2B = 255;
  ASSERT_TRUE(Start(320, 240));
  ParkTheField();
  Place(0, Vec3{0.0f, -2.0f, 0.0f}, 10, 0.3f);
  Paint(1);
  const std::vector<uint8_t> pixels = Pixels();
  SavePng("rain_highlight", pixels);
  const Rgb head = PixelOf(pixels, Vec3{0.0f, -2.0f, 0.0f});
  const Rgb body = PixelOf(pixels, Vec3{0.0f, -1.4f, 0.0f});
  const Rgb tail = PixelOf(pixels, Vec3{0.0f, -2.0f + 9 * 0.6f, 0.0f});
  // distanceSq 629: F = 0.82, and blending over black gives about F x F x 255 = 172.
  EXPECT_GT(head.b, 150);
  EXPECT_LT(head.r, 10);
  EXPECT_GT(body.r, 150);
  EXPECT_LT(body.b, 10);
  // The last slot of ten has opacity 0.1 x F.
  EXPECT_NEAR(tail.r, 255 * 0.82 * 0.082, 6);
  EXPECT_EQ(LitPixels(pixels, 8) > 0, true);
}

TEST_F(RainRenderTest, FarStrandsAreDimmer) {
  gSettings.codeRotation = 0;
  gSettings.numLines = 100;
  gSettings.col2R = gSettings.col2G = gSettings.col2B = 255;
  ASSERT_TRUE(Start(320, 240));
  ParkTheField();
  const Vec3 nearHead{-3.0f, 0.0f, 15.0f};
  const Vec3 farHead{3.0f, 0.0f, -25.0f};
  Place(0, nearHead, 10, 0.5f).visibleCount = 1;
  Place(1, farHead, 10, 0.5f).visibleCount = 1;
  Paint(1);
  const std::vector<uint8_t> pixels = Pixels();
  SavePng("rain_far_dimmer", pixels);
  const double nearFade = (3500.0 - (9 + 100)) / 3500;
  const double farFade = (3500.0 - (9 + 2500)) / 3500;
  const int nearValue = Brightest(PixelOf(pixels, nearHead));
  const int farValue = Brightest(PixelOf(pixels, farHead));
  // Colour and opacity both carry the fade.
  EXPECT_NEAR(nearValue, 255 * nearFade * nearFade, 8);
  EXPECT_NEAR(farValue, 255 * farFade * farFade, 8);
  EXPECT_GT(nearValue, 5 * farValue);
}

TEST_F(RainRenderTest, FlatModeStandsTheStrandsOnColumns) {
  // 69 columns of 16 pixels: each glyph's dark margin (4 of 32 texels a side) leaves the two
  // pixels on either side of every column boundary dark.
  gSettings.twoDMode = 1;
  gSettings.glyphSize = 20;
  gSettings.numLines = 1500;
  const int w = 69 * 16;
  ASSERT_TRUE(Start(w, 240));
  PaintSceneTime(12.0);
  const std::vector<uint8_t> pixels = Pixels();
  SavePng("rain_flat_columns", pixels);
  std::set<int> litColumns;
  int margin = 0;
  int lit = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < w; ++x) {
      const int value = Brightest(At(pixels, w, x, y));
      const int inColumn = x % 16;
      if (inColumn < 2 || inColumn >= 14) {
        margin = std::max(margin, value);
      } else if (value > 20) {
        ++lit;
        litColumns.insert(x / 16);
      }
    }
  }
  EXPECT_LE(margin, 2);
  EXPECT_GT(lit, 2000);
  EXPECT_GE(litColumns.size(), 50u);
  for (int i = 0; i < gField.strandCount; ++i) ASSERT_EQ(gField.strands[i].position.z, 0.0f);
}

TEST_F(RainRenderTest, FlatViewSpansTheColumnsAcrossTheWidth) {
  // Worked by hand: the columns are one pitch (2 x "GlyphSize" / 100) apart, and their span,
  // columns x pitch, fills the width with the origin at the centre.
  struct Case {
    int32_t glyphSize;
    int width, height;
    double halfSpan;       // world units from the centre to either side
    double pixelsPerUnit;  // width / span
  };
  const Case cases[] = {
      {20, 1024, 768, 13.8, 1024 / 27.6},  // 69 columns of 0.4
      {25, 800, 600, 14.0, 800 / 28.0},    // 56 columns of 0.5
      {40, 640, 480, 13.6, 640 / 27.2},    // 34 columns of 0.8
  };
  ASSERT_TRUE(OpenSurface(1024, 768));
  for (const Case& c : cases) {
    gSettings.glyphSize = c.glyphSize;
    SetUpFlatView(c.width, c.height);
    GLdouble modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const GLint viewport[4] = {0, 0, c.width, c.height};
    struct Point {
      double x, y;    // world
      double px, py;  // window pixels, y up
    };
    const Point points[] = {
        {0, 0, c.width / 2.0, c.height / 2.0},
        {-c.halfSpan, 0, 0, c.height / 2.0},
        {c.halfSpan, 0, double(c.width), c.height / 2.0},
        {0, 1, c.width / 2.0, c.height / 2.0 + c.pixelsPerUnit},
    };
    for (const Point& p : points) {
      GLdouble wx, wy, wz;
      ASSERT_TRUE(gluProject(p.x, p.y, 0, modelview, projection, viewport, &wx, &wy, &wz));
      EXPECT_NEAR(wx, p.px, 1e-3) << c.glyphSize << " x " << p.x;
      EXPECT_NEAR(wy, p.py, 1e-3) << c.glyphSize << " y " << p.y;
      EXPECT_NEAR(wz, 0.5, 1e-9) << c.glyphSize;  // z = 0 halfway between near and far
    }
  }
}

// Everything a paint reads or writes, so that one frame can be painted twice from one state.
// Code glyphs lit right up to their edges, each cell in its own shades: a neighbouring atlas cell
// bleeding in, or an edge sampled differently from a lone texture's clamp, would show.
BitmapPixels EdgeLitStrip() {
  BitmapPixels b;
  b.width = 32 * 96;
  b.height = 32;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const int k = x / 32;
      b.rgb.push_back(static_cast<uint8_t>(128 + (k * 37 + (x % 32) * 5 + y * 3) % 128));
      b.rgb.push_back(static_cast<uint8_t>(255 - (k * 11) % 128));
      b.rgb.push_back(static_cast<uint8_t>((k * 53 + y * 7) % 256));
    }
  }
  return b;
}

struct FrameState {
  std::vector<CodeStrand> strands;
  std::vector<int32_t> drawOrder;
  StrandField field;
  RandomGenerator random;
  CameraRig camera;
  ViewFrustum frustum;
  PictureCycle pictures;
  FrameDriver driver;
  FrameTimes times;
  int64_t counter = 0;

  void Take(int64_t ticks) {
    strands.assign(gField.strands, gField.strands + gField.strandCount);
    drawOrder.assign(gField.drawOrder, gField.drawOrder + gField.strandCount);
    field = gField;
    random = gRandom;
    camera = gCamera;
    frustum = gFrustum;
    pictures = gPictureCycle;
    driver = gFrameDriver;
    times = gFrameTimes;
    counter = ticks;
  }
  void Restore(int64_t* ticks) const {
    std::copy(strands.begin(), strands.end(), gField.strands);
    std::copy(drawOrder.begin(), drawOrder.end(), gField.drawOrder);
    gField.activeCount = field.activeCount;
    gField.driftVelocity = field.driftVelocity;
    gField.driftTarget = field.driftTarget;
    gField.driftTimer = field.driftTimer;
    gRandom = random;
    gCamera = camera;
    gFrustum = frustum;
    gPictureCycle = pictures;
    gFrameDriver = driver;
    gFrameTimes = times;
    *ticks = counter;
  }
};

TEST_F(RainRenderTest, BatchedDrawingMatchesGlyphByGlyph) {
  struct Case {
    const char* name;
    uint8_t twoD;
    uint8_t sideways;
    double seconds;
    bool edgeLit;
    bool picture;  // a show running, its true colours in
  };
  const Case cases[] = {
      {"rain_turning_camera", 0, 1, 14.0, false, false},  // the first turning phase starts at 10 s
      {"rain_flat", 1, 0, 8.0, false, false},
      {"rain_edge_lit_glyphs", 0, 0, 6.0, true, false},
      {"rain_picture", 0, 0, 40.0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart(c.twoD, c.sideways, 800);
    if (c.edgeLit) resources.bitmaps[102] = EdgeLitStrip();
    if (c.picture) {
      gSettings.wantPics = 1;
      for (auto& entry : resources.pictures) {
        entry.second = pictures.AddPattern(300, 200, [](int32_t x, int32_t y) {
          return static_cast<uint32_t>(((x & 0xFF) << 16) | ((y & 0xFF) << 8) | 0x40);
        });
      }
    }
    ASSERT_TRUE(Start(480, 270));
    PaintSceneTime(c.seconds);
    EXPECT_EQ(gPictureCycle.showing, c.picture);

    FrameState before;
    before.Take(ticks.counter);
    gField.drawing = RainDrawing::Batched;
    Paint(1);
    const std::vector<uint8_t> batched = Pixels();
    ASSERT_GT(gField.vertexCount, 4000);  // the batch was drawn, and it is a full field
    FrameState afterBatched;
    afterBatched.Take(ticks.counter);

    before.Restore(&ticks.counter);
    gField.drawing = RainDrawing::PerGlyph;
    gField.vertexCount = 0;
    Paint(1);
    const std::vector<uint8_t> perGlyph = Pixels();
    EXPECT_EQ(gField.vertexCount, 0);
    SavePng(std::string(c.name) + "_batched", batched);
    SavePng(std::string(c.name) + "_per_glyph", perGlyph);

    // The same random draws and flicker writes.
    EXPECT_EQ(gRandom.state, afterBatched.random.state);
    for (int i = 0; i < gField.strandCount; ++i) {
      ASSERT_EQ(std::memcmp(gField.strands[i].glyphs, afterBatched.strands[i].glyphs,
                            sizeof gField.strands[i].glyphs),
                0)
          << i;
      ASSERT_EQ(gField.strands[i].flickerTimer, afterBatched.strands[i].flickerTimer) << i;
    }

    // The same picture, up to filtering: small differences in few pixels.
    int largest = 0;
    int differing = 0;
    for (size_t i = 0; i < batched.size(); i += 4) {
      int d = 0;
      for (int ch = 0; ch < 3; ++ch) d = std::max(d, std::abs(batched[i + ch] - perGlyph[i + ch]));
      largest = std::max(largest, d);
      if (d > 2) ++differing;
    }
    const int pixels = width * height;
    EXPECT_GT(LitPixels(batched, 8), pixels / 20);
    EXPECT_LE(largest, 8);
    EXPECT_LT(differing, pixels / 500) << "largest difference " << largest;
    RecordProperty(std::string(c.name) + "_largest", largest);
    RecordProperty(std::string(c.name) + "_differing", differing);
  }
}

// The batch's savings (RainBatchSteps) keep the picture the plain batch draws: the same frame
// painted both ways differs by at most 2 levels in any pixel, in 3D and 2D, with picture strands
// (their colours, and their relief in 3D), with the real glyph bitmap (whose ink boxes the
// trimming reads) and with the test strips (lit to within 4 texels of the cell's edge).
TEST_F(RainRenderTest, TheBatchsSavingsKeepThePlainBatchsPixels) {
  struct Case {
    const char* name;
    uint8_t twoD;
    uint8_t sideways;
    double seconds;
    bool pictures;  // a grid of the test's own
    bool realGlyphs;
    bool show = false;  // the built-in pictures' own show, well under way
  };
  const Case cases[] = {
      {"savings_turning_camera", 0, 1, 14.0, false, true},
      {"savings_pictures_relief", 0, 0, 8.0, true, true},
      {"savings_flat", 1, 0, 8.0, false, true},
      {"savings_flat_pictures", 1, 0, 8.0, true, false},
      {"savings_test_glyphs", 0, 1, 12.0, false, false},
      {"savings_built_in_show", 0, 0, 34.0, false, true, true},
      {"savings_built_in_show_flat", 1, 0, 34.0, false, true, true},
  };
  const BitmapPixels testStrip = resources.bitmaps[kCodeGlyphBitmap];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart(c.twoD, c.sideways, 900);
    resources.bitmaps[kCodeGlyphBitmap] = testStrip;
    if (c.realGlyphs) {
      EmbeddedBitmapResources embedded;
      ASSERT_TRUE(embedded.ReadBitmap(kCodeGlyphBitmap, &resources.bitmaps[kCodeGlyphBitmap]));
    }
    gSettings.wantPics = c.show ? 1 : 0;
    ASSERT_TRUE(Start(480, 270));
    PaintSceneTime(c.seconds);
    if (c.show) {
      int inPicture = 0;
      for (int i = 0; i < gField.strandCount; ++i) inPicture += gField.strands[i].inPicture;
      ASSERT_TRUE(gPictureCycle.showing);
      ASSERT_GT(inPicture, 50);
    }

    // A grid of varied colours over the whole field, and every other strand in the picture.
    std::vector<PictureCell> cells(200 * 200);
    if (c.pictures) {
      for (size_t i = 0; i < cells.size(); ++i) {
        PictureCell& cell = cells[i];
        cell.r = static_cast<float>(i % 7) / 6;
        cell.g = static_cast<float>(i % 11) / 10;
        cell.b = static_cast<float>(i % 5) / 4;
        cell.brightness = (cell.r + cell.g + cell.b) / 3;
      }
      gPictureGrid = PictureGrid{cells.data(), 200, 200};
      gPictureCycle.fade = 0.7f;
      gRunOptions.threeDPics = c.twoD == 0;
      for (int i = 0; i < gField.strandCount; i += 2) gField.strands[i].inPicture = 1;
    }

    FrameState before;
    before.Take(ticks.counter);
    gField.steps = kPlainBatchSteps;
    Paint(1);
    const std::vector<uint8_t> today = Pixels();
    const int plainQuads = gField.vertexCount / 4;

    before.Restore(&ticks.counter);
    gField.steps = RainBatchSteps{};
    Paint(1);
    const std::vector<uint8_t> fast = Pixels();
    const int fastQuads = gField.vertexCount / 4;
    if (c.pictures) gPictureGrid = PictureGrid{};
    SavePng(std::string(c.name) + "_plain", today);
    SavePng(std::string(c.name) + "_fast", fast);

    int largest = 0;
    for (size_t i = 0; i < today.size(); i += 4) {
      for (int ch = 0; ch < 3; ++ch)
        largest = std::max(largest, std::abs(today[i + ch] - fast[i + ch]));
    }
    EXPECT_GT(LitPixels(today, 8), width * height / 20);
    EXPECT_GT(plainQuads, 3000);
    EXPECT_TRUE(gTextures.codeAtlas.mirroredRepeat);  // Mesa's GL is past 1.4: the wrap is weighed
    EXPECT_LE(fastQuads, plainQuads);
    EXPECT_LE(largest, 2);
    RecordProperty(std::string(c.name) + "_largest", largest);
    RecordProperty(std::string(c.name) + "_quads",
                   std::to_string(fastQuads) + " of " + std::to_string(plainQuads));
  }
}

}  // namespace
