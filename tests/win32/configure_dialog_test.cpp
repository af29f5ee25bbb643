// The real settings dialog (template 2003 and ScreenSaverConfigureDialog) on a display, with the
// settings on a registry key of the test's own: every control where and as the table says and
// enabled by the rules, the window's shape and background, the swatches kept painted, clicks,
// scrolls and a confirm stored in the registry, and the owner of each configure command line.
// Without a display no window can be made and the tests skip; wine_dialog.sh runs them on one.
#include "settings/win32/configure_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/win32/screen_saver_framework.h"
#include "settings/config_dialog.h"
#include "settings/settings_store.h"
#include "settings/win32/registry_store.h"
#include "win32/win32_fixture.h"

namespace {

void PumpMessages(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(10);
  } while (GetTickCount() - start < milliseconds);
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof(name));
  return name;
}

class DialogWindowTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    HWND probe = MakeTestWindow("SorvaneDialogProbe", WS_POPUP, 10, 10, nullptr);
    if (probe == nullptr) GTEST_SKIP() << "no display: windows cannot be made";
    DestroyWindow(probe);
    keyPath_ = "Software\\Quillfen\\Sorvane3D-dialog-test-" + std::to_string(GetCurrentProcessId());
    store_ = std::make_unique<RegistrySettingsStore>(keyPath_);
    gPlatform.settings = store_.get();
    RegDeleteTreeA(HKEY_CURRENT_USER, keyPath_.c_str());
  }
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    PumpMessages(0);
    if (store_) RegDeleteTreeA(HKEY_CURRENT_USER, keyPath_.c_str());
    Win32Test::TearDown();
  }

  void SetDword(const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
  }
  void SetString(const char* name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
  }
  bool KeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }

  // The dialog, modeless so that the test can look at it; shown, its start-up painted.
  void Open() {
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kDialogTemplateId),
                                 nullptr, ScreenSaverConfigureDialog, 0);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
    UpdateWindow(dialog_);
    PumpMessages(100);
  }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  void Click(int id) { SendMessageA(Item(id), BM_CLICK, 0, 0); }
  void Scroll(int id, WORD code, WORD position = 0) {
    SendMessageA(dialog_, WM_HSCROLL, MAKEWPARAM(code, position),
                 reinterpret_cast<LPARAM>(Item(id)));
  }
  COLORREF PixelOf(int id, int x, int y) {
    HDC dc = GetDC(Item(id));
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(Item(id), dc);
    return colour;
  }

  // Every pixel of a control's client area, row by row.
  std::vector<COLORREF> PixelsOf(int id) {
    RECT size;
    GetClientRect(Item(id), &size);
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(Item(id));
    for (int y = 0; y < size.bottom; ++y) {
      for (int x = 0; x < size.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    }
    ReleaseDC(Item(id), dc);
    return pixels;
  }
  // The background picture's pixels as the picture control shows them: blue, green, red, 0.
  struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
    const uint8_t* At(int x, int y) const {
      return &bgra[(static_cast<size_t>(y) * width + x) * 4];
    }
  };
  Picture Background() {
    Picture picture;
    HBITMAP shown = reinterpret_cast<HBITMAP>(
        SendMessageA(Item(kDialogBackground), STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP facts;
    if (GetObjectA(shown, sizeof(facts), &facts) != static_cast<int>(sizeof(facts))) return picture;
    BITMAPINFO info;
    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = facts.bmWidth;
    info.bmiHeader.biHeight = -facts.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    picture.width = facts.bmWidth;
    picture.height = facts.bmHeight;
    picture.bgra.resize(static_cast<size_t>(facts.bmWidth) * facts.bmHeight * 4);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, shown, 0, facts.bmHeight, picture.bgra.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return picture;
  }
  // A control's place in the dialog's client area (which the picture covers).
  RECT PlaceOf(int id) {
    RECT rect;
    GetWindowRect(Item(id), &rect);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  // The smallest rectangle holding every pixel that differs between two pictures; empty when none.
  static RECT Changed(const Picture& a, const Picture& b) {
    RECT box = {a.width, a.height, 0, 0};
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        if (std::memcmp(a.At(x, y), b.At(x, y), 3) == 0) continue;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    }
    if (box.right == 0) box = RECT{};
    return box;
  }
  static bool Same(const Picture& a, const Picture& b) { return a.bgra == b.bgra; }
  void ShowFocusMarks(bool shown) {
    SendMessageA(dialog_, WM_CHANGEUISTATE, MAKEWPARAM(shown ? UIS_CLEAR : UIS_SET, UISF_HIDEFOCUS),
                 0);
    PumpMessages(0);
  }
  // A key pressed and released on the focused control, through the dialog manager as the
  // dialog's message loop would.
  void PressKey(WPARAM key) {
    for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
      MSG press = {};
      press.hwnd = GetFocus();
      press.message = message;
      press.wParam = key;
      press.lParam = message == WM_KEYDOWN ? 1 : static_cast<LPARAM>(0xC0000001u);
      if (!IsDialogMessageA(dialog_, &press)) {
        TranslateMessage(&press);
        DispatchMessageA(&press);
      }
    }
    PumpMessages(0);
  }

  HWND dialog_ = nullptr;
  std::string keyPath_;
  std::unique_ptr<RegistrySettingsStore> store_;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM found) {
  reinterpret_cast<std::map<int, HWND>*>(found)->emplace(GetDlgCtrlID(child), child);
  return TRUE;
}

