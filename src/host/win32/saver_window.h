// The saver window of the Windows program: ScreenSaverProc, its creation and destruction
// sequences, and the multi-monitor queries with their one-monitor fallback.
#pragma once

#ifndef _WIN32
#error "host/win32/saver_window.h is for the Windows program only"
#endif

#include <vector>

#include "common/win32/windows_api.h"
#include "host/saver_window.h"
#include "settings/saver_settings.h"

// The handle side of the saver window (gSaverWindow holds the portable side).
struct Win32SaverWindow {
  HWND saverWindow = nullptr;  // the framework's window; the mouse device cooperates with it
};

extern Win32SaverWindow gWin32SaverWindow;

// USER32's multi-monitor exports, looked up once. Without all of them the primary screen
// stands for the one monitor.
struct MultiMonitorApi {
  bool lookedUp = false;
  bool available = false;
  int(WINAPI* getSystemMetrics)(int) = nullptr;
  HMONITOR(WINAPI* monitorFromWindow)(HWND, DWORD) = nullptr;
  HMONITOR(WINAPI* monitorFromRect)(LPCRECT, DWORD) = nullptr;
  HMONITOR(WINAPI* monitorFromPoint)(POINT, DWORD) = nullptr;
  BOOL(WINAPI* enumDisplayMonitors)(HDC, LPCRECT, MONITORENUMPROC, LPARAM) = nullptr;
  BOOL(WINAPI* getMonitorInfo)(HMONITOR, LPMONITORINFO) = nullptr;
  BOOL(WINAPI* enumDisplayDevices)(LPCSTR, DWORD, PDISPLAY_DEVICEA, DWORD) = nullptr;
  // shcore's GetDpiForMonitor (Windows 8.1 and later), apart from the others: null without it.
  HRESULT(WINAPI* getDpiForMonitor)(HMONITOR, int, UINT*, UINT*) = nullptr;
};

extern MultiMonitorApi gMultiMonitor;

// Looks the exports up in user32 (a module handle; tests pass one that lacks them), and
// GetDpiForMonitor in shcore.
void LookUpMultiMonitorApi(HMODULE user32);
// A system metric; without multi-monitor support the virtual screen is the primary screen, and
// SM_CMONITORS and SM_SAMEDISPLAYFORMAT are 1.
int MonitorMetric(int index);
// The monitors in the system's order, ending with the first one flagged primary; without
// multi-monitor support one primary monitor covering (0, 0, SM_CXSCREEN, SM_CYSCREEN).
std::vector<MonitorDescription> MonitorsUpToPrimary();

// Every monitor in the system's order; without multi-monitor support the primary screen alone.
std::vector<MonitorDescription> AllMonitors();

// Where one GL child of the full-screen saver goes and what its scene draws.
struct ChildPlacement {
  DrawingArea area;           // the child, in the saver window's client coordinates
  DrawingArea overlayArea;    // the overlay screen in the child's pixels; width 0: all of it
  bool drawsOverlays = true;  // the clock, the countdown and the frame rate
};
bool operator==(const ChildPlacement& a, const ChildPlacement& b);

// The children that cover `screen` (the virtual screen) in `mode`, from the planner
// (host/saver_window.h), with their corners moved into the client coordinates of a saver window
// whose client area starts at clientOrigin on the screen.
std::vector<ChildPlacement> PlaceGlChildren(const ScreenRect& screen,
                                            const std::vector<MonitorDescription>& monitors,
                                            MonitorMode mode, bool overlaysOnEveryMonitor,
                                            POINT clientOrigin);

// The dots per inch of the monitor (96 at 100 %): GetDpiForMonitor of shcore, looked up at run
// time; 96 without it (Windows before 8.1) or when it fails.
UINT MonitorDpi(HMONITOR monitor);
// The dots per inch of the monitor showing the screen point (the nearest one); 96 as above.
UINT DpiAtPoint(POINT point);

// One frame of every scene, each into its own child: the first child's scene is the running one
// and paces the frame; the further monitors' follow it, each made current on its child's DC.
void RunMonitorFrames();
// A further monitor's child has a new size: its scene follows it.
void ResizeMonitorChild(HWND window, int width, int height);
