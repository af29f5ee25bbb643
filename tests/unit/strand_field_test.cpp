#include "rain/strand_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "host/frame_driver.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"
#include "unit/rain_fixture.h"

namespace {

using StrandFieldTest = RainTest;

TEST_F(StrandFieldTest, SetUpRainUsesNumLinesWithinItsRangeAndStartsAtTheTop) {
  struct Case {
    int32_t stored;
    int32_t used;
  };
  // INT32_MIN is the DWORD 2^31 as stored: above the range, like every DWORD from 2^31 on.
  const Case cases[] = {{0, 100},
                        {500, 500},
                        {std::numeric_limits<int32_t>::max(), 1500},
                        {std::numeric_limits<int32_t>::min(), 1500}};
  for (const Case& c : cases) {
    gSettings.numLines = c.stored;
    gRunOptions.codeRotation = 0;  // the start-height rule would say otherwise; y is 25 anyway
    SetUpRain();
    ASSERT_EQ(gField.strandCount, c.used) << c.stored;
    ASSERT_NE(gField.strands, nullptr);
    EXPECT_EQ(gField.activeCount, 0.0f);
    EXPECT_GE(gField.vertexCapacity, c.used * 39 * 4);
    for (int i = 0; i < c.used; ++i) {
      const CodeStrand& s = gField.strands[i];
      ASSERT_EQ(s.position.y, 25.0f) << i;
      ASSERT_EQ(s.visibleCount, 1);
      ASSERT_GE(s.glyphCount, 10);
      ASSERT_LE(s.glyphCount, 39);
      ASSERT_EQ(gField.drawOrder[i], i);
    }
    EXPECT_TRUE(ui.messages.empty());
  }
}

TEST_F(StrandFieldTest, SetUpRainMakesTheColoursAndFlatModeSwitchesOffTheRest) {
  gSettings.col1R = 255;
  gSettings.col1G = 51;
  gSettings.col1B = 0;
  gSettings.col2R = 0;
  gSettings.col2G = 0;
  gSettings.col2B = 102;
  gSettings.twoDMode = 1;
  gSettings.threeDPics = 1;
  gSettings.codeRotation = 1;
  gRunOptions = RunOptionsFrom(gSettings);
  SetUpRain();
  EXPECT_EQ(gField.normalColor.r, 1.0f);
  EXPECT_EQ(gField.normalColor.g, 0.2f);
  EXPECT_EQ(gField.highlightColor.b, 0.4f);
  EXPECT_EQ(gField.highlightColor.a, 1.0f);
  EXPECT_FALSE(gRunOptions.threeDPics);
  EXPECT_FALSE(gRunOptions.codeRotation);
  // The stored record keeps what was loaded: a run's switches are never saved.
  EXPECT_EQ(gSettings.threeDPics, 1);
  EXPECT_EQ(gSettings.codeRotation, 1);
  // Every strand stands on one of the 69 columns 0.4 apart in the plane z = 0.
  for (int i = 0; i < gField.strandCount; ++i) {
    const Vec3 p = gField.strands[i].position;
    ASSERT_EQ(p.z, 0.0f);
    const float k = p.x / 0.4f + 34.0f;
    ASSERT_NEAR(k, std::round(k), 1e-4) << p.x;
    ASSERT_GE(std::round(k), 0.0f);
    ASSERT_LE(std::round(k), 68.0f);
  }
}

TEST_F(StrandFieldTest, SpawnDrawsItsRandomNumbersInOrder) {
  gSettings.fallSpeed = 40;
  gSettings.glyphSize = 25;
  SeedRandom(1);
  // Seed 1 draws 41, 18467, 6334, 26500, then three a slot from 19169, 15724, 11478.
  ASSERT_EQ(PeekRandom(4), (std::vector<int>{41, 18467, 6334, 26500}));
  CodeStrand s;
  s.flickerTimer = 0.33f;
  SpawnStrand(&s);
  EXPECT_EQ(s.glyphCount, 21);             // 41 % 30 + 10
  EXPECT_FLOAT_EQ(s.position.z, 9.67f);    // (18467 % 5000 - 2500) / 100 = 967 / 100
  EXPECT_FLOAT_EQ(s.position.x, -11.66f);  // (6334 % 5000 - 2500) / 100 = -1166 / 100
  EXPECT_EQ(s.position.y, 25.0f);          // "Code Rotation" on
  EXPECT_FLOAT_EQ(s.fallSpeed, 6.0f);      // 26500 % (40 + 30) = 40; 40 / 10 + 2
  // Slot 0: 19169 % 79 = 51, 15724 % 4 = 0 flickers, 11478 % 2 = 0 not mirrored; and so on.
  const int glyphs[21] = {51, 49, 17, 0,  72, 64, 31, 58, 47, 1, 52,
                          71, 26, 76, 52, 74, 35, 61, 37, 33, 51};
  const int flickers[] = {0, 10};
  const int mirrored[] = {2, 3, 4, 8, 10, 14, 16, 17};
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(s.glyphs[i], glyphs[i]) << i;
    EXPECT_EQ(s.flicker[i], std::count(std::begin(flickers), std::end(flickers), i)) << i;
    EXPECT_EQ(s.mirrored[i], std::count(std::begin(mirrored), std::end(mirrored), i)) << i;
  }
  EXPECT_FLOAT_EQ(s.fade2D, 0.42f);  // the 68th draw, 8942: (8942 % 90 + 10) / 100
  EXPECT_EQ(s.glyphSize, 0.25f);
  EXPECT_EQ(s.visibleCount, 1);
  EXPECT_EQ(s.scroll, 0.0f);
  EXPECT_EQ(s.flickerTimer, 0.33f);  // carried over
  EXPECT_EQ(s.inPicture, 0);
  // From the eye (0, 0, 25): 11.66^2 + 25^2 + 15.33^2 = 135.9556 + 625 + 235.0089.
  EXPECT_NEAR(s.distanceSq, 995.9645, 1e-3);
}

