#include "host/linux/render_command.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/calendar_days.h"
#include "common/gl.h"
#include "host/linux/offscreen_surface.h"
#include "host/linux/system_services.h"
#include "host/monitor_scenes.h"
#include "host/saver_core.h"
#include "settings/linux/posix_files.h"
#include "settings/saver_settings.h"

namespace {

// The offscreen surface has one buffer: a swap only has to finish the drawing.
class OffscreenSwap : public GlSurfaceOps {
 public:
  void SwapBuffers() override { glFinish(); }
};

// The mouse script's file, parsed; false after saying what is wrong.
bool ReadMouseScript(const std::string& path, MouseScript* script) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    std::fprintf(stderr, "sorvane3d: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  std::string error;
  if (!ParseMouseScript(text, script, &error)) {
    std::fprintf(stderr, "sorvane3d: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// The scenes and the image they are drawn into: the monitor layout in the chosen mode over its
// bounding rectangle, else one scene the size of the image.
struct RenderLayout {
  std::vector<MonitorSurface> surfaces;
  ScreenRect bounds;
};

RenderLayout LayoutOf(const RenderOptions& options) {
  RenderLayout layout;
  if (options.monitors.empty()) {
    layout.bounds = ScreenRect{0, 0, options.width, options.height};
    layout.surfaces.push_back(MonitorSurface{layout.bounds, layout.bounds, true});
    return layout;
  }
  // Starts from the first monitor, not from zeros, so that a layout away from the origin gains no
  // empty margin. Monitors spanning -1280 to 0 and 0 to 1920 give left -1280 and right 1920, an
  // image 3200 wide.
  layout.bounds = options.monitors[0].rect;
  for (const MonitorDescription& m : options.monitors) {
    layout.bounds.left = std::min(layout.bounds.left, m.rect.left);
    layout.bounds.top = std::min(layout.bounds.top, m.rect.top);
    layout.bounds.right = std::max(layout.bounds.right, m.rect.right);
    layout.bounds.bottom = std::max(layout.bounds.bottom, m.rect.bottom);
  }
  layout.surfaces =
      PlanMonitorSurfaces(layout.bounds, options.monitors, ChosenMonitorMode(gSettings),
                          gSettings.overlaysOnEveryMonitor != 0);
  return layout;
}

}  // namespace

bool RenderFrames(const RenderOptions& options, const FrameSink& sink, std::string* error) {
  // A quit left from an earlier run would end this one. stopSignal is not cleared: a signal that
  // came before the loop stops the run at frame 1.
  gEventLoop.quitRequested = false;
  gEventLoop.quitCode = 0;

  CalendarTime start = options.startTime;
  if (!options.hasStartTime) {
    // Read while gPlatform still holds the caller's calendar; the scripted one replaces it below.
    start = gPlatform.calendar != nullptr ? gPlatform.calendar->Now() : CalendarTime{};
    start.millisecond = 0;
  }
  // Declared before the calendar and the mouse, which are given pointers into it, so it outlives
  // both.
  ScriptedTicks ticks(options.step);
  ScriptedCalendar calendar(start, options.step, &ticks);
  OffscreenSwap swap;
  const Platform saved = gPlatform;
  gPlatform.ticks = &ticks;
  gPlatform.calendar = &calendar;
  gPlatform.surface = &swap;
  ScriptedMouse mouse(options.mouse, &ticks.frame);
  gPlatform.mouse = &mouse;

  // Has to come before LayoutOf, which takes the monitor mode and the overlay choice from
  // gSettings.
  LoadSaverSettings();
  const RenderLayout layout = LayoutOf(options);
  const int width = layout.bounds.right - layout.bounds.left;
  const int height = layout.bounds.bottom - layout.bounds.top;
  OffscreenSurface* surface = CreateOffscreenSurface(width, height);
  if (surface == nullptr) {
    *error = "Mesa's offscreen library (OSMesa) could not make an OpenGL context";
    gPlatform = saved;
    return false;
  }
  SaverStart saver;
  saver.seed = options.seed;
  saver.showFrameRate = options.showFps;
  MonitorScenes scenes;
  if (!StartMonitorScenes(layout.surfaces, layout.bounds, saver, &scenes)) {
    *error = "the saver could not start";
    DestroyOffscreenSurface(surface);
    gPlatform = saved;
    return false;
  }

  bool ok = true;
  for (int f = 1; f <= options.frames && ok; ++f) {
    // Set before the frame runs: the scripted calendar and mouse follow this same counter.
    ticks.frame = f;
    RunMonitorScenesFrame(&scenes);
    // With every at 30 and 100 frames, the sink gets 30, 60 and 90, and pixels are read back for
    // those alone. every must not be 0. The sink's turn comes before the stop checks, so a frame
    // during which a signal or quit arrived is still kept.
    if (f % options.every == 0 && !sink(f, width, height, ReadOffscreenPixels(surface))) {
      *error = "frame " + std::to_string(f) + " could not be kept";
      ok = false;
    } else if (gEventLoop.stopSignal != 0) {
      *error = "stopped by a signal at frame " + std::to_string(f);
      ok = false;
    } else if (gEventLoop.quitRequested && f < options.frames) {
      *error = "the saver quit at frame " + std::to_string(f);
      // A quit during the last frame does not count as a failure, since nothing is left to draw.
      ok = false;
    }
  }
  // Failed frames come through here too: the scenes stop while their surface still exists.
  StopMonitorScenes(&scenes);
  DestroyOffscreenSurface(surface);
  gPlatform = saved;
  return ok;
}

// Exits with 2 for an unusable mouse script, 1 for a folder or rendering failure. The folder is
// made first, so it stays behind when the script is refused.
int RunRenderCommand(const RenderOptions& options) {
  // The settings may change the current directory (the picture folder): fix the folder first.
  std::string folder = options.directory;
  if (folder[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) == nullptr) {
      std::fprintf(stderr, "sorvane3d: cannot read the current directory: %s\n",
                   std::strerror(errno));
      return 1;
    }
    folder = std::string(cwd) + "/" + folder;
  }
  if (!MakeFolders(folder, 0755)) {
    std::fprintf(stderr, "sorvane3d: cannot make the folder %s: %s\n", folder.c_str(),
                 std::strerror(errno));
    return 1;
  }
  // A copy, because the parsed script is stored in the options and the caller's are const.
  RenderOptions run = options;
  if (!run.mouseScript.empty() && !ReadMouseScript(run.mouseScript, &run.mouse)) return 2;
  std::string error;
  const FrameSink writePng = [&](int frame, int width, int height,
                                 const std::vector<uint8_t>& rgba) {
    char name[32];
    // Frame 30 becomes /frame-00030.png. From 100000 on the number takes more digits, and the
    // names no longer sort in frame order.
    std::snprintf(name, sizeof(name), "/frame-%05d.png", frame);
    if (WritePng(folder + name, width, height, rgba)) return true;
    std::fprintf(stderr, "sorvane3d: cannot write %s%s\n", folder.c_str(), name);
    return false;
  };
  if (!RenderFrames(run, writePng, &error)) {
    std::fprintf(stderr, "sorvane3d: rendering failed: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
