// The close-on-input rule, which messages the two window procedures keep or pass on, the
// one-monitor fallback of the multi-monitor queries, and where the GL children go.
#include "host/win32/saver_window.h"

#include "host/frame_clock.h"
#include "host/frame_driver.h"
#include "host/win32/frame_pump.h"
#include "host/win32/gl_surface.h"
#include "host/win32/screen_saver_framework.h"
#include "settings/run_options.h"
#include "win32/win32_fixture.h"

namespace {

POINT At(int x, int y) { return POINT{x, y}; }

TEST(CloseOnInput, KeysButtonsActivationAndSuspendEndTheSaver) {
  struct Case {
    UINT message;
    WPARAM wParam;
    bool closes;
  };
  // The messages map to the rule's events; the rule itself is tested on its own.
  const Case cases[] = {
      {WM_KEYDOWN, 'A', true},
      {WM_SYSKEYDOWN, VK_MENU, true},
      {WM_KEYUP, 'A', false},
      {WM_LBUTTONDOWN, 0, true},
      {WM_RBUTTONDOWN, 0, true},
      {WM_MBUTTONDOWN, 0, true},
      {WM_LBUTTONUP, 0, false},
      {WM_MOUSEWHEEL, 0, false},
      {WM_ACTIVATEAPP, FALSE, true},
      {WM_ACTIVATEAPP, TRUE, false},
      {WM_ACTIVATE, WA_INACTIVE, true},
      {WM_ACTIVATE, WA_ACTIVE, false},
      {WM_ACTIVATE, WA_CLICKACTIVE, false},
      {WM_NCACTIVATE, FALSE, true},
      {WM_NCACTIVATE, TRUE, false},
      {WM_POWERBROADCAST, PBT_APMSUSPEND, true},
      {WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, true},
      {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, false},
      {WM_TIMER, 1, false},
  };
  for (const Case& c : cases) {
    CloseOnInput state;
    EXPECT_EQ(MessageClosesSaver(&state, c.message, c.wParam, At(0, 0), false), c.closes)
        << "message " << c.message << " wParam " << c.wParam;
  }
}

TEST(CloseOnInput, TheButtonsMapToTheirNumbersAndMovementsToTheCursor) {
  struct Case {
    UINT message;
    InputKind kind;
    int button;
  };
  const Case cases[] = {
      {WM_LBUTTONDOWN, InputKind::Button, kLeftButton},
      {WM_MBUTTONDOWN, InputKind::Button, kMiddleButton},
      {WM_RBUTTONDOWN, InputKind::Button, kRightButton},
      {WM_MOUSEMOVE, InputKind::Motion, 0},
  };
  for (const Case& c : cases) {
    InputEvent event;
    ASSERT_TRUE(InputOfMessage(c.message, 0, At(-300, 900), &event)) << c.message;
    EXPECT_EQ(event.kind, c.kind) << c.message;
    EXPECT_EQ(event.button, c.button) << c.message;
    if (c.kind == InputKind::Motion) {
      EXPECT_EQ(event.x, -300);
      EXPECT_EQ(event.y, 900);
    }
  }
  // With "Mouse Control" the left and right buttons and movements are the scene's.
  CloseOnInput state;
  EXPECT_FALSE(MessageClosesSaver(&state, WM_LBUTTONDOWN, 0, At(0, 0), true));
  EXPECT_FALSE(MessageClosesSaver(&state, WM_RBUTTONDOWN, 0, At(0, 0), true));
  EXPECT_TRUE(MessageClosesSaver(&state, WM_MBUTTONDOWN, 0, At(0, 0), true));
}

TEST(CloseOnInput, MovementsOfMoreThanFourPixelsFromThePreviousOneEndTheSaver) {
  CloseOnInput state;
  EXPECT_FALSE(MessageClosesSaver(&state, WM_MOUSEMOVE, 0, At(500, 500), false));  // recorded
  EXPECT_FALSE(MessageClosesSaver(&state, WM_MOUSEMOVE, 0, At(502, 498), false));  // 4
  EXPECT_FALSE(MessageClosesSaver(&state, WM_MOUSEMOVE, 0, At(504, 496), false));  // 4 again
  EXPECT_TRUE(MessageClosesSaver(&state, WM_MOUSEMOVE, 0, At(504, 501), false));   // 5

  CloseOnInput elsewhere;
  EXPECT_FALSE(MessageClosesSaver(&elsewhere, WM_MOUSEMOVE, 0, At(-300, 900), false));
  EXPECT_TRUE(MessageClosesSaver(&elsewhere, WM_MOUSEMOVE, 0, At(-300, 895), false));
}

// The rule sees the pointer in 96-dpi pixels: at 200 % a movement must go twice as far on the
// screen, at 100 % the positions are the screen's.
TEST(CloseOnInput, MovementsCountInPixelsAt96DpiOnTheMonitorTheyEndOn) {
  struct Case {
    UINT dpi;
    POINT to;  // from (1000, 500)
    bool closes;
  };
  const Case cases[] = {
      {96, {1004, 500}, false}, {96, {1005, 500}, true},   {192, {1008, 500}, false},
      {192, {1010, 500}, true}, {144, {1006, 500}, false}, {144, {1008, 500}, true},
      {192, {996, 504}, false},
  };
  for (const Case& c : cases) {
    PointerScale scale;
    CloseOnInput state;
    const POINT first = RulePointerPosition(&scale, At(1000, 500), c.dpi);
    EXPECT_EQ(first.x, 1000);
    EXPECT_EQ(first.y, 500);
    EXPECT_FALSE(MessageClosesSaver(&state, WM_MOUSEMOVE, 0, first, false));  // recorded
    EXPECT_EQ(MessageClosesSaver(&state, WM_MOUSEMOVE, 0, RulePointerPosition(&scale, c.to, c.dpi),
                                 false),
              c.closes)
        << c.dpi << " dpi to " << c.to.x << "," << c.to.y;
  }
  // Small steps add up rather than each rounding away.
  PointerScale scale;
  RulePointerPosition(&scale, At(0, 0), 192);
  POINT p{};
  for (int x = 1; x <= 10; ++x) p = RulePointerPosition(&scale, At(x, 0), 192);
  EXPECT_EQ(p.x, 5);
}

// The procedures on a message-only window: what reaches the close-on-input logic shows as a
// WM_CLOSE posted to the window.
class SaverProcTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    window_ = MakeTestWindow("SorvaneProcTest", 0, 0, 0, HWND_MESSAGE);
    ASSERT_NE(window_, nullptr);
    gFramework = ScreenSaverFramework{};
    gWin32SaverWindow.saverWindow = window_;
    Drain();
  }
  void TearDown() override {
    DestroyWindow(window_);
    Drain();
    gFramework = ScreenSaverFramework{};
    gWin32SaverWindow = Win32SaverWindow{};
    Win32Test::TearDown();
  }
  // The posted message found, if any; the queue is emptied.
  bool Posted(UINT wanted) {
    bool found = false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) found |= message.message == wanted;
    return found;
  }
  void Drain() { Posted(0); }

  HWND window_ = nullptr;
};

