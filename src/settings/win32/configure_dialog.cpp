#include "settings/win32/configure_dialog.h"

#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windowsx.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/bitmap_scale.h"
#include "common/platform.h"
#include "rain/win32/bitmap_resources.h"

namespace {

constexpr int kSwatchIds[] = {kDialogNormalColour, kDialogHighlightColour, kDialogBackgroundColour};
constexpr int kBitmapWidth = 557;  // bitmap 104; 1104 is twice as large
constexpr int kBitmapHeight = 480;
// A window within this many pixels of a bitmap's size shows it unscaled: dialog units round
// to whole pixels, and a 1-pixel rescale would blur the whole picture.
constexpr int kExactSlack = 2;

int SwatchSlot(int swatchId) {
  for (int i = 0; i < 3; ++i) {
    if (kSwatchIds[i] == swatchId) return i;
  }
  return 0;
}

// The toolkit side of the portable logic, over the dialog's controls.
class Win32DialogUi : public DialogFrontEnd {
 public:
  void SetCheck(int id, bool checked) override {
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
  }
  void SetScrollRange(int id, int minimum, int maximum) override {
    ::SetScrollRange(GetDlgItem(dialog, id), SB_CTL, minimum, maximum, FALSE);
  }
  void SetScrollPosition(int id, int position) override {
    SetScrollPos(GetDlgItem(dialog, id), SB_CTL, position, TRUE);
  }
  void SetText(int id, const std::string& text) override {
    SetDlgItemTextA(dialog, id, text.c_str());
  }
  std::string GetText(int id) override {
    HWND control = GetDlgItem(dialog, id);
    const int length = GetWindowTextLengthA(control);
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    const int got = GetWindowTextA(control, buffer.data(), length + 1);
    return std::string(buffer.data(), got > 0 ? static_cast<size_t>(got) : 0);
  }
  void Enable(int id, bool enabled) override { EnableWindow(GetDlgItem(dialog, id), enabled); }
  void ShowMessage(const char* caption, const char* text) override {
    gPlatform.ui->ShowMessage(MessageSource::Program, caption, text, MessageIcon::Error);
  }
  bool ChooseColour(const ColourChooserRecord& record, Rgb* chosen) override {
    const int slot = SwatchSlot(record.swatchId);
    for (int i = 0; i < 16; ++i) {
      customColours[slot][i] = RGB(record.custom[i].r, record.custom[i].g, record.custom[i].b);
    }
    CHOOSECOLORA& chooser = choosers[slot];
    ZeroMemory(&chooser, sizeof(chooser));
    chooser.lStructSize = sizeof(chooser);
    chooser.hwndOwner = dialog;
    chooser.hInstance = reinterpret_cast<HWND>(instance);
    chooser.rgbResult = RGB(record.initial.r, record.initial.g, record.initial.b);
    chooser.lpCustColors = customColours[slot];
    chooser.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorA(&chooser)) return false;
    *chosen = Rgb{GetRValue(chooser.rgbResult), GetGValue(chooser.rgbResult),
                  GetBValue(chooser.rgbResult)};
    return true;
  }
  bool BrowseFolder(std::string* folder) override {
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || allocator == nullptr) return false;
    BROWSEINFOA info;
    ZeroMemory(&info, sizeof(info));
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    // The browser has no owner; the dialog takes no clicks meanwhile, so that a second browse
    // or a confirm cannot start inside this one.
    EnableWindow(dialog, FALSE);
    LPITEMIDLIST list = SHBrowseForFolderA(&info);
    EnableWindow(dialog, TRUE);
    SetForegroundWindow(dialog);
    bool chosen = false;
    if (list != nullptr) {
      char path[MAX_PATH];
      if (SHGetPathFromIDListA(list, path) && path[0] != '\0') {
        *folder = path;
        chosen = true;
      }
      allocator->Free(list);
    }
    allocator->Release();
    return chosen;
  }
  void RepaintSwatches() override { PaintColorSwatches(dialog); }
  void OpenReadMe() override {
    ShellExecuteA(nullptr, "open", kReadMeDocument, nullptr, nullptr, SW_SHOWNORMAL);
  }
  void EndDialog(int result) override { ::EndDialog(dialog, result); }

  HWND dialog = nullptr;
  HINSTANCE instance = nullptr;
  CHOOSECOLORA choosers[3] = {};
  COLORREF customColours[3][16] = {};
};

