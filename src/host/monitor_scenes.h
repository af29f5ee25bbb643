// The scenes of a full-screen saver with several monitors, as the layout planner shares them out
// (host/saver_window.h): one scene per planned surface, each with its own seed, drawing area,
// projection at its monitor's aspect and overlay mapping.
//
// Two ways to draw them, which hosts pick by their windows:
//   one GL surface over all of them (X11's one window, the render command's one image): each
//   scene a viewport of it, its clear held to its own rectangle, the whole frame swapped once;
//   a GL window per monitor (Windows' children): each scene's surface its own, viewport at 0, 0,
//   the host making each window's context current and swapping it after ComposeSaverScene.
// Either way the frame clock and the pacing are the first scene's, started once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/saver_core.h"
#include "host/saver_window.h"
#include "host/scene.h"

// The seed of the index-th scene of a process whose first scene has `firstSeed`: the first keeps
// it (a single monitor draws as it always did), every other differs from it.
uint32_t SceneSeed(uint32_t firstSeed, size_t index);

// The start of the index-th planned surface, from `common` (the preview flag, frame rate, mouse
// ownership, picture loading and the first scene's seed):
//   sharedSurface  the scene is a viewport of one GL surface covering `bounds` (screen
//                  coordinates): its drawing area's corner is its place in that surface (y down)
//                  and its viewport that place in GL's coordinates (y up);
//   otherwise      its GL window is placed at its rectangle relative to `bounds`' corner and the
//                  viewport is at 0, 0.
// The overlay area is the surface's overlay rectangle relative to it, width 0 when it is the
// whole surface; scenes after the first are further scenes (SaverStart::furtherScene).
SaverStart SurfaceStart(const MonitorSurface& surface, size_t index, const ScreenRect& bounds,
                        bool sharedSurface, const SaverStart& common);

// The smallest rectangle holding every surface; empty for none.
ScreenRect SurfaceBounds(const std::vector<MonitorSurface>& surfaces);

// Scenes that are viewports of one GL surface: the first is the running scene (gScene), the
// others wait here in order. Their projection lists are 1, 2, 3, ...
struct MonitorScenes {
  std::vector<Scene> further;
  // The surfaces leave parts of the GL surface uncovered (portrait beside landscape): those are
  // cleared to black each frame, since no scene's clear reaches them.
  bool clearsGaps = false;
};

// Starts a scene per surface on the current context, over the surface covering `bounds`. False,
// with nothing left started, when any scene cannot start (or `surfaces` is empty).
bool StartMonitorScenes(const std::vector<MonitorSurface>& surfaces, const ScreenRect& bounds,
                        const SaverStart& common, MonitorScenes* scenes);

// One frame of every scene (the uncovered parts cleared first), one buffer swap. The pacing
// counts it once.
void RunMonitorScenesFrame(MonitorScenes* scenes);

// Stops every scene, the further ones first, the first scene last (it holds the mouse); the
// further scenes are dropped. The context must still be current.
void StopMonitorScenes(MonitorScenes* scenes);
