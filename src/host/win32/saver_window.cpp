#include "host/win32/saver_window.h"

#include "common/gl.h"
#include "common/random.h"
#include "host/saver_core.h"
#include "host/saver_mode.h"
#include "host/win32/gl_surface.h"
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
  return description.primary ? FALSE : TRUE;  // the primary one ends the search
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

// Where the GL child sits in the saver window: the preview's whole client area; full screen,
// the whole virtual screen with "Attempt Stretch", else the primary monitor.
DrawingArea ChildArea(HWND window) {
  if (gFramework.previewMode) return ClientRectangle(window);
  return gSettings.attemptStretch ? StretchedDrawingArea(window) : FullScreenDrawingArea(window);
}

void CreateSaver(HWND window) {
  LoadSaverSettings();
  gWin32SaverWindow.saverWindow = window;

  // The child is made over the primary monitor (or the preview) and then stretched.
  const DrawingArea area =
      gFramework.previewMode ? ClientRectangle(window) : FullScreenDrawingArea(window);
  HWND child = CreateGlSurface(area.x, area.y, area.width, area.height, window);
  if (child == nullptr) ExitProcess(kExitCreateFailed);  // the failing step has told the user

  if (gSettings.attemptStretch && !gFramework.previewMode) {
    const DrawingArea stretched = ChildArea(window);
    MoveWindow(child, stretched.x, stretched.y, stretched.width, stretched.height, TRUE);
  }
  SaverStart start;
  start.drawingArea = ClientRectangle(child);
  start.previewMode = gFramework.previewMode;
  start.loadPicturesOffThread = true;
  start.systemAsksLessMotion = SystemAsksForLessMotion();
  LARGE_INTEGER ticks{};
  QueryPerformanceCounter(&ticks);
  start.seed = RunSeed(static_cast<uint64_t>(gPlatform.calendar->Now().epochSeconds),
                       GetCurrentProcessId(), static_cast<uint64_t>(ticks.QuadPart));
  if (!StartSaver(start)) {
    gPlatform.ui->ShowMessage(MessageSource::Program, "Error Creating Window",
                              "Sorry dude. Can't start the saver.", MessageIcon::Error);
    ExitProcess(kExitCreateFailed);  // as when the GL window cannot be made
  }
  // Fine ticks for the frame-rate limit's waits, for as long as frames are drawn.
  RaiseTimerResolution();
  gGlSurface.framesReady = true;
}

// The saver window changed size (a preview window resized, a display change under the full-screen
// window): the child follows, and its own WM_SIZE tells the core.
void FollowSaverWindowSize(HWND window) {
  if (!gGlSurface.framesReady || gGlSurface.childWindow == nullptr) return;
  const DrawingArea area = ChildArea(window);
  MoveWindow(gGlSurface.childWindow, area.x, area.y, area.width, area.height, TRUE);
}

void DestroySaver() {
  GlSurface& s = gGlSurface;
  s.framesReady = false;
  RestoreTimerResolution();
  if (s.childWindow == nullptr) return;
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

std::vector<MonitorDescription> MonitorsUpToPrimary() {
  EnsureMultiMonitorApi();
  std::vector<MonitorDescription> monitors;
  if (gMultiMonitor.available) {
    MonitorSearch search{&monitors};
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

DrawingArea FullScreenDrawingArea(HWND window) {
  POINT origin;
  const bool converts = ClientOrigin(window, &origin);
  return ChooseFullScreenArea(MonitorMetric(SM_CXSCREEN), MonitorMetric(SM_CYSCREEN),
                              MonitorsUpToPrimary(), converts, origin.x, origin.y);
}

DrawingArea StretchedDrawingArea(HWND window) {
  POINT origin;
  const bool converts = ClientOrigin(window, &origin);
  return VirtualScreenArea(MonitorMetric(SM_XVIRTUALSCREEN), MonitorMetric(SM_YVIRTUALSCREEN),
                           MonitorMetric(SM_CXVIRTUALSCREEN), MonitorMetric(SM_CYVIRTUALSCREEN),
                           converts, origin.x, origin.y);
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
    case WM_SYSCOMMAND:
      if (wParam == kMonitorPowerCommand) PostQuitMessage(0);
      break;
    default:
      break;
  }
  return DefScreenSaverProc(window, message, wParam, lParam);
}
