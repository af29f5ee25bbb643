#include "host/win32/saver_window.h"

#include <memory>

#include "common/gl.h"
#include "common/random.h"
#include "host/monitor_scenes.h"
#include "host/saver_core.h"
#include "host/saver_mode.h"
#include "host/scene.h"
#include "host/win32/gl_surface.h"
#include "host/win32/power_notices.h"
#include "host/win32/screen_saver_framework.h"
#include "host/win32/system_services.h"
#include "host/win32/timer_resolution.h"
#include "settings/saver_settings.h"

Win32SaverWindow gWin32SaverWindow;
MultiMonitorApi gMultiMonitor;

namespace {

constexpr WPARAM kMonitorPowerCommand = 61808;  // SC_MONITORPOWER: the monitor powers down

template <typename Function>
void LookUp(HMODULE module, const char* name, Function* function) {
  FARPROC proc = GetProcAddress(module, name);
  *function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

void EnsureMultiMonitorApi() {
  if (!gMultiMonitor.lookedUp) LookUpMultiMonitorApi(GetModuleHandleA("user32.dll"));
}

struct MonitorSearch {
  std::vector<MonitorDescription>* monitors;
  bool endAtPrimary;
};

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MonitorSearch* search = reinterpret_cast<MonitorSearch*>(data);
  MONITORINFO info;
  info.cbSize = sizeof(info);
  if (!gMultiMonitor.getMonitorInfo(monitor, &info)) return TRUE;
  MonitorDescription description;
  description.rect = ScreenRect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
                                info.rcMonitor.bottom};
  description.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  search->monitors->push_back(description);
  return description.primary && search->endAtPrimary ? FALSE : TRUE;
}

// The monitors in the system's order, up to the primary one or all of them.
std::vector<MonitorDescription> SearchMonitors(bool endAtPrimary) {
  EnsureMultiMonitorApi();
  std::vector<MonitorDescription> monitors;
  if (gMultiMonitor.available) {
    MonitorSearch search{&monitors, endAtPrimary};
    gMultiMonitor.enumDisplayMonitors(nullptr, nullptr, CollectMonitor,
                                      reinterpret_cast<LPARAM>(&search));
    return monitors;
  }
  MonitorDescription screen;
  screen.rect = ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  screen.primary = true;
  monitors.push_back(screen);
  return monitors;
}

// The client area's top-left corner in screen coordinates; false when it cannot be converted.
bool ClientOrigin(HWND window, POINT* origin) {
  origin->x = 0;
  origin->y = 0;
  return ClientToScreen(window, origin) != 0;
}

DrawingArea ClientRectangle(HWND window) {
  RECT client = {0, 0, 0, 0};
  GetClientRect(window, &client);
  return DrawingArea{0, 0, client.right - client.left, client.bottom - client.top};
}

// The children the saver window holds now: the preview's whole client area; full screen, the
// monitor mode's plan over the virtual screen.
std::vector<ChildPlacement> PlanChildren(HWND window) {
  if (gFramework.previewMode) {
    return {ChildPlacement{ClientRectangle(window), DrawingArea{}, true}};
  }
  POINT origin;
  if (!ClientOrigin(window, &origin)) origin = POINT{0, 0};
  const int x = MonitorMetric(SM_XVIRTUALSCREEN), y = MonitorMetric(SM_YVIRTUALSCREEN);
  const ScreenRect screen{x, y, x + MonitorMetric(SM_CXVIRTUALSCREEN),
                          y + MonitorMetric(SM_CYVIRTUALSCREEN)};
  return PlaceGlChildren(screen, AllMonitors(), ChosenMonitorMode(gSettings),
                         gSettings.overlaysOnEveryMonitor != 0, origin);
}

// A further monitor's child with its scene and its swap (the mouse stays with the first scene).
struct ChildScene {
  GlMonitorChild child;
  WglSwap swap;
  Scene scene;
  bool started = false;
};

struct ChildScenes {
  std::vector<ChildPlacement> placed;  // what the children were made for
  uint32_t firstSeed = 0;              // the first scene's; the others' are made from it
  std::vector<std::unique_ptr<ChildScene>> further;
};

ChildScenes gChildScenes;

