// Where the saver draws, as every layer may read it: the drawing area of the GL window and
// whether it is the preview. Set by the core's start and resize (host/saver_core.h); the window
// handles themselves live in each platform's adapter.
#pragma once

#include <cstdint>

struct DrawingArea {
  int32_t x = 0;  // pixels, in the saver window's client coordinates
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct SaverWindow {
  bool previewMode = false;
  DrawingArea drawingArea;
  // Where the 1024 x 768 overlay screen is stretched, in the drawing area's pixels (x right, y
  // down from its top-left corner); width 0: over the whole drawing area. A drawing area that
  // spans several monitors keeps the overlays on one of them.
  DrawingArea overlayArea;
  // The clock, the countdown banner and the frame rate; false on a further monitor's scene, whose
  // captions still show with its own pictures.
  bool drawsOverlays = true;
  // The GL display list holding this drawing area's viewport and projection (host/gl_state.h):
  // scenes sharing a GL context each need their own.
  uint32_t projectionList = 1;
};

extern SaverWindow& gSaverWindow;  // the running scene's (a member of gScene, host/scene.h)
