// The saver window of the Windows program: ScreenSaverProc, its creation and destruction
// sequences, and the multi-monitor queries with their one-monitor fallback.
#pragma once

#ifndef _WIN32
#error "host/win32/saver_window.h is for the Windows program only"
#endif

#include <vector>

#include "common/win32/windows_api.h"
#include "host/saver_window.h"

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
};

extern MultiMonitorApi gMultiMonitor;

// Looks the exports up in user32 (a module handle; tests pass one that lacks them).
void LookUpMultiMonitorApi(HMODULE user32);
// A system metric; without multi-monitor support the virtual screen is the primary screen, and
// SM_CMONITORS and SM_SAMEDISPLAYFORMAT are 1.
int MonitorMetric(int index);
// The monitors in the system's order, ending with the first one flagged primary; without
// multi-monitor support one primary monitor covering (0, 0, SM_CXSCREEN, SM_CYSCREEN).
std::vector<MonitorDescription> MonitorsUpToPrimary();

// The full-screen drawing area in window's client coordinates: the primary monitor.
DrawingArea FullScreenDrawingArea(HWND window);
// The whole virtual screen in window's client coordinates ("Attempt Stretch").
DrawingArea StretchedDrawingArea(HWND window);
