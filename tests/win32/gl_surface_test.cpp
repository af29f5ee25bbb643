// The GL surface: the palette rules, and on a real device (a display is needed: run under Xvfb
// by the Wine end-to-end test, skipped elsewhere) the scored pixel format, the context and,
// under Wine, the X window its swaps are copied onto.
#include "host/win32/gl_surface.h"

#include "common/gl.h"
#include "host/saver_core.h"
#include "host/saver_records.h"
#include "host/win32/frame_pump.h"
#include "host/win32/saver_window.h"
#include "host/win32/screen_saver_framework.h"
#include "host/win32/wine_gl_copy.h"
#include "win32/win32_fixture.h"

namespace {

// An 8-bit format with red in bits 0 to 2, green in bits 3 to 5 and blue in bits 6 and 7, so a
// palette index is itself the packed colour.
PIXELFORMATDESCRIPTOR Rgb332() {
  PIXELFORMATDESCRIPTOR d;
  ZeroMemory(&d, sizeof(d));
  d.dwFlags = PFD_NEED_PALETTE | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  d.iPixelType = PFD_TYPE_RGBA;
  d.cColorBits = 8;
  d.cRedBits = 3, d.cRedShift = 0;
  d.cGreenBits = 3, d.cGreenShift = 3;
  d.cBlueBits = 2, d.cBlueShift = 6;
  return d;
}

TEST(Palette, RgbaEntriesComeFromTheChannelsBitsAndShifts) {
  const PIXELFORMATDESCRIPTOR d = Rgb332();
  ASSERT_TRUE(FormatNeedsPalette(d));
  ASSERT_EQ(PaletteEntryCount(d), 256);
  PALETTEENTRY entries[256];
  // Filled with a non-zero flag, so the zero flags checked below prove that the entries are
  // overwritten entirely.
  for (PALETTEENTRY& e : entries) e = PALETTEENTRY{9, 9, 9, PC_NOCOLLAPSE};  // the system's
  FillPaletteEntries(d, entries, 256);
  struct Case {
    int index;
    BYTE r, g, b;
  };
  // Each channel is scaled from its own maximum to 255. Index 5 has red 5 of 7, and 5 * 255 / 7
  // gives 182; index 0x40 has blue 1 of 3, which gives 85. Index 0x38 is all three green bits,
  // 0xC0 both blue bits.
  const Case cases[] = {
      {0, 0, 0, 0},         {7, 255, 0, 0}, {0x38, 0, 255, 0}, {0xC0, 0, 0, 255},
      {255, 255, 255, 255}, {5, 182, 0, 0}, {0x40, 0, 0, 85},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entries[c.index].peRed, c.r) << c.index;
    EXPECT_EQ(entries[c.index].peGreen, c.g) << c.index;
    EXPECT_EQ(entries[c.index].peBlue, c.b) << c.index;
    EXPECT_EQ(entries[c.index].peFlags, 0) << c.index;
  }
}

TEST(Palette, ColourIndexFormatsFixTheFirstFourEntriesOnly) {
  PIXELFORMATDESCRIPTOR d;
  ZeroMemory(&d, sizeof(d));
  d.iPixelType = PFD_TYPE_COLORINDEX;
  d.cColorBits = 4;
  ASSERT_TRUE(FormatNeedsPalette(d));
  // Four colour bits make 2 to the power of 4 entries.
  ASSERT_EQ(PaletteEntryCount(d), 16);
  PALETTEENTRY entries[16];
  // The flags start at 0 here, the reverse of the RGBA test, so PC_NOCOLLAPSE in the first four
  // entries must have been written by the call.
  for (PALETTEENTRY& e : entries) e = PALETTEENTRY{9, 8, 7, 0};
  FillPaletteEntries(d, entries, 16);
  const BYTE expected[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i].peRed, expected[i][0]) << i;
    EXPECT_EQ(entries[i].peGreen, expected[i][1]) << i;
    EXPECT_EQ(entries[i].peBlue, expected[i][2]) << i;
    EXPECT_EQ(entries[i].peFlags, PC_NOCOLLAPSE) << i;
  }
  // Entries 4 and 15 are the two ends of the range that has to keep its previous colours.
  EXPECT_EQ(entries[4].peRed, 9);
  EXPECT_EQ(entries[15].peBlue, 7);
}

TEST(Palette, OnlyPaletteFormatsAskForOne) {
  PIXELFORMATDESCRIPTOR d = Rgb332();
  d.dwFlags &= ~static_cast<DWORD>(PFD_NEED_PALETTE);
  d.cColorBits = 24;
  EXPECT_FALSE(FormatNeedsPalette(d));
  // The count is limited to 256; 24 colour bits taken as a power of two would give over 16 million
  // entries.
  EXPECT_EQ(PaletteEntryCount(d), 256);
  d.cRedBits = 0;  // a channel without bits reads as 0 instead of dividing by zero
  // Starts at 1 so that the expected 0 shows the entry was written.
  PALETTEENTRY entry{1, 1, 1, 1};
  FillPaletteEntries(d, &entry, 1);
  EXPECT_EQ(entry.peRed, 0);
}

