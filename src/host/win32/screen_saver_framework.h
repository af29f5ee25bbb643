// Our own screen-saver framework (mingw-w64's libscrnsave.a is empty): the mode letters, the
// full-screen and preview windows of class "WindowsScreenSaverClass", close on input and the
// message loop. The saver supplies ScreenSaverProc and RegisterDialogClasses.
#pragma once

#ifndef _WIN32
#error "host/win32/screen_saver_framework.h is for the Windows program only"
#endif

#include "common/resource_ids.h"
#include "common/win32/windows_api.h"
#include "host/close_on_input.h"

constexpr const char* kFrameworkClassName = "WindowsScreenSaverClass";

// The pointer in the close-on-input rule's units: pixels at 96 dpi, so that its 4-pixel threshold
// is the same distance on a monitor scaled to 200 % as at 100 %. Each movement is scaled by the
// DPI of the monitor it ends on; at 96 dpi the positions are the screen's.
struct PointerScale {
  bool started = false;
  POINT lastScreen = {0, 0};
  double ruleX = 0.0, ruleY = 0.0;
};
// The rule's position for the pointer now at screen (screen pixels) on a monitor of dpi.
POINT RulePointerPosition(PointerScale* scale, POINT screen, UINT dpi);

struct ScreenSaverFramework {
  HINSTANCE instance = nullptr;
  HWND window = nullptr;     // the full-screen popup or the preview child
  bool previewMode = false;  // then input never closes the saver
  CloseOnInput input;
  PointerScale pointer;
  // Message boxes of ours on screen (the mouse's failures, error reports). The activation such a
  // box takes from the saver window is no loss of it: the saver stays until the box is read.
  int boxesShowing = 0;
};

extern ScreenSaverFramework gFramework;

// Supplied by the saver.
LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI RegisterDialogClasses(HINSTANCE instance);  // registers nothing, returns TRUE

// Outside preview mode: hides the cursor and posts WM_CLOSE to window on the input that ends
// the saver (MessageClosesSaver, with the run's "Mouse Control"); swallows the request to start
// a screen saver. Everything else, and everything in preview mode, gets DefWindowProcA.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The messages the close-on-input rule (host/close_on_input.h) judges: WM_KEYDOWN and
// WM_SYSKEYDOWN are keys; WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN the three buttons;
// WM_MOUSEMOVE a movement to cursor (screen coordinates); WM_ACTIVATEAPP and WM_NCACTIVATE with
// FALSE and WM_ACTIVATE with WA_INACTIVE the loss of the focus; WM_POWERBROADCAST with
// PBT_APMSUSPEND or PBT_APMQUERYSUSPEND a suspend. False for every other message.
bool InputOfMessage(UINT message, WPARAM wParam, POINT cursor, InputEvent* event);
// The rule applied to a message.
bool MessageClosesSaver(CloseOnInput* state, UINT message, WPARAM wParam, POINT cursor,
                        bool mouseControl);

// Runs the mode named by the command line (after the program's name) and returns the process's
// exit code: the message loop's quit code, 1 when the window cannot be made, -1 for a bad mode,
// a preview handle that is no window, or the password dialog (only the 95 family had one); for
// the settings dialog 0, or 1 when it was cancelled after a failed save.
int RunScreenSaver(HINSTANCE instance, const char* commandLine);