TEST_F(DialogWindowTest, EveryControlIsWhereAndAsTheTableSaysAndEnabledByTheRules) {
  SetDword("2DMode", 1);
  SetDword("Show Clock", 0);
  SetDword("WantPics", 1);
  SetDword("ForwardMotion", 1);
  SetDword("GlyphSize", 33);
  SetDword("MaxFPS", 500);  // hand-edited above the range: shown as the 240 the saver uses
  Open();

  std::map<int, HWND> children;
  EnumChildWindows(dialog_, CollectChild, reinterpret_cast<LPARAM>(&children));
  EXPECT_EQ(children.size(), 48u);
  EXPECT_EQ(TemplateControls().size(), 48u);
  EXPECT_EQ(children.count(kDialogAttemptStretch), 0u);  // the monitor choice stands for it
  RECT client;
  GetClientRect(dialog_, &client);
  for (const DialogControl& c : TemplateControls()) {
    SCOPED_TRACE(c.id);
    ASSERT_EQ(children.count(c.id), 1u);
    HWND child = children[c.id];
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    const LONG type = style & 0xF;
    switch (c.kind) {
      case DialogControlKind::Picture:
        EXPECT_EQ(ClassOf(child), "Static");
        EXPECT_EQ(style & SS_TYPEMASK, SS_BITMAP);
        break;
      case DialogControlKind::DefaultButton:
        EXPECT_EQ(type, BS_DEFPUSHBUTTON);
        break;
      case DialogControlKind::PushButton:
        EXPECT_EQ(ClassOf(child), "Button");
        EXPECT_EQ(type, BS_PUSHBUTTON);
        break;
      case DialogControlKind::CheckBox:
        EXPECT_EQ(type, BS_AUTOCHECKBOX);
        EXPECT_TRUE(style & BS_FLAT);
        EXPECT_TRUE(style & WS_TABSTOP);
        break;
      case DialogControlKind::RadioButton:
        EXPECT_EQ(type, BS_AUTORADIOBUTTON);
        break;
      case DialogControlKind::TextEdit:
        EXPECT_EQ(ClassOf(child), "Edit");
        EXPECT_TRUE(style & ES_AUTOHSCROLL);
        break;
      case DialogControlKind::DigitsEdit:
        EXPECT_EQ(ClassOf(child), "Edit");
        EXPECT_TRUE(style & ES_NUMBER);
        break;
      case DialogControlKind::ScrollBar:
        EXPECT_EQ(ClassOf(child), "ScrollBar");
        EXPECT_EQ(style & SBS_VERT, 0);
        break;
      case DialogControlKind::ColourSwatch:
        EXPECT_EQ(ClassOf(child), "Static");
        EXPECT_EQ(style & SS_TYPEMASK, SS_BLACKFRAME);
        EXPECT_TRUE(style & SS_NOTIFY);
        break;
      case DialogControlKind::ValueText:
        EXPECT_EQ(ClassOf(child), "Static");
        EXPECT_EQ(style & SS_TYPEMASK, SS_RIGHT);
        break;
      case DialogControlKind::ChoiceList:
        EXPECT_EQ(ClassOf(child), "ComboBox");
        EXPECT_EQ(style & 3, CBS_DROPDOWNLIST);
        EXPECT_TRUE(style & WS_TABSTOP);
        EXPECT_EQ(SendMessageA(child, CB_GETCOUNT, 0, 0), kGlyphSetCount);
        break;
    }
    // The place: the table's dialog units on this dialog's font; the picture covers it all.
    // Position and size map separately, as the dialog manager maps them.
    RECT units = {c.rect.x, c.rect.y, c.rect.width, c.rect.height};
    MapDialogRect(dialog_, &units);
    RECT expected = {units.left, units.top, units.left + units.right, units.top + units.bottom};
    if (c.kind == DialogControlKind::Picture) expected = client;
    RECT actual;
    GetWindowRect(child, &actual);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    // A closed drop-down list is as high as its font makes it, whatever the template says.
    if (c.kind != DialogControlKind::ChoiceList) { EXPECT_EQ(actual.bottom, expected.bottom); }
    EXPECT_EQ(IsWindowEnabled(child) != FALSE, ControlEnabled(gSettings, c.enabled));
    if (c.kind == DialogControlKind::CheckBox) {
      EXPECT_EQ(IsDlgButtonChecked(dialog_, c.id) == BST_CHECKED, gSettings.*c.flag != 0);
    }
  }
  // With 2D on, these follow "2DMode"; the rest of the picture rules follow "WantPics".
  EXPECT_FALSE(IsWindowEnabled(Item(kDialogForwardSpeed)));
  EXPECT_FALSE(IsWindowEnabled(Item(kDialog12HrClock)));
  EXPECT_TRUE(IsWindowEnabled(Item(kDialogPictureScale)));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kDialog2DMode), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kDialog3DMode), BST_UNCHECKED);
  int low = 0, high = 0;
  GetScrollRange(Item(kDialogNumLines), SB_CTL, &low, &high);
  EXPECT_EQ(low, 100);
  EXPECT_EQ(high, 1500);
  EXPECT_EQ(GetScrollPos(Item(kDialogGlyphSize), SB_CTL), 33);
  GetScrollRange(Item(kDialogMaxFps), SB_CTL, &low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 240);
  EXPECT_EQ(GetScrollPos(Item(kDialogMaxFps), SB_CTL), 240);
  char text[300];
  GetDlgItemTextA(dialog_, kDialogMaxFpsValue, text, sizeof(text));
  EXPECT_STREQ(text, "240 a second");
  GetDlgItemTextA(dialog_, kDialogBatteryFpsValue, text, sizeof(text));
  EXPECT_STREQ(text, "20 a second on battery (default)");
  GetDlgItemTextA(dialog_, kDialogBlankAfter, text, sizeof(text));
  EXPECT_STREQ(text, "0");
  GetDlgItemTextA(dialog_, kDialogCountMonth, text, sizeof(text));
  EXPECT_STREQ(text, "11");
  GetDlgItemTextA(dialog_, kDialogPictureFolder, text, sizeof(text));
  EXPECT_EQ(text, gSettings.picturePath);

  // The rounded shape: the corners are cut, the middle of each edge is not.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(dialog_, region), ERROR);
  RECT window;
  GetWindowRect(dialog_, &window);
  const int w = window.right - window.left, h = window.bottom - window.top;
  EXPECT_FALSE(PtInRegion(region, 1, 1));
  EXPECT_FALSE(PtInRegion(region, w - 2, h - 2));
  EXPECT_TRUE(PtInRegion(region, w / 2, 1));
  EXPECT_TRUE(PtInRegion(region, 1, h / 2));
  DeleteObject(region);
  // The background is a picture of the window's own size, not one the control stretches.
  HBITMAP shown = reinterpret_cast<HBITMAP>(
      SendMessageA(Item(kDialogBackground), STM_GETIMAGE, IMAGE_BITMAP, 0));
  BITMAP facts;
  ASSERT_EQ(GetObjectA(shown, sizeof(facts), &facts), static_cast<int>(sizeof(facts)));
  EXPECT_EQ(facts.bmWidth, client.right);
  EXPECT_EQ(facts.bmHeight, client.bottom);
}

