#include "host/win32/frame_pump.h"

#include <cmath>

#include "host/saver_core.h"
#include "host/win32/gl_surface.h"
#include "host/win32/saver_window.h"
#include "host/win32/screen_saver_framework.h"

namespace {

// Every kind of message but a paint (ours is pending all through the wait).
constexpr DWORD kWakeMessages = QS_ALLINPUT & ~QS_PAINT;

// The saver's wait before the next frame, in whole milliseconds rounded up; 0: draw now.
DWORD FrameWaitMilliseconds() {
  const double wait = SaverFrameWait();
  return wait > 0.0 ? static_cast<DWORD>(std::ceil(wait * 1000.0)) : 0;
}

LRESULT RealizeOurPalette() {
  GlSurface& s = gGlSurface;
  if (s.palette == nullptr) return 0;
  UnrealizeObject(s.palette);
  SelectPalette(s.deviceContext, s.palette, FALSE);
  RealizePalette(s.deviceContext);
  return 1;
}

// Messages about the child as a window (its making and unmaking, frame, place, text, hit-test
// and background): passed on as the saver window's, they would rename the saver window after
// the child and tell it of the child's moves and sizes.
bool ConcernsChildItself(UINT message) {
  switch (message) {
    case WM_NCCREATE:
    case WM_NCDESTROY:
    case WM_NCCALCSIZE:
    case WM_NCHITTEST:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_GETMINMAXINFO:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return true;
    default:
      return false;
  }
}

// A further monitor's child: the first child's timer and paints drive its frames.
bool IsFurtherChild(HWND window) {
  return gGlSurface.childWindow != nullptr && window != gGlSurface.childWindow;
}

}  // namespace

void PauseFrameTimer() {
  GlSurface& s = gGlSurface;
  if (s.childWindow == nullptr || s.timerId == 0) return;
  KillTimer(s.childWindow, s.timerId);
  s.timerId = 0;
}

void ResumeFrameTimer() {
  GlSurface& s = gGlSurface;
  if (s.childWindow == nullptr) return;
  if (s.timerId == 0)
    s.timerId = SetTimer(s.childWindow, kFrameTimerId, kFrameTimerMilliseconds, nullptr);
  InvalidateRect(s.childWindow, nullptr, FALSE);
}

LRESULT CALLBACK GlSurfaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  GlSurface& s = gGlSurface;
  switch (message) {
    case WM_CREATE:
      if (IsFurtherChild(window)) return 0;
      s.timerId = SetTimer(window, kFrameTimerId, kFrameTimerMilliseconds, nullptr);
      return 0;
    case WM_TIMER:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_PAINT:
      // Never validated, so paints follow each other as fast as the loop allows. Before the
      // saver window is made, or while a message box inside a frame runs its own loop, there is
      // no frame to draw: the region is validated and the timer invalidates it again. A further
      // monitor's child is drawn in the first child's frames.
      if (!s.framesReady || s.painting || IsFurtherChild(window)) {
        ValidateRect(window, nullptr);
        return 0;
      }
      if (const DWORD wait = FrameWaitMilliseconds()) {
        // Too early under "MaxFPS": the region stays invalid, so the paint comes again once the
        // queue is empty; the wait ends at once when a message arrives, which is handled first.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, kWakeMessages);
        return 0;
      }
      s.painting = true;
      RunMonitorFrames();
      s.painting = false;
      return 0;
    case WM_SIZE:
      if (IsFurtherChild(window)) {
        ResizeMonitorChild(window, LOWORD(lParam), HIWORD(lParam));
      } else {
        ResizeSaver(LOWORD(lParam), HIWORD(lParam));
      }
      return 0;
    case WM_DESTROY:
      if (IsFurtherChild(window)) return 0;
      if (s.timerId != 0) KillTimer(window, s.timerId);
      s.timerId = 0;
      PostQuitMessage(0);
      return 0;
    case WM_PALETTECHANGED:
      if (reinterpret_cast<HWND>(wParam) == window) return 0;
      return RealizeOurPalette();
    case WM_QUERYNEWPALETTE:
      return RealizeOurPalette();
    default:
      if (ConcernsChildItself(message)) return DefWindowProcA(window, message, wParam, lParam);
      break;
  }
  HWND saver = gWin32SaverWindow.saverWindow != nullptr ? gWin32SaverWindow.saverWindow : window;
  return DefScreenSaverProc(saver, message, wParam, lParam);
}
