#include "host/win32/wine_gl_copy.h"

#include <cstring>

namespace {

// The X11 driver's escape and its first two codes, as Wine's X11 driver defines them.
constexpr int kX11DriverEscape = 6789;
constexpr int kSetDrawable = 0;
constexpr int kGetDrawable = 1;
constexpr int kIncludeInferiors = 1;  // X11's subwindow mode: draw over the child windows too

// Laid out as the driver reads them on x86-64: a 4-byte code, then 8-byte aligned X ids.
struct SetDrawableRequest {
  int32_t code;
  uint64_t drawable;
  int32_t mode;
  RECT dcRect;  // the DC's area within the drawable
};
static_assert(sizeof(SetDrawableRequest) == 40, "the X11 driver's layout");

struct GetDrawableReply {
  int32_t code;
  uint64_t drawable;
  uint64_t glDrawable;
  int32_t pixelFormat;
  unsigned char spare[32];  // later drivers may answer with more
};

}  // namespace

bool RunningUnderWine() {
  static const bool underWine = [] {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return underWine;
}

bool WineDcDrawable(HDC dc, uint64_t* drawable) {
  if (!RunningUnderWine() || dc == nullptr) return false;
  const int32_t code = kGetDrawable;
  GetDrawableReply reply;
  std::memset(&reply, 0, sizeof(reply));
  if (ExtEscape(dc, kX11DriverEscape, sizeof(code), reinterpret_cast<LPCSTR>(&code), sizeof(reply),
                reinterpret_cast<LPSTR>(&reply)) <= 0) {
    return false;
  }
  *drawable = reply.drawable;
  return true;
}

bool AimWineGlCopy(HWND child, HDC dc) {
  uint64_t current = 0;
  if (!WineDcDrawable(dc, &current) || current != 0) return false;
  HWND top = GetAncestor(child, GA_ROOT);
  if (top == nullptr || top == child) return false;
  const uint64_t topWindow = reinterpret_cast<uintptr_t>(GetPropA(top, "__wine_x11_whole_window"));
  if (topWindow == 0) return false;

  RECT topRect;
  RECT client;
  POINT origin = {0, 0};
  if (!GetWindowRect(top, &topRect) || !GetClientRect(child, &client) ||
      !ClientToScreen(child, &origin)) {
    return false;
  }
  SetDrawableRequest request;
  std::memset(&request, 0, sizeof(request));
  request.code = kSetDrawable;
  request.drawable = topWindow;
  request.mode = kIncludeInferiors;
  request.dcRect.left = origin.x - topRect.left;
  request.dcRect.top = origin.y - topRect.top;
  request.dcRect.right = request.dcRect.left + client.right;
  request.dcRect.bottom = request.dcRect.top + client.bottom;
  return ExtEscape(dc, kX11DriverEscape, sizeof(request), reinterpret_cast<LPCSTR>(&request), 0,
                   nullptr) > 0;
}
