/*
 * Turns the command line into a full-screen window, a preview child inside a window given by
 * handle, or the settings dialog. Both window runs register one class, record their window and
 * mode in gFramework and stay in the same message loop until a quit arrives. Messages pass through
 * FrameworkProc to ScreenSaverProc; what reaches DefScreenSaverProc outside preview mode is judged
 * by the close-on-input rule, whose state also lives in gFramework. Input that ends the saver
 * posts WM_CLOSE, its default handling destroys the window, and WM_DESTROY posts the quit that
 * ends the loop.
 */
#include "host/win32/screen_saver_framework.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "host/saver_mode.h"
#include "host/win32/saver_window.h"
#include "host/win32/timer_resolution.h"
#include "settings/run_options.h"
#include "settings/win32/configure_dialog.h"

ScreenSaverFramework gFramework;

namespace {

// The framework's own procedure: on destruction the quit is posted before the saver's
// procedure tears down its surface.
LRESULT CALLBACK FrameworkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return ScreenSaverProc(window, message, wParam, lParam);
}

bool RegisterFrameworkClass(HINSTANCE instance) {
  WNDCLASSA windowClass;
  ZeroMemory(&windowClass, sizeof(windowClass));
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = FrameworkProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kFrameworkIconId));
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kFrameworkClassName;
  return RegisterClassA(&windowClass) != 0;
}

int RunMessageLoop() {
  MSG message;
  BOOL got;
  // GetMessageA returns 0 for WM_QUIT but -1 on failure, so a plain truth test would keep looping
  // on an error.
  while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // A quit posted while the saver window still stands (a failed texture, a monitor powering
  // down) ends the loop before its WM_DESTROY: the timer resolution is given back here too.
  RestoreTimerResolution();
  return got == 0 ? static_cast<int>(message.wParam) : kExitCreateFailed;
}

int RunFullScreen(HINSTANCE instance) {
  // One saver at a time: a second start brings the running one to the front.
  if (HWND running = FindWindowA(kFrameworkClassName, nullptr)) {
    SetForegroundWindow(running);
    return kExitOk;
  }
  if (!RegisterFrameworkClass(instance)) return kExitCreateFailed;
  // Set before CreateWindowExA, because the window already receives messages while it is being
  // created and DefScreenSaverProc reads the mode.
  gFramework.previewMode = false;
  // The corner may be negative, when a monitor lies left of or above the primary one; only the
  // size can show that the metrics failed.
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (width <= 0 || height <= 0) {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
  }
  // Stays null during WM_CREATE, since the assignment waits for CreateWindowExA to return;
  // handlers must use their own window argument until then.
  gFramework.window =
      CreateWindowExA(WS_EX_TOPMOST, kFrameworkClassName, "Screen Saver", WS_POPUP | WS_VISIBLE, x,
                      y, width, height, nullptr, nullptr, instance, nullptr);
  if (gFramework.window == nullptr) return kExitCreateFailed;
  SetForegroundWindow(gFramework.window);
  return RunMessageLoop();
}

int RunPreview(HINSTANCE instance, const SaverCommand& command) {
  HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(command.window));
  // The handle is just a number from the command line, so it has to name an existing window before
  // anything is registered or created.
  if (!command.hasWindow || parent == nullptr || !IsWindow(parent)) return kExitBadMode;
  if (!RegisterFrameworkClass(instance)) return kExitCreateFailed;
  gFramework.previewMode = true;
  RECT client;
  GetClientRect(parent, &client);
  gFramework.window = CreateWindowExA(0, kFrameworkClassName, "Preview", WS_CHILD | WS_VISIBLE, 0,
                                      0, client.right - client.left, client.bottom - client.top,
                                      parent, nullptr, instance, nullptr);
  if (gFramework.window == nullptr) return kExitCreateFailed;
  return RunMessageLoop();
}

// The settings dialog, owned by the window whose handle follows "/c:", else by the foreground
// window; with no command line at all it has no owner.
int RunConfigure(HINSTANCE instance, const SaverCommand& command) {
  HWND owner = nullptr;
  if (command.owner == DialogOwner::Foreground) {
    owner = GetForegroundWindow();
  } else if (command.owner == DialogOwner::Given) {
    owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(command.window));
    if (!IsWindow(owner)) owner = nullptr;
  }
  if (!RegisterDialogClasses(instance)) return kExitOk;
  return ConfigDialogExitStatus(static_cast<int>(RunConfigureDialog(instance, owner)));
}

bool IsSuspendNotice(WPARAM event) {
  return event == PBT_APMSUSPEND || event == PBT_APMQUERYSUSPEND;
}

}  // namespace