// The open dialog: one per process.
struct ConfigDialogWindow {
  HWND window = nullptr;
  Win32DialogUi ui;
  ConfigDialog logic;
  HBITMAP background = nullptr;  // the picture of 1014, made for the window's size
};

ConfigDialogWindow gConfigDialog;

// The background for a client area of width x height: bitmap 104 as it is when the window
// has its size at 96 dpi, else bitmap 1104 scaled to the window by area averaging.
HBITMAP MakeBackground(HINSTANCE instance, int width, int height) {
  ModuleBitmapResources resources(instance);
  BitmapPixels picture;
  const bool exact = std::abs(width - kBitmapWidth) <= kExactSlack &&
                     std::abs(height - kBitmapHeight) <= kExactSlack;
  // Any other size is drawn from the large picture: scaling down keeps the labels sharp.
  if (!resources.ReadBitmap(exact ? kDialogBitmapId : kDialogBitmap2xId, &picture)) return nullptr;
  if (!exact && !ScaleBitmapArea(picture, width, height, &picture)) return nullptr;

  BITMAPINFO info;
  ZeroMemory(&info, sizeof(info));
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return bitmap;
  uint8_t* out = static_cast<uint8_t*>(bits);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* pixel = out + (static_cast<size_t>(y) * width + x) * 4;
      pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;  // past a slightly smaller picture: black
      if (x >= picture.width || y >= picture.height) continue;
      const uint8_t* in = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
      pixel[0] = in[2];
      pixel[1] = in[1];
      pixel[2] = in[0];
    }
  }
  GdiFlush();
  return bitmap;
}

// The rounded shape and the background, for the window's current size (at start and whenever
// a change of DPI resizes the dialog).
void ShapeDialog(HWND window) {
  RECT bounds;
  GetWindowRect(window, &bounds);
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  // 65 pixels at 96 dpi, in proportion on a scaled display so the artwork's corners fit.
  const int ellipse = MulDiv(kDialogCornerEllipse, width, kBitmapWidth);
  HRGN region = CreateRoundRectRgn(0, 0, width, height, ellipse, ellipse);
  if (region != nullptr && !SetWindowRgn(window, region, TRUE)) DeleteObject(region);

  RECT client;
  GetClientRect(window, &client);
  HWND picture = GetDlgItem(window, kDialogBackground);
  SetWindowPos(picture, HWND_BOTTOM, 0, 0, client.right, client.bottom, SWP_NOACTIVATE);
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  HBITMAP background = MakeBackground(instance, client.right, client.bottom);
  if (background == nullptr) return;  // keep what it shows
  HBITMAP previous = reinterpret_cast<HBITMAP>(
      SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(background)));
  if (previous != nullptr && previous != background) DeleteObject(previous);
  gConfigDialog.background = background;
  // The picture control sizes itself to its image; keep it on the whole surface.
  SetWindowPos(picture, HWND_BOTTOM, 0, 0, client.right, client.bottom, SWP_NOACTIVATE);
}

void StartDialog(HWND window) {
  gConfigDialog.window = window;
  gConfigDialog.ui.dialog = window;
  gConfigDialog.ui.instance =
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  gConfigDialog.logic = ConfigDialog{};
  gConfigDialog.logic.ui = &gConfigDialog.ui;
  StartConfigDialog(&gConfigDialog.logic);
  ShapeDialog(window);
  SetTimer(window, kSwatchTimerId, kSwatchRepaintMs, nullptr);
}

void EndOfDialog(HWND window) {
  KillTimer(window, kSwatchTimerId);
  HBITMAP shown = reinterpret_cast<HBITMAP>(
      SendDlgItemMessageA(window, kDialogBackground, STM_SETIMAGE, IMAGE_BITMAP, 0));
  if (shown != nullptr) DeleteObject(shown);
  if (gConfigDialog.background != nullptr && gConfigDialog.background != shown) {
    DeleteObject(gConfigDialog.background);
  }
  gConfigDialog.background = nullptr;
  gConfigDialog.window = nullptr;
}