// Runs call with further's scene as the running one, drawing into its child.
template <typename Call>
void InChildScene(ChildScene& further, Call call) {
  GlSurface& s = gGlSurface;
  wglMakeCurrent(further.child.deviceContext, s.renderingContext);
  GlSurfaceOps* surface = gPlatform.surface;
  gPlatform.surface = &further.swap;
  SwapScene(further.scene);
  call();
  SwapScene(further.scene);
  gPlatform.surface = surface;
  wglMakeCurrent(s.deviceContext, s.renderingContext);
}

SaverStart StartOf(const ChildPlacement& placement, size_t sceneIndex) {
  SaverStart start;
  start.drawingArea = DrawingArea{0, 0, placement.area.width, placement.area.height};
  start.overlayArea = placement.overlayArea;
  start.drawsOverlays = placement.drawsOverlays;
  start.previewMode = gFramework.previewMode;
  start.loadPicturesOffThread = true;
  if (sceneIndex > 0) {
    // Its clock, pacing and mouse are the first scene's; its rain is its own.
    start.furtherScene = true;
    start.seed = SceneSeed(gChildScenes.firstSeed, sceneIndex);
    return start;
  }
  start.systemAsksLessMotion = SystemAsksForLessMotion();  // calm for the run, every scene
  LARGE_INTEGER ticks{};
  QueryPerformanceCounter(&ticks);
  start.seed = RunSeed(static_cast<uint64_t>(gPlatform.calendar->Now().epochSeconds),
                       GetCurrentProcessId(), static_cast<uint64_t>(ticks.QuadPart));
  gChildScenes.firstSeed = start.seed;
  return start;
}

void FailToStart() {
  gPlatform.ui->ShowMessage(MessageSource::Program, "Error Creating Window",
                            "Sorry dude. Can't start the saver.", MessageIcon::Error);
  ExitProcess(kExitCreateFailed);  // as when the GL window cannot be made
}

// The further monitors' children and scenes for placements 1.. of plan; a child that cannot be
// made leaves its monitor dark.
void StartChildScenes(HWND window, const std::vector<ChildPlacement>& plan) {
  ChildScenes& m = gChildScenes;
  for (size_t i = 1; i < plan.size(); ++i) {
    const DrawingArea& a = plan[i].area;
    std::unique_ptr<ChildScene> further(new ChildScene);
    further->child = CreateMonitorChild(a.x, a.y, a.width, a.height, window);
    if (further->child.window == nullptr) continue;
    further->swap = WglSwap(further->child.window, further->child.deviceContext);
    // Scenes share the context, so each records its projection in a list of its own.
    further->scene.window.projectionList = static_cast<uint32_t>(i + 1);
    const SaverStart start = StartOf(plan[i], i);
    bool started = false;
    InChildScene(*further, [&] {
      // The first child waits for the vertical blank; the others swap at once after it.
      SetSwapInterval(further->child.deviceContext, 0);
      started = StartSaver(start);
    });
    if (!started) FailToStart();
    further->started = true;
    m.further.push_back(std::move(further));
  }
}

void StopChildScenes() {
  ChildScenes& m = gChildScenes;
  for (std::unique_ptr<ChildScene>& further : m.further) {
    if (further->started) InChildScene(*further, [] { StopSaver(); });
    DestroyMonitorChild(&further->child);
  }
  m.further.clear();
}

// Every scene from the start: the first child moved to its place, the further ones made anew.
// A display change gives the monitors new places, or takes some away: nothing is drawn into a
// monitor that has gone.
void StartScenes(HWND window, const std::vector<ChildPlacement>& plan) {
  GlSurface& s = gGlSurface;
  const DrawingArea& first = plan[0].area;
  MoveWindow(s.childWindow, first.x, first.y, first.width, first.height, TRUE);
  if (!StartSaver(StartOf(plan[0], 0))) FailToStart();
  StartChildScenes(window, plan);
  gChildScenes.placed = plan;
}

