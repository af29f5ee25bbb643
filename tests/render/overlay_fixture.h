// Render tests of the overlays: a Mesa offscreen surface, fakes for every platform interface, a
// font whose glyphs are filled squares (so text shows as solid blocks), and a scripted time: the
// frame clock advances a fixed step before each paint of the real frame driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/platform.h"
#include "host/linux/offscreen_surface.h"
#include "unit/fakes.h"

namespace overlay_render {

// Font strip 103: every cell filled. Labelled: cell k's red is LabelRed(k), so a pixel names
// the glyph drawn there (with a white highlight colour and full opacity), and the cell's
// top-left quadrant is blue, which shows its orientation. Plain: every texel white. The code
// strip 102 is black, so the rain leaves the black background as it is; other bitmaps are
// missing.
class FakeResources : public Resources {
 public:
  bool LoadBitmap(int id, BitmapPixels* out) override;
  bool labelled = false;
};

constexpr int LabelRed(int cell) { return 32 + 2 * cell; }
// The character whose labelled glyph gives this red, or 0 when it names none.
char CharacterOfRed(int red);

class CountingSurface : public GlSurfaceOps {
 public:
  void SwapBuffers() override { ++swaps; }
  int swaps = 0;
};

class NoFiles : public FileSystem {
 public:
  std::string CurrentDirectory() override { return "/nowhere"; }
  bool ChangeDirectory(const std::string&) override { return false; }
  std::vector<std::string> FindFiles(const std::string&, const char*) override { return {}; }
};

struct Rgba {
  int r, g, b, a;
};

class OverlayRenderTest : public ::testing::Test {
 protected:
  // Makes the surface, installs the fakes, resets the overlay and frame records and sets the
  // settings to their defaults without pictures. The GL state is not initialised yet.
  void Open(int width, int height);
  void TearDown() override;

  // The saver's own start: seed, frame clock, GL state with the scene set-up.
  void StartSaver();
  // Paints `frames` frames, the clock moving `step` seconds before each.
  void Paint(int frames, double step);

  // Pixels are read afresh by each call. Overlay-screen rectangles (x right, y up, 1024 x 768
  // over the whole surface) are turned into pixels of the surface.
  void ReadPixels();
  Rgba PixelAt(int x, int yFromBottom) const;
  int LitPixelsIn(double left, double bottom, double right, double top) const;

  // Direct drawing in pixel units: orthographic projection, identity model-view, texturing on.
  void PixelProjection();
  void UploadFont();  // the font strip, cut by the real loader

  OffscreenSurface* surface = nullptr;
  bool started = false;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // RGBA, top row first

  FakeUi ui;
  FakeTicks ticks;
  FakeCalendar calendar;
  NoFiles files;
  FakeResources resources;
  CountingSurface swaps;
};

}  // namespace overlay_render