// The window fact needs both PFD_DRAW_TO_WINDOW and PFD_SUPPORT_OPENGL; dropping either one makes
// it false. The acceleration follows from the two generic flags: neither means Driver,
// PFD_GENERIC_FORMAT alone means Software, and both together mean PartlyAccelerated.
TEST(PixelFormatFacts, DescriptorsMapToTheScoresFacts) {
  struct Case {
    DWORD flags;
    BYTE pixelType;
    bool window, doubleBuffer, rgba;
    FormatAcceleration acceleration;
  };
  const DWORD gl = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  const Case cases[] = {
      {gl, PFD_TYPE_RGBA, true, true, true, FormatAcceleration::Driver},
      {gl | PFD_GENERIC_FORMAT, PFD_TYPE_RGBA, true, true, true, FormatAcceleration::Software},
      {gl | PFD_GENERIC_FORMAT | PFD_GENERIC_ACCELERATED, PFD_TYPE_RGBA, true, true, true,
       FormatAcceleration::PartlyAccelerated},
      {gl & ~static_cast<DWORD>(PFD_SUPPORT_OPENGL), PFD_TYPE_RGBA, false, true, true,
       FormatAcceleration::Driver},
      {gl & ~static_cast<DWORD>(PFD_DRAW_TO_WINDOW), PFD_TYPE_RGBA, false, true, true,
       FormatAcceleration::Driver},
      {PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, PFD_TYPE_COLORINDEX, true, false, false,
       FormatAcceleration::Driver},
  };
  for (const Case& c : cases) {
    PIXELFORMATDESCRIPTOR d;
    ZeroMemory(&d, sizeof(d));
    d.dwFlags = c.flags;
    d.iPixelType = c.pixelType;
    d.cColorBits = 24;
    d.cDepthBits = 16;
    const PixelFormatInfo f = DescribeFormat(d);
    EXPECT_EQ(f.window, c.window) << c.flags;
    EXPECT_EQ(f.doubleBuffer, c.doubleBuffer) << c.flags;
    EXPECT_EQ(f.rgba, c.rgba) << c.flags;
    EXPECT_EQ(f.acceleration, c.acceleration) << c.flags;
    EXPECT_EQ(f.colorBits, 24);
    EXPECT_EQ(f.depthBits, 16);
  }
}

TEST(SystemChoice, AsksForA24Bit24DepthDoubleBufferedRgbaWindowFormat) {
  const PIXELFORMATDESCRIPTOR d = SystemChoiceDescriptor();
  // The size of PIXELFORMATDESCRIPTOR in bytes, which Windows expects in nSize along with version
  // 1.
  EXPECT_EQ(d.nSize, 40);
  EXPECT_EQ(d.nVersion, 1);
  EXPECT_EQ(d.dwFlags,
            static_cast<DWORD>(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER));
  EXPECT_EQ(d.iPixelType, PFD_TYPE_RGBA);
  EXPECT_EQ(d.cColorBits, 24);
  EXPECT_EQ(d.cDepthBits, 24);
  EXPECT_EQ(d.cStencilBits, 0);
  EXPECT_EQ(d.iLayerType, PFD_MAIN_PLANE);
}

TEST_F(WithDisplay, TheSurfaceTakesTheBestScoredFormatAndACurrentContext) {
  HWND child = CreateGlSurface(10, 20, 120, 60, parent_);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(ui_.messages.empty());
  const GlSurface& s = gGlSurface;
  EXPECT_EQ(GetParent(child), parent_);
  EXPECT_EQ(s.timerId, kFrameTimerId);
  RECT client;
  GetClientRect(child, &client);
  EXPECT_EQ(client.right, 120);
  EXPECT_EQ(client.bottom, 60);
  char className[32];
  GetClassNameA(child, className, sizeof(className));
  EXPECT_STREQ(className, "OpenGL Window");

  const std::vector<PixelFormatInfo> formats = DescribePixelFormats(s.deviceContext);
  ASSERT_FALSE(formats.empty());
  // Pixel format numbers start at 1, so format n is formats[n - 1], and a result of 0 means that
  // no format qualified.
  const int best = ChoosePixelFormatIndex(formats);
  ASSERT_GT(best, 0) << "the device offers no double-buffered RGBA window format";
  EXPECT_EQ(GetPixelFormat(s.deviceContext), best);
  EXPECT_TRUE(PixelFormatQualifies(formats[best - 1]));
  for (size_t i = 0; i < formats.size(); ++i) {
    // Only qualifying formats compete, so the score of any other format says nothing about the
    // choice.
    if (!PixelFormatQualifies(formats[i])) continue;
    const int score = ScorePixelFormat(formats[i]);
    // Lower indices lose ties; nothing after the winner scores higher.
    const int winner = ScorePixelFormat(formats[best - 1]);
    // A format before the winner must score strictly less, while one after it may equal it, so the
    // lowest index wins among equals: scores of 5, 9, 9 would choose format 2.
    if (static_cast<int>(i) + 1 < best) {
      EXPECT_LT(score, winner) << i + 1;
    } else {
      EXPECT_LE(score, winner) << i + 1;
    }
  }
  EXPECT_EQ(s.palette, nullptr);  // true-colour formats need none
  // The context has to be current as soon as CreateGlSurface returns, since the test makes no call
  // of its own for that and glGetString below depends on it.
  EXPECT_EQ(wglGetCurrentContext(), s.renderingContext);
  EXPECT_EQ(wglGetCurrentDC(), s.deviceContext);
  EXPECT_NE(glGetString(GL_VERSION), nullptr);
}

