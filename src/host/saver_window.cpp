/*
 * Works out the rectangles the full-screen saver draws in, using plain arithmetic on values passed
 * in, with no window system calls. Two functions give a single drawing area in client coordinates.
 * PlanMonitorSurfaces stays in screen coordinates: except in Primary mode, it first reduces the
 * monitor list to distinct monitors, then picks the overlay monitor among those, then builds the
 * surfaces.
 */
#include "host/saver_window.h"

DrawingArea ChooseFullScreenArea(int32_t screenWidth, int32_t screenHeight,
                                 const std::vector<MonitorDescription>& monitors,
                                 bool conversionWorks, int32_t clientOriginX,
                                 int32_t clientOriginY) {
  DrawingArea area{0, 0, screenWidth, screenHeight};
  for (const MonitorDescription& monitor : monitors) {
    if (!monitor.primary) continue;
    area.x = monitor.rect.left;
    area.y = monitor.rect.top;
    // With a client origin of -1920, a monitor whose left edge is -1920 lands at x = 0. Width and
    // height are differences and need no conversion.
    if (conversionWorks) {
      area.x -= clientOriginX;
      area.y -= clientOriginY;
    }
    area.width = monitor.rect.right - monitor.rect.left;
    area.height = monitor.rect.bottom - monitor.rect.top;
    break;
  }
  return area;
}

DrawingArea VirtualScreenArea(int32_t virtualX, int32_t virtualY, int32_t virtualWidth,
                              int32_t virtualHeight, bool conversionWorks, int32_t clientOriginX,
                              int32_t clientOriginY) {
  DrawingArea area{virtualX, virtualY, virtualWidth, virtualHeight};
  if (conversionWorks) {
    area.x -= clientOriginX;
    area.y -= clientOriginY;
  }
  return area;
}

namespace {

// Also catches inverted rectangles, whose Area could come out positive when both sides are
// negative.
bool IsEmpty(const ScreenRect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Encloses(const ScreenRect& outer, const ScreenRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// The product is taken in 64 bits, since 65536 x 65536 already exceeds 32.
int64_t Area(const ScreenRect& r) {
  return static_cast<int64_t>(r.right - r.left) * static_cast<int64_t>(r.bottom - r.top);
}

// The monitors that are monitors of their own. Each other one is held by the largest that
// encloses it (the first of equals), which is itself kept and takes its primary flag.
std::vector<MonitorDescription> DistinctMonitors(const std::vector<MonitorDescription>& monitors) {
  const size_t n = monitors.size();
  // holder[i] is the index of the monitor that stands for i; i itself means it stands alone. Two
  // mirrors at 0 and 1 with a smaller monitor 2 inside them give 0, 0, 0.
  std::vector<size_t> holder(n);
  for (size_t i = 0; i < n; ++i) {
    holder[i] = i;
    if (IsEmpty(monitors[i].rect)) continue;
    for (size_t j = 0; j < n; ++j) {
      const ScreenRect& other = monitors[j].rect;
      if (j == i || IsEmpty(other) || !Encloses(other, monitors[i].rect)) continue;
      if (other == monitors[i].rect && j > i) continue;  // of two mirrors the first stays
      const ScreenRect& best = monitors[holder[i]].rect;
      if (holder[i] == i || Area(other) > Area(best) ||
          (Area(other) == Area(best) && j < holder[i])) {
        holder[i] = j;
      }
    }
  }
  std::vector<MonitorDescription> distinct;
  for (size_t i = 0; i < n; ++i) {
    if (IsEmpty(monitors[i].rect) || holder[i] != i) continue;
    MonitorDescription kept = monitors[i];
    for (size_t j = 0; j < n; ++j) {
      // A primary monitor that is dropped hands its flag to its holder; otherwise OverlayMonitor
      // would miss it and fall back to the origin test.
      if (holder[j] == i && monitors[j].primary && !IsEmpty(monitors[j].rect)) kept.primary = true;
    }
    distinct.push_back(kept);
  }
  return distinct;
}

// Returns an index into the list, which must not be empty for the final 0 to be usable.
size_t OverlayMonitor(const std::vector<MonitorDescription>& monitors) {
  for (size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].primary) return i;
  }
  for (size_t i = 0; i < monitors.size(); ++i) {
    // The one-pixel rectangle stands for the point (0, 0), because right and bottom are exclusive.
    if (Encloses(monitors[i].rect, ScreenRect{0, 0, 1, 1})) return i;
  }
  return 0;
}

}  // namespace

std::vector<MonitorSurface> PlanMonitorSurfaces(const ScreenRect& screen,
                                                const std::vector<MonitorDescription>& monitors,
                                                MonitorMode mode, bool overlaysOnEveryMonitor) {
  if (mode == MonitorMode::Primary) {
    // As ChooseFullScreenArea places it: the flagged monitor, even one inside another.
    for (const MonitorDescription& monitor : monitors) {
      if (monitor.primary) return {MonitorSurface{monitor.rect, monitor.rect, true}};
    }
    return {MonitorSurface{screen, screen, true}};
  }
  std::vector<MonitorDescription> distinct = DistinctMonitors(monitors);
  // Guarantees at least one entry, so the overlay index below is valid.
  if (distinct.empty()) distinct.push_back(MonitorDescription{screen, true});
  const size_t overlay = OverlayMonitor(distinct);
  if (mode == MonitorMode::Span) { return {MonitorSurface{screen, distinct[overlay].rect, true}}; }
  std::vector<MonitorSurface> surfaces;
  for (size_t i = 0; i < distinct.size(); ++i) {
    surfaces.push_back(
        MonitorSurface{distinct[i].rect, distinct[i].rect, overlaysOnEveryMonitor || i == overlay});
  }
  return surfaces;
}
