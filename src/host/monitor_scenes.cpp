/*
 * Turns planned monitor rectangles into scenes that are viewports of one GL surface, then draws
 * and stops them together. SurfaceStart derives a scene's placement and seed, and
 * StartMonitorScenes starts the first scene in the globals. The others are swapped in for each
 * start, frame or stop and swapped back afterwards, so between these calls the globals hold the
 * first scene.
 */
#include "host/monitor_scenes.h"

#include "common/gl.h"
#include "common/platform.h"
#include "settings/saver_settings.h"

namespace {

int64_t RectArea(const ScreenRect& r) {
  return static_cast<int64_t>(r.right - r.left) * static_cast<int64_t>(r.bottom - r.top);
}

// The planner's surfaces never overlap, so their areas add up to the bounds' only when they
// tile it.
bool LeavesGaps(const std::vector<MonitorSurface>& surfaces, const ScreenRect& bounds) {
  int64_t covered = 0;
  for (const MonitorSurface& s : surfaces) covered += RectArea(s.rect);
  // Landscape 1920x1080 beside portrait 1080x1920 covers 4,147,200 of the 3000x1920 bounds'
  // 5,760,000 pixels, so gaps remain.
  return covered < RectArea(bounds);
}

void ClearGaps() {
  // glClear obeys the scissor box; one left enabled would confine this clear to its rectangle.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const ColorF& bg = gSettings.backgroundColor;  // the scenes' clear colour, as InitGlState set
  glClearColor(bg.r, bg.g, bg.b, 0.0f);
}

}  // namespace

uint32_t SceneSeed(uint32_t firstSeed, size_t index) {
  if (index == 0) return firstSeed;
  // splitmix64's finaliser over the pair: neighbouring indices give unrelated seeds.
  uint64_t z = (static_cast<uint64_t>(firstSeed) << 32) ^ (index * 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  uint32_t seed = static_cast<uint32_t>(z ^ (z >> 32));
  if (seed == firstSeed) seed ^= 1u;  // never the first scene's own rain
  return seed;
}

SaverStart SurfaceStart(const MonitorSurface& surface, size_t index, const ScreenRect& bounds,
                        bool sharedSurface, const SaverStart& common) {
  SaverStart start = common;
  const ScreenRect& r = surface.rect;
  const int32_t width = r.right - r.left;
  const int32_t height = r.bottom - r.top;
  start.drawingArea = DrawingArea{r.left - bounds.left, r.top - bounds.top, width, height};
  start.viewportX = sharedSurface ? r.left - bounds.left : 0;
  // GL counts y upwards from the surface's bottom: with bounds ending at 1440 and a monitor at
  // 1080, the viewport starts at 360.
  start.viewportY = sharedSurface ? bounds.bottom - r.bottom : 0;
  const ScreenRect& o = surface.overlayRect;
  start.overlayArea =
      o == r ? DrawingArea{}
             : DrawingArea{o.left - r.left, o.top - r.top, o.right - o.left, o.bottom - o.top};
  start.drawsOverlays = surface.drawsOverlays;
  start.seed = SceneSeed(common.seed, index);
  // Index 0 has to start first, because StartSaver starts the frame clock and pacing only for a
  // scene that is not a further one.
  start.furtherScene = index > 0;
  return start;
}

ScreenRect SurfaceBounds(const std::vector<MonitorSurface>& surfaces) {
  if (surfaces.empty()) return ScreenRect{};
  // Seeded from a real rectangle, not zeros, which would stretch the bounds to the origin when
  // every monitor lies to one side of it.
  ScreenRect b = surfaces[0].rect;
  for (const MonitorSurface& s : surfaces) {
    if (s.rect.left < b.left) b.left = s.rect.left;
    if (s.rect.top < b.top) b.top = s.rect.top;
    if (s.rect.right > b.right) b.right = s.rect.right;
    if (s.rect.bottom > b.bottom) b.bottom = s.rect.bottom;
  }
  return b;
}

bool StartMonitorScenes(const std::vector<MonitorSurface>& surfaces, const ScreenRect& bounds,
                        const SaverStart& common, MonitorScenes* scenes) {
  scenes->further.clear();
  if (surfaces.empty()) return false;
  scenes->clearsGaps = LeavesGaps(surfaces, bounds);
  // Set before StartSaver, which records the projection; the scenes share one context, so each
  // needs its own list number.
  gSaverWindow.projectionList = 1;
  if (!StartSaver(SurfaceStart(surfaces[0], 0, bounds, true, common))) return false;
  scenes->further.resize(surfaces.size() - 1);
  for (size_t i = 1; i < surfaces.size(); ++i) {
    Scene& scene = scenes->further[i - 1];
    scene.window.projectionList = static_cast<uint32_t>(i + 1);
    SwapScene(scene);
    const bool started = StartSaver(SurfaceStart(surfaces[i], i, bounds, true, common));
    // Swapped back before the result is checked, so that StopMonitorScenes finds the first scene
    // in the globals on failure too.
    SwapScene(scene);
    if (!started) {
      StopMonitorScenes(scenes);
      return false;
    }
  }
  return true;
}

void RunMonitorScenesFrame(MonitorScenes* scenes) {
  if (!gFrameDriver.started) return;
  StartSaverFrame();
  // This clear covers the whole surface, so it must precede every scene or it would wipe what they
  // drew.
  if (scenes->clearsGaps) ClearGaps();
  ComposeSaverScene();
  for (Scene& scene : scenes->further) {
    SwapScene(scene);
    ComposeSaverScene();
    SwapScene(scene);
  }
  gPlatform.surface->SwapBuffers();
}

void StopMonitorScenes(MonitorScenes* scenes) {
  for (Scene& scene : scenes->further) {
    // StopSaver releases the running scene's resources, hence the swap around it.
    SwapScene(scene);
    StopSaver();
    SwapScene(scene);
  }
  scenes->further.clear();
  StopSaver();
}
