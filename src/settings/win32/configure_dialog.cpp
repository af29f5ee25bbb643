#include "settings/win32/configure_dialog.h"

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/bitmap_scale.h"
#include "common/platform.h"
#include "common/win32/dib_section.h"
#include "rain/win32/bitmap_resources.h"

namespace {

constexpr int kSwatchIds[] = {kDialogNormalColour, kDialogHighlightColour, kDialogBackgroundColour};
constexpr int kBitmapWidth = 557;  // bitmap 104; 1104 is twice as large
constexpr int kBitmapHeight = 480;
// A window within this many pixels of a bitmap's size shows it unscaled: dialog units round
// to whole pixels, and a 1-pixel rescale would blur the whole picture.
constexpr int kExactSlack = 2;
// A painted label's ink: its red channel (the labels are white-green; the rules, the outline and
// the black around them have no red).
constexpr uint8_t kInkRed = 40;

// Where template 2003 puts the monitor choice, in dialog units.
struct MonitorChoicePlace {
  int id;
  DialogRect rect;
};
constexpr MonitorChoicePlace kMonitorChoicePlaces[] = {
    {kDialogMonitorEach, {249, 1, 9, 8}},
    {kDialogMonitorSpan, {249, 9, 9, 8}},
    {kDialogMonitorPrimary, {249, 17, 9, 8}},
    {kDialogOverlaysEverywhere, {258, 28, 8, 8}},
};

bool IsSwatch(int id) {
  return std::find(std::begin(kSwatchIds), std::end(kSwatchIds), id) != std::end(kSwatchIds);
}

// True when the window should show where the keyboard focus is: Windows hides the marks from
// mouse users until the keyboard is used.
bool ShowsFocusMarks(HWND control) {
  return (SendMessageA(control, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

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
  void SetChoices(int id, const std::vector<std::string>& labels, int selected) override {
    SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0);
    for (const std::string& label : labels) {
      SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    }
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  }
  int GetChoice(int id) override {
    return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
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
  void ShowFolderNote(const std::string& note) override {
    // Made only when there is something to say, so the dialog looks as drawn while the folder
    // is fine: a line of the labels' colour over the black right of "Picture folder".
    if (folderNote == nullptr && note.empty()) return;
    if (folderNote == nullptr) {
      HWND button = GetDlgItem(dialog, kDialogPictureFolder);
      RECT place;
      GetWindowRect(button, &place);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
      RECT line = {0, 0, 0, 9};
      MapDialogRect(dialog, &line);
      const int width = place.right - place.left;
      folderNote = CreateWindowExA(
          0, "STATIC", "", WS_CHILD | SS_RIGHT | SS_NOPREFIX, place.left + width / 3,
          place.top - line.bottom, width - width / 3, line.bottom, dialog,
          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFolderNoteId)), instance, nullptr);
      if (folderNote == nullptr) return;
      SendMessageA(folderNote, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), FALSE);
      SetWindowPos(folderNote, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    SetWindowTextA(folderNote, note.c_str());
    ShowWindow(folderNote, note.empty() ? SW_HIDE : SW_SHOWNA);
  }
  void RepaintSwatches() override { PaintColorSwatches(dialog); }
  void OpenReadMe() override {
    ShellExecuteA(nullptr, "open", kReadMeDocument, nullptr, nullptr, SW_SHOWNORMAL);
  }
  void EndDialog(int result) override { ::EndDialog(dialog, result); }

  HWND dialog = nullptr;
  HINSTANCE instance = nullptr;
  HWND folderNote = nullptr;  // the folder's note, once there was one
  CHOOSECOLORA choosers[3] = {};
  COLORREF customColours[3][16] = {};
};

// The label of a check box or radio button, which the background picture paints beside it. Its
// focus mark and its disabled look are drawn into the picture, since the control has no text.
struct PaintedLabel {
  int id = 0;
  RECT ink = {};         // client pixels
  bool focused = false;  // what the picture shows now
  bool disabled = false;
};

// The open dialog: one per process.
struct ConfigDialogWindow {
  HWND window = nullptr;
  Win32DialogUi ui;
  ConfigDialog logic;
  HBITMAP background = nullptr;       // the picture of 1014, made for the window's size
  uint8_t* backgroundBits = nullptr;  // its pixels: blue, green, red, 0; top row first
  int backgroundWidth = 0;
  int backgroundHeight = 0;
  std::vector<uint8_t> plainBackground;  // the same without focus marks and greyed labels
  std::vector<PaintedLabel> labels;
  HWND spaceDownOn = nullptr;  // the swatch that took a Space press and waits for its release
};

ConfigDialogWindow gConfigDialog;

// The background for a client area of width x height: bitmap 104 as it is when the window
// has its size at 96 dpi, else bitmap 1104 scaled to the window by area averaging.
HBITMAP MakeBackground(HINSTANCE instance, int width, int height, uint8_t** pixels) {
  ModuleBitmapResources resources(instance);
  BitmapPixels picture;
  const bool exact = std::abs(width - kBitmapWidth) <= kExactSlack &&
                     std::abs(height - kBitmapHeight) <= kExactSlack;
  // Any other size is drawn from the large picture: scaling down keeps the labels sharp.
  if (!resources.ReadBitmap(exact ? kDialogBitmapId : kDialogBitmap2xId, &picture)) return nullptr;
  if (!exact && !ScaleBitmapArea(picture, width, height, &picture)) return nullptr;

  void* bits = nullptr;
  HBITMAP bitmap = CreateTopDownDibSection(nullptr, width, height, &bits);
  if (bitmap == nullptr) return nullptr;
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
  *pixels = out;
  return bitmap;
}

bool InkAt(const ConfigDialogWindow& d, int x, int y) {
  return d.plainBackground[(static_cast<size_t>(y) * d.backgroundWidth + x) * 4 + 2] > kInkRed;
}
bool ColumnHasInk(const ConfigDialogWindow& d, int x, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    if (InkAt(d, x, y)) return true;
  }
  return false;
}
bool RowHasInk(const ConfigDialogWindow& d, int y, int left, int right) {
  for (int x = left; x < right; ++x) {
    if (InkAt(d, x, y)) return true;
  }
  return false;
}

// The ink of the label painted right of box (client pixels), up to the column `right`: the
// columns with ink beside the box until a blank stretch as wide as the box is tall, then the
// rows that touch them, grown until neither changes (a label may have two lines). Empty when
// nothing is painted there. Read from the picture so that it holds at every size it is drawn.
RECT FindPaintedLabel(const ConfigDialogWindow& d, const RECT& box, int right) {
  const int gap = box.bottom - box.top;
  int top = std::max(0, static_cast<int>(box.top));
  int bottom = std::min(d.backgroundHeight, static_cast<int>(box.bottom));
  right = std::min(right, d.backgroundWidth);
  RECT ink = {};
  for (int round = 0; round < 4 && top < bottom; ++round) {
    int first = -1, last = -1;
    for (int x = std::max(0, static_cast<int>(box.right)); x < right; ++x) {
      if (first < 0 && x - box.right > gap) break;
      if (first >= 0 && x - last > gap) break;
      if (!ColumnHasInk(d, x, top, bottom)) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) return RECT{};
    int y0 = bottom, y1 = top - 1;
    for (int y = top; y < bottom; ++y) {
      if (!RowHasInk(d, y, first, last + 1)) continue;
      y0 = std::min(y0, y);
      y1 = y;
    }
    while (y0 > 0 && RowHasInk(d, y0 - 1, first, last + 1)) --y0;
    while (y1 + 1 < d.backgroundHeight && RowHasInk(d, y1 + 1, first, last + 1)) ++y1;
    const RECT found = {first, y0, last + 1, y1 + 1};
    if (EqualRect(&found, &ink)) break;
    ink = found;
    top = y0;
    bottom = y1 + 1;
  }
  return ink;
}

RECT ChildRect(HWND dialog, HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The labels of the check boxes and radio buttons in the picture just made.
void FindPaintedLabels(HWND dialog) {
  ConfigDialogWindow& d = gConfigDialog;
  d.labels.clear();
  const std::vector<DialogControl> controls = TemplateControls();
  const size_t count = controls.size();
  for (size_t i = 0; i < count; ++i) {
    const DialogControl& c = controls[i];
    if (c.kind != DialogControlKind::CheckBox && c.kind != DialogControlKind::RadioButton) continue;
    HWND control = GetDlgItem(dialog, c.id);
    if (control == nullptr) continue;
    const RECT box = ChildRect(dialog, control);
    // The label ends before the next control along its row.
    int right = d.backgroundWidth;
    for (size_t j = 0; j < count; ++j) {
      const DialogControl& other = controls[j];
      HWND sibling = GetDlgItem(dialog, other.id);
      if (j == i || other.kind == DialogControlKind::Picture || sibling == nullptr) continue;
      const RECT place = ChildRect(dialog, sibling);
      if (place.left >= box.right && place.top < box.bottom && place.bottom > box.top) {
        right = std::min(right, static_cast<int>(place.left));
      }
    }
    PaintedLabel label;
    label.id = c.id;
    label.ink = FindPaintedLabel(d, box, right);
    if (!IsRectEmpty(&label.ink)) d.labels.push_back(label);
  }
}

// Where a label's focus mark goes: around its ink, as a check box's own text would have it.
RECT FocusMarkOf(const PaintedLabel& label) {
  RECT mark = label.ink;
  InflateRect(&mark, 2, 1);
  return mark;
}

// Draws into the picture what each label should show (the focus mark when its control has the
// focus and the marks are not hidden; grey text when its control is disabled) and has the
// picture control repaint the labels that changed. The rest of the picture stays as it was made.
void ShowLabelStates(HWND dialog) {
  ConfigDialogWindow& d = gConfigDialog;
  if (d.backgroundBits == nullptr || d.window != dialog) return;
  HWND focus = GetFocus();
  std::vector<RECT> changed;
  for (PaintedLabel& label : d.labels) {
    HWND control = GetDlgItem(dialog, label.id);
    const bool disabled = !IsWindowEnabled(control);
    const bool focused = control == focus && ShowsFocusMarks(control);
    if (disabled == label.disabled && focused == label.focused) continue;
    label.disabled = disabled;
    label.focused = focused;
    changed.push_back(FocusMarkOf(label));
  }
  if (changed.empty()) return;

  // Every label anew from the plain picture, so that neighbouring marks cannot wipe each other.
  const int stride = d.backgroundWidth * 4;
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  for (const PaintedLabel& label : d.labels) {
    RECT area = FocusMarkOf(label);
    const RECT whole = {0, 0, d.backgroundWidth, d.backgroundHeight};
    IntersectRect(&area, &area, &whole);
    for (int y = area.top; y < area.bottom; ++y) {
      const size_t start = static_cast<size_t>(y) * stride + area.left * 4;
      std::memcpy(d.backgroundBits + start, d.plainBackground.data() + start,
                  static_cast<size_t>(area.right - area.left) * 4);
    }
    if (!label.disabled) continue;
    // The painted text in grey: each pixel keeps its coverage and takes the grey-text colour.
    for (int y = label.ink.top; y < label.ink.bottom; ++y) {
      for (int x = label.ink.left; x < label.ink.right; ++x) {
        uint8_t* pixel = d.backgroundBits + static_cast<size_t>(y) * stride + x * 4;
        const int level = std::max({pixel[0], pixel[1], pixel[2]});
        pixel[0] = static_cast<uint8_t>(GetBValue(grey) * level / 255);
        pixel[1] = static_cast<uint8_t>(GetGValue(grey) * level / 255);
        pixel[2] = static_cast<uint8_t>(GetRValue(grey) * level / 255);
      }
    }
  }
  GdiFlush();
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = memory != nullptr ? SelectObject(memory, d.background) : nullptr;
  if (previous != nullptr) {
    for (const PaintedLabel& label : d.labels) {
      if (!label.focused) continue;
      const RECT mark = FocusMarkOf(label);
      DrawFocusRect(memory, &mark);
    }
    SelectObject(memory, previous);
  }
  if (memory != nullptr) DeleteDC(memory);
  GdiFlush();
  HWND picture = GetDlgItem(dialog, kDialogBackground);
  for (const RECT& area : changed) InvalidateRect(picture, &area, FALSE);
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
  uint8_t* pixels = nullptr;
  HBITMAP background = MakeBackground(instance, client.right, client.bottom, &pixels);
  if (background == nullptr || pixels == nullptr) {
    if (background != nullptr) DeleteObject(background);
    return;  // keep what it shows
  }
  ConfigDialogWindow& dialog = gConfigDialog;
  dialog.background = background;
  dialog.backgroundBits = pixels;
  dialog.backgroundWidth = client.right;
  dialog.backgroundHeight = client.bottom;
  dialog.plainBackground.assign(pixels,
                                pixels + static_cast<size_t>(client.right) * client.bottom * 4);
  FindPaintedLabels(window);
  ShowLabelStates(window);  // before the control shows the picture
  HBITMAP previous = reinterpret_cast<HBITMAP>(
      SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(background)));
  if (previous != nullptr && previous != background) DeleteObject(previous);
  // The picture control sizes itself to its image; keep it on the whole surface.
  SetWindowPos(picture, HWND_BOTTOM, 0, 0, client.right, client.bottom, SWP_NOACTIVATE);
}

void MarkFocusAndState(HWND dialog);

void StartDialog(HWND window) {
  gConfigDialog.window = window;
  gConfigDialog.ui.dialog = window;
  gConfigDialog.ui.folderNote = nullptr;
  gConfigDialog.ui.instance =
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  gConfigDialog.logic = ConfigDialog{};
  gConfigDialog.logic.ui = &gConfigDialog.ui;
  // The custom glyphs are at most as many characters as the store keeps.
  SendDlgItemMessageA(window, kDialogGlyphText, EM_LIMITTEXT, kGlyphTextMaxLength, 0);
  // The most minutes there are (1440) have four digits.
  SendDlgItemMessageA(window, kDialogBlankAfter, EM_LIMITTEXT, 4, 0);
  StartConfigDialog(&gConfigDialog.logic);
  ShapeDialog(window);
  MarkFocusAndState(window);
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
  gConfigDialog.backgroundBits = nullptr;
  gConfigDialog.plainBackground.clear();
  gConfigDialog.labels.clear();
  gConfigDialog.spaceDownOn = nullptr;
  gConfigDialog.window = nullptr;
}

void OpenSwatch(HWND swatch) {
  SendMessageA(GetParent(swatch), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(swatch), BN_CLICKED),
               reinterpret_cast<LPARAM>(swatch));
}