TEST_F(DialogWindowTest, SwatchesAreFilledAndRepaintedByTheTimer) {
  SetDword("Col1R", 10);
  SetDword("Col1G", 200);
  SetDword("Col1B", 30);
  Open();
  RECT size;
  GetClientRect(Item(kDialogNormalColour), &size);
  const int cx = size.right / 2, cy = size.bottom / 2;
  PumpMessages(600);
  EXPECT_EQ(PixelOf(kDialogNormalColour, cx, cy), RGB(10, 200, 30));
  EXPECT_EQ(PixelOf(kDialogHighlightColour, cx, cy), RGB(0, 255, 178));
  EXPECT_NE(PixelOf(kDialogNormalColour, 0, 0), RGB(10, 200, 30));  // the frame stays
  // Something draws over a swatch; within 500 ms it is filled again.
  HDC dc = GetDC(Item(kDialogNormalColour));
  FillRect(dc, &size, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(Item(kDialogNormalColour), dc);
  ASSERT_EQ(PixelOf(kDialogNormalColour, cx, cy), RGB(255, 255, 255));
  PumpMessages(700);
  EXPECT_EQ(PixelOf(kDialogNormalColour, cx, cy), RGB(10, 200, 30));
  // The default colours reach the swatch at once.
  Click(kDialogDefaultColours);
  EXPECT_EQ(PixelOf(kDialogNormalColour, cx, cy), RGB(0, 178, 0));
}

TEST_F(DialogWindowTest, ClicksAndScrollsChangeTheRecordAndConfirmStoresIt) {
  Open();
  Click(kDialogShowClock);
  EXPECT_EQ(gSettings.showClock, 1);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kDialogShowClock), BST_CHECKED);
  EXPECT_TRUE(IsWindowEnabled(Item(kDialog12HrClock)));
  Click(kDialog2DMode);
  EXPECT_EQ(gSettings.twoDMode, 1);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kDialog3DMode), BST_UNCHECKED);
  EXPECT_FALSE(IsWindowEnabled(Item(kDialogForwardSpeed)));
  Scroll(kDialogGlyphSize, SB_PAGERIGHT);
  EXPECT_EQ(gSettings.glyphSize, 30);
  EXPECT_EQ(GetScrollPos(Item(kDialogGlyphSize), SB_CTL), 30);
  Scroll(kDialogNumLines, SB_THUMBTRACK, 900);
  EXPECT_EQ(gSettings.numLines, 500);
  Scroll(kDialogNumLines, SB_THUMBPOSITION, 900);
  EXPECT_EQ(gSettings.numLines, 900);
  Scroll(kDialogPicDelay, SB_RIGHT);
  EXPECT_EQ(gSettings.picDelay, 120);
  // The frame-rate limit reads out what it is: the default, then no limit at the left end.
  char shown[64];
  GetDlgItemTextA(dialog_, kDialogMaxFpsValue, shown, sizeof(shown));
  EXPECT_STREQ(shown, "40 a second (default)");
  Scroll(kDialogMaxFps, SB_LINERIGHT);
  GetDlgItemTextA(dialog_, kDialogMaxFpsValue, shown, sizeof(shown));
  EXPECT_STREQ(shown, "41 a second");
  Scroll(kDialogMaxFps, SB_LEFT);
  EXPECT_EQ(gSettings.maxFps, 0);
  EXPECT_EQ(GetScrollPos(Item(kDialogMaxFps), SB_CTL), 0);
  GetDlgItemTextA(dialog_, kDialogMaxFpsValue, shown, sizeof(shown));
  EXPECT_STREQ(shown, "No limit");
  Scroll(kDialogBatteryFps, SB_LEFT);
  EXPECT_EQ(gSettings.batteryFps, 0);
  GetDlgItemTextA(dialog_, kDialogBatteryFpsValue, shown, sizeof(shown));
  EXPECT_STREQ(shown, "As on mains");
  GetDlgItemTextA(dialog_, kDialogMaxFpsValue, shown, sizeof(shown));
  EXPECT_STREQ(shown, "No limit");  // its own read-out only
  Click(kDialogSoftwareSavings);
  EXPECT_EQ(gSettings.softwareSavings, 0);
  // The monitor choice is a radio group of its own, beside 2D / 3D; the overlays on every
  // monitor only for each monitor its own rain.
  struct MonitorClick {
    int button;
    MonitorMode mode;
  };
  for (const MonitorClick& m : {MonitorClick{kDialogMonitorSpan, MonitorMode::Span},
                                MonitorClick{kDialogMonitorPrimary, MonitorMode::Primary},
                                MonitorClick{kDialogMonitorEach, MonitorMode::EachMonitor}}) {
    Click(m.button);
    EXPECT_EQ(ChosenMonitorMode(gSettings), m.mode) << m.button;
    for (int other : {kDialogMonitorSpan, kDialogMonitorPrimary, kDialogMonitorEach}) {
      EXPECT_EQ(IsDlgButtonChecked(dialog_, other), other == m.button ? BST_CHECKED : BST_UNCHECKED)
          << m.button << " " << other;
    }
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kDialog2DMode), BST_CHECKED) << m.button;
    EXPECT_EQ(IsWindowEnabled(Item(kDialogOverlaysEverywhere)) != FALSE,
              m.mode == MonitorMode::EachMonitor)
        << m.button;
  }
  Click(kDialogOverlaysEverywhere);
  EXPECT_EQ(gSettings.overlaysOnEveryMonitor, 1);

  // A bad month keeps the dialog open and stores nothing.
  SetDlgItemTextA(dialog_, kDialogCountMonth, "13");
  Click(kDialogConfirm);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].caption, "Error");
  EXPECT_EQ(ui_.messages[0].text, "Please enter a valid month! (1-12)");
  EXPECT_EQ(ui_.messages[0].source, MessageSource::Program);
  EXPECT_TRUE(IsWindowVisible(dialog_));
  EXPECT_FALSE(KeyExists());

  // The minutes before black take four digits at most, and 0..1440 only.
  SetDlgItemTextA(dialog_, kDialogCountMonth, "1");
  SetDlgItemTextA(dialog_, kDialogBlankAfter, "1441");
  Click(kDialogConfirm);
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[1].text, kInvalidBlankAfterText);
  EXPECT_FALSE(KeyExists());
  EXPECT_EQ(SendMessageA(Item(kDialogBlankAfter), EM_GETLIMITTEXT, 0, 0), 4);
  SetDlgItemTextA(dialog_, kDialogBlankAfter, "90");

  SetDlgItemTextA(dialog_, kDialogCountMessage, std::string(100, 'm').c_str());
  SetDlgItemTextA(dialog_, kDialogCountDay, "15");
  SetDlgItemTextA(dialog_, kDialogCountMonth, "1");
  SetDlgItemTextA(dialog_, kDialogCountYear, "2030");
  Click(kDialogConfirm);
  EXPECT_FALSE(IsWindowVisible(dialog_));  // ended
  ASSERT_TRUE(KeyExists());

  // What the saver will load.
  gSettings = DefaultSettings();
  LoadSettings();
  EXPECT_EQ(gSettings.showClock, 1);
  EXPECT_EQ(gSettings.twoDMode, 1);
  EXPECT_EQ(gSettings.glyphSize, 30);
  EXPECT_EQ(gSettings.numLines, 900);
  EXPECT_EQ(gSettings.picDelay, 120);
  EXPECT_EQ(gSettings.maxFps, 0);
  EXPECT_EQ(gSettings.batteryFps, 0);
  EXPECT_EQ(gSettings.blankAfterMinutes, 90);
  EXPECT_EQ(gSettings.softwareSavings, 0);
  EXPECT_EQ(gSettings.countMessage, std::string(78, 'm'));
  EXPECT_EQ(gSettings.countToDay, 15);
  EXPECT_EQ(gSettings.countToMonth, 0);
  EXPECT_EQ(gSettings.countToYear, 2030);
}