void CreateSaver(HWND window) {
  LoadSaverSettings();
  gWin32SaverWindow.saverWindow = window;

  const std::vector<ChildPlacement> plan = PlanChildren(window);
  const DrawingArea& first = plan[0].area;
  HWND child = CreateGlSurface(first.x, first.y, first.width, first.height, window);
  if (child == nullptr) ExitProcess(kExitCreateFailed);  // the failing step has told the user
  // Before the scenes start, so that their first frames already follow the power and the display.
  StartPowerNotices(window, child);
  StartScenes(window, plan);
  // Fine ticks for the frame-rate limit's waits, for as long as frames are drawn.
  RaiseTimerResolution();
  gGlSurface.framesReady = true;
}

// The saver window changed size (a preview window resized, a display change under the full-screen
// window) or the monitors changed: the children follow. The preview's one child only moves (its
// own WM_SIZE tells the core); a full-screen plan that changed starts the scenes afresh.
void FollowSaverWindowSize(HWND window) {
  GlSurface& s = gGlSurface;
  if (!s.framesReady || s.childWindow == nullptr) return;
  const std::vector<ChildPlacement> plan = PlanChildren(window);
  if (gFramework.previewMode) {
    const DrawingArea& area = plan[0].area;
    MoveWindow(s.childWindow, area.x, area.y, area.width, area.height, TRUE);
    return;
  }
  if (plan == gChildScenes.placed) return;
  StopChildScenes();
  StopSaver();
  StartScenes(window, plan);
}

// A display change: the full-screen window covers the new virtual screen, then the children
// follow the new monitors; a new mode may bring a new refresh rate whether or not they moved.
void FollowDisplayChange(HWND window) {
  if (!gFramework.previewMode) {
    const int x = MonitorMetric(SM_XVIRTUALSCREEN), y = MonitorMetric(SM_YVIRTUALSCREEN);
    const int width = MonitorMetric(SM_CXVIRTUALSCREEN), height = MonitorMetric(SM_CYVIRTUALSCREEN);
    if (width > 0 && height > 0) {
      SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FollowSaverWindowSize(window);
  }
  if (gGlSurface.framesReady) FollowRefreshRate(gGlSurface.childWindow);
}

void DestroySaver() {
  GlSurface& s = gGlSurface;
  s.framesReady = false;
  RestoreTimerResolution();
  StopPowerNotices();
  if (s.childWindow == nullptr) return;
  StopChildScenes();
  gChildScenes = ChildScenes{};
  StopSaver();
  wglMakeCurrent(nullptr, nullptr);
  ReleaseDC(s.childWindow, s.deviceContext);
  s.deviceContext = nullptr;
  wglDeleteContext(s.renderingContext);
  s.renderingContext = nullptr;
  if (s.palette != nullptr) DeleteObject(s.palette);
  s.palette = nullptr;
  DestroyWindow(s.childWindow);  // its WM_DESTROY kills the timer and posts a quit
  s.childWindow = nullptr;
  PostQuitMessage(0);
}

}  // namespace

void LookUpMultiMonitorApi(HMODULE user32) {
  MultiMonitorApi& api = gMultiMonitor;
  api = MultiMonitorApi{};
  api.lookedUp = true;
  if (user32 == nullptr) return;
  LookUp(user32, "GetSystemMetrics", &api.getSystemMetrics);
  LookUp(user32, "MonitorFromWindow", &api.monitorFromWindow);
  LookUp(user32, "MonitorFromRect", &api.monitorFromRect);
  LookUp(user32, "MonitorFromPoint", &api.monitorFromPoint);
  LookUp(user32, "EnumDisplayMonitors", &api.enumDisplayMonitors);
  LookUp(user32, "GetMonitorInfoA", &api.getMonitorInfo);
  LookUp(user32, "EnumDisplayDevicesA", &api.enumDisplayDevices);
  // Kept loaded for the process's life, as user32 is.
  if (HMODULE shcore = LoadLibraryA("shcore.dll")) {
    LookUp(shcore, "GetDpiForMonitor", &api.getDpiForMonitor);
  }
  api.available = api.getSystemMetrics && api.monitorFromWindow && api.monitorFromRect &&
                  api.monitorFromPoint && api.enumDisplayMonitors && api.getMonitorInfo &&
                  api.enumDisplayDevices;
}