// The window procedure put in front of the check boxes', the radio buttons' and the swatches'
// own (kept in each one's user data). The labels' and the swatches' marks follow the focus, the
// enabling and the keyboard cues; a swatch opens its colour chooser on Enter, or on the release
// of Space, as a push button would, instead of the dialog taking Enter for Save.
LRESULT CALLBACK MarkedControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC own = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(control, GWLP_USERDATA));
  const bool swatch = IsSwatch(GetDlgCtrlID(control));
  if (swatch) {
    switch (message) {
      case WM_GETDLGCODE: {
        const MSG* key = reinterpret_cast<const MSG*>(lParam);
        const LRESULT code = CallWindowProcA(own, control, message, wParam, lParam);
        if (key != nullptr && key->message == WM_KEYDOWN &&
            (key->wParam == VK_RETURN || key->wParam == VK_SPACE)) {
          return code | DLGC_WANTMESSAGE;
        }
        return code;
      }
      case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
          OpenSwatch(control);
          return 0;
        }
        if (wParam == VK_SPACE) {
          if ((lParam & (1 << 30)) == 0) gConfigDialog.spaceDownOn = control;  // not a repeat
          return 0;
        }
        break;
      case WM_KEYUP:
        if (wParam == VK_SPACE && gConfigDialog.spaceDownOn == control) {
          gConfigDialog.spaceDownOn = nullptr;
          OpenSwatch(control);
          return 0;
        }
        break;
      case WM_KILLFOCUS:
        if (gConfigDialog.spaceDownOn == control) gConfigDialog.spaceDownOn = nullptr;
        break;
      default:
        break;
    }
  }
  const LRESULT result = CallWindowProcA(own, control, message, wParam, lParam);
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_UPDATEUISTATE:
      if (swatch) {
        PaintColorSwatches(GetParent(control));
      } else {
        ShowLabelStates(GetParent(control));
      }
      break;
    default:
      break;
  }
  return result;
}

