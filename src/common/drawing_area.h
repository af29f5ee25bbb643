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
  // The drawing area's lower-left corner in the GL surface (GL's window coordinates: pixels, y up
  // from the surface's bottom row): 0, 0 for a scene with a surface of its own; a scene drawn as
  // one viewport of a surface it shares (a monitor of several) has its place there.
  int32_t viewportX = 0;
  int32_t viewportY = 0;
  // The mouse turns this scene's camera. Off for a process's further scenes: the one mouse device
  // is opened, read and released by the first scene alone.
  bool steersWithMouse = true;
  // The GL display list holding this drawing area's viewport and projection (host/gl_state.h):
  // scenes sharing a GL context each need their own.
  uint32_t projectionList = 1;
};

extern SaverWindow& gSaverWindow;  // the running scene's (a member of gScene, host/scene.h)
