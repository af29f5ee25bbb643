// Glyph text and the decoding message drawn through Mesa, in pixel units, with a labelled font
// whose pixels name the glyph drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/gl.h"
#include "host/frame_driver.h"
#include "overlay/decoding_message.h"
#include "overlay/glyph_text.h"
#include "rain/textures.h"
#include "render/render_fixture.h"
#include "settings/saver_settings.h"

namespace {

// Text drawn directly on a surface without the saver, with the labelled font, in pixel units.
class GlyphTextRenderTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    ASSERT_TRUE(OpenSurface(320, 160));
    resources.UseOverlayBitmaps(true);
    LoadFontGlyphs();  // cut by the real loader
    PixelProjection();
  }

  // Orthographic projection in pixels, identity model-view, texturing on, a black ground.
  void PixelProjection() {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  void ReadPixels() { pixels = Pixels(); }
  // The pixel of the last ReadPixels, y counted from the bottom as the pixel units draw.
  Rgb PixelAt(int x, int yFromBottom) const {
    return At(pixels, width, x, height - 1 - yFromBottom);
  }
  char GlyphAt(int x, int y) const { return CharacterOfRed(PixelAt(x, y).r); }
  bool Lit(int x, int y) const { return PixelAt(x, y).g > 40; }

  std::vector<uint8_t> pixels;  // RGBA, top row first
};

constexpr ColorF kWhite{1.0f, 1.0f, 1.0f, 1.0f};  // the label shows unchanged

struct EndState {
  bool lighting;
  bool blend;
  float color[4];
  float translationX;
};

EndState ReadEndState() {
  EndState s{};
  s.lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  s.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
  glGetFloatv(GL_CURRENT_COLOR, s.color);
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  s.translationX = m[12];
  return s;
}

void ExpectOpaqueWhiteEnd(const EndState& s, float translationX, const char* what) {
  EXPECT_TRUE(s.lighting) << what;
  EXPECT_FALSE(s.blend) << what;
  for (float c : s.color) EXPECT_EQ(c, 1.0f) << what;
  EXPECT_FLOAT_EQ(s.translationX, translationX) << what;
}

TEST_F(GlyphTextRenderTest, GlyphsSitOnThePenLineThreeQuartersApart) {
  glTranslatef(100.0f, 80.0f, 0.0f);
  DrawGlyphText("AB C", kWhite, 32.0f, 1.0f);
  ReadPixels();
  // Glyph i spans x from 100 + 24 (i + 1) for 32 pixels, y from 64 to 96; a later glyph covers
  // the last quarter of the one before.
  EXPECT_EQ(GlyphAt(130, 70), 'A');
  EXPECT_EQ(GlyphAt(160, 80), 'B');
  EXPECT_FALSE(Lit(188, 80)) << "the space draws nothing";
  EXPECT_EQ(GlyphAt(210, 80), 'C');
  struct Edge {
    int x, y;
    bool lit;
  } edges[] = {{124, 80, true}, {123, 80, false}, {227, 80, true}, {228, 80, false},
               {130, 95, true}, {130, 96, false}, {130, 64, true}, {130, 63, false}};
  for (const Edge& e : edges) EXPECT_EQ(Lit(e.x, e.y), e.lit) << e.x << "," << e.y;
  // t = 0 is the glyph's top edge and s = 0 its left edge: the blue quadrant is top left.
  EXPECT_EQ(PixelAt(130, 90).b, 255);
  EXPECT_EQ(PixelAt(145, 90).b, 0);
  EXPECT_EQ(PixelAt(130, 70).b, 0);
}