// The glyph set's list enables the text for the custom set only; "Café" (é is byte E9 in the
// ANSI code page) is refused with the message and nothing is saved; printable ASCII is.
TEST_F(DialogWindowTest, TheGlyphSetListAndItsTextRefuseWhatIsNotPrintableAscii) {
  Open();
  HWND list = Item(kDialogGlyphSet);
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), kGlyphSetCode);
  char label[64] = {};
  SendMessageA(list, CB_GETLBTEXT, kGlyphSetHex, reinterpret_cast<LPARAM>(label));
  EXPECT_STREQ(label, "Hexadecimal");
  EXPECT_FALSE(IsWindowEnabled(Item(kDialogGlyphText)));
  const auto choose = [&](int choice) {
    SendMessageA(list, CB_SETCURSEL, choice, 0);  // as a user's pick, which then notifies
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(kDialogGlyphSet, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
  };
  choose(kGlyphSetCustom);
  EXPECT_EQ(gSettings.glyphSet, kGlyphSetCustom);
  EXPECT_TRUE(IsWindowEnabled(Item(kDialogGlyphText)));

  SetDlgItemTextA(dialog_, kDialogGlyphText, "Caf\xE9");
  Click(kDialogConfirm);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].caption, kInvalidGlyphTextCaption);
  EXPECT_EQ(ui_.messages[0].text, kInvalidGlyphText);
  EXPECT_TRUE(IsWindowVisible(dialog_));
  EXPECT_FALSE(KeyExists());

  SetDlgItemTextA(dialog_, kDialogGlyphText, "Cafe 42");
  Click(kDialogConfirm);
  EXPECT_FALSE(IsWindowVisible(dialog_));
  gSettings = DefaultSettings();
  LoadSettings();
  EXPECT_EQ(gSettings.glyphSet, kGlyphSetCustom);
  EXPECT_EQ(gSettings.glyphText, "Cafe 42");
}

