/*
 * Checks how bitmaps become textures: the alpha of a texel, the bounds of a cell's ink, the
 * conversion of a block of pixels, and the loads that must fail. The fixture puts a map of fake
 * bitmaps behind gPlatform.resources, so a test decides what a load finds by filling or clearing
 * that map first. Results are read back from the globals gTextures and gFontGlyphs, where a name
 * of 0 means no texture, and from the messages and quit codes that ui records.
 */
#include "rain/textures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "common/platform.h"
#include "unit/fakes.h"

namespace {

BitmapPixels Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  BitmapPixels p;
  p.width = width;
  p.height = height;
  for (int i = 0; i < width * height; ++i) p.rgb.insert(p.rgb.end(), {r, g, b});
  return p;
}

// Fails every request whatever its size, so a test reaches the out-of-memory path without using up
// memory.
void* NoMemory(size_t) { return nullptr; }

class TexturesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    gPlatform.resources = &resources;
  }
  FakeResources resources;
};

TEST_F(TexturesTest, AlphaModes) {
  const uint8_t key[3] = {10, 20, 30};
  struct Case {
    int mode;
    uint8_t r, g, b;
    uint8_t alpha;
  };
  // Brightness takes the largest channel, so 3, 9, 7 gives 9. ColorKey gives 0 when all three
  // channels equal the key, and 255 when a single one is off by one. The bare modes 7 and -1 give
  // 255, as Opaque does.
  const Case cases[] = {
      {Brightness, 0, 0, 0, 0},    {Brightness, 255, 255, 255, 255}, {Brightness, 200, 40, 90, 200},
      {Brightness, 3, 9, 7, 9},    {Brightness, 1, 2, 250, 250},     {ColorKey, 10, 20, 30, 0},
      {ColorKey, 11, 20, 30, 255}, {ColorKey, 10, 19, 30, 255},      {ColorKey, 10, 20, 31, 255},
      {Opaque, 0, 0, 0, 255},      {Opaque, 10, 20, 30, 255},        {7, 0, 0, 0, 255},
      {-1, 10, 20, 30, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TexelAlpha(c.mode, c.r, c.g, c.b, key), c.alpha)
        << c.mode << " " << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST(InkInsetTest, TheInkGrownByOneTexelInsideTheCell) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> lit;  // x, y of an 8 x 4 cell
    bool any;
    float inset[4];
  };
  // The insets run low x, low y, high x, high y, as fractions of the cell. Texel (3, 1) grown by
  // one covers columns 2 to 4 and rows 0 to 2, which leaves 2 of 8 columns before it, 3 after it
  // and 1 of 4 rows past it. Growth stops at the cell's edge, so an inset is not negative.
  const Case cases[] = {
      {"blank", {}, false, {0, 0, 0, 0}},
      {"one texel", {{3, 1}}, true, {2 / 8.0f, 0, 3 / 8.0f, 1 / 4.0f}},
      {"two corners", {{1, 2}, {5, 3}}, true, {0, 1 / 4.0f, 1 / 8.0f, 0}},
      {"the edges", {{0, 0}, {7, 3}}, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> texels(8 * 4 * 4, 0);
    for (const auto& p : c.lit) texels[(p.second * 8 + p.first) * 4 + 3] = 1;  // alpha alone
    // The nines prove that a blank cell gets zeros written to it.
    float inset[4] = {9, 9, 9, 9};
    EXPECT_EQ(FindInkInset(texels.data(), 8, 4, inset), c.any) << c.what;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(inset[k], c.inset[k]) << c.what << " side " << k;
  }
}

TEST_F(TexturesTest, ConvertingKeepsColoursRowsAndColumns) {
  // A 4 x 2 bitmap whose pixel (x, y) is (x, y, 100 + x + 10 y).
  BitmapPixels b;
  b.width = 4;
  b.height = 2;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      b.rgb.insert(b.rgb.end(), {uint8_t(x), uint8_t(y), uint8_t(100 + x + 10 * y)});
  const uint8_t key[3] = {1, 0, 101};  // pixel (1, 0)
  uint8_t texels[2 * 2 * 4];
  ConvertPixels(b, 1, 0, 2, 2, ColorKey, key, texels);  // columns 1 and 2
  // The output rows are packed at 2 texels each although the source rows are 4 wide. The keyed
  // pixel keeps its colour and loses only its alpha.
  const uint8_t want[] = {1, 0, 101, 0, 2, 0, 102, 255, 1, 1, 111, 255, 2, 1, 112, 255};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(texels[i], want[i]) << i;
}

TEST_F(TexturesTest, AMissingOrTooSmallBitmapMakesNoTextureAndNoFuss) {
  struct Case {
    const char* what;
    int width, height;  // 0: missing
  };
  const Case cases[] = {
      {"missing", 0, 0},
      {"narrower than 79 cells", 32 * 78, 32},
      {"lower than a cell", 32 * 96, 31},
  };
  for (const Case& c : cases) {
    resources.bitmaps.clear();
    if (c.width > 0) resources.bitmaps[kCodeGlyphBitmap] = Solid(c.width, c.height, 9, 9, 9);
    EXPECT_FALSE(CutGlyphStrip(kCodeGlyphBitmap, 32, 32, kCodeGlyphCount, Brightness, false,
                               gTextures.codeGlyphs))
        << c.what;
    LoadCodeGlyphs();
    for (GLuint name : gTextures.codeGlyphs) ASSERT_EQ(name, 0u) << c.what;
    EXPECT_EQ(gTextures.codeAtlas.texture, 0u);
  }
  EXPECT_FALSE(LoadImageTexture(105, 2, ColorKey));
  EXPECT_EQ(gTextures.imageTextures[2], 0u);
  // No resources at all behave like missing bitmaps.
  gPlatform.resources = nullptr;
  LoadFontGlyphs();
  EXPECT_EQ(gFontGlyphs.glyphs[0], 0u);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(ui.quitCodes.empty());
  // Releasing what was never made is harmless.
  ReleaseImageTextures();
  ReleaseFontGlyphs();
  ReleaseCodeGlyphs();
}

TEST_F(TexturesTest, NoWorkingBufferShowsTheBoxAndAsksToQuit) {
  // Both bitmaps are present and large enough, so the failed allocation is what stops each load.
  resources.bitmaps[kFontGlyphBitmap] = Solid(32 * 96, 32, 1, 2, 3);
  resources.bitmaps[101] = Solid(3, 3, 1, 2, 3);
  gTextures.allocate = NoMemory;
  struct Case {
    const char* text;
    bool (*load)();
  };
  const Case cases[] = {
      {"Error alocating texture memory!!",
       [] {
         LoadFontGlyphs();
         return gFontGlyphs.glyphs[0] != 0;
       }},
      {"Error allocating texture memory!!", [] { return LoadImageTexture(101, 0, ColorKey); }},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    ui.quitCodes.clear();
    EXPECT_FALSE(c.load()) << c.text;
    ASSERT_EQ(ui.messages.size(), 1u) << c.text;
    EXPECT_EQ(ui.messages[0].source, MessageSource::Program);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(ui.messages[0].text, c.text);
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    ASSERT_EQ(ui.quitCodes.size(), 1u);
    EXPECT_EQ(ui.quitCodes[0], 0);
  }
  EXPECT_EQ(gTextures.imageTextures[0], 0u);
  EXPECT_FALSE(LoadImageTexture(101, 3, ColorKey));  // no such slot
  EXPECT_FALSE(LoadImageTexture(101, -1, ColorKey));
}

}  // namespace