TEST_F(StrandFieldTest, ColumnLayoutFallsOneShortAtSeveralSizes) {
  struct Case {
    int32_t glyphSize;
    int columns;
    int half;
  };
  const Case cases[] = {{10, 139, 69}, {14, 99, 49}, {20, 69, 34}, {25, 56, 28},
                        {28, 49, 24},  {35, 40, 20}, {40, 34, 17}};
  for (const Case& c : cases) {
    const float g = static_cast<float>(c.glyphSize / 100.0);
    EXPECT_EQ(StrandColumnCount(g), c.columns) << c.glyphSize;
    EXPECT_EQ(StrandColumnHalf(g), c.half) << c.glyphSize;
  }
  // A picture strand snaps too: "GlyphSize" 25 gives x from -14.0 to 13.5.
  gSettings.glyphSize = 25;
  gPictureCycle.showing = true;
  float lowest = 100, highest = -100;
  for (int i = 0; i < 3000; ++i) {
    CodeStrand s;
    SpawnStrand(&s);
    ASSERT_EQ(s.inPicture, 1);
    ASSERT_EQ(s.position.z, 0.0f);
    lowest = std::fmin(lowest, s.position.x);
    highest = std::fmax(highest, s.position.x);
  }
  EXPECT_FLOAT_EQ(lowest, -14.0f);
  EXPECT_FLOAT_EQ(highest, 13.5f);
}

TEST_F(StrandFieldTest, StartHeightComesFromTheTopOfTheView) {
  struct Case {
    const char* what;
    uint8_t codeRotation;
    bool showing;
    float topB, topD;  // plane 3 as b*y + d (a = c = 0): the top edge at y = -d / b
    float y;
  };
  const Case cases[] = {
      {"rotation on keeps the top of the box", 1, false, -1, 10, 25},
      {"rotation off starts at the top edge", 0, false, -1, 10, 10},
      {"above the box is cut to 25", 0, false, -1, 40, 25},
      {"a picture strand starts at the edge", 1, true, -1, 10, 10},
      {"a degenerate plane gives the top of the box", 0, false, 0, 10, 25},
      {"so does one dividing 0 by 0", 0, false, 0, 0, 25},
  };
  for (const Case& c : cases) {
    gRunOptions.codeRotation = c.codeRotation;
    gPictureCycle.showing = c.showing;
    gFrustum.planes[kTopPlane][1] = c.topB;
    gFrustum.planes[kTopPlane][3] = c.topD;
    CodeStrand s;
    SpawnStrand(&s);
    EXPECT_EQ(s.position.y, c.y) << c.what;
    EXPECT_TRUE(std::isfinite(s.distanceSq)) << c.what;
  }
}

// A strand of 10 slots at the origin, not moving unless the test says so.
CodeStrand StillStrand() {
  CodeStrand s;
  s.glyphCount = 10;
  s.visibleCount = 5;
  s.glyphSize = 0.2f;
  s.fallSpeed = 5.0f;
  for (int i = 0; i < kMaxGlyphSlots; ++i) s.glyphs[i] = 100 + i;  // not a real glyph: marks
  return s;
}

