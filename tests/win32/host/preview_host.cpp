// preview_host: stands in for the display settings' preview. Makes a top-level window with a
// 320x240 client area at (100, 100), starts the saver as "<saver> /p <decimal handle>", pumps
// messages for the given seconds, closes its window, and with --exit-code prints the saver's
// exit code once it has ended (or "saver still running" after 10 more seconds).
//
//   preview_host.exe <path of Sorvane3D.scr> <seconds> [--exit-code]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "print_line.h"

namespace {

constexpr int kClientWidth = 320;
constexpr int kClientHeight = 240;
constexpr DWORD kExitWaitMilliseconds = 10000;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeHostWindow(HINSTANCE instance) {
  WNDCLASSA windowClass;
  ZeroMemory(&windowClass, sizeof(windowClass));
  windowClass.lpfnWndProc = HostProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = "SorvanePreviewHost";
  if (!RegisterClassA(&windowClass)) return nullptr;
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  RECT frame = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&frame, style, FALSE);
  return CreateWindowExA(0, windowClass.lpszClassName, "Preview Host", style, 100, 100,
                         frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                         instance, nullptr);
}

// Messages for the given time, without busy waiting.
void PumpFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= milliseconds) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 3) {
    Print("usage: preview_host <saver> <seconds> [--exit-code]");
    return 2;
  }
  const std::string saver = __argv[1];
  const double seconds = std::atof(__argv[2]);
  const bool printExitCode = __argc > 3 && std::strcmp(__argv[3], "--exit-code") == 0;

  HWND host = MakeHostWindow(instance);
  if (host == nullptr) {
    Print("cannot make the host window");
    return 3;
  }
  const unsigned long long handle = reinterpret_cast<uintptr_t>(host);
  std::string commandLine = "\"" + saver + "\" /p " + std::to_string(handle);
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof(startup));
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process;
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    Print("cannot start " + saver);
    DestroyWindow(host);
    return 4;
  }
  Print("host window " + std::to_string(handle));

  PumpFor(static_cast<DWORD>(seconds * 1000));
  DestroyWindow(host);
  PumpFor(100);

  int result = 0;
  if (WaitForSingleObject(process.hProcess, kExitWaitMilliseconds) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if (printExitCode) Print("saver exit code " + std::to_string(static_cast<int>(code)));
  } else {
    Print("saver still running");
    TerminateProcess(process.hProcess, 1);
    result = 5;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}
