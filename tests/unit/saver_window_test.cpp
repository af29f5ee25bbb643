/*
 * Checks where the saver draws: the area chosen inside a full-screen window, and the plan that
 * splits a set of monitors into surfaces. Areas are relative to the window's origin, while the
 * planned surfaces stay in screen coordinates. The plan is tested as a table of layouts against
 * modes, with both sides turned into text for the comparison.
 */
#include "host/saver_window.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(DrawingAreaTest, FullScreenTakesThePrimaryMonitor) {
  // Secondary monitor left of the primary; the saver window covers the virtual screen.
  const std::vector<MonitorDescription> monitors = {{{-1280, 0, 0, 1024}, false},
                                                    {{0, 0, 1920, 1080}, true}};
  // The window starts at x = -1280, so the primary's screen x of 0 becomes 0 - (-1280) = 1280
  // inside it.
  DrawingArea a = ChooseFullScreenArea(1920, 1080, monitors, true, -1280, 0);
  EXPECT_EQ(a.x, 1280);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(a.width, 1920);
  EXPECT_EQ(a.height, 1080);
  a = ChooseFullScreenArea(1920, 1080, monitors, false, -1280, 0);
  EXPECT_EQ(a.x, 0);  // conversion failed: screen coordinates stay
  // With no monitors listed, the size passed in is used.
  a = ChooseFullScreenArea(800, 600, {}, true, 0, 0);
  EXPECT_EQ(a.width, 800);
  EXPECT_EQ(a.height, 600);
  // The virtual screen starts where the window does, so x becomes -1280 - (-1280) = 0 and the full
  // width of 1280 + 1920 = 3200 is kept.
  const DrawingArea v = VirtualScreenArea(-1280, 0, 3200, 1080, true, -1280, 0);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.width, 3200);
}

// One layout of monitors and what each mode makes of it: every surface's rectangle, overlay
// rectangle and whether it draws the overlays ("*" marks those that do, in the planner's order).
struct LayoutCase {
  const char* name;
  ScreenRect screen;
  std::vector<MonitorDescription> monitors;
  // The expected surfaces for each mode; eachEverywhere is EachMonitor with the overlays wanted on
  // all surfaces.
  std::vector<MonitorSurface> span, primary, each, eachEverywhere;
};

// One string holds the rectangles, the flags and the order, so a single comparison covers the
// whole plan and a failure prints both plans in readable form.
std::string Describe(const std::vector<MonitorSurface>& surfaces) {
  std::ostringstream out;
  for (const MonitorSurface& s : surfaces) {
    out << (s.drawsOverlays ? "*" : "") << "[" << s.rect.left << "," << s.rect.top << " "
        << s.rect.right << "," << s.rect.bottom << " overlay " << s.overlayRect.left << ","
        << s.overlayRect.top << " " << s.overlayRect.right << "," << s.overlayRect.bottom << "] ";
  }
  return out.str();
}

