// What the portable code knows of the saver window: the drawing area and whether it is the
// preview. The window handles themselves live in each platform's adapter.
#pragma once

#include <cstdint>
#include <vector>

struct DrawingArea {
  int32_t x = 0;  // pixels, in the saver window's client coordinates
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct SaverWindow {
  bool previewMode = false;
  DrawingArea drawingArea;
};

extern SaverWindow gSaverWindow;

struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // screen coordinates, right/bottom exclusive
};

struct MonitorDescription {
  ScreenRect rect;
  bool primary = false;
};

// Where the full-screen saver draws without "Attempt Stretch": the first monitor flagged primary,
// its corner converted into client coordinates by subtracting clientOrigin (the client area's
// top-left in screen coordinates) when the conversion works. Without a primary monitor, the
// screen size at the client origin (0, 0).
DrawingArea ChooseFullScreenArea(int32_t screenWidth, int32_t screenHeight,
                                 const std::vector<MonitorDescription>& monitors,
                                 bool conversionWorks, int32_t clientOriginX,
                                 int32_t clientOriginY);

// "Attempt Stretch": the whole virtual screen, in client coordinates when the conversion works.
DrawingArea VirtualScreenArea(int32_t virtualX, int32_t virtualY, int32_t virtualWidth,
                              int32_t virtualHeight, bool conversionWorks, int32_t clientOriginX,
                              int32_t clientOriginY);
