// Where on the screen the full-screen saver draws, from the monitors' rectangles (the drawing
// area itself is common/drawing_area.h), and how the monitors are shared out among scenes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/drawing_area.h"
#include "settings/saver_settings.h"

struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // screen coordinates, right/bottom exclusive
};

struct MonitorDescription {
  ScreenRect rect;
  bool primary = false;
};

inline bool operator==(const ScreenRect& a, const ScreenRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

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

// One drawing area of the full-screen saver and its scene.
struct MonitorSurface {
  ScreenRect rect;             // what the scene draws, screen coordinates
  ScreenRect overlayRect;      // where its 1024 x 768 overlay screen is stretched, inside rect
  bool drawsOverlays = false;  // the clock, the countdown and the frame rate
};

// The surfaces that cover `screen` (the virtual screen, screen coordinates) in `mode`:
//   Span         one surface over the whole screen, its overlays on the overlay monitor only;
//   Primary      one surface on the monitor flagged primary (the whole screen without one), as
//                ChooseFullScreenArea places it;
//   EachMonitor  a surface on each monitor, in the given order, the overlays on the overlay
//                monitor only or, with overlaysOnEveryMonitor, on every one.
// A monitor that repeats another's rectangle (a mirror) or lies inside another's is no monitor of
// its own: the one that holds it stands for it, a flag of primary included. Empty rectangles are
// left out, and without monitors the whole screen is the one monitor. The overlay monitor is the
// primary one; without a flag, the one holding the screen point (0, 0), else the first.
std::vector<MonitorSurface> PlanMonitorSurfaces(const ScreenRect& screen,
                                                const std::vector<MonitorDescription>& monitors,
                                                MonitorMode mode, bool overlaysOnEveryMonitor);