TEST_F(StrandFieldTest, AFallOfTwoPitchesShiftsInTwoRandomGlyphsBelowTheOldHead) {
  gSettings.forwardMotion = 0;
  CodeStrand s = StillStrand();
  s.visibleCount = 1;
  s.fallSpeed = 8.9f;
  // Seed 38 draws 162, 22942, 11948 for the first new glyph, which the second shift moves up to
  // slot 1: glyph 162 % 79 = 4, flickering (22942 % 5 = 2), not mirrored (11948 even); then
  // 32107, 7593, 29941 for slot 0: glyph 33, no flicker (7593 % 5 = 3), mirrored (odd).
  SeedRandom(38);
  UpdateStrand(&s);
  EXPECT_NEAR(s.position.y, -0.89f, 1e-6);
  EXPECT_NEAR(s.scroll, 0.09f, 1e-6);
  EXPECT_EQ(s.visibleCount, 3);
  EXPECT_EQ(s.glyphs[2], 100);  // the old leading glyph, two slots up
  EXPECT_EQ(s.glyphs[1], 4);
  EXPECT_EQ(s.flicker[1], 1);
  EXPECT_EQ(s.mirrored[1], 0);
  EXPECT_EQ(s.glyphs[0], 33);
  EXPECT_EQ(s.flicker[0], 0);
  EXPECT_EQ(s.mirrored[0], 1);
  EXPECT_EQ(s.glyphs[9], 107);  // slots beyond glyphCount - 1 are not touched
  EXPECT_EQ(s.glyphs[10], 110);
  // The written glyphs stay where they were: the old head is still at height 0.
  EXPECT_NEAR(s.position.y + s.scroll + 2 * 0.4f, 0.0f, 1e-5);
}

TEST_F(StrandFieldTest, ACalmStrandFallsAtHalfItsSpeedWithTheSameDraws) {
  gSettings.forwardMotion = 0;
  for (bool calm : {false, true}) {
    CodeStrand s = StillStrand();
    StrandStep step = GatherStrandStep();
    step.calm = calm;
    SeedRandom(38);
    for (int frame = 0; frame < 5; ++frame) UpdateStrand(&s, step);
    // 5 units a second for 0.5 s: a glyph shifts in at every pitch (0.4) of the fall.
    const float fallen = calm ? 1.25f : 2.5f;
    const int shifts = calm ? 3 : 6;
    EXPECT_NEAR(s.position.y, -fallen, 1e-4) << calm;
    EXPECT_NEAR(s.scroll, fallen - shifts * 0.4f, 1e-4) << calm;
    EXPECT_EQ(s.glyphs[shifts], 100) << calm;  // the old head, moved up once a shift
    EXPECT_EQ(s.fallSpeed, 5.0f);              // the speed drawn is kept; only its use is slowed
  }
}

TEST_F(StrandFieldTest, VisibleCountNeverPassesGlyphCount) {
  CodeStrand s = StillStrand();
  s.visibleCount = 9;
  s.scroll = 3.7f;  // with this frame's fall: ten and a half pitches
  UpdateStrand(&s);
  EXPECT_EQ(s.visibleCount, 10);
  EXPECT_LE(s.scroll, 0.4f);
  EXPECT_GT(s.scroll, 0.0f);
}

TEST_F(StrandFieldTest, StrandsWrapAcrossTheSidesOfTheBox) {
  gFrameTimes.frameStep = 0.0;
  gSettings.forwardMotion = 0;
  struct Case {
    Vec3 in;
    Vec3 out;
  };
  const Case cases[] = {
      {{25.5f, 0, 0}, {-24.5f, 0, 0}},
      {{-25.5f, 0, 0}, {24.5f, 0, 0}},
      {{0, 0, -25.25f}, {0, 0, 24.75f}},
      {{0, 0, 25.5f}, {0, 0, -24.5f}},
      {{25.0f, 0, -25.0f}, {25.0f, 0, -25.0f}},
      {{0, -100, 0}, {0, -100, 0}},  // heights are not wrapped (the respawn deals with them)
  };
  gRunOptions.codeRotation = 0;  // the view test, and the open view keeps every strand
  for (const Case& c : cases) {
    CodeStrand s = StillStrand();
    s.position = c.in;
    UpdateStrand(&s);
    EXPECT_EQ(s.position.x, c.out.x);
    EXPECT_EQ(s.position.y, c.out.y);
    EXPECT_EQ(s.position.z, c.out.z);
  }
}