TEST_F(SaverProcTest, MouseControlKeepsMovesAndTheLeftAndRightButtonsOnly) {
  struct Case {
    UINT message;
    bool mouseControl;
    bool closes;
  };
  const Case cases[] = {
      {WM_LBUTTONDOWN, false, true}, {WM_LBUTTONDOWN, true, false}, {WM_RBUTTONDOWN, false, true},
      {WM_RBUTTONDOWN, true, false}, {WM_MBUTTONDOWN, true, true},  {WM_KEYDOWN, true, true},
  };
  using Procedure = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
  const Procedure procedures[] = {ScreenSaverProc, GlSurfaceProc};
  for (Procedure procedure : procedures) {
    for (const Case& c : cases) {
      gRunOptions.mouseControl = c.mouseControl;
      procedure(window_, c.message, 0, 0);
      EXPECT_EQ(Posted(WM_CLOSE), c.closes)
          << (procedure == ScreenSaverProc ? "saver" : "surface") << " message " << c.message
          << " mouse control " << c.mouseControl;
    }
  }
}

TEST_F(SaverProcTest, InputNeverClosesThePreview) {
  gFramework.previewMode = true;
  for (UINT message : {WM_KEYDOWN, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_ACTIVATEAPP}) {
    ScreenSaverProc(window_, message, 0, 0);
    EXPECT_FALSE(Posted(WM_CLOSE)) << message;
  }
}