// Gives the check boxes, the radio buttons and the swatches their marks (see MarkedControlProc).
void MarkFocusAndState(HWND dialog) {
  for (const DialogControl& c : TemplateControls()) {
    if (c.kind != DialogControlKind::CheckBox && c.kind != DialogControlKind::RadioButton &&
        c.kind != DialogControlKind::ColourSwatch) {
      continue;
    }
    HWND control = GetDlgItem(dialog, c.id);
    if (control == nullptr) continue;
    const LONG_PTR own = GetWindowLongPtrA(control, GWLP_WNDPROC);
    SetWindowLongPtrA(control, GWLP_USERDATA, own);
    SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MarkedControlProc));
  }
}

// Draws the button's own box (DrawFrameControl) into a fresh 32-bit bitmap of width x height
// at box, on black; null when it cannot. The caller deletes the bitmap.
HBITMAP DrawBoxInBitmap(HDC like, int width, int height, RECT box, UINT flags, uint8_t** pixels) {
  void* bits = nullptr;
  HBITMAP bitmap = CreateTopDownDibSection(like, width, height, &bits);
  HDC memory = CreateCompatibleDC(like);
  if (bitmap == nullptr || memory == nullptr) {
    if (memory != nullptr) DeleteDC(memory);
    if (bitmap != nullptr) DeleteObject(bitmap);
    return nullptr;
  }
  HGDIOBJ previous = SelectObject(memory, bitmap);
  const RECT all = {0, 0, width, height};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DrawFrameControl(memory, &box, DFC_BUTTON, flags);
  SelectObject(memory, previous);
  DeleteDC(memory);
  GdiFlush();
  *pixels = static_cast<uint8_t*>(bits);
  return bitmap;
}

