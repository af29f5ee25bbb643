// The GL surface: the palette rules, and on a real device (a display is needed: run under Xvfb
// by the Wine end-to-end test, skipped elsewhere) the scored pixel format and the context.
#include "common/gl.h"
#include "host/win32/gl_surface.h"
#include "host/win32/saver_window.h"
#include "host/win32/screen_saver_framework.h"
#include "win32/win32_fixture.h"

namespace {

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
  for (PALETTEENTRY& e : entries) e = PALETTEENTRY{9, 9, 9, PC_NOCOLLAPSE};  // the system's
  FillPaletteEntries(d, entries, 256);
  struct Case {
    int index;
    BYTE r, g, b;
  };
  const Case cases[] = {
      {0, 0, 0, 0}, {7, 255, 0, 0}, {0x38, 0, 255, 0}, {0xC0, 0, 0, 255},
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
  ASSERT_EQ(PaletteEntryCount(d), 16);
  PALETTEENTRY entries[16];
  for (PALETTEENTRY& e : entries) e = PALETTEENTRY{9, 8, 7, 0};
  FillPaletteEntries(d, entries, 16);
  const BYTE expected[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i].peRed, expected[i][0]) << i;
    EXPECT_EQ(entries[i].peGreen, expected[i][1]) << i;
    EXPECT_EQ(entries[i].peBlue, expected[i][2]) << i;
    EXPECT_EQ(entries[i].peFlags, PC_NOCOLLAPSE) << i;
  }
  EXPECT_EQ(entries[4].peRed, 9);
  EXPECT_EQ(entries[15].peBlue, 7);
}

TEST(Palette, OnlyPaletteFormatsAskForOne) {
  PIXELFORMATDESCRIPTOR d = Rgb332();
  d.dwFlags &= ~static_cast<DWORD>(PFD_NEED_PALETTE);
  d.cColorBits = 24;
  EXPECT_FALSE(FormatNeedsPalette(d));
  EXPECT_EQ(PaletteEntryCount(d), 256);
  d.cRedBits = 0;  // a channel without bits reads as 0 instead of dividing by zero
  PALETTEENTRY entry{1, 1, 1, 1};
  FillPaletteEntries(d, &entry, 1);
  EXPECT_EQ(entry.peRed, 0);
}

TEST(SystemChoice, AsksForA24Bit24DepthDoubleBufferedRgbaWindowFormat) {
  const PIXELFORMATDESCRIPTOR d = SystemChoiceDescriptor();
  EXPECT_EQ(d.nSize, 40);
  EXPECT_EQ(d.nVersion, 1);
  EXPECT_EQ(d.dwFlags, static_cast<DWORD>(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER));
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
  const int best = ChoosePixelFormatIndex(formats);
  ASSERT_GT(best, 0) << "the device offers no double-buffered RGBA window format";
  EXPECT_EQ(GetPixelFormat(s.deviceContext), best);
  EXPECT_TRUE(PixelFormatQualifies(formats[best - 1]));
  for (size_t i = 0; i < formats.size(); ++i) {
    if (!PixelFormatQualifies(formats[i])) continue;
    const int score = ScorePixelFormat(formats[i]);
    // Lower indices lose ties; nothing after the winner scores higher.
    const int winner = ScorePixelFormat(formats[best - 1]);
    if (static_cast<int>(i) + 1 < best) {
      EXPECT_LT(score, winner) << i + 1;
    } else {
      EXPECT_LE(score, winner) << i + 1;
    }
  }
  EXPECT_EQ(s.palette, nullptr);  // true-colour formats need none
  EXPECT_EQ(wglGetCurrentContext(), s.renderingContext);
  EXPECT_EQ(wglGetCurrentDC(), s.deviceContext);
  EXPECT_NE(glGetString(GL_VERSION), nullptr);
}

}  // namespace
