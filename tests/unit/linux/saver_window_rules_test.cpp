// The X11 saver's rules that need no X server: the GLX format score, the XWayland check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/linux/glx_pixel_format.h"
#include "host/linux/x11_saver.h"

namespace {

// Every fact a usable window format needs is set here, so a test can clear a single one and know
// that it alone caused the rejection.
GlxConfigFacts Config(int r, int g, int b, int depth, GlxCaveat caveat = GlxCaveat::NoCaveat) {
  GlxConfigFacts f;
  f.windowBit = true;
  f.hasVisual = true;
  f.doubleBuffer = true;
  f.rgba = true;
  f.redBits = r;
  f.greenBits = g;
  f.blueBits = b;
  f.depthBits = depth;
  f.caveat = caveat;
  return f;
}

// The result counts from 1 in the order of the configs given, and 0 means that none of them will
// do.
int Choose(const std::vector<GlxConfigFacts>& configs) {
  std::vector<PixelFormatInfo> formats;
  for (const GlxConfigFacts& c : configs) formats.push_back(DescribeGlxConfig(c));
  return ChoosePixelFormatIndex(formats);
}

TEST(GlxPixelFormatTest, CaveatGivesTheAccelerationRgbBitsTheColourAndAWindowNeedsAVisual) {
  // Colour bits leave alpha out: 8/8/8 is 24 bits whatever the alpha size.
  EXPECT_EQ(ScorePixelFormat(DescribeGlxConfig(Config(8, 8, 8, 24))), 2068);
  EXPECT_EQ(ScorePixelFormat(DescribeGlxConfig(Config(5, 6, 5, 16))), 2048);
  // The caveat moves the score in steps of 1000 while the bits add the same 68: 2068 without one,
  // 1068 non-conformant, 68 slow.
  EXPECT_EQ(ScorePixelFormat(DescribeGlxConfig(Config(8, 8, 8, 24, GlxCaveat::NonConformant))),
            1068);
  EXPECT_EQ(ScorePixelFormat(DescribeGlxConfig(Config(8, 8, 8, 24, GlxCaveat::Slow))), 68);

  // Each of these four lacks exactly one requirement, and their 32 depth bits do not make up for
  // it.
  GlxConfigFacts single = Config(8, 8, 8, 32);
  single.doubleBuffer = false;
  GlxConfigFacts pixmapOnly = Config(8, 8, 8, 32);
  pixmapOnly.windowBit = false;
  GlxConfigFacts noVisual = Config(8, 8, 8, 32);
  noVisual.hasVisual = false;
  GlxConfigFacts colorIndex = Config(8, 8, 8, 32);
  colorIndex.rgba = false;
  EXPECT_EQ(Choose({single, pixmapOnly, noVisual, colorIndex}), 0);
  // No depth bits at all still leaves a format usable: the second entry wins because its
  // neighbours are ruled out.
  EXPECT_EQ(Choose({single, Config(5, 6, 5, 0), pixmapOnly}), 2);

  // A full-speed 16/16 beats slow and non-conformant deep formats; the lower index wins a tie.
  EXPECT_EQ(Choose({Config(10, 10, 10, 32, GlxCaveat::Slow),
                    Config(8, 8, 8, 32, GlxCaveat::NonConformant), Config(5, 6, 5, 16)}),
            3);
  EXPECT_EQ(Choose({Config(8, 8, 8, 24), Config(8, 8, 8, 24)}), 1);
  // Only the depth differs, so the deeper format wins although it comes later.
  EXPECT_EQ(Choose({Config(8, 8, 8, 16), Config(8, 8, 8, 24)}), 2);
}

TEST(XWaylandTest, TheWaylandDisplayOrAnXWaylandOutputName) {
  const std::vector<std::string> plain = {"VGA-0", "HDMI-1"};
  const std::vector<std::string> xwayland = {"XWAYLAND0", "XWAYLAND1"};
  // A null display and an empty one both count as unset, which leaves the decision to the output
  // names.
  EXPECT_FALSE(LooksLikeXWayland(nullptr, plain));
  EXPECT_FALSE(LooksLikeXWayland("", plain));
  EXPECT_FALSE(LooksLikeXWayland(nullptr, {}));
  // Part of the prefix is not enough: "XWAY" stops short of "XWAYLAND".
  EXPECT_FALSE(LooksLikeXWayland(nullptr, {"XWAY", "screen"}));
  EXPECT_TRUE(LooksLikeXWayland("wayland-1", plain));
  EXPECT_TRUE(LooksLikeXWayland(nullptr, xwayland));
  // One matching output suffices, wherever it stands in the list.
  EXPECT_TRUE(LooksLikeXWayland("", {"VGA-0", "XWAYLAND3"}));
}

}  // namespace