int ColourDistance(const uint8_t* a, const uint8_t* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// A disabled check box or radio button on the black surface: the outline and the check mark of
// the button's own box in grey text on black, without its white, which on this surface reads as
// enabled. The outline is where the box differs from its fill, the mark where the checked box
// differs from the unchecked one. Drawn whole each time, so that every paint looks the same.
void DrawDisabledBox(const NMCUSTOMDRAW& draw) {
  HWND control = draw.hdr.hwndFrom;
  const int width = draw.rc.right - draw.rc.left;
  const int height = draw.rc.bottom - draw.rc.top;
  if (width <= 0 || height <= 0) return;
  // The box's size as the button draws it: 13 pixels at 96 dpi, in proportion above.
  const int side =
      std::min({width, height, MulDiv(12, GetDeviceCaps(draw.hdc, LOGPIXELSY), 96) + 1});
  const RECT box = {0, (height - side) / 2, side, (height - side) / 2 + side};
  const LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
  const UINT flags = ((type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON) ? DFCS_BUTTONRADIO
                                                                             : DFCS_BUTTONCHECK) |
                     DFCS_FLAT;
  const bool checked = SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;

  uint8_t* plain = nullptr;
  uint8_t* marked = nullptr;
  HBITMAP plainBox = DrawBoxInBitmap(draw.hdc, width, height, box, flags, &plain);
  HBITMAP markedBox =
      checked ? DrawBoxInBitmap(draw.hdc, width, height, box, flags | DFCS_CHECKED, &marked)
              : nullptr;
  if (plainBox != nullptr && (!checked || markedBox != nullptr)) {
    constexpr int kLine = 40;  // a difference this large is a line, not shading
    const uint8_t* fill =
        plain + (static_cast<size_t>(box.top + side / 2) * width + box.left + side / 2) * 4;
    const uint8_t fillColour[3] = {fill[0], fill[1], fill[2]};
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    // The result goes into the plain box's bitmap, pixel by pixel after reading it.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t at = (static_cast<size_t>(y) * width + x) * 4;
        const bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        const bool line = inBox && (ColourDistance(plain + at, fillColour) > kLine ||
                                    (checked && ColourDistance(marked + at, plain + at) > kLine));
        plain[at + 0] = line ? GetBValue(grey) : 0;
        plain[at + 1] = line ? GetGValue(grey) : 0;
        plain[at + 2] = line ? GetRValue(grey) : 0;
      }
    }
    HDC memory = CreateCompatibleDC(draw.hdc);
    if (memory != nullptr) {
      HGDIOBJ previous = SelectObject(memory, plainBox);
      BitBlt(draw.hdc, draw.rc.left, draw.rc.top, width, height, memory, 0, 0, SRCCOPY);
      SelectObject(memory, previous);
      DeleteDC(memory);
    }
  }
  if (markedBox != nullptr) DeleteObject(markedBox);
  if (plainBox != nullptr) DeleteObject(plainBox);
}