// A stored folder missing or empty when the dialog opens is shown with a note above the folder
// button (none while the folder is fine), kept by a save, which warns as for any folder without
// pictures; the current directory stays where it was.
TEST_F(DialogWindowTest, AFolderMissingOrEmptyAtOpenIsNotedAndKeptBySave) {
  char temp[MAX_PATH];
  ASSERT_GT(GetTempPathA(sizeof(temp), temp), 0u);
  const std::string base =
      std::string(temp) + "sorvane-folders-" + std::to_string(GetCurrentProcessId()) + "\\";
  const std::string empty = base + "empty\\", full = base + "full\\";
  CreateDirectoryA(base.c_str(), nullptr);
  CreateDirectoryA(empty.c_str(), nullptr);
  CreateDirectoryA(full.c_str(), nullptr);
  CloseHandle(CreateFileA((full + "a.jpg").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  char before[MAX_PATH];
  GetCurrentDirectoryA(sizeof(before), before);
  struct Case {
    std::string folder;
    const char* note;  // null: no note shown
  };
  const Case cases[] = {
      {base + "unplugged\\", kFolderMissingNote}, {empty, kFolderEmptyNote}, {full, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    RegDeleteTreeA(HKEY_CURRENT_USER, keyPath_.c_str());
    ui_.messages.clear();
    SetDword("Show My Pics", 1);
    SetString("Picture Path", c.folder);
    Open();
    char text[MAX_PATH];
    GetDlgItemTextA(dialog_, kDialogPictureFolder, text, sizeof(text));
    EXPECT_EQ(text, c.folder);
    HWND note = GetDlgItem(dialog_, kFolderNoteId);
    const bool shown = note != nullptr && IsWindowVisible(note);
    EXPECT_EQ(shown, c.note != nullptr);
    if (shown) {
      GetWindowTextA(note, text, sizeof(text));
      EXPECT_STREQ(text, c.note);
      // Above the folder button, clear of it.
      RECT noteRect, buttonRect;
      GetWindowRect(note, &noteRect);
      GetWindowRect(Item(kDialogPictureFolder), &buttonRect);
      EXPECT_LE(noteRect.bottom, buttonRect.top);
      EXPECT_GE(noteRect.left, buttonRect.left);
      EXPECT_LE(noteRect.right, buttonRect.right);
    }
    Click(kDialogConfirm);
    EXPECT_FALSE(IsWindowVisible(dialog_));
    EXPECT_EQ(ui_.messages.size(), c.note != nullptr ? 1u : 0u);
    const std::string caption = ui_.messages.empty() ? "" : ui_.messages[0].caption;
    EXPECT_EQ(caption, c.note != nullptr ? kNoPicturesCaption : "");
    gSettings = DefaultSettings();
    LoadSettings();
    EXPECT_EQ(gSettings.picturePath, c.folder);
    EXPECT_EQ(gSettings.showMyPics, c.note != nullptr ? 0 : 1);  // off as the warning says
    GetCurrentDirectoryA(sizeof(text), text);
    EXPECT_STREQ(text, before);
    DestroyWindow(dialog_);
    dialog_ = nullptr;
  }
  DeleteFileA((full + "a.jpg").c_str());
  RemoveDirectoryA(full.c_str());
  RemoveDirectoryA(empty.c_str());
  RemoveDirectoryA(base.c_str());
}

TEST_F(DialogWindowTest, CancelStoresNothing) {
  Open();
  Click(kDialogShowClock);
  Click(kDialogRestoreSettings);
  Scroll(kDialogFallSpeed, SB_LEFT);
  Click(kDialogCancel);
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_FALSE(KeyExists());
}

bool IsMarkedKind(DialogControlKind kind) {
  return kind == DialogControlKind::CheckBox || kind == DialogControlKind::RadioButton ||
         kind == DialogControlKind::ColourSwatch;
}

// The painted labels have no window of their own: the focus mark of a check box or radio button
// is drawn into the picture beside the control, a swatch's inside its frame. Every control gets
// one from the keyboard, none while the marks are hidden from mouse users.
TEST_F(DialogWindowTest, EveryCheckBoxRadioButtonAndSwatchShowsTheKeyboardFocus) {
  Open();
  ShowFocusMarks(true);
  int marked = 0;
  for (const DialogControl& c : TemplateControls()) {
    if (!IsMarkedKind(c.kind)) continue;
    SCOPED_TRACE(c.id);
    // The chosen radio button is the pair's tab stop; everything else is one of its own.
    if (c.kind != DialogControlKind::RadioButton) {
      EXPECT_TRUE(GetWindowLongA(Item(c.id), GWL_STYLE) & WS_TABSTOP);
    }
    EnableWindow(Item(c.id), TRUE);  // whatever the rules say, it shows the focus once enabled
    SetFocus(Item(kDialogConfirm));
    PumpMessages(0);
    const RECT box = PlaceOf(c.id);
    if (c.kind == DialogControlKind::ColourSwatch) {
      RECT size;
      GetClientRect(Item(c.id), &size);
      const std::vector<COLORREF> before = PixelsOf(c.id);
      const COLORREF colour = PixelOf(c.id, size.right / 2, size.bottom / 2);
      SetFocus(Item(c.id));
      PumpMessages(0);
      const std::vector<COLORREF> after = PixelsOf(c.id);
      int changed = 0;
      for (size_t p = 0; p < after.size(); ++p) changed += after[p] != before[p];
      EXPECT_GT(changed, size.right);  // a dotted frame inside the swatch's
      EXPECT_EQ(before[0], after[0]);  // the black frame stays
      EXPECT_EQ(PixelOf(c.id, size.right / 2, size.bottom / 2), colour);
    } else {
      const Picture before = Background();
      SetFocus(Item(c.id));
      PumpMessages(0);
      const RECT mark = Changed(before, Background());
      // Right of the box, on its row: around the label.
      EXPECT_GT(mark.left, box.right);
      EXPECT_LT(mark.left, box.right + (box.bottom - box.top));
      EXPECT_LT(mark.top, box.bottom);
      EXPECT_GT(mark.bottom, box.top);
      EXPECT_GT(mark.right - mark.left, 3 * (box.bottom - box.top));  // the whole label
    }
    ++marked;
  }
  EXPECT_EQ(marked, 25);  // 17 check boxes, 5 radio buttons, 3 swatches

  SetFocus(Item(kDialogConfirm));
  PumpMessages(0);
  const Picture plain = Background();
  // Hidden from the mouse: no mark moves with the focus; shown again, the focused one's
  // appears. Wine 8 answers WM_QUERYUISTATE with 0 whatever was set (the marks always show),
  // so under it only the rest holds.
  ShowFocusMarks(false);
  if (SendMessageA(dialog_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) {
    SetFocus(Item(kDialogShowClock));
    PumpMessages(0);
    EXPECT_TRUE(Same(plain, Background()));
    ShowFocusMarks(true);
    EXPECT_GT(Changed(plain, Background()).left, PlaceOf(kDialogShowClock).right);
    SetFocus(Item(kDialogConfirm));
    PumpMessages(0);
  }
  ShowFocusMarks(true);
  EXPECT_TRUE(Same(plain, Background()));  // no mark left behind: the picture as it was made
}

TEST_F(DialogWindowTest, DisabledCheckBoxesAndTheirLabelsLookDisabled) {
  SetDword("Show Clock", 1);
  Open();
  // The clicks take the focus; its mark is not what this test looks at.
  auto clickShowClock = [this] {
    Click(kDialogShowClock);
    SetFocus(Item(kDialogConfirm));
    PumpMessages(50);
  };
  const Picture enabled = Background();
  const std::vector<COLORREF> enabledBox = PixelsOf(kDialog12HrClock);
  clickShowClock();  // 12-hour mode off
  ASSERT_FALSE(IsWindowEnabled(Item(kDialog12HrClock)));
  const Picture disabled = Background();
  const RECT label = Changed(enabled, disabled);
  ASSERT_FALSE(IsRectEmpty(&label));
  const RECT box = PlaceOf(kDialog12HrClock);
  EXPECT_GT(label.left, box.right);  // the 12-hour label and nothing else
  EXPECT_LT(label.top, box.bottom);
  EXPECT_GT(label.bottom, box.top);
  // The label's brightest pixel: white-green when enabled, grey and darker when disabled.
  auto brightest = [&label](const Picture& picture) {
    const uint8_t* best = picture.At(label.left, label.top);
    for (int y = label.top; y < label.bottom; ++y) {
      for (int x = label.left; x < label.right; ++x) {
        if (picture.At(x, y)[1] > best[1]) best = picture.At(x, y);
      }
    }
    return RGB(best[2], best[1], best[0]);
  };
  const COLORREF green = brightest(enabled), grey = brightest(disabled);
  EXPECT_GT(GetGValue(green) - GetRValue(green), 30);
  EXPECT_LT(std::abs(GetGValue(grey) - GetRValue(grey)), 8);
  EXPECT_LT(std::abs(GetGValue(grey) - GetBValue(grey)), 8);
  EXPECT_LT(GetGValue(grey), GetGValue(green) - 60);

  // The box: white inside when enabled; when disabled grey lines on the black surface, its
  // check mark among them.
  auto count = [](const std::vector<COLORREF>& pixels, bool (*what)(COLORREF)) {
    return std::count_if(pixels.begin(), pixels.end(), what);
  };
  auto white = [](COLORREF c) { return c == RGB(255, 255, 255); };
  auto bright = [](COLORREF c) {
    return std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) > 200;
  };
  auto greyLine = [](COLORREF c) { return GetRValue(c) > 60 && GetRValue(c) <= 200; };
  EXPECT_GT(count(enabledBox, white), 20);
  const std::vector<COLORREF> unchecked = PixelsOf(kDialog12HrClock);
  EXPECT_EQ(count(unchecked, bright), 0);
  EXPECT_GT(count(unchecked, greyLine), 20);
  CheckDlgButton(dialog_, kDialog12HrClock, BST_CHECKED);
  PumpMessages(50);
  const std::vector<COLORREF> checked = PixelsOf(kDialog12HrClock);
  EXPECT_EQ(count(checked, bright), 0);
  EXPECT_GT(count(checked, greyLine), count(unchecked, greyLine) + 5);
  // Painted again as it is: the same pixels.
  RedrawWindow(Item(kDialog12HrClock), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(PixelsOf(kDialog12HrClock), checked);
  CheckDlgButton(dialog_, kDialog12HrClock, BST_UNCHECKED);

  // Enabled again: the very pixels it had.
  clickShowClock();
  EXPECT_TRUE(Same(enabled, Background()));
  EXPECT_EQ(PixelsOf(kDialog12HrClock), enabledBox);
}

// Finds a colour chooser (a dialog of the thread other than the settings dialog), notes it and
// closes it with Escape's command.
struct ChooserProbe {
  HWND settings = nullptr;
  HWND chooser = nullptr;
  HWND owner = nullptr;
};
ChooserProbe gChooser;

BOOL CALLBACK FindChooser(HWND window, LPARAM) {
  if (window != gChooser.settings && ClassOf(window) == "#32770" && IsWindowVisible(window)) {
    gChooser.chooser = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK CancelTheChooser(HWND, UINT, UINT_PTR timer, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), FindChooser, 0);
  if (gChooser.chooser == nullptr) return;
  KillTimer(nullptr, timer);
  gChooser.owner = GetWindow(gChooser.chooser, GW_OWNER);
  PostMessageA(gChooser.chooser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

TEST_F(DialogWindowTest, SpaceOrEnterOnASwatchOpensItsColourChooser) {
  Open();
  for (int swatch : {kDialogNormalColour, kDialogHighlightColour, kDialogBackgroundColour}) {
    for (WPARAM key : {static_cast<WPARAM>(VK_SPACE), static_cast<WPARAM>(VK_RETURN)}) {
      SCOPED_TRACE(std::to_string(swatch) + (key == VK_SPACE ? " Space" : " Enter"));
      const Rgb colour = SwatchColour(gSettings, swatch);
      SetFocus(Item(swatch));
      ASSERT_EQ(GetFocus(), Item(swatch));
      gChooser = ChooserProbe{};
      gChooser.settings = dialog_;
      const UINT_PTR timer = SetTimer(nullptr, 0, 50, CancelTheChooser);
      PressKey(key);
      if (gChooser.chooser == nullptr) KillTimer(nullptr, timer);
      EXPECT_NE(gChooser.chooser, nullptr);
      EXPECT_EQ(gChooser.owner, dialog_);
      EXPECT_TRUE(SwatchColour(gSettings, swatch) == colour);  // cancelled: unchanged
      EXPECT_TRUE(IsWindowVisible(dialog_));                   // Enter did not save and close
    }
  }
  EXPECT_FALSE(KeyExists());
}

// Each date field shows the widest value it takes whole, in the dialog's own font.
TEST_F(DialogWindowTest, TheDateFieldsShowTheirWidestValuesWhole) {
  Open();
  const struct {
    int id;
    const char* text;
  } cases[] = {{kDialogCountDay, "28"},
               {kDialogCountMonth, "12"},
               {kDialogCountYear, "2003"},
               {kDialogCountYear, "8888"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    HWND field = Item(c.id);
    SetWindowTextA(field, c.text);
    HDC dc = GetDC(field);
    HGDIOBJ font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(field, WM_GETFONT, 0, 0)));
    SIZE extent;
    GetTextExtentPoint32A(dc, c.text, static_cast<int>(std::strlen(c.text)), &extent);
    SelectObject(dc, font);
    ReleaseDC(field, dc);
    RECT client;
    GetClientRect(field, &client);
    const LRESULT margins = SendMessageA(field, EM_GETMARGINS, 0, 0);
    const int first = LOWORD(SendMessageA(field, EM_POSFROMCHAR, 0, 0));
    EXPECT_LE(first + extent.cx, client.right - HIWORD(margins))
        << "text " << extent.cx << " from " << first << " in " << client.right;
  }
}

// Finds the dialog while DialogBoxParam runs it, notes its owner and cancels it.
struct ModalProbe {
  HWND dialog = nullptr;
  HWND owner = nullptr;
  bool ownerEnabled = true;
  HWND expectedOwner = nullptr;
};
ModalProbe gProbe;

BOOL CALLBACK FindDialog(HWND window, LPARAM) {
  if (ClassOf(window) == "#32770" && IsWindowVisible(window)) {
    gProbe.dialog = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK CancelTheDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, 0);
  if (gProbe.dialog == nullptr) return;
  KillTimer(nullptr, timer);
  gProbe.owner = GetWindow(gProbe.dialog, GW_OWNER);
  if (gProbe.expectedOwner) gProbe.ownerEnabled = IsWindowEnabled(gProbe.expectedOwner) != FALSE;
  PostMessageA(gProbe.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

TEST_F(DialogWindowTest, TheConfigureCommandLinesChooseTheOwner) {
  HWND owner =
      MakeTestWindow("SorvaneDialogOwner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, nullptr);
  ASSERT_NE(owner, nullptr);
  SetForegroundWindow(owner);
  PumpMessages(50);
  const std::string given = "/c:" + std::to_string(reinterpret_cast<uintptr_t>(owner));
  struct Case {
    std::string commandLine;
    HWND owner;
  };
  const Case cases[] = {
      {given, owner},
      {"/c:1234567", nullptr},  // no such window
      {"", nullptr},
      {"-C", GetForegroundWindow()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    gProbe = ModalProbe{};
    gProbe.expectedOwner = c.owner;
    SetTimer(nullptr, 0, 50, CancelTheDialog);
    EXPECT_EQ(RunScreenSaver(GetModuleHandleA(nullptr), c.commandLine.c_str()), 0);
    EXPECT_NE(gProbe.dialog, nullptr);
    EXPECT_EQ(gProbe.owner, c.owner);
    if (c.owner != nullptr) {
      EXPECT_FALSE(gProbe.ownerEnabled);  // modal to its owner
      EXPECT_TRUE(IsWindowEnabled(c.owner));
    }
  }
  EXPECT_FALSE(KeyExists());
  DestroyWindow(owner);
}

}  // namespace

namespace {

// What the real dialog stored, driven by xdotool in wine_dialog.sh, read back through the saver's
// own load from its own key. SORVANE_DIALOG_SAVED lists the expected values as
// "Name=value;Name=value" (numbers and flags in decimal, texts verbatim); elsewhere it is skipped,
// since the real key belongs to the user.
TEST(DialogSaveReadBack, TheSaverLoadsWhatTheDialogStored) {
  const char* expected = std::getenv("SORVANE_DIALOG_SAVED");
  if (expected == nullptr) GTEST_SKIP() << "run by wine_dialog.sh";
  LoadFromTheSaversOwnKey();
  std::string list = expected;
  int checked = 0;
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(start, end - start);
    start = end + 1;
    const size_t equals = item.find('=');
    ASSERT_NE(equals, std::string::npos) << item;
    const std::string name = item.substr(0, equals), value = item.substr(equals + 1);
    const OptionInfo* option = FindOption(name.c_str());
    ASSERT_NE(option, nullptr) << name;
    if (option->number) {
      EXPECT_EQ(gSettings.*option->number, std::stoi(value)) << name;
    } else if (option->byte) {
      EXPECT_EQ(gSettings.*option->byte, std::stoi(value)) << name;
    } else {
      EXPECT_EQ(gSettings.*option->text, value) << name;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
