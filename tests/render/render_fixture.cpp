/*
 * Runs the saver on an offscreen GL surface and measures the pixels it draws. SetUp points the
 * platform's resources and surface at the fixture's own fakes; Start then opens the surface, turns
 * gSettings into the run's switches and starts the core. Paint moves the fake clock and draws,
 * after which Pixels reads the surface back for the counting helpers. These share `width`,
 * `height` and `surface`, which OpenSurface sets, so a surface must be open before they are used.
 */
#include "render/render_fixture.h"

#include <cstdlib>

#include "camera/camera_rig.h"
#include "common/gl.h"
#include "common/resource_ids.h"
#include "host/frame_driver.h"
#include "host/saver_core.h"
#include "host/saver_records.h"
#include "pictures/picture_catalogue.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

namespace {

constexpr int kCell = 32;
constexpr int kStripCells = 96;
constexpr int kLitGreen = 40;  // a text pixel over the black ground is far brighter

// A strip of 96 black cells.
BitmapPixels BlackStrip() {
  BitmapPixels b;
  b.width = kCell * kStripCells;
  b.height = kCell;
  b.rgb.assign(static_cast<size_t>(b.width) * b.height * 3, 0);
  return b;
}

BitmapPixels GlyphStrip() {
  BitmapPixels b = BlackStrip();
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      // The strip is one row of cells, so x / kCell picks the cell and x % kCell the column in it:
      // x = 70 is column 6 of cell 2.
      const uint8_t v = GlyphCellTexel(x / kCell, x % kCell, y);
      uint8_t* p = &b.rgb[(static_cast<size_t>(y) * b.width + x) * 3];
      p[0] = p[1] = p[2] = v;
    }
  }
  return b;
}

// A small image with a dark key colour in its top-left corner.
BitmapPixels Image(int width, int height) {
  BitmapPixels b;
  b.width = width;
  b.height = height;
  b.rgb.resize(static_cast<size_t>(width) * height * 3);
  // Neighbouring bytes differ by 37 (mod 256), so a shifted or mirrored image does not look like
  // the original.
  for (size_t i = 0; i < b.rgb.size(); ++i) b.rgb[i] = static_cast<uint8_t>((i * 37) % 256);
  b.rgb[0] = b.rgb[1] = b.rgb[2] = 0;
  return b;
}

}  // namespace

uint8_t GlyphCellTexel(int cell, int x, int y) {
  if (x < 4 || x >= 28 || y < 4 || y >= 28) return 0;
  // The notch starts at column 6 to 13 and repeats every 8 cells: cell 9 has columns 7 to 12 dark
  // in rows 6 to 11, as cell 1 has. It ends above row 12, which keeps the cell's centre lit.
  const int notch = 6 + cell % 8;
  if (x >= notch && x < notch + 6 && y >= 6 && y < 12) return 0;
  return 255;
}

BitmapPixels FilledFontStrip(bool labelled) {
  BitmapPixels b = BlackStrip();
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      uint8_t* p = &b.rgb[(static_cast<size_t>(y) * b.width + x) * 3];
      if (!labelled) {
        p[0] = p[1] = p[2] = 255;
        continue;
      }
      const bool topLeft = y < kCell / 2 && x % kCell < kCell / 2;
      p[0] = static_cast<uint8_t>(LabelRed(x / kCell));
      p[1] = 255;  // alpha from brightness: 255 everywhere
      p[2] = topLeft ? 255 : 0;
    }
  }
  return b;
}

char CharacterOfRed(int red) {
  // Labels are 2 apart and each accepts 1 either way, so an odd red fits two neighbours and the
  // lower cell wins: 33 gives cell 0, a space. Red 98 is cell 33, character 65, 'A'.
  for (int cell = 0; cell < kStripCells; ++cell) {
    if (red >= LabelRed(cell) - 1 && red <= LabelRed(cell) + 1) return static_cast<char>(32 + cell);
  }
  return 0;
}

TestResources::TestResources() {
  bitmaps[kCodeGlyphBitmap] = GlyphStrip();
  bitmaps[kFontGlyphBitmap] = GlyphStrip();
  bitmaps[kDotBitmap] = Image(3, 3);
  bitmaps[kCrossBitmap] = Image(3, 3);
  bitmaps[kTitleBitmap] = Image(256, 128);
}

void TestResources::UseOverlayBitmaps(bool labelled) {
  // Drops the constructor's defaults too, which is what makes the dot, cross and title bitmaps
  // missing.
  bitmaps.clear();
  bitmaps[kCodeGlyphBitmap] = BlackStrip();
  bitmaps[kFontGlyphBitmap] = FilledFontStrip(labelled);
}

void RenderFixture::SetUp() {
  CoreTest::SetUp();
  // Every built-in picture is there, a plain mid grey, so that the first choice succeeds.
  for (int id = kFirstPictureId; id <= kLastPictureId; ++id) {
    if (id != kMissingPictureId) resources.pictures[id] = pictures.Add(300, 200, 0x808080);
  }
  gPlatform.resources = &resources;
  gPlatform.surface = &swapCounter;
  ticks.counter = 0;
}

void RenderFixture::Restart() {
  if (surface != nullptr) {
    // The saver stops before its surface goes, while the GL context that holds its objects still
    // exists. Clearing the pointer keeps TearDown from destroying the surface again.
    StopSaver();
    DestroyOffscreenSurface(surface);
    surface = nullptr;
  }
  ResetSaverRecords();
  ticks.counter = 0;
}

void RenderFixture::TearDown() {
  if (surface != nullptr) {
    StopSaver();  // safe on a saver never started: it releases only what is there
    DestroyOffscreenSurface(surface);
    surface = nullptr;
  }
  CoreTest::TearDown();
}