// A preview window that changes size: the saver window's WM_SIZE moves the GL child over its new
// client area, and the child's own WM_SIZE gives the core the new drawing area.
TEST_F(WithDisplay, APreviewWindowsNewSizeReachesTheCore) {
  HWND child = CreateGlSurface(0, 0, 200, 100, parent_);
  ASSERT_NE(child, nullptr);
  // A local object that gPlatform.surface points to, so the pointer has to be cleared before the
  // test ends.
  WglSwap swap;
  gPlatform.surface = &swap;
  SaverStart start;
  start.drawingArea = DrawingArea{0, 0, 200, 100};
  start.previewMode = true;
  ASSERT_TRUE(StartSaver(start));
  gGlSurface.framesReady = true;
  for (int i = 0; i < 8; ++i) RunSaverFrame();

  // This sets the outer size. A border can make the client area smaller than 160 by 90, so the
  // checks use the measured client size.
  SetWindowPos(parent_, nullptr, 0, 0, 160, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  GetClientRect(parent_, &client);
  // The message is passed to the saver's procedure directly, with the client width in the low word
  // and the height in the high word, as WM_SIZE carries them.
  ScreenSaverProc(parent_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  RECT childClient;
  GetClientRect(child, &childClient);
  EXPECT_EQ(childClient.right, client.right);
  EXPECT_EQ(childClient.bottom, client.bottom);
  // Nothing here writes the drawing area after the start, so the new size can only have come
  // through the resize messages.
  EXPECT_EQ(gSaverWindow.drawingArea.width, client.right);
  EXPECT_EQ(gSaverWindow.drawingArea.height, client.bottom);
  RunSaverFrame();
  // GL_VIEWPORT gives x, y, width and height, so elements 2 and 3 are the size. It is read after
  // one more frame has run at the new size.
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], client.right);
  EXPECT_EQ(viewport[3], client.bottom);

  // The saver is stopped while its surface is still set; only then are the pointer and the records
  // reset for the tests that follow.
  StopSaver();
  gPlatform.surface = nullptr;
  ResetSaverRecords();
}

// Under Wine the child's DC must end up on the top-level's X window, at the child's place, so
// that the copy made at each swap reaches the screen; on Windows nothing is touched.
TEST_F(WithDisplay, UnderWineTheSwapsCopyLandsOnTheTopLevelsXWindow) {
  HWND child = CreateGlSurface(10, 20, 120, 60, parent_);
  ASSERT_NE(child, nullptr);
  HDC dc = gGlSurface.deviceContext;
  uint64_t drawable = 0;
  // On Windows both functions must report false, and the rest of the test, which needs an X
  // window, is left out.
  if (!RunningUnderWine()) {
    EXPECT_FALSE(WineDcDrawable(dc, &drawable));
    EXPECT_FALSE(AimWineGlCopy(child, dc));
    return;
  }
  // Wine keeps the X window's number as a window property. It comes back typed as a handle, so it
  // is converted to an integer to compare it with the drawable.
  const uint64_t topWindow =
      reinterpret_cast<uintptr_t>(GetPropA(parent_, "__wine_x11_whole_window"));
  ASSERT_NE(topWindow, 0u) << "the top-level has no X window";
  ASSERT_TRUE(WineDcDrawable(dc, &drawable)) << "the X11 driver does not answer";
  // A drawable of 0 means that the DC has no X window yet; aiming must then report a change and
  // leave the DC on the top-level's window, not on one of the child's own.
  if (drawable == 0) {
    EXPECT_TRUE(AimWineGlCopy(child, dc));
    ASSERT_TRUE(WineDcDrawable(dc, &drawable));
    EXPECT_EQ(drawable, topWindow);
  } else {
    EXPECT_FALSE(AimWineGlCopy(child, dc)) << "a Wine that gives the DC a drawable is left alone";
  }
  // Whichever branch ran, the DC has a drawable by now, so a repeated call must find nothing to
  // do.
  EXPECT_FALSE(AimWineGlCopy(child, dc)) << "once aimed, later swaps change nothing";
  // The top-level's own DC always has its X window: nothing to do there.
  HDC topDc = GetDC(parent_);
  EXPECT_FALSE(AimWineGlCopy(parent_, topDc));
  ReleaseDC(parent_, topDc);
  // A swap after the aim draws and keeps the DC on the X window.
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  WglSwap().SwapBuffers();
  ASSERT_TRUE(WineDcDrawable(dc, &drawable));
  // Only checked for not being 0, because a Wine that supplied its own drawable need not use the
  // top-level's window.
  EXPECT_NE(drawable, 0u);
}

}  // namespace
