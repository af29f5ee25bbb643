#include "host/reduced_rain.h"

#include <cstdio>

#include "common/gl_extensions.h"
#include "common/pixel_projection.h"
#include "host/gl_state.h"
#include "host/saver_records.h"
#include "host/scene.h"

namespace {

ReducedRainTexture& gReducedRain = gProcess.reducedRain;

// The reduced size of the running scene, when the path applies.
bool RunningSceneReducedSize(int* width, int* height) {
  const DrawingArea& area = gSaverWindow.drawingArea;
  return ReducedRainSize(gRunOptions.reducedRain, area.width, area.height, width, height);
}

int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

// Textures of any size: core from 2.0, else GL_ARB_texture_non_power_of_two.
bool OffersAnyTextureSize() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0;
  if (version != nullptr && std::sscanf(version, "%d", &major) == 1 && major >= 2) return true;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return HasExtension(extensions, "GL_ARB_texture_non_power_of_two");
}

// A texture that holds width x height texels, made or grown (left unbound); false when the GL
// cannot have one so large.
bool MakeTextureFor(int width, int height) {
  ReducedRainTexture& t = gReducedRain;
  if (t.texture != 0 && width <= t.width && height <= t.height) return true;
  int w = width > t.width ? width : t.width;
  int h = height > t.height ? height : t.height;
  if (!OffersAnyTextureSize()) {
    w = PowerOfTwoAtLeast(w);
    h = PowerOfTwoAtLeast(h);
  }
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (w > largest || h > largest) return false;
  if (t.texture == 0) glGenTextures(1, &t.texture);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  t.width = w;
  t.height = h;
  return true;
}

}  // namespace

bool ReducedRainSize(bool savings, int width, int height, int* reducedWidth, int* reducedHeight) {
  if (!savings || height <= kReducedRainLines || width <= 0) return false;
  const long long scaled =
      (static_cast<long long>(width) * kReducedRainLines + height / 2) / height;
  *reducedWidth = scaled < 1 ? 1 : static_cast<int>(scaled);
  *reducedHeight = kReducedRainLines;
  return true;
}

bool BeginReducedRainPass() {
  int w = 0;
  int h = 0;
  if (!RunningSceneReducedSize(&w, &h)) return false;
  // Made before any state is set, so that a GL without room for it draws as usual.
  if (!MakeTextureFor(w, h)) return false;
  // The passes' own state (the overlay pass begins with nothing else); the full-size clear of
  // BeginRainPass would be wasted, as the scaled-up picture covers the whole drawing area.
  BeginOverlayPass();
  const SaverWindow& win = gSaverWindow;
  // The projection stays the full area's: the reduced region's slightly different aspect (its
  // width is rounded) is undone by the stretch back.
  glViewport(win.viewportX, win.viewportY, w, h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(win.viewportX, win.viewportY, w, h);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  return true;
}

void FinishReducedRainPass() {
  int w = 0;
  int h = 0;
  if (!RunningSceneReducedSize(&w, &h)) return;
  BeginOverlayPass();  // the full viewport again, and nothing of the rain's state
  const SaverWindow& win = gSaverWindow;
  glBindTexture(GL_TEXTURE_2D, gReducedRain.texture);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, win.viewportX, win.viewportY, w, h);
  const ReducedRainTexture& t = gReducedRain;
  // Texel centres from the first to the last of the region, so that linear filtering never
  // reaches past it (into the border, or texels another scene left).
  const float s0 = 0.5f / t.width;
  const float t0 = 0.5f / t.height;
  const float s1 = (w - 0.5f) / t.width;
  const float t1 = (h - 0.5f) / t.height;
  const float x1 = static_cast<float>(win.drawingArea.width);
  const float y1 = static_cast<float>(win.drawingArea.height);
  SetPixelProjection(win.drawingArea.width, win.drawingArea.height);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBegin(GL_QUADS);
  glTexCoord2f(s0, t0);
  glVertex2f(0.0f, 0.0f);
  glTexCoord2f(s1, t0);
  glVertex2f(x1, 0.0f);
  glTexCoord2f(s1, t1);
  glVertex2f(x1, y1);
  glTexCoord2f(s0, t1);
  glVertex2f(0.0f, y1);
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void ReleaseReducedRain() {
  ReducedRainTexture& t = gReducedRain;
  if (t.texture != 0) glDeleteTextures(1, &t.texture);
  t = ReducedRainTexture{};
}
