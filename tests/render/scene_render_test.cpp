// Two scenes in one process and one GL context, each with its own seed, drawing area and
// pictures, their frames interleaved: each draws exactly what it draws when it runs alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/gl.h"
#include "host/monitor_scenes.h"
#include "host/saver_core.h"
#include "host/saver_records.h"
#include "host/scene.h"
#include "rain/textures.h"
#include "render/render_fixture.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

namespace {

struct SceneRun {
  uint32_t seed;
  int width, height;
};

struct SceneFrames {
  std::vector<uint64_t> hashes;  // of the scene's drawing area, one a frame
  int picture = -1;              // the catalogue entry shown or about to be
  bool pictureShown = false;
};

// FNV-1a of the drawing area at the surface's lower left (where its viewport puts it) in
// RGBA pixels of a surface this size, top row first.
uint64_t AreaHash(const std::vector<uint8_t>& rgba, int surfaceWidth, int surfaceHeight,
                  const SceneRun& run) {
  uint64_t h = 14695981039346656037ull;
  for (int y = surfaceHeight - run.height; y < surfaceHeight; ++y) {
    const uint8_t* row = &rgba[static_cast<size_t>(y) * surfaceWidth * 4];
    for (int i = 0; i < run.width * 4; ++i) h = (h ^ row[i]) * 1099511628211ull;
  }
  return h;
}

SaverStart StartOf(const SceneRun& run) {
  SaverStart start;
  start.drawingArea = DrawingArea{0, 0, run.width, run.height};
  start.seed = run.seed;
  return start;
}

class SceneTest : public RenderFixture {
 protected:
  void Tick() {
    ticks.counter += static_cast<int64_t>(step * static_cast<double>(ticks.frequency) + 0.5);
  }
  void Note(const SceneRun& run, SceneFrames* frames) const {
    frames->hashes.push_back(AreaHash(Pixels(), width, height, run));
    frames->picture = gPictureCycle.catalogueIndex;
    frames->pictureShown = frames->pictureShown || gPictureCycle.showing;
  }

  // The run alone (on the surface both share, which the rasteriser's results may depend on),
  // then everything reset for the next.
  SceneFrames Alone(const SceneRun& run) {
    SceneFrames frames;
    if (!OpenSurface(kSurfaceWidth, kSurfaceHeight)) return frames;
    gRunOptions = RunOptionsFrom(gSettings);
    EXPECT_TRUE(StartSaver(StartOf(run)));
    for (int f = 0; f < kFrames; ++f) {
      Paint(1);
      Note(run, &frames);
    }
    Restart();
    return frames;
  }

