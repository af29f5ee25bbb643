// The rain drawn smaller and scaled up, on a software renderer: there every fragment is paid for
// on the CPU, and above 1080 lines the glyphs are already magnified textures, so drawing the rain
// at 1080 lines and stretching the picture with linear filtering costs little of its look. On
// llvmpipe it does not pay (the stretch of the whole area costs more than the rain it saves, whose
// glyphs cover a tenth of the pixels), so "Reduced Rain Resolution" is off by default.
//
// It applies when the run's "Reduced Rain Resolution" switch is on (gRunOptions.reducedRain, off
// on a hardware renderer) and the scene's drawing area is taller than kReducedRainLines. The
// rain is then drawn into the lower-left corner of the scene's own rectangle in the surface (at
// gSaverWindow.viewportX/Y), kReducedRainLines high and as wide as keeps the area's aspect,
// copied into a texture and drawn over the whole drawing area; the overlays come after it at full
// size. Otherwise nothing changes: the rain pass draws as it always did.
#pragma once

#include "common/gl.h"

constexpr int kReducedRainLines = 1080;

// The reduced size of a width x height drawing area, or false (the sizes untouched) when the rain
// is drawn at full size: not taller than kReducedRainLines, or not `savings`. The width is rounded
// to the nearest pixel, at least 1.
bool ReducedRainSize(bool savings, int width, int height, int* reducedWidth, int* reducedHeight);

// The texture the reduced rain is copied into, process-wide (gProcess.reducedRain,
// host/saver_records.h) since the scenes of one surface share the GL context and draw one after
// the other. It only grows, so scenes of different sizes do not remake it every frame.
struct ReducedRainTexture {
  GLuint texture = 0;  // 0: none made yet
  int width = 0;       // texels: the largest reduced size asked for, or the powers of two above
  int height = 0;      // it where the GL needs them
};

// In place of BeginRainPass: when the reduced size applies and a texture of it fits the GL's
// largest (made or grown here), the passes' state with the viewport on the reduced region and
// that region cleared; true. Otherwise false, and no state changed (the caller begins the pass as
// usual). A GL limited to textures of 1024 (Windows' GDI Generic) draws the rain at full size.
bool BeginReducedRainPass();
// After the rain drawn since BeginReducedRainPass answered true: the region copied into the
// texture and drawn scaled up over the scene's drawing area (linear filtering, opaque), the
// passes' state set again.
void FinishReducedRainPass();
// Deletes the texture (context current); the next reduced frame makes it again.
void ReleaseReducedRain();