// Each monitor's surface carries its own rectangle for overlays, but a spanning surface keeps them
// within one monitor, so that they are not split across a gap or an edge.
TEST(MonitorPlanTest, EachLayoutInEachMode) {
  const ScreenRect hd{0, 0, 1920, 1080};
  const ScreenRect left{-1280, 0, 0, 1024};        // secondary left of the primary
  const ScreenRect above{0, -1080, 1920, 0};       // secondary above it
  const ScreenRect portrait{1920, 0, 3000, 1920};  // 1080 x 1920 beside it
  const ScreenRect small{100, 100, 900, 700};      // inside hd
  const ScreenRect third{3000, 0, 4280, 720};
  auto on = [](ScreenRect r, bool overlays, ScreenRect overlay) {
    // For a surface whose overlays are confined to a different rectangle, as when one surface
    // spans several monitors.
    return MonitorSurface{r, overlay, overlays};
  };
  // For a surface that lays out its overlays over its whole area.
  auto own = [](ScreenRect r, bool overlays) { return MonitorSurface{r, r, overlays}; };
  // A monitor that equals or lies inside another adds no surface in EachMonitor mode, so mirrors
  // give one scene and the small primary inside hd gives way to hd, which takes over the overlays.
  // Primary mode still draws on the small one. Without a primary flag, Primary mode covers the
  // whole screen, while the other modes place the overlays on the monitor at (0, 0).
  const std::vector<LayoutCase> cases = {
      {"one monitor",
       hd,
       {{hd, true}},
       {own(hd, true)},
       {own(hd, true)},
       {own(hd, true)},
       {own(hd, true)}},
      {"secondary at negative x, listed first",
       {-1280, 0, 1920, 1080},
       {{left, false}, {hd, true}},
       {on({-1280, 0, 1920, 1080}, true, hd)},
       {own(hd, true)},
       {own(left, false), own(hd, true)},
       {own(left, true), own(hd, true)}},
      {"secondary above, no primary flag: the one at (0, 0) has the overlays",
       {0, -1080, 1920, 1080},
       {{above, false}, {hd, false}},
       {on({0, -1080, 1920, 1080}, true, hd)},
       {own({0, -1080, 1920, 1080}, true)},
       {own(above, false), own(hd, true)},
       {own(above, true), own(hd, true)}},
      {"portrait beside landscape",
       {0, 0, 3000, 1920},
       {{hd, true}, {portrait, false}},
       {on({0, 0, 3000, 1920}, true, hd)},
       {own(hd, true)},
       {own(hd, true), own(portrait, false)},
       {own(hd, true), own(portrait, true)}},
      {"two mirrors: one scene, the second's primary flag with it",
       hd,
       {{hd, false}, {hd, true}},
       {on(hd, true, hd)},
       {own(hd, true)},
       {own(hd, true)},
       {own(hd, true)}},
      {"a primary enclosed in another",
       hd,
       {{small, true}, {hd, false}},
       {on(hd, true, hd)},
       {own(small, true)},
       {own(hd, true)},
       {own(hd, true)}},
      {"no monitors: the whole screen",
       hd,
       {},
       {own(hd, true)},
       {own(hd, true)},
       {own(hd, true)},
       {own(hd, true)}},
      {"an empty rectangle is no monitor",
       hd,
       {{{5, 5, 5, 900}, true}, {hd, false}},
       {on(hd, true, hd)},
       {own({5, 5, 5, 900}, true)},
       {own(hd, true)},
       {own(hd, true)}},
      {"three monitors, the primary in the middle",
       {-1280, 0, 4280, 1920},
       {{left, false}, {hd, true}, {portrait, false}, {third, false}},
       {on({-1280, 0, 4280, 1920}, true, hd)},
       {own(hd, true)},
       {own(left, false), own(hd, true), own(portrait, false), own(third, false)},
       {own(left, true), own(hd, true), own(portrait, true), own(third, true)}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(PlanMonitorSurfaces(c.screen, c.monitors, MonitorMode::Span, false)),
              Describe(c.span));
    // Span has a single surface, so asking for overlays everywhere must change nothing.
    EXPECT_EQ(Describe(PlanMonitorSurfaces(c.screen, c.monitors, MonitorMode::Span, true)),
              Describe(c.span));
    EXPECT_EQ(Describe(PlanMonitorSurfaces(c.screen, c.monitors, MonitorMode::Primary, false)),
              Describe(c.primary));
    // Here just one surface may draw overlays; the next check sets the flag and expects them on
    // every surface.
    EXPECT_EQ(Describe(PlanMonitorSurfaces(c.screen, c.monitors, MonitorMode::EachMonitor, false)),
              Describe(c.each));
    EXPECT_EQ(Describe(PlanMonitorSurfaces(c.screen, c.monitors, MonitorMode::EachMonitor, true)),
              Describe(c.eachEverywhere));
  }
}

}  // namespace
