// Where on the screen the full-screen saver draws, from the monitors' rectangles (the drawing
// area itself is common/drawing_area.h).
#pragma once

#include <cstdint>
#include <vector>

#include "common/drawing_area.h"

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