// An open surface must be closed with Restart first, because the pointer is overwritten here.
bool RenderFixture::OpenSurface(int w, int h) {
  width = w;
  height = h;
  surface = CreateOffscreenSurface(w, h);
  EXPECT_NE(surface, nullptr) << "no offscreen GL surface";
  if (surface == nullptr) return false;
  gSaverWindow.drawingArea = DrawingArea{0, 0, w, h};
  return true;
}

bool RenderFixture::Start(int w, int h) {
  if (!OpenSurface(w, h)) return false;
  // The test's gSettings stand for what the store loaded.
  gRunOptions = RunOptionsFrom(gSettings);
  SaverStart start;
  start.drawingArea = DrawingArea{0, 0, w, h};
  start.seed = seed;
  start.previewMode = previewMode;
  start.overlayArea = overlayArea;
  start.drawsOverlays = drawsOverlays;
  const bool started = StartSaver(start);
  EXPECT_TRUE(started) << "the saver did not start";
  return started;
}

void RenderFixture::Paint(int frames) {
  for (int i = 0; i < frames; ++i) {
    // Rounds to the nearest whole tick and moves the clock before the frame, so that the frame
    // sees the time as passed. At 1000 ticks a second a step of 0.1 would add 100.
    ticks.counter += static_cast<int64_t>(step * static_cast<double>(ticks.frequency) + 0.5);
    RunSaverFrame();
  }
}

// Needs a started saver, since only its drawn frames bring either loop to an end. The 1e-9 absorbs
// rounding in the summed steps: ten times 0.1 adds up to just under 1.0 and would otherwise cost
// an extra frame.
void RenderFixture::PaintSceneTime(double seconds) {
  while (!gFrameDriver.startupFinished) Paint(1);
  while (gFrameTimes.sceneTime < seconds - 1e-9) Paint(1);
}

std::vector<uint8_t> RenderFixture::Pixels() const { return ReadOffscreenPixels(surface); }

Rgb RenderFixture::At(const std::vector<uint8_t>& pixels, int w, int x, int y) {
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
  return Rgb{p[0], p[1], p[2]};
}

int RenderFixture::LitPixels(const std::vector<uint8_t>& pixels, int threshold) const {
  const ColorF& bg = gSettings.backgroundColor;
  // The background is rounded to the 8-bit levels the surface holds, so the comparison is between
  // like values.
  const int back[3] = {static_cast<int>(bg.r * 255 + 0.5f), static_cast<int>(bg.g * 255 + 0.5f),
                       static_cast<int>(bg.b * 255 + 0.5f)};
  int lit = 0;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(pixels[i + c] - back[c]) > threshold) {
        ++lit;
        // One channel is enough; going on would count the same pixel up to three times.
        break;
      }
    }
  }
  return lit;
}

int RenderFixture::LitInOverlayScreen(const std::vector<uint8_t>& pixels, double left,
                                      double bottom, double right, double top) const {
  // Overlay units become surface pixels, cut to whole ones. On a 2560 x 1440 surface, bottom 724
  // and top 768 give y from 1357 up to, but not including, 1440.
  const int x0 = static_cast<int>(left * width / 1024.0);
  const int x1 = static_cast<int>(right * width / 1024.0);
  const int y0 = static_cast<int>(bottom * height / 768.0);
  const int y1 = static_cast<int>(top * height / 768.0);
  int lit = 0;
  for (int y = y0; y < y1 && y < height; ++y) {
    for (int x = x0; x < x1 && x < width; ++x) {
      // y counts up from the bottom while the pixels start with the top row, hence the flip: with
      // a height of 1440, y = 1439 reads row 0.
      if (At(pixels, width, x, height - 1 - y).g > kLitGreen) ++lit;
    }
  }
  return lit;
}

bool RenderFixture::Project(Vec3 world, double* x, double* y) const {
  // The frame's own transforms are gone by now (the overlays set theirs), so build the 3D view
  // again: the 45-degree perspective of the drawing area and the camera's look-at.
  glMatrixMode(GL_PROJECTION);
  // Both matrices are saved and put back below, so a test may call this between paints without
  // disturbing them. The matrix mode is not saved: it is left at GL_MODELVIEW.
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(45.0, static_cast<double>(width) / height, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  const CameraRig& cam = gCamera;
  gluLookAt(cam.eye.x, cam.eye.y, cam.eye.z, cam.target.x, cam.target.y, cam.target.z, cam.up.x,
            cam.up.y, cam.up.z);
  GLdouble modelview[16];
  GLdouble projection[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  // The mode is still GL_MODELVIEW here, so this pops the camera's matrix; the projection needs
  // its own switch and pop.
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  const GLint viewport[4] = {0, 0, width, height};
  GLdouble wx = 0, wy = 0, wz = 0;
  if (gluProject(world.x, world.y, world.z, modelview, projection, viewport, &wx, &wy, &wz) !=
      GL_TRUE) {
    return false;
  }
  *x = wx;
  *y = height - wy;
  // The depth test keeps only points between the near and far planes. A point behind the eye can
  // still land within the surface, but its depth comes out above 1. `x` and `y` are filled in even
  // when the answer is false for being out of view.
  return wz > 0.0 && wz < 1.0 && wx >= 0 && wx < width && wy >= 0 && wy < height;
}

void RenderFixture::SavePng(const std::string& name, const std::vector<uint8_t>& pixels) const {
  const char* folder = std::getenv("SORVANE_TEST_PNG_DIR");
  // Unset and empty both mean that no pictures are wanted, so a normal run writes no files.
  if (folder == nullptr || *folder == '\0') return;
  WritePng(std::string(folder) + "/" + name + ".png", width, height, pixels);
}
