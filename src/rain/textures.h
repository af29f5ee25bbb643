// Bitmap resources become GL textures: the code glyphs, the font glyphs and three single images.
//
// Texels are 4 bytes, red, green, blue, alpha; red, green and blue are the bitmap's own values
// and alpha comes from the AlphaMode. Texture row 0 (t = 0) is the bitmap's top row, so drawing
// maps t = 0 to a glyph's top edge. All loads need the GL context current.
//
// A bitmap the resources cannot give (or a strip smaller than the cells asked for) makes no
// texture: the names stay 0, which binds GL's default texture, and nothing is reported. A working
// buffer that cannot be had shows a box captioned "Error" and asks the saver to quit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/font_glyphs.h"
#include "common/gl.h"
#include "common/resource_ids.h"
#include "rain/glyph_set.h"

struct BitmapPixels;  // common/platform.h

enum AlphaMode : int {
  Opaque = 0,      // alpha 255
  ColorKey = 1,    // alpha 0 where red, green and blue equal the top-left pixel's, else 255
  Brightness = 2,  // alpha = the largest of red, green and blue
};                 // any other value behaves as Opaque

constexpr int kCodeGlyphCount = 79;
constexpr int kImageSlotCount = 3;
constexpr int kGlyphCellSize = 32;  // pixels, both strips

// The code glyphs again, in one texture, so that a frame of rain binds one texture. Each cell is
// surrounded by one transparent black texel, which is what a lone glyph texture's clamp samples
// beyond its edge (the default border colour), so linear filtering looks the same in both.
struct GlyphAtlas {
  GLuint texture = 0;  // 0: no atlas; the rain then draws glyph by glyph
  int width = 0;       // texels, powers of two
  int height = 0;
  // Its outermost texels are all transparent black, the border colour GL_CLAMP blends in, so
  // mirrored repeat samples the same values; llvmpipe filters that in fewer instructions. Where
  // the GL offers it (1.4, or an extension) the rain batch may wrap the atlas so.
  bool mirroredRepeat = false;
  GLint wrap = GL_CLAMP;  // the wrap mode the texture has now (MakeTexture's, until changed)
  float cells[kCodeGlyphCount][4] = {};  // s0, t0, s1, t1 of cell k's own 32 x 32 texels
  // What of cell k linear filtering can draw anything from: its texels that are not transparent
  // black, grown by one texel on each side (a sample reads the texels within one texel of it) and
  // kept inside the cell. As the fractions of the cell left out at its left, top, right and
  // bottom; all 0 (the whole cell) without an atlas. A cell with no such texel is blank.
  float inkInset[kCodeGlyphCount][4] = {};
  bool blank[kCodeGlyphCount] = {};
};

// The ink insets (GlyphAtlas::inkInset) of one cellWidth x cellHeight block of RGBA texels, row
// by row from the top; false, with the insets all 0, when every texel is transparent black.
bool FindInkInset(const uint8_t* rgba, int cellWidth, int cellHeight, float inset[4]);

struct GlyphTextures {
  // The rain's glyphs ("Glyph Set"); SetUpRain chooses it before the glyphs are loaded.
  RainGlyphSet glyphSet;
  GLuint codeGlyphs[kCodeGlyphCount] = {};  // the set's cells, 0..cellCount-1
  GLuint imageTextures[kImageSlotCount] = {};
  GlyphAtlas codeAtlas;

  // Replaceable so that tests can make them fail. Null: std::malloc, and gluBuild2DMipmaps on
  // the bound 2D texture (non-zero result = failure).
  void* (*allocate)(size_t bytes) = nullptr;
  int (*buildMipmaps)(int width, int height, const uint8_t* rgba) = nullptr;
};

extern GlyphTextures& gTextures;  // process-wide (a member of gProcess, host/saver_records.h)

// The alpha of a texel of colour (r, g, b) under `mode`, the key being the top-left pixel's.
uint8_t TexelAlpha(int mode, uint8_t r, uint8_t g, uint8_t b, const uint8_t key[3]);

// Converts the width x height block of `bitmap` whose top-left pixel is (left, top) into RGBA
// texels, row by row from the top, alpha by `mode` against `key`. The block must lie inside.
void ConvertPixels(const BitmapPixels& bitmap, int left, int top, int width, int height, int mode,
                   const uint8_t key[3], uint8_t* texels);

// Cuts cellCount cells of cellWidth x cellHeight pixels, side by side from the left edge of the
// strip `bitmapId`, into one texture each: names[k] holds cell k. The key colour is the strip's
// top-left pixel. Mipmapped textures fall back to one linear level when the mipmap build fails.
// When `atlas` is given, the cells are also packed into it (single level). The strip must be at
// least cellCount x cellWidth wide and cellHeight high. False when nothing was made.
bool CutGlyphStrip(int bitmapId, int cellHeight, int cellWidth, int cellCount, int alphaMode,
                   bool mipmapped, GLuint* names, GlyphAtlas* atlas = nullptr);

// The cells of gTextures.glyphSet from bitmaps 102 and 103 (each read only when a cell needs it),
// Brightness, single level, plus the atlas; nothing when a strip it needs cannot be had.
void LoadCodeGlyphs();
void LoadFontGlyphs();  // bitmap 103, 96 cells, Brightness, mipmapped, into gFontGlyphs

// The whole bitmap as the texture of slot 0..2, mipmapped (one linear level if that fails).
// An out-of-range slot makes nothing. False when nothing was made.
bool LoadImageTexture(int bitmapId, int slot, int alphaMode);

// Each deletes its names and sets them back to 0; names never filled (0) are ignored by GL.
void ReleaseImageTextures();  // one slot at a time
void ReleaseFontGlyphs();     // one glyph at a time
void ReleaseCodeGlyphs();     // all 79 in one call, and the atlas