// The check boxes' and radio buttons' custom drawing: a disabled one is drawn by
// DrawDisabledBox, everything else as the button draws itself.
LRESULT CustomDrawControl(const NMCUSTOMDRAW& draw) {
  const DialogControl* entry = FindDialogControl(static_cast<int>(draw.hdr.idFrom));
  const bool box = entry != nullptr && (entry->kind == DialogControlKind::CheckBox ||
                                        entry->kind == DialogControlKind::RadioButton);
  if (!box || draw.dwDrawStage != CDDS_PREPAINT || (draw.uItemState & CDIS_DISABLED) == 0) {
    return CDRF_DODEFAULT;
  }
  DrawDisabledBox(draw);
  return CDRF_SKIPDEFAULT;
}

bool IsButtonControl(HWND control) {
  char className[16];
  return GetClassNameA(control, className, sizeof(className)) > 0 &&
         lstrcmpiA(className, "Button") == 0;
}

}  // namespace

std::vector<DialogControl> TemplateControls() {
  std::vector<DialogControl> controls;
  for (int i = 0; i < kDialogControlCount; ++i) {
    if (kDialogControls[i].id != kDialogAttemptStretch) {
      controls.push_back(kDialogControls[i]);
      continue;
    }
    for (const MonitorChoicePlace& place : kMonitorChoicePlaces) {
      DialogControl control = *FindDialogControl(place.id);
      control.rect = place.rect;
      controls.push_back(control);
    }
  }
  return controls;
}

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
      // The focus mark inside the frame, as on a push button.
      if (swatch == GetFocus() && ShowsFocusMarks(swatch)) {
        const RECT mark = {3, 3, size.right - 3, size.bottom - 3};
        DrawFocusRect(dc, &mark);
      }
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
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr || header->code != NM_CUSTOMDRAW) return FALSE;
      SetWindowLongPtrA(window, DWLP_MSGRESULT,
                        CustomDrawControl(*reinterpret_cast<const NMCUSTOMDRAW*>(lParam)));
      return TRUE;
    }
    case WM_PAINT:
      PaintColorSwatches(window);
      return FALSE;
    case WM_TIMER:
      if (wParam != kSwatchTimerId) return FALSE;
      PaintColorSwatches(window);
      return TRUE;
    case WM_COMMAND:
      // A new choice of the glyph set's list is its command.
      if (LOWORD(wParam) == kDialogGlyphSet) {
        if (HIWORD(wParam) != CBN_SELCHANGE) return TRUE;
        return DialogCommand(&gConfigDialog.logic, kDialogGlyphSet) ? TRUE : FALSE;
      }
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
      const bool valueText = (entry != nullptr && entry->kind == DialogControlKind::ValueText) ||
                             GetDlgCtrlID(control) == kFolderNoteId;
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