BOOL WINAPI RegisterDialogClasses(HINSTANCE) { return TRUE; }

// The result decides, not the event: focus and power messages fill *event even when the answer is
// false, and unknown messages leave it untouched.
bool InputOfMessage(UINT message, WPARAM wParam, POINT cursor, InputEvent* event) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      *event = InputEvent{InputKind::Key, 0, 0, 0};
      return true;
    case WM_LBUTTONDOWN:
      *event = InputEvent{InputKind::Button, kLeftButton, 0, 0};
      return true;
    case WM_MBUTTONDOWN:
      *event = InputEvent{InputKind::Button, kMiddleButton, 0, 0};
      return true;
    case WM_RBUTTONDOWN:
      *event = InputEvent{InputKind::Button, kRightButton, 0, 0};
      return true;
    case WM_MOUSEMOVE:
      *event =
          InputEvent{InputKind::Motion, 0, static_cast<int>(cursor.x), static_cast<int>(cursor.y)};
      return true;
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
    case WM_ACTIVATE: {
      // WM_ACTIVATE packs the minimized flag into the high word of wParam, so only the low word is
      // compared; the other two messages pass a plain BOOL.
      const bool lost = message == WM_ACTIVATE ? LOWORD(wParam) == WA_INACTIVE : wParam == FALSE;
      *event = InputEvent{InputKind::FocusLoss, 0, 0, 0};
      return lost;
    }
    case WM_POWERBROADCAST:
      *event = InputEvent{InputKind::Suspend, 0, 0, 0};
      return IsSuspendNotice(wParam);
    default:
      return false;
  }
}

bool MessageClosesSaver(CloseOnInput* state, UINT message, WPARAM wParam, POINT cursor,
                        bool mouseControl) {
  InputEvent event;
  // The short circuit keeps rejected messages, and an event never filled in, away from
  // InputEndsSaver and its state.
  return InputOfMessage(message, wParam, cursor, &event) &&
         InputEndsSaver(state, event, mouseControl);
}

POINT RulePointerPosition(PointerScale* scale, POINT screen, UINT dpi) {
  // The first call adopts the screen position as it is; a dpi of 0 starts over the same way, which
  // also avoids dividing by it.
  if (!scale->started || dpi == 0) {
    scale->started = true;
    scale->ruleX = screen.x;
    scale->ruleY = screen.y;
  } else {
    const double factor = 96.0 / dpi;
    // The sums stay fractional and only the result is rounded. At 144 dpi the factor is 2/3, so
    // three 1-pixel moves add up to 2, where rounding each move would give 3.
    scale->ruleX += (screen.x - scale->lastScreen.x) * factor;
    scale->ruleY += (screen.y - scale->lastScreen.y) * factor;
  }
  scale->lastScreen = screen;
  return POINT{static_cast<LONG>(std::lround(scale->ruleX)),
               static_cast<LONG>(std::lround(scale->ruleY))};
}

LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!gFramework.previewMode) {
    switch (message) {
      case WM_SETCURSOR:
        SetCursor(nullptr);
        // Returning here keeps DefWindowProcA from putting the class's arrow back.
        return TRUE;
      // The system uses the low four bits of wParam itself, hence the mask before the comparison.
      case WM_SYSCOMMAND:
        // Already saving the screen; the request for another saver is dropped.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
        break;
      default:
        break;
    }
    POINT cursor = {0, 0};
    if (message == WM_MOUSEMOVE && GetCursorPos(&cursor)) {
      cursor = RulePointerPosition(&gFramework.pointer, cursor, DpiAtPoint(cursor));
    }
    // WM_ACTIVATEAPP is not excused: a box of this process leaves the application active, so that
    // message means another program took over.
    const bool toOwnBox =
        gFramework.boxesShowing > 0 && (message == WM_ACTIVATE || message == WM_NCACTIVATE);
    if (!toOwnBox &&
        MessageClosesSaver(&gFramework.input, message, wParam, cursor, gRunOptions.mouseControl)) {
      // Posted rather than sent, so the current message finishes its default processing before the
      // window is destroyed.
      PostMessageA(window, WM_CLOSE, 0, 0);
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int RunScreenSaver(HINSTANCE instance, const char* commandLine) {
  gFramework.instance = instance;
  const SaverCommand command = ParseSaverCommand(commandLine);
  switch (command.mode) {
    case SaverMode::FullScreen:
      return RunFullScreen(instance);
    case SaverMode::Preview:
      return RunPreview(instance, command);
    case SaverMode::Configure:
      return RunConfigure(instance, command);
    case SaverMode::ChangePassword:  // only the 95 family asks the saver for this
    case SaverMode::Invalid:
      break;
  }
  return kExitBadMode;
}
