// The X11 saver's rules that need no X server: closing on input and the GLX format score.
#include <gtest/gtest.h>

#include <vector>

#include "host/linux/close_on_input.h"
#include "host/linux/glx_pixel_format.h"

namespace {

InputEvent Key() { return InputEvent{InputKind::Key, 0, 0, 0}; }
InputEvent Button(int b) { return InputEvent{InputKind::Button, b, 0, 0}; }
InputEvent Move(int x, int y) { return InputEvent{InputKind::Motion, 0, x, y}; }
InputEvent FocusLoss() { return InputEvent{InputKind::FocusLoss, 0, 0, 0}; }

struct InputCase {
  const char* what;
  bool mouseControl;
  std::vector<InputEvent> events;
  int endsAt;  // index of the event that ends the saver, -1 for none
};

TEST(CloseOnInputTest, TheWindowsRules) {
  const InputCase cases[] = {
      {"key", false, {Key()}, 0},
      {"left", false, {Button(1)}, 0},
      {"middle", false, {Button(2)}, 0},
      {"right", false, {Button(3)}, 0},
      {"wheel and side buttons", false, {Button(4), Button(5), Button(8)}, -1},
      {"focus lost", false, {FocusLoss()}, 0},
      {"first movement only records", false, {Move(500, 500)}, -1},
      {"4 pixels is not enough", false, {Move(100, 100), Move(102, 98)}, -1},
      {"5 pixels is", false, {Move(100, 100), Move(103, 98)}, 1},
      {"from the last position", false, {Move(0, 0), Move(4, 0), Move(8, 0), Move(12, 0)}, -1},
      {"a jump after small steps", false, {Move(0, 0), Move(3, 0), Move(3, 5)}, 2},
      {"mouse control keeps movement", true, {Move(0, 0), Move(300, 300)}, -1},
      {"mouse control keeps left and right", true, {Button(1), Button(3)}, -1},
      {"mouse control: middle still ends", true, {Button(1), Button(2)}, 1},
      {"mouse control: keys still end", true, {Move(0, 0), Key()}, 1},
      {"mouse control: focus loss still ends", true, {FocusLoss()}, 0},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    CloseOnInput state;
    int endedAt = -1;
    for (size_t i = 0; i < c.events.size() && endedAt < 0; ++i) {
      if (InputEndsSaver(&state, c.events[i], c.mouseControl)) endedAt = static_cast<int>(i);
    }
    EXPECT_EQ(endedAt, c.endsAt);
  }
}

TEST(CloseOnInputTest, MovementsKeptByMouseControlAreNotRemembered) {
  // When mouse control switches off (the mouse failed to start), the next movement only records.
  CloseOnInput state;
  EXPECT_FALSE(InputEndsSaver(&state, Move(0, 0), true));
  EXPECT_FALSE(InputEndsSaver(&state, Move(900, 900), false));
  EXPECT_TRUE(InputEndsSaver(&state, Move(920, 900), false));
}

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

int Choose(const std::vector<GlxConfigFacts>& configs) {
  std::vector<PixelFormatInfo> formats;
  for (const GlxConfigFacts& c : configs) formats.push_back(DescribeGlxConfig(c));
  return ChoosePixelFormatIndex(formats);
}

TEST(GlxPixelFormatTest, ScoresFollowTheWindowsFormats) {
  // Colour bits leave alpha out: 8/8/8 is 24 bits whatever the alpha size.
  EXPECT_EQ(ScorePixelFormat(DescribeGlxConfig(Config(8, 8, 8, 24))), 2068);
  EXPECT_EQ(ScorePixelFormat(DescribeGlxConfig(Config(5, 6, 5, 16))), 2048);
  EXPECT_EQ(ScorePixelFormat(DescribeGlxConfig(Config(8, 8, 8, 24, GlxCaveat::NonConformant))),
            1068);
  EXPECT_EQ(ScorePixelFormat(DescribeGlxConfig(Config(8, 8, 8, 24, GlxCaveat::Slow))), 68);

  GlxConfigFacts single = Config(8, 8, 8, 32);
  single.doubleBuffer = false;
  GlxConfigFacts pixmapOnly = Config(8, 8, 8, 32);
  pixmapOnly.windowBit = false;
  GlxConfigFacts noVisual = Config(8, 8, 8, 32);
  noVisual.hasVisual = false;
  GlxConfigFacts colorIndex = Config(8, 8, 8, 32);
  colorIndex.rgba = false;
  EXPECT_EQ(Choose({single, pixmapOnly, noVisual, colorIndex}), 0);
  EXPECT_EQ(Choose({single, Config(5, 6, 5, 0), pixmapOnly}), 2);

  // A full-speed 16/16 beats slow and non-conformant deep formats; the lower index wins a tie.
  EXPECT_EQ(Choose({Config(10, 10, 10, 32, GlxCaveat::Slow),
                    Config(8, 8, 8, 32, GlxCaveat::NonConformant), Config(5, 6, 5, 16)}),
            3);
  EXPECT_EQ(Choose({Config(8, 8, 8, 24), Config(8, 8, 8, 24)}), 1);
  EXPECT_EQ(Choose({Config(8, 8, 8, 16), Config(8, 8, 8, 24)}), 2);
}

}  // namespace