TEST_F(StrandFieldTest, RespawnByTheBoxOrByTheView) {
  gFrameTimes.frameStep = 0.0;
  // The bottom edge of the view at y = -5.
  gFrustum.planes[kBottomPlane][1] = 1;
  gFrustum.planes[kBottomPlane][3] = 5;
  struct Case {
    const char* what;
    uint8_t codeRotation, twoD, threeDPics;
    uint8_t inPicture;
    bool showing;
    float top;  // upper end of the written glyphs
    bool respawns;
  };
  const Case cases[] = {
      {"box: just below -25", 1, 0, 0, 0, false, -25.1f, true},
      {"box: just above -25", 1, 0, 0, 0, false, -24.9f, false},
      {"box: below the view does not count", 1, 0, 0, 0, false, -10.0f, false},
      {"view: more than a glyph below", 0, 0, 0, 0, false, -5.3f, true},
      {"view: less than a glyph below", 0, 0, 0, 0, false, -5.1f, false},
      {"picture showing: the view", 1, 0, 0, 1, true, -10.0f, true},
      {"picture showing with 3D pics: the box", 1, 0, 1, 1, true, -10.0f, false},
      {"picture over: the box", 1, 0, 0, 1, false, -10.0f, false},
      {"flat mode: the view", 1, 1, 0, 0, false, -10.0f, true},
      {"no height at all", 1, 0, 0, 0, false, NAN, true},
  };
  for (const Case& c : cases) {
    gRunOptions.codeRotation = c.codeRotation;
    gSettings.twoDMode = c.twoD;
    gRunOptions.threeDPics = c.threeDPics;
    gPictureCycle.showing = c.showing;
    CodeStrand s = StillStrand();
    s.inPicture = c.inPicture;
    s.position.y = c.top - 5 * 0.4f;
    UpdateStrand(&s);
    EXPECT_EQ(s.visibleCount == 1, c.respawns) << c.what;
    if (c.respawns) { EXPECT_TRUE(std::isfinite(s.position.y)) << c.what; }
  }
}

TEST_F(StrandFieldTest, ForwardAndSidewaysMotion) {
  struct Case {
    const char* what;
    uint8_t forward, sideways, twoD, inPicture;
    float dx, dz;
  };
  // "ForwardSpeed" 20 is 2 units a second; the drift velocity is 3.
  const Case cases[] = {
      {"forward", 1, 0, 0, 0, 0, 0.2f},
      {"forward off", 0, 0, 0, 0, 0, 0},
      {"picture strands never move forward", 1, 0, 0, 1, 0, 0},
      {"nor in flat mode", 1, 0, 1, 0, 0, 0},
      {"sideways", 0, 1, 0, 0, 0.3f, 0},
      {"sideways applies to picture strands", 1, 1, 0, 1, 0.3f, 0},
  };
  gField.driftVelocity = 3.0f;
  for (const Case& c : cases) {
    gSettings.forwardMotion = c.forward;
    gSettings.sidewaysMotion = c.sideways;
    gSettings.twoDMode = c.twoD;
    CodeStrand s = StillStrand();
    s.inPicture = c.inPicture;
    s.position = Vec3{1, 0, 1};
    UpdateStrand(&s);
    EXPECT_NEAR(s.position.x - 1, c.dx, 1e-6) << c.what;
    EXPECT_NEAR(s.position.z - 1, c.dz, 1e-6) << c.what;
  }
}

TEST_F(StrandFieldTest, TheRampReachesFullStrengthInTenSecondsOfFrameTime) {
  struct Case {
    double dt;
    int cappedOnFrame;
  };
  const Case cases[] = {{0.033, 304}, {0.1, 100}};
  gSettings.numLines = 500;
  for (const Case& c : cases) {
    SetUpRain();
    gFrameTimes.frameStep = c.dt;
    int frame = 0;
    while (gField.activeCount < 500.0f && frame < 1000) {
      ++frame;
      UpdateField();
      if (frame == 1) { EXPECT_NEAR(gField.activeCount, 500 / 10 * c.dt, 1e-5); }
    }
    EXPECT_EQ(frame, c.cappedOnFrame) << c.dt;
    EXPECT_EQ(gField.activeCount, 500.0f);
  }
}

