// A planned monitor as a scene's start: where the scene draws in its surface (GL's viewport, y
// up), where its overlay screen goes, its seed, and which scenes are further ones.
#include "host/monitor_scenes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

struct StartCase {
  const char* what;
  MonitorSurface surface;
  ScreenRect bounds;  // the GL surface (shared) or the layout (a window each)
  bool shared;
  DrawingArea area, overlay;
  int viewportX, viewportY;
};

TEST(SurfaceStartTest, PlacesTheSceneItsViewportAndItsOverlays) {
  const StartCase cases[] = {
      {"the only monitor",
       {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true},
       {0, 0, 1920, 1080},
       true,
       {0, 0, 1920, 1080},
       {},
       0,
       0},
      // A layout of a landscape monitor at negative x and y and a portrait one right of it,
      // down to the layout's bottom: GL counts the viewport's rows from there.
      {"a viewport right of a monitor at negative x",
       {{0, 0, 1080, 1920}, {0, 0, 1080, 1920}, false},
       {-1920, -840, 1080, 1920},
       true,
       {1920, 840, 1080, 1920},
       {},
       1920,
       0},
      {"a viewport at the top left",
       {{-1920, -840, 0, 240}, {-1920, -840, 0, 240}, true},
       {-1920, -840, 1080, 1920},
       true,
       {0, 0, 1920, 1080},
       {},
       0,
       1680},
      // Span: one scene over everything, the overlays on the primary inside it.
      {"span, the primary right of the other",
       {{-1280, 0, 1280, 720}, {0, 0, 1280, 720}, true},
       {-1280, 0, 1280, 720},
       true,
       {0, 0, 2560, 720},
       {1280, 0, 1280, 720},
       0,
       0},
      // A GL window each: placed from the layout's corner, drawn from its own.
      {"a window of its own",
       {{1920, 0, 3000, 1920}, {1920, 0, 3000, 1920}, false},
       {0, 0, 3000, 1920},
       false,
       {1920, 0, 1080, 1920},
       {},
       0,
       0},
  };
  SaverStart common;
  common.seed = 99;
  common.showFrameRate = true;
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SaverStart start = SurfaceStart(c.surface, 0, c.bounds, c.shared, common);
    EXPECT_EQ(start.drawingArea.x, c.area.x);
    EXPECT_EQ(start.drawingArea.y, c.area.y);
    EXPECT_EQ(start.drawingArea.width, c.area.width);
    EXPECT_EQ(start.drawingArea.height, c.area.height);
    EXPECT_EQ(start.overlayArea.x, c.overlay.x);
    EXPECT_EQ(start.overlayArea.y, c.overlay.y);
    EXPECT_EQ(start.overlayArea.width, c.overlay.width);
    EXPECT_EQ(start.overlayArea.height, c.overlay.height);
    EXPECT_EQ(start.viewportX, c.viewportX);
    EXPECT_EQ(start.viewportY, c.viewportY);
    EXPECT_EQ(start.drawsOverlays, c.surface.drawsOverlays);
    EXPECT_TRUE(start.showFrameRate);  // what the scenes share comes through
    EXPECT_EQ(start.seed, 99u);        // the first scene keeps the run's seed
    EXPECT_FALSE(start.furtherScene);
  }
}

TEST(SurfaceStartTest, EveryFurtherSceneHasASeedOfItsOwn) {
  const MonitorSurface surface{{0, 0, 100, 100}, {0, 0, 100, 100}, false};
  for (uint32_t first : {0u, 1u, 99u, 0xFFFFFFFFu}) {
    SaverStart common;
    common.seed = first;
    std::set<uint32_t> seeds;
    for (size_t i = 0; i < 16; ++i) {
      const SaverStart start = SurfaceStart(surface, i, surface.rect, true, common);
      EXPECT_EQ(start.furtherScene, i > 0);
      EXPECT_TRUE(seeds.insert(start.seed).second) << "scene " << i << " of seed " << first;
    }
    EXPECT_EQ(SceneSeed(first, 0), first);
  }
  EXPECT_EQ(SceneSeed(5, 3), SceneSeed(5, 3));  // the same every run, so a layout renders alike
}

}  // namespace