  // Six start-up frames and 21 s of scene time: the first picture show has begun (at 20 s).
  static constexpr int kFrames = 6 + 210;
  static constexpr int kSurfaceWidth = 120;
  static constexpr int kSurfaceHeight = 90;
};

TEST_F(SceneTest, TwoScenesSideBySideEachDrawWhatTheyDrawAlone) {
  const SceneRun first{1111, 120, 90};
  const SceneRun second{2222, 96, 80};
  const SceneFrames firstAlone = Alone(first);
  const SceneFrames secondAlone = Alone(second);
  ASSERT_EQ(firstAlone.hashes.size(), static_cast<size_t>(kFrames));
  ASSERT_EQ(secondAlone.hashes.size(), static_cast<size_t>(kFrames));
  EXPECT_TRUE(firstAlone.pictureShown);
  EXPECT_NE(firstAlone.hashes.back(), secondAlone.hashes.back());

  // Both on one surface; the second scene has a projection list of its own.
  ASSERT_TRUE(OpenSurface(kSurfaceWidth, kSurfaceHeight));
  gRunOptions = RunOptionsFrom(gSettings);
  Scene other;
  other.window.projectionList = 2;
  ASSERT_TRUE(StartSaver(StartOf(first)));
  SwapScene(other);
  ASSERT_TRUE(StartSaver(StartOf(second)));
  SwapScene(other);
  SceneFrames firstTogether, secondTogether;
  for (int f = 0; f < kFrames; ++f) {
    Tick();
    RunSaverFrame();
    Note(first, &firstTogether);
    SwapScene(other);
    RunSaverFrame();
    Note(second, &secondTogether);
    SwapScene(other);
  }
  SwapScene(other);
  StopSaver();
  SwapScene(other);

  struct Pair {
    const char* scene;
    const SceneFrames& alone;
    const SceneFrames& together;
  } pairs[] = {{"first", firstAlone, firstTogether}, {"second", secondAlone, secondTogether}};
  for (const Pair& p : pairs) {
    for (int f = 0; f < kFrames; ++f) {
      ASSERT_EQ(p.together.hashes[f], p.alone.hashes[f]) << p.scene << ", frame " << f + 1;
    }
    EXPECT_EQ(p.together.picture, p.alone.picture) << p.scene;
    EXPECT_EQ(p.together.pictureShown, p.alone.pictureShown) << p.scene;
  }
}

// FNV-1a of a rectangle (x right, y down from the top-left) of RGBA pixels, top row first.
uint64_t RectHash(const std::vector<uint8_t>& rgba, int surfaceWidth, const ScreenRect& r) {
  uint64_t h = 14695981039346656037ull;
  for (int y = r.top; y < r.bottom; ++y) {
    const uint8_t* row = &rgba[(static_cast<size_t>(y) * surfaceWidth + r.left) * 4];
    for (int i = 0; i < (r.right - r.left) * 4; ++i) h = (h ^ row[i]) * 1099511628211ull;
  }
  return h;
}

// Monitors as viewports of one surface: each scene clears and draws only its own rectangle, so
// each draws what it draws alone at that place (the same seed, size and viewport), and the part
// of the surface no monitor covers stays black.
TEST_F(SceneTest, ViewportsOfOneSurfaceEachDrawWhatTheyDrawAlone) {
  // A landscape monitor and a shorter one right of it; 96 x 30 below the second is no monitor's.
  const std::vector<MonitorSurface> surfaces = {
      {ScreenRect{0, 0, 80, 60}, ScreenRect{0, 0, 80, 60}, true},
      {ScreenRect{80, 0, 140, 30}, ScreenRect{80, 0, 140, 30}, false}};
  const ScreenRect bounds = SurfaceBounds(surfaces);
  ASSERT_EQ(bounds, (ScreenRect{0, 0, 140, 60}));
  SaverStart common;
  common.seed = 777;
  constexpr int kViewportFrames = 6 + 40;
  const ColorF kBlue{0.0f, 0.0f, 0.5f, 1.0f};  // the background, so that a gap not cleared shows

  std::vector<std::vector<uint64_t>> alone(surfaces.size());
  for (size_t i = 0; i < surfaces.size(); ++i) {
    ASSERT_TRUE(OpenSurface(140, 60));
    gSettings.backgroundColor = kBlue;
    gRunOptions = RunOptionsFrom(gSettings);
    SaverStart start = SurfaceStart(surfaces[i], i, bounds, true, common);
    start.furtherScene = false;  // alone, it starts the clock itself
    ASSERT_TRUE(StartSaver(start));
    for (int f = 0; f < kViewportFrames; ++f) {
      Paint(1);
      alone[i].push_back(RectHash(Pixels(), width, surfaces[i].rect));
    }
    Restart();
  }
  EXPECT_NE(alone[0].back(), alone[1].back());

  ASSERT_TRUE(OpenSurface(140, 60));
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);  // what an earlier frame may have left there
  glClear(GL_COLOR_BUFFER_BIT);
  gSettings.backgroundColor = kBlue;
  gRunOptions = RunOptionsFrom(gSettings);
  MonitorScenes scenes;
  ASSERT_TRUE(StartMonitorScenes(surfaces, bounds, common, &scenes));
  EXPECT_TRUE(scenes.clearsGaps);
  const int swapsBefore = swapCounter.swaps;
  std::vector<uint8_t> last;
  for (int f = 0; f < kViewportFrames; ++f) {
    Tick();
    RunMonitorScenesFrame(&scenes);
    last = Pixels();
    for (size_t i = 0; i < surfaces.size(); ++i) {
      ASSERT_EQ(RectHash(last, width, surfaces[i].rect), alone[i][f])
          << "scene " << i << ", frame " << f + 1;
    }
  }
  EXPECT_EQ(swapCounter.swaps - swapsBefore, kViewportFrames);  // one swap a frame
  for (int y = 30; y < 60; ++y) {
    for (int x = 80; x < 140; ++x) {
      const Rgb p = At(last, width, x, y);
      ASSERT_EQ(p.r + p.g + p.b, 0) << "gap pixel " << x << ", " << y;
    }
  }
  StopMonitorScenes(&scenes);
}

// Every scene runs the start-up that loads the process-wide textures; a further scene's loads
// replace the first one's, which are released rather than left behind in the context.
TEST_F(SceneTest, AFurtherScenesStartUpReplacesTheTexturesItFindsLoaded) {
  const std::vector<MonitorSurface> surfaces = {
      {ScreenRect{0, 0, 60, 90}, ScreenRect{0, 0, 60, 90}, true},
      {ScreenRect{60, 0, 120, 90}, ScreenRect{60, 0, 120, 90}, false}};
  ASSERT_TRUE(OpenSurface(kSurfaceWidth, kSurfaceHeight));
  gRunOptions = RunOptionsFrom(gSettings);
  ASSERT_TRUE(StartSaver(SurfaceStart(surfaces[0], 0, SurfaceBounds(surfaces), true, {})));
  Paint(6);  // the first scene's start-up: every texture loaded
  struct Loaded {
    const char* what;
    GLuint name;
    const GLuint* now;  // where the process keeps it
  } loaded[] = {{"the dot", gTextures.imageTextures[0], &gTextures.imageTextures[0]},
                {"the title", gTextures.imageTextures[2], &gTextures.imageTextures[2]},
                {"a code glyph", gTextures.codeGlyphs[5], &gTextures.codeGlyphs[5]},
                {"the atlas", gTextures.codeAtlas.texture, &gTextures.codeAtlas.texture},
                {"a font glyph", gFontGlyphs.glyphs[7], &gFontGlyphs.glyphs[7]}};
  Scene other;
  other.window.projectionList = 2;
  SwapScene(other);
  ASSERT_TRUE(StartSaver(SurfaceStart(surfaces[1], 1, SurfaceBounds(surfaces), true, {})));
  Paint(6);  // the second scene's start-up loads them again
  for (const Loaded& l : loaded) {
    SCOPED_TRACE(l.what);
    ASSERT_NE(l.name, 0u);
    EXPECT_NE(*l.now, 0u);
    if (*l.now != l.name) { EXPECT_FALSE(glIsTexture(l.name)); }
  }
  StopSaver();
  SwapScene(other);
  StopSaver();
}

}  // namespace
