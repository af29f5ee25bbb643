// Our own screen-saver framework (mingw-w64's libscrnsave.a is empty): the mode letters, the
// full-screen and preview windows of class "WindowsScreenSaverClass", close on input and the
// message loop. The saver supplies ScreenSaverProc and RegisterDialogClasses.
#pragma once

#ifndef _WIN32
#error "host/win32/screen_saver_framework.h is for the Windows program only"
#endif

#include "host/win32/windows_api.h"

constexpr const char* kFrameworkClassName = "WindowsScreenSaverClass";
constexpr int kFrameworkIconId = 100;
constexpr int kMotionThreshold = 4;  // pixels, |dx| + |dy|

// Where the pointer was when the last mouse movement arrived.
struct CloseOnInputState {
  bool hasLastPosition = false;
  POINT last = {0, 0};
};

struct ScreenSaverFramework {
  HINSTANCE instance = nullptr;
  HWND window = nullptr;     // the full-screen popup or the preview child
  bool previewMode = false;  // then input never closes the saver
  CloseOnInputState input;
  // Message boxes of ours on screen (the mouse's failures, error reports). The activation such a
  // box takes from the saver window is no loss of it: the saver stays until the box is read.
  int boxesShowing = 0;
};

extern ScreenSaverFramework gFramework;

// Supplied by the saver.
LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI RegisterDialogClasses(HINSTANCE instance);  // registers nothing, returns TRUE

// Outside preview mode: hides the cursor and posts WM_CLOSE to window on the input that ends
// the saver (MessageClosesSaver); swallows the request to start a screen saver. Everything
// else, and everything in preview mode, gets DefWindowProcA.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The close-on-input rule: a key or system-key press; the left, right or middle button; a
// movement of more than 4 pixels from the pointer's position at the previous movement (the
// first movement only records it); the loss of activation (WM_ACTIVATEAPP, WM_ACTIVATE,
// WM_NCACTIVATE); a suspend notice (WM_POWERBROADCAST). cursor is in screen coordinates.
bool MessageClosesSaver(CloseOnInputState* state, UINT message, WPARAM wParam, POINT cursor);

// Runs the mode named by the command line (after the program's name) and returns the process's
// exit code: the message loop's quit code, 1 when the window cannot be made, -1 for a bad mode,
// a preview handle that is no window, or the password dialog (only the 95 family had one).
int RunScreenSaver(HINSTANCE instance, const char* commandLine);
