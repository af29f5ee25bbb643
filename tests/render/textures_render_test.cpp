// Glyph and image textures as GL holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/gl.h"
#include "rain/textures.h"
#include "render/render_fixture.h"

namespace {

class TexturesRenderTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    ASSERT_TRUE(Start(64, 64));  // the start has loaded image slot 0
  }

  struct Level {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> texels;  // RGBA, row 0 first
  };

  static Level ReadLevel(GLuint name, int level) {
    Level l;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &l.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &l.height);
    if (l.width > 0 && l.height > 0) {
      l.texels.resize(static_cast<size_t>(l.width) * l.height * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, l.texels.data());
    }
    return l;
  }

  static GLint MinFilter(GLuint name) {
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    return filter;
  }

  // Cell k of the test strip as texels, alpha by brightness.
  static void ExpectCell(const uint8_t* texels, int rowPitch, int k, const char* what) {
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const uint8_t v = GlyphCellTexel(k, x, y);
        const uint8_t* t = texels + (static_cast<size_t>(y) * rowPitch + x) * 4;
        ASSERT_EQ(t[0], v) << what << " cell " << k << " at " << x << "," << y;
        ASSERT_EQ(t[1], v);
        ASSERT_EQ(t[3], v);  // Brightness: a black texel is clear, a white one opaque
      }
    }
  }
};

TEST_F(TexturesRenderTest, CodeGlyphsAreTheStripsCellsSingleLevel) {
  LoadCodeGlyphs();
  for (int k : {0, 1, 7, 78}) {
    ASSERT_NE(gTextures.codeGlyphs[k], 0u);
    const Level l = ReadLevel(gTextures.codeGlyphs[k], 0);
    ASSERT_EQ(l.width, 32);
    ASSERT_EQ(l.height, 32);
    ExpectCell(l.texels.data(), 32, k, "code glyph");
    EXPECT_EQ(MinFilter(gTextures.codeGlyphs[k]), GL_LINEAR);
    EXPECT_EQ(ReadLevel(gTextures.codeGlyphs[k], 1).width, 0);
  }
  GLint wrap = 0;
  glBindTexture(GL_TEXTURE_2D, gTextures.codeGlyphs[3]);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(wrap, GL_CLAMP);
}

TEST_F(TexturesRenderTest, TheAtlasHoldsEveryCellWithAClearBorder) {
  LoadCodeGlyphs();
  const GlyphAtlas& atlas = gTextures.codeAtlas;
  ASSERT_NE(atlas.texture, 0u);
  const Level l = ReadLevel(atlas.texture, 0);
  ASSERT_EQ(l.width, atlas.width);
  ASSERT_EQ(l.height, atlas.height);
  EXPECT_EQ(l.width & (l.width - 1), 0) << "a power of two";
  EXPECT_EQ(l.height & (l.height - 1), 0);
  // 79 cells of 34 x 34 texels: 3 a row in 128 texels, 27 rows in 918, so 1024 high; wider
  // atlases of the same area (256 x 512, 512 x 256, 1024 x 128) come later in the search.
  EXPECT_EQ(l.width, 128);
  EXPECT_EQ(l.height, 1024);
  std::vector<int> owner(static_cast<size_t>(l.width) * l.height, -1);
  for (int k = 0; k < kCodeGlyphCount; ++k) {
    const float* c = atlas.cells[k];
    const int left = static_cast<int>(c[0] * l.width + 0.5f);
    const int top = static_cast<int>(c[1] * l.height + 0.5f);
    ASSERT_EQ(static_cast<int>(c[2] * l.width + 0.5f) - left, 32) << k;
    ASSERT_EQ(static_cast<int>(c[3] * l.height + 0.5f) - top, 32) << k;
    ASSERT_GE(left, 1);
    ASSERT_GE(top, 1);
    ASSERT_LE(left + 33, l.width);
    ASSERT_LE(top + 33, l.height);
    ExpectCell(&l.texels[(static_cast<size_t>(top) * l.width + left) * 4], l.width, k, "atlas");
    // The cell with its one-texel border overlaps no other cell's.
    for (int y = top - 1; y <= top + 32; ++y)
      for (int x = left - 1; x <= left + 32; ++x) {
        int& o = owner[static_cast<size_t>(y) * l.width + x];
        const bool inner = x >= left && x < left + 32 && y >= top && y < top + 32;
        ASSERT_TRUE(o == -1 || (!inner && o < -1)) << k << " overlaps at " << x << "," << y;
        o = inner ? k : -2;
      }
  }
  // Everything that is not a cell is clear black.
  for (size_t i = 0; i < owner.size(); ++i) {
    if (owner[i] >= 0) continue;
    ASSERT_EQ(l.texels[i * 4 + 3], 0) << i;
    ASSERT_EQ(l.texels[i * 4 + 0], 0) << i;
  }

  ReleaseCodeGlyphs();
  EXPECT_EQ(gTextures.codeAtlas.texture, 0u);
  for (GLuint name : gTextures.codeGlyphs) ASSERT_EQ(name, 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A glyph set's cells of the text font stand in the middle of their cells, as the code glyphs
// do (the font's own sit on its baseline); code cells are taken as they are.
TEST_F(TexturesRenderTest, TextFontCellsOfAGlyphSetAreCentredByTheirInk) {
  BitmapPixels font = resources.bitmaps[kFontGlyphBitmap];
  std::fill(font.rgb.begin(), font.rgb.end(), 0);
  const int a = 'A' - 32;  // a 6 x 10 block low on the left of the character's cell
  for (int y = 20; y < 30; ++y) {
    for (int x = 2; x < 8; ++x) {
      uint8_t* p = &font.rgb[(static_cast<size_t>(y) * font.width + a * 32 + x) * 3];
      p[0] = p[1] = p[2] = 255;
    }
  }
  resources.bitmaps[kFontGlyphBitmap] = font;
  gTextures.glyphSet = GlyphSetOfText("A0");
  LoadCodeGlyphs();
  ASSERT_EQ(gTextures.glyphSet.cellCount, 2);
  const GlyphAtlas& atlas = gTextures.codeAtlas;
  const Level atlasLevel = ReadLevel(atlas.texture, 0);
  for (const char* where : {"texture", "atlas"}) {
    SCOPED_TRACE(where);
    const bool inAtlas = where[0] == 'a';
    const Level glyph = ReadLevel(gTextures.codeGlyphs[0], 0);
    const int pitch = inAtlas ? atlasLevel.width : 32;
    const uint8_t* cell = glyph.texels.data();
    if (inAtlas) {
      const int left = static_cast<int>(atlas.cells[0][0] * atlasLevel.width + 0.5f);
      const int top = static_cast<int>(atlas.cells[0][1] * atlasLevel.height + 0.5f);
      cell = &atlasLevel.texels[(static_cast<size_t>(top) * atlasLevel.width + left) * 4];
    }
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const bool ink = x >= 13 && x < 19 && y >= 11 && y < 21;  // 13 and 11 clear each side
        ASSERT_EQ(cell[(static_cast<size_t>(y) * pitch + x) * 4 + 3], ink ? 255 : 0)
            << x << "," << y;
      }
    }
  }
  ExpectCell(ReadLevel(gTextures.codeGlyphs[1], 0).texels.data(), 32, 63, "the code digit 0");
  ReleaseCodeGlyphs();
}