bool IsButtonControl(HWND control) {
  char className[16];
  return GetClassNameA(control, className, sizeof(className)) > 0 &&
         lstrcmpiA(className, "Button") == 0;
}

}  // namespace

ScrollCode ScrollCodeFromWin32(WORD code) {
  switch (code) {
    case SB_LINELEFT:
      return ScrollCode::LineLeft;
    case SB_LINERIGHT:
      return ScrollCode::LineRight;
    case SB_PAGELEFT:
      return ScrollCode::PageLeft;
    case SB_PAGERIGHT:
      return ScrollCode::PageRight;
    case SB_THUMBPOSITION:
      return ScrollCode::ThumbPosition;
    case SB_THUMBTRACK:
      return ScrollCode::ThumbTrack;
    case SB_LEFT:
      return ScrollCode::LeftEnd;
    case SB_RIGHT:
      return ScrollCode::RightEnd;
    case SB_ENDSCROLL:
      return ScrollCode::EndScroll;
    default:
      return ScrollCode::Other;
  }
}

void PaintColorSwatches(HWND dialog) {
  for (int id : kSwatchIds) {
    HWND swatch = GetDlgItem(dialog, id);
    if (swatch == nullptr) continue;
    const Rgb colour = SwatchColour(*gConfigDialog.logic.settings, id);
    HBRUSH brush = CreateSolidBrush(RGB(colour.r, colour.g, colour.b));
    RECT size;
    GetClientRect(swatch, &size);
    HDC dc = GetDC(swatch);
    if (dc != nullptr && brush != nullptr) {
      const RECT inside = {1, 1, size.right - 1, size.bottom - 1};
      FillRect(dc, &inside, brush);
    }
    if (dc != nullptr) ReleaseDC(swatch, dc);
    if (brush != nullptr) DeleteObject(brush);
  }
}

INT_PTR CALLBACK ScreenSaverConfigureDialog(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      StartDialog(window);
      return TRUE;
    case WM_PAINT:
      PaintColorSwatches(window);
      return FALSE;
    case WM_TIMER:
      if (wParam != kSwatchTimerId) return FALSE;
      PaintColorSwatches(window);
      return TRUE;
    case WM_COMMAND:
      // Clicks only: the swatches also report double clicks, which must not open the
      // chooser a second time.
      if (HIWORD(wParam) != BN_CLICKED) return TRUE;
      return DialogCommand(&gConfigDialog.logic, LOWORD(wParam)) ? TRUE : FALSE;
    case WM_HSCROLL: {
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      return StepScrollSetting(&gConfigDialog.logic, id, ScrollCodeFromWin32(LOWORD(wParam)),
                               static_cast<int16_t>(HIWORD(wParam)))
                 ? TRUE
                 : FALSE;
    }
    case WM_LBUTTONDOWN: {
      // A press on the picture reaches the dialog (static controls let it through): move the
      // window as if its caption had been pressed, from the same point on the screen.
      POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(window, &point);
      PostMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
      return TRUE;
    }
    case WM_SIZE:
      if (gConfigDialog.window == window) ShapeDialog(window);
      return FALSE;
    case WM_HELP:
      DialogCommand(&gConfigDialog.logic, kDialogReadMe);
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      // Check boxes, radio buttons and the value texts sit on the black of the picture, the
      // texts in the colour of the painted labels.
      HWND control = reinterpret_cast<HWND>(lParam);
      const DialogControl* entry = FindDialogControl(GetDlgCtrlID(control));
      const bool valueText = entry != nullptr && entry->kind == DialogControlKind::ValueText;
      if (!valueText && !IsButtonControl(control)) return FALSE;
      SetBkColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
      SetTextColor(reinterpret_cast<HDC>(wParam), RGB(200, 255, 210));
      return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
    }
    case WM_DESTROY:
      if (gConfigDialog.window == window) EndOfDialog(window);
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR RunConfigureDialog(HINSTANCE instance, HWND owner) {
  // The folder browser wants COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(kDialogTemplateId), owner,
                                         ScreenSaverConfigureDialog, 0);
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}