TEST_F(GlyphTextRenderTest, EndsInTheSameStateWhateverCameBefore) {
  struct Case {
    const char* what;
    const char* text;
    bool lightingBefore, blendBefore;
    float advanced;
  } cases[] = {
      {"text", "AB C", false, true, 96.0f},
      {"spaces only", "   ", true, false, 72.0f},
      {"empty", "", false, false, 0.0f},
      {"null", nullptr, true, true, 0.0f},
  };
  for (const Case& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    (c.lightingBefore ? glEnable : glDisable)(GL_LIGHTING);
    (c.blendBefore ? glEnable : glDisable)(GL_BLEND);
    glColor4f(1.0f, 0.0f, 0.0f, 0.25f);
    glTranslatef(10.0f, 80.0f, 0.0f);
    DrawGlyphText(c.text, kWhite, 32.0f, 1.0f);
    ExpectOpaqueWhiteEnd(ReadEndState(), 10.0f + c.advanced, c.what);
    if (c.text == nullptr || std::string(c.text).find_first_not_of(' ') == std::string::npos) {
      ReadPixels();
      EXPECT_EQ(LitInOverlayScreen(pixels, 0, 0, 1024, 768), 0) << c.what;
    }
  }
}

TEST_F(GlyphTextRenderTest, CharactersOutsideTheFontDrawThePlaceholder) {
  glTranslatef(20.0f, 80.0f, 0.0f);
  DrawGlyphText("\xc3\xa9x\xff\x01\x7f", kWhite, 32.0f, 1.0f);  // signed char -1, a control, DEL
  ExpectOpaqueWhiteEnd(ReadEndState(), 20.0f + 5 * 24.0f, "five places");
  ReadPixels();
  const char expected[] = "?x???";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GlyphAt(20 + 24 * (i + 1) + 10, 80), expected[i]) << i;
}

// The clock's and the countdown's glitches draw random characters of the font, DEL's glyph
// among them; only what the font lacks is the placeholder.
TEST_F(GlyphTextRenderTest, FontCharactersDrawEveryGlyphOfTheFont) {
  glTranslatef(20.0f, 80.0f, 0.0f);
  DrawGlyphText(
      "\x7f\x01"
      "A",
      kWhite, 32.0f, 1.0f, GlyphString::FontCharacters);
  ExpectOpaqueWhiteEnd(ReadEndState(), 20.0f + 3 * 24.0f, "three places");
  ReadPixels();
  const char expected[] = "\x7f?A";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GlyphAt(20 + 24 * (i + 1) + 10, 80), expected[i]) << i;
}

TEST_F(GlyphTextRenderTest, TextTakesItsColourAndOpacity) {
  resources.bitmaps[103] = FilledFontStrip(false);
  ReleaseFontGlyphs();
  LoadFontGlyphs();
  glTranslatef(100.0f, 80.0f, 0.0f);
  DrawGlyphText("I", ColorFromBytes(0, 255, 178), 32.0f, 0.75f);  // the default highlight
  ReadPixels();
  const Rgb p = PixelAt(140, 80);
  EXPECT_EQ(p.r, 0);
  EXPECT_NEAR(p.g, 191, 2);
  EXPECT_NEAR(p.b, 134, 2);
}

class DecodingMessageRenderTest : public GlyphTextRenderTest {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    ASSERT_TRUE(OpenSurface(1024, 128));
    resources.UseOverlayBitmaps(true);
    LoadFontGlyphs();
    PixelProjection();
  }
};

TEST_F(DecodingMessageRenderTest, CentresAtMost55Glyphs) {
  std::string text;
  for (int i = 0; i < 56; ++i) text += static_cast<char>('A' + i % 26);
  StartDecodingMessage(text.c_str(), Vec3{1.0f, 1.0f, 1.0f}, 30.0f, 8.0f);
  glTranslatef(512.0f, 64.0f, 0.0f);
  DrawDecodingMessage(12.0);  // every opacity at 1 or more: the real characters show
  ExpectOpaqueWhiteEnd(ReadEndState(), 512.0f - 57 * 3.0f + 55 * 6.0f, "55 advances");
  ReadPixels();
  // Shifted left by (55 + 2) x 8 x 0.375 = 171: glyph i spans 347 + 6 i .. 355 + 6 i.
  EXPECT_FALSE(Lit(346, 64));
  EXPECT_EQ(GlyphAt(349, 64), text[0]);
  EXPECT_EQ(GlyphAt(676, 64), text[54]);
  EXPECT_TRUE(Lit(678, 64));
  EXPECT_FALSE(Lit(679, 64)) << "no 56th glyph";
}

}  // namespace