TEST_F(StrandFieldTest, OnlyTheActivePrefixMovesAndIsSorted) {
  gSettings.numLines = 100;
  SetUpRain();
  gFrameTimes.frameStep = 0.001;  // the ramp adds 0.01
  gField.activeCount = 3.2f;
  const float z[] = {20, -20, 0, -24, -24.5f};
  for (int i = 0; i < 5; ++i) {
    gField.strands[i].position = Vec3{0, 0, z[i]};
    gField.strands[i].glyphCount = 10;  // keep them in the box
  }
  gSettings.forwardMotion = 0;
  UpdateField();
  for (int i = 0; i < 4; ++i) EXPECT_LT(gField.strands[i].position.y, 0.0f) << i;
  EXPECT_EQ(gField.strands[4].position.y, 0.0f);
  // Farthest first among the first three; the fourth entry still names strand 3.
  EXPECT_EQ(gField.drawOrder[0], 1);
  EXPECT_EQ(gField.drawOrder[1], 2);
  EXPECT_EQ(gField.drawOrder[2], 0);
  EXPECT_EQ(gField.drawOrder[3], 3);
  EXPECT_EQ(gField.drawOrder[4], 4);

  // In flat mode the order is left alone.
  gSettings.twoDMode = 1;
  for (int i = 0; i < 5; ++i) gField.drawOrder[i] = i;
  SortStrands();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(gField.drawOrder[i], i);
}

TEST_F(StrandFieldTest, SideDriftDrawsTargetsOrEasesBackWhileAPictureShows) {
  gSettings.numLines = 100;
  gSettings.sidewaysMotion = 1;
  SetUpRain();
  gField.activeCount = 0;
  gFrameTimes.frameStep = 0.0;  // no strand moves, no ramp
  // The timer runs out: a new target, then a new timer.
  gField.driftTimer = -0.01f;
  SeedRandom(1);  // draws 41, then 18467
  UpdateField();
  EXPECT_FLOAT_EQ(gField.driftTarget, -9.59f);  // (41 % 2000 - 1000) / 100
  EXPECT_FLOAT_EQ(gField.driftTimer, 4.67f);    // (18467 % 500) / 100

  gFrameTimes.frameStep = 0.1;
  gField.driftVelocity = 4.0f;
  gField.driftTarget = 8.0f;
  gField.driftTimer = 3.0f;
  gPictureCycle.showing = true;
  UpdateField();
  EXPECT_EQ(gField.driftTarget, 0.0f);
  EXPECT_NEAR(gField.driftVelocity, 3.6f, 1e-6);
  EXPECT_EQ(gField.driftTimer, 3.0f);

  // Flat mode: no drift at all.
  gSettings.twoDMode = 1;
  gPictureCycle.showing = false;
  UpdateField();
  EXPECT_NEAR(gField.driftVelocity, 3.6f, 1e-6);
}

TEST_F(StrandFieldTest, PicturesOffHoldTheTimerAndPictureStrandsKeepTheCycleAlive) {
  gSettings.numLines = 100;
  SetUpRain();
  gField.activeCount = 2.0f;
  gPictureCycle.timer = -3.0f;
  gRunOptions.wantPics = 0;
  gField.pictureStrandsAlive = true;
  EXPECT_FALSE(UpdateField());
  EXPECT_EQ(gPictureCycle.timer, 20.0f);
  EXPECT_FALSE(gField.pictureStrandsAlive);

  gRunOptions.wantPics = 1;
  gPictureCycle.timer = 7.0f;
  gField.strands[1].inPicture = 1;
  gField.strands[1].position.y = 0.0f;
  EXPECT_TRUE(UpdateField());
  EXPECT_FLOAT_EQ(gPictureCycle.timer, 6.9f);  // the cycle ran one frame step
  EXPECT_TRUE(gField.pictureStrandsAlive);
}

TEST_F(StrandFieldTest, AnEmptyFieldUpdatesAndFreesQuietly) {
  UpdateField();  // before any set-up
  EXPECT_EQ(gField.activeCount, 0.0f);
  gSettings.numLines = 100;
  SetUpRain();
  FreeRain();
  EXPECT_EQ(gField.strands, nullptr);
  EXPECT_EQ(gField.drawOrder, nullptr);
  EXPECT_EQ(gField.vertices, nullptr);
  UpdateField();
  EXPECT_EQ(gField.activeCount, 0.0f);
  FreeRain();
}

TEST_F(StrandFieldTest, DistanceSqOfTheDifference) {
  EXPECT_EQ(DistanceSq(Vec3{1, 2, 3}, Vec3{4, 6, 3}), 25.0f);
  EXPECT_EQ(DistanceSq(Vec3{-1, -1, -1}, Vec3{-1, -1, -1}), 0.0f);
}

}  // namespace
