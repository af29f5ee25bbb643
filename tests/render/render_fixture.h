// A fixture for render tests: a Mesa offscreen surface, in-memory stand-ins for every platform
// interface (those of CoreTest, plus bitmaps and the buffer swap), and the real frame driver
// driven by a scripted clock.
//
// Use: derive a test from RenderFixture, change gSettings (they start at their defaults, plus
// whatever the test sets before Start), then Start(width, height) and Paint(n). Each Paint moves
// the fake tick counter by `step` seconds and calls RunSaverFrame, so a fixed step gives the same
// frames on every run. The first six paints are the staged start-up (background only); the
// seventh is the first full frame. Pixels() reads the surface (RGBA, top row first). A test that
// draws by itself, without the saver, calls OpenSurface instead of Start.
//
// Bitmaps come from TestResources: deterministic glyph strips 102 and 103 (see GlyphCellTexel)
// and small images 101, 105 and 106. Removing an id from `bitmaps` makes it missing;
// UseOverlayBitmaps swaps in the filled font the overlay tests read. Every built-in picture is
// a mid-grey 300 x 200 of the fake decoder (`pictures` of CoreTest); a test may replace them.
//
// Every record the core reaches is reset in SetUp (CoreTest: ResetSaverRecords), and the saver
// is stopped and the surface destroyed in TearDown; Restart does both in between, for a test
// that runs the saver more than once (the test's gSettings are then the defaults again). Set
// SORVANE_TEST_PNG_DIR to keep SavePng's pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/drawing_area.h"
#include "common/platform.h"
#include "common/vec3.h"
#include "host/linux/offscreen_surface.h"
#include "unit/fakes.h"

// The texel (x, y from the top, 0..31) of cell k of the test glyph strips: white on black, lit in
// the square 4..27 on both axes except a 6 x 6 notch in the upper-left quarter whose place moves
// with k, so orientation, mirroring and the glyph drawn all show in the pixels. The centre of
// every cell is lit.
uint8_t GlyphCellTexel(int cell, int x, int y);

// A font strip 103 of 96 filled cells. Labelled: cell k's red is LabelRed(k), so a pixel names
// the glyph drawn there (with a white colour and full opacity), and the cell's top-left quadrant
// is blue, which shows its orientation. Plain: every texel white, so text shows as solid blocks.
BitmapPixels FilledFontStrip(bool labelled);
constexpr int LabelRed(int cell) { return 32 + 2 * cell; }
// The character whose labelled glyph gives this red (within 1), or 0 when it names none.
char CharacterOfRed(int red);

class TestResources : public FakeResources {
 public:
  TestResources();  // fills `bitmaps` with the defaults
  // Only what the overlay tests want: a black code strip 102, so the rain leaves a black ground
  // as it is, and FilledFontStrip(labelled) as 103. Every other bitmap is missing.
  void UseOverlayBitmaps(bool labelled);
};

class SwapCounter : public GlSurfaceOps {
 public:
  void SwapBuffers() override { ++swaps; }
  int swaps = 0;
};

struct Rgb {
  int r, g, b;
};

class RenderFixture : public CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the surface (current, its drawing area set) and nothing else. False (with a test
  // failure) when no surface can be made.
  bool OpenSurface(int width, int height);
  // Makes the surface and starts the saver through the core's StartSaver, the run's switches
  // taken from gSettings as LoadSaverSettings takes them from the store. False (with a test
  // failure) when no surface can be made.
  bool Start(int width, int height);
  // Stops the saver (when a surface is open), destroys the surface, resets every record and
  // puts the tick counter back to 0: as SetUp left things.
  void Restart();
  // `frames` paints of the real frame driver, the clock moving `step` seconds before each.
  void Paint(int frames);
  // Paints until the start-up has finished and `seconds` of scene time have passed.
  void PaintSceneTime(double seconds);

  std::vector<uint8_t> Pixels() const;  // RGBA, top row first
  static Rgb At(const std::vector<uint8_t>& pixels, int width, int x, int y);
  // Pixels of `pixels` differing from the background by more than `threshold` in some channel.
  int LitPixels(const std::vector<uint8_t>& pixels, int threshold) const;
  // Pixels with a green above 40 (text over a black ground) in a rectangle of the overlay screen:
  // 1024 x 768 units stretched over the whole surface, x right, y up, left and bottom inclusive.
  int LitInOverlayScreen(const std::vector<uint8_t>& pixels, double left, double bottom,
                         double right, double top) const;
  // The surface pixel (x right, y down, fractional) a world point lands on in the 3D view of the
  // last paint (45-degree perspective, the camera's look-at). False when it is off the surface.
  bool Project(Vec3 world, double* x, double* y) const;
  // Writes the pixels to $SORVANE_TEST_PNG_DIR/<name>.png when that is set.
  void SavePng(const std::string& name, const std::vector<uint8_t>& pixels) const;

  double step = 0.1;          // seconds a paint
  uint32_t seed = 4242;       // the random generator's seed at Start
  bool previewMode = false;   // Start draws as the preview
  DrawingArea overlayArea;    // Start's SaverStart::overlayArea
  bool drawsOverlays = true;  // Start's SaverStart::drawsOverlays
  int width = 0;
  int height = 0;
  OffscreenSurface* surface = nullptr;

  TestResources resources;
  SwapCounter swapCounter;
};