int FailMipmaps(int, int, const uint8_t*) { return 1; }

TEST_F(TexturesRenderTest, FontGlyphsAreMipmappedOrFallBackToOneLinearLevel) {
  struct Case {
    const char* what;
    int (*build)(int, int, const uint8_t*);
    GLint minFilter;
    int level1Width;
  };
  const Case cases[] = {
      {"mipmapped", nullptr, GL_LINEAR_MIPMAP_LINEAR, 16},
      {"mipmap build failed", FailMipmaps, GL_LINEAR, 0},
  };
  for (const Case& c : cases) {
    gTextures.buildMipmaps = c.build;
    LoadFontGlyphs();
    for (int k : {0, 33, 95}) {
      const GLuint name = gFontGlyphs.glyphs[k];
      ASSERT_NE(name, 0u) << c.what;
      EXPECT_EQ(MinFilter(name), c.minFilter) << c.what;
      const Level l = ReadLevel(name, 0);
      ASSERT_EQ(l.width, 32) << c.what;
      ExpectCell(l.texels.data(), 32, k, c.what);
      EXPECT_EQ(ReadLevel(name, 1).width, c.level1Width) << c.what;
    }
    const GLuint first = gFontGlyphs.glyphs[0];
    ReleaseFontGlyphs();
    EXPECT_EQ(gFontGlyphs.glyphs[0], 0u);
    EXPECT_EQ(glIsTexture(first), GL_FALSE);
  }
  gTextures.buildMipmaps = nullptr;
}

TEST_F(TexturesRenderTest, ImagesKeyOutExactlyTheTopLeftColour) {
  // 4 x 4 (no rescaling of level 0): key (10, 20, 30), a pixel one off in green, the rest white.
  BitmapPixels b;
  b.width = 4;
  b.height = 4;
  b.rgb.assign(4 * 4 * 3, 255);
  const uint8_t key[3] = {10, 20, 30};
  for (int i : {0, 5, 15}) std::copy(key, key + 3, &b.rgb[i * 3]);
  b.rgb[6 * 3 + 0] = 10;
  b.rgb[6 * 3 + 1] = 21;
  b.rgb[6 * 3 + 2] = 30;
  resources.bitmaps[105] = b;
  ASSERT_TRUE(LoadImageTexture(105, 2, ColorKey));
  const Level l = ReadLevel(gTextures.imageTextures[2], 0);
  ASSERT_EQ(l.width, 4);
  for (int i = 0; i < 16; ++i) {
    const bool keyed = i == 0 || i == 5 || i == 15;
    EXPECT_EQ(l.texels[i * 4 + 3], keyed ? 0 : 255) << i;
  }
  EXPECT_EQ(l.texels[6 * 4 + 1], 21);  // colours unchanged
  EXPECT_EQ(MinFilter(gTextures.imageTextures[2]), GL_LINEAR_MIPMAP_LINEAR);

  // A 3 x 3 image is accepted: the mipmap builder scales it to a power of two.
  EXPECT_NE(gTextures.imageTextures[0], 0u);  // bitmap 101, loaded by the scene set-up
  const Level small = ReadLevel(gTextures.imageTextures[0], 0);
  EXPECT_GT(small.width, 0);
  EXPECT_EQ(small.width & (small.width - 1), 0);

  ReleaseImageTextures();
  for (GLuint name : gTextures.imageTextures) EXPECT_EQ(name, 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