int MonitorMetric(int index) {
  EnsureMultiMonitorApi();
  if (gMultiMonitor.available) return gMultiMonitor.getSystemMetrics(index);
  switch (index) {
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
      return 0;
    case SM_CXVIRTUALSCREEN:
      return GetSystemMetrics(SM_CXSCREEN);
    case SM_CYVIRTUALSCREEN:
      return GetSystemMetrics(SM_CYSCREEN);
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT:
      return 1;
    default:
      return GetSystemMetrics(index);
  }
}

std::vector<MonitorDescription> MonitorsUpToPrimary() { return SearchMonitors(true); }

std::vector<MonitorDescription> AllMonitors() { return SearchMonitors(false); }

bool operator==(const ChildPlacement& a, const ChildPlacement& b) {
  const auto same = [](const DrawingArea& p, const DrawingArea& q) {
    return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
  };
  return same(a.area, b.area) && same(a.overlayArea, b.overlayArea) &&
         a.drawsOverlays == b.drawsOverlays;
}

std::vector<ChildPlacement> PlaceGlChildren(const ScreenRect& screen,
                                            const std::vector<MonitorDescription>& monitors,
                                            MonitorMode mode, bool overlaysOnEveryMonitor,
                                            POINT clientOrigin) {
  std::vector<ChildPlacement> children;
  for (const MonitorSurface& surface :
       PlanMonitorSurfaces(screen, monitors, mode, overlaysOnEveryMonitor)) {
    const ScreenRect& r = surface.rect;
    const ScreenRect& o = surface.overlayRect;
    ChildPlacement child;
    child.area = DrawingArea{r.left - clientOrigin.x, r.top - clientOrigin.y, r.right - r.left,
                             r.bottom - r.top};
    // The overlay screen over the whole child needs no rectangle of its own.
    if (!(o == r)) {
      child.overlayArea =
          DrawingArea{o.left - r.left, o.top - r.top, o.right - o.left, o.bottom - o.top};
    }
    child.drawsOverlays = surface.drawsOverlays;
    children.push_back(child);
  }
  return children;
}

UINT MonitorDpi(HMONITOR monitor) {
  EnsureMultiMonitorApi();
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI: what the user's scaling asks for
  UINT x = 0, y = 0;
  const bool read = gMultiMonitor.getDpiForMonitor != nullptr && monitor != nullptr &&
                    SUCCEEDED(gMultiMonitor.getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) &&
                    x > 0;
  return read ? x : 96;
}

UINT DpiAtPoint(POINT point) {
  EnsureMultiMonitorApi();
  if (!gMultiMonitor.available) return 96;
  return MonitorDpi(gMultiMonitor.monitorFromPoint(point, MONITOR_DEFAULTTONEAREST));
}

void RunMonitorFrames() {
  ChildScenes& m = gChildScenes;
  if (m.further.empty()) {
    RunSaverFrame();
    return;
  }
  // One frame start for the pacing, then each scene into its own child and that child swapped.
  StartSaverFrame();
  ComposeSaverScene();
  gPlatform.surface->SwapBuffers();
  for (std::unique_ptr<ChildScene>& further : m.further) {
    InChildScene(*further, [] {
      ComposeSaverScene();
      gPlatform.surface->SwapBuffers();
    });
  }
}

void ResizeMonitorChild(HWND window, int width, int height) {
  for (std::unique_ptr<ChildScene>& further : gChildScenes.further) {
    if (further->child.window != window || !further->started) continue;
    InChildScene(*further, [&] { ResizeSaver(width, height); });
  }
}

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateSaver(window);
      return 0;
    case WM_DESTROY:
      DestroySaver();
      return 0;
    case WM_SIZE:
      FollowSaverWindowSize(window);
      break;
    case WM_DISPLAYCHANGE:
      FollowDisplayChange(window);
      break;
    case WM_POWERBROADCAST:
      if (wParam == PBT_POWERSETTINGCHANGE) {
        FollowPowerSetting(lParam);
        return TRUE;
      }
      break;
    case WM_SYSCOMMAND:
      if (wParam == kMonitorPowerCommand) PostQuitMessage(0);
      break;
    default:
      break;
  }
  return DefScreenSaverProc(window, message, wParam, lParam);
}
