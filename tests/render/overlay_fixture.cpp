/*
 * Sets up a scene on an offscreen surface with scripted input, paints it and measures the result.
 * Open comes first, since it makes the surface and fills the global platform and settings records
 * that the drawing code reads. StartSaver then builds the scene for Paint, while PixelProjection
 * and UploadFont serve tests that draw directly. PixelAt and LitPixelsIn look only at the copy
 * taken by the last ReadPixels, so that call must follow the drawing.
 */
#include "render/overlay_fixture.h"

#include "camera/camera_rig.h"
#include "common/gl.h"
#include "common/random.h"
#include "host/frame_clock.h"
#include "host/frame_driver.h"
#include "host/gl_state.h"
#include "host/saver_window.h"
#include "overlay/decoding_message.h"
#include "overlay/overlays.h"
#include "pictures/picture_cycle.h"
#include "rain/textures.h"
#include "settings/saver_settings.h"

namespace overlay_render {

namespace {

constexpr int kCell = 32;
constexpr int kStripCells = 96;
constexpr int kLitGreen = 40;  // a text pixel over the black ground is far brighter

}  // namespace

bool FakeResources::LoadBitmap(int id, BitmapPixels* out) {
  if (id != 102 && id != 103) return false;
  out->width = kCell * kStripCells;
  out->height = kCell;
  out->rgb.assign(static_cast<size_t>(out->width) * out->height * 3, 0);
  if (id == 102) return true;
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < out->width; ++x) {
      uint8_t* p = &out->rgb[(static_cast<size_t>(y) * out->width + x) * 3];
      if (!labelled) {
        p[0] = p[1] = p[2] = 255;
        continue;
      }
      // At x = 1060 the cell is 33 and the offset in it 4, so the red is 32 + 2 * 33 = 98, which
      // CharacterOfRed turns back into 32 + 33 = 65, 'A'.
      const int cell = x / kCell;
      const bool topLeft = y < kCell / 2 && x % kCell < kCell / 2;
      p[0] = static_cast<uint8_t>(LabelRed(cell));
      p[1] = 255;  // alpha from brightness: 255 everywhere
      p[2] = topLeft ? 255 : 0;
    }
  }
  return true;
}

// Allows an error of one either way. Neighbouring labels are 2 apart, so an odd value such as 99
// fits cells 33 and 34, and the lower cell wins.
char CharacterOfRed(int red) {
  for (int cell = 0; cell < kStripCells; ++cell) {
    if (red >= LabelRed(cell) - 1 && red <= LabelRed(cell) + 1) return static_cast<char>(32 + cell);
  }
  return 0;
}

void OverlayRenderTest::Open(int w, int h) {
  width = w;
  height = h;
  surface = CreateOffscreenSurface(w, h);
  ASSERT_NE(surface, nullptr);

  // Starting from an empty Platform drops whatever an earlier test installed. The pointers refer
  // to members of this fixture, so TearDown clears them again.
  gPlatform = Platform{};
  gPlatform.ui = &ui;
  gPlatform.ticks = &ticks;
  gPlatform.calendar = &calendar;
  gPlatform.files = &files;
  gPlatform.resources = &resources;
  gPlatform.surface = &swaps;

  gSettings = SaverSettings{};
  gSettings.wantPics = 0;
  gSettings.numLines = 100;
  gSaverWindow = SaverWindow{};
  gSaverWindow.drawingArea = DrawingArea{0, 0, w, h};
  gFrameDriver = FrameDriver{};
  gTextures = GlyphTextures{};
  gCamera = CameraRig{};
  gPictureCycle = PictureCycle{};
  gDecodingMessage = DecodingMessage{};
  gCountdown = CountdownOverlay{};
  gClock = ClockOverlay{};

  calendar.now.year = 2025;
  calendar.now.month = 5;
  calendar.now.day = 14;
  calendar.now.yearDay = 164;
  calendar.now.hour = 10;
  calendar.now.minute = 20;
  calendar.now.second = 30;
  calendar.now.millisecond = 500;
}

// The scene and the glyphs are released while the surface still exists, and the scene only if
// StartSaver ran. Without a surface there is nothing to release.
void OverlayRenderTest::TearDown() {
  if (surface != nullptr) {
    if (started) TearDownScene();
    ReleaseFontGlyphs();
    DestroyOffscreenSurface(surface);
    surface = nullptr;
  }
  gPlatform = Platform{};
}

void OverlayRenderTest::StartSaver() {
  started = true;
  SeedRandom(1);
  // The counter is set before the frame clock starts, so the clock begins from the same tick in
  // every test.
  ticks.counter = 0;
  StartFrameClock();
  InitGlState();
}

void OverlayRenderTest::Paint(int frames, double step) {
  // Rounded to the nearest tick once, so all the steps are equal: at 1000 ticks a second, 1/60 s
  // becomes 17 ticks.
  const int64_t ticksPerStep = static_cast<int64_t>(step * ticks.frequency + 0.5);
  for (int i = 0; i < frames; ++i) {
    ticks.counter += ticksPerStep;
    PaintFrame();
  }
}

void OverlayRenderTest::ReadPixels() { pixels = ReadOffscreenPixels(surface); }

// The stored rows run from the top, so the row is flipped: with a height of 48, yFromBottom 0
// reads row 47. The point must lie inside the surface.
Rgba OverlayRenderTest::PixelAt(int x, int yFromBottom) const {
  const size_t i = (static_cast<size_t>(height - 1 - yFromBottom) * width + x) * 4;
  return Rgba{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

// Scales the rectangle to the surface, so on one 512 wide a left of 100 becomes column 50. The
// right and top edges are exclusive and are cut off at the surface's border.
int OverlayRenderTest::LitPixelsIn(double left, double bottom, double right, double top) const {
  const int x0 = static_cast<int>(left * width / 1024.0);
  const int x1 = static_cast<int>(right * width / 1024.0);
  const int y0 = static_cast<int>(bottom * height / 768.0);
  const int y1 = static_cast<int>(top * height / 768.0);
  int lit = 0;
  for (int y = y0; y < y1 && y < height; ++y) {
    for (int x = x0; x < x1 && x < width; ++x) {
      if (PixelAt(x, y).g > kLitGreen) ++lit;
    }
  }
  return lit;
}

void OverlayRenderTest::PixelProjection() {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void OverlayRenderTest::UploadFont() { LoadFontGlyphs(); }

}  // namespace overlay_render