TEST_F(SaverProcTest, MonitorPowerDownQuitsWithZero) {
  ScreenSaverProc(window_, WM_SYSCOMMAND, 61808, 0);
  MSG message;
  bool quit = false;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = true;
      EXPECT_EQ(message.wParam, 0u);
    }
  }
  EXPECT_TRUE(quit);
  // Asking for a screen saver while one runs changes nothing.
  EXPECT_EQ(ScreenSaverProc(window_, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  EXPECT_FALSE(Posted(WM_QUIT));
}

// A paint is a frame only once the saver window is made, and never inside another frame (a
// message box's loop during a frame would paint again).
TEST_F(SaverProcTest, PaintsAreFramesOnlyWhenTheSurfaceIsReadyAndNotAlreadyPainting) {
  WglSwap swap;
  gPlatform.surface = &swap;
  StartFrameClock();
  struct Case {
    bool ready, painting;
    int stageAfter;
  };
  const Case cases[] = {{false, false, 0}, {true, true, 0}, {true, false, 1}};
  for (const Case& c : cases) {
    gFrameDriver = FrameDriver{};
    gFrameDriver.started = true;  // as StartSaver leaves it: a frame may run
    gFrameTimes = FrameTimes{};
    gGlSurface = GlSurface{};
    gGlSurface.framesReady = c.ready;
    gGlSurface.painting = c.painting;
    EXPECT_EQ(GlSurfaceProc(window_, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(gFrameDriver.loadingStage, c.stageAfter) << c.ready << c.painting;
    EXPECT_EQ(gGlSurface.painting, c.painting);
  }
  gGlSurface = GlSurface{};  // the Windows surface's record; the fixture resets the core's
}

class MultiMonitorTest : public ::testing::Test {
 protected:
  void TearDown() override { LookUpMultiMonitorApi(GetModuleHandleA("user32.dll")); }
};

TEST_F(MultiMonitorTest, WithoutTheExportsThePrimaryScreenIsTheOneMonitor) {
  LookUpMultiMonitorApi(GetModuleHandleA("kernel32.dll"));
  ASSERT_FALSE(gMultiMonitor.available);
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(MonitorMetric(SM_XVIRTUALSCREEN), 0);
  EXPECT_EQ(MonitorMetric(SM_YVIRTUALSCREEN), 0);
  EXPECT_EQ(MonitorMetric(SM_CXVIRTUALSCREEN), width);
  EXPECT_EQ(MonitorMetric(SM_CYVIRTUALSCREEN), height);
  EXPECT_EQ(MonitorMetric(SM_CMONITORS), 1);
  EXPECT_EQ(MonitorMetric(SM_SAMEDISPLAYFORMAT), 1);
  EXPECT_EQ(MonitorMetric(SM_CXSMICON), GetSystemMetrics(SM_CXSMICON));
  const std::vector<MonitorDescription> monitors = MonitorsUpToPrimary();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_TRUE(monitors[0].primary);
  EXPECT_EQ(monitors[0].rect.left, 0);
  EXPECT_EQ(monitors[0].rect.right, width);
  EXPECT_EQ(monitors[0].rect.bottom, height);
}

TEST_F(MultiMonitorTest, TheSystemsAnswersEndWithThePrimaryMonitor) {
  LookUpMultiMonitorApi(GetModuleHandleA("user32.dll"));
  ASSERT_TRUE(gMultiMonitor.available);
  const std::vector<MonitorDescription> monitors = MonitorsUpToPrimary();
  ASSERT_FALSE(monitors.empty());
  EXPECT_TRUE(monitors.back().primary);
  for (size_t i = 0; i + 1 < monitors.size(); ++i) EXPECT_FALSE(monitors[i].primary);
  EXPECT_EQ(monitors.back().rect.left, 0);  // the primary monitor starts at the origin
  EXPECT_EQ(monitors.back().rect.top, 0);
}

// The children made from a given monitor list: the planner's surfaces moved into the client
// coordinates of a popup over the virtual screen (its client area starts at the virtual screen's
// top-left corner, here left of and above the primary monitor).
TEST(GlChildren, EachModeGivesTheChildrenTheirMonitorsInTheSaverWindowsCoordinates) {
  const std::vector<MonitorDescription> monitors = {
      {ScreenRect{-1080, -400, 0, 1520}, false},  // portrait, left of and above the primary
      {ScreenRect{0, 0, 1920, 1080}, true},
      {ScreenRect{0, 0, 1920, 1080}, false},  // a mirror of the primary
  };
  const ScreenRect screen{-1080, -400, 1920, 1520};
  const POINT origin{-1080, -400};
  struct Case {
    const char* name;
    MonitorMode mode;
    bool everywhere;
    std::vector<ChildPlacement> children;
  };
  const DrawingArea whole{};
  const DrawingArea left{0, 0, 1080, 1920}, primary{1080, 400, 1920, 1080};
  const Case cases[] = {
      {"span", MonitorMode::Span, false, {{DrawingArea{0, 0, 3000, 1920}, primary, true}}},
      {"primary", MonitorMode::Primary, false, {{primary, whole, true}}},
      {"each", MonitorMode::EachMonitor, false, {{left, whole, false}, {primary, whole, true}}},
      {"each, overlays everywhere",
       MonitorMode::EachMonitor,
       true,
       {{left, whole, true}, {primary, whole, true}}},
  };
  for (const Case& c : cases) {
    const std::vector<ChildPlacement> got =
        PlaceGlChildren(screen, monitors, c.mode, c.everywhere, origin);
    ASSERT_EQ(got.size(), c.children.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      const ChildPlacement& g = got[i];
      const ChildPlacement& w = c.children[i];
      EXPECT_TRUE(g == w) << c.name << ", child " << i << ": " << g.area.x << "," << g.area.y << " "
                          << g.area.width << "x" << g.area.height << " overlays " << g.overlayArea.x
                          << "," << g.overlayArea.y << " " << g.overlayArea.width << "x"
                          << g.overlayArea.height << " draws " << g.drawsOverlays;
    }
  }
}

TEST_F(MultiMonitorTest, AllMonitorsGoesOnPastThePrimaryOne) {
  LookUpMultiMonitorApi(GetModuleHandleA("user32.dll"));
  const std::vector<MonitorDescription> all = AllMonitors();
  const std::vector<MonitorDescription> upTo = MonitorsUpToPrimary();
  ASSERT_GE(all.size(), upTo.size());
  EXPECT_EQ(all.size(), static_cast<size_t>(MonitorMetric(SM_CMONITORS)));
  for (size_t i = 0; i < upTo.size(); ++i) EXPECT_TRUE(all[i].rect == upTo[i].rect) << i;
  EXPECT_GE(DpiAtPoint(POINT{0, 0}), 96u);
  EXPECT_EQ(MonitorDpi(nullptr), 96u);
}

// The framework's procedure and nothing else: what a saver window does with input.
LRESULT CALLBACK FrameworkOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefScreenSaverProc(window, message, wParam, lParam);
}

VOID CALLBACK CloseTheBox(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (HWND box = FindWindowA("#32770", nullptr)) PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// Shows a box owned by saver, closed by a timer after 300 ms, through show.
template <typename Show>
void ShowClosedBox(Show show) {
  SetTimer(nullptr, 0, 300, CloseTheBox);
  show();
}

bool SaverClosed(HWND saver) {
  MSG message;
  return !IsWindow(saver) || PeekMessageA(&message, saver, WM_CLOSE, WM_CLOSE, PM_REMOVE);
}

// A box of ours (the mouse's failure) takes the activation from the saver window, which must
// not end the full-screen saver before the box is read; any other box would.
TEST_F(WithDisplay, OurOwnBoxTakesTheActivationWithoutEndingTheSaver) {
  WNDCLASSA windowClass;
  ZeroMemory(&windowClass, sizeof(windowClass));
  windowClass.lpfnWndProc = FrameworkOnly;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "SorvaneBoxSaver";
  RegisterClassA(&windowClass);
  gFramework.previewMode = false;
  HWND saver =
      CreateWindowExA(WS_EX_TOPMOST, "SorvaneBoxSaver", "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0,
                      200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(saver, nullptr);
  SetForegroundWindow(saver);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  gGlSurface.childWindow = saver;  // the owner of the mouse's boxes

  Win32Ui boxes;
  ShowClosedBox([&] {
    boxes.ShowMessage(MessageSource::RunningSaver, "Error", "Couldn't acquire the mouse",
                      MessageIcon::Error);
  });
  EXPECT_FALSE(SaverClosed(saver));
  EXPECT_EQ(gFramework.boxesShowing, 0);

  ShowClosedBox([&] { MessageBoxA(saver, "not ours", "Other", MB_OK); });
  EXPECT_TRUE(SaverClosed(saver));

  gGlSurface.childWindow = nullptr;
  if (IsWindow(saver)) DestroyWindow(saver);
  gFramework.previewMode = true;
}

}  // namespace
