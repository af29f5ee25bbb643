// Bitmap resources become GL textures: the code glyphs, the font glyphs and three single images.
#pragma once

#include "common/gl.h"

enum AlphaMode : int {
  Opaque = 0,      // alpha 255
  ColorKey = 1,    // alpha 0 where red, green and blue equal the top-left pixel's, else 255
  Brightness = 2,  // alpha = the largest of red, green and blue
};

constexpr int kCodeGlyphCount = 79;
constexpr int kFontGlyphCount = 96;
constexpr int kImageSlotCount = 3;

struct GlyphTextures {
  GLuint codeGlyphs[kCodeGlyphCount] = {};  // cells 0..78 of bitmap 102
  GLuint fontGlyphs[kFontGlyphCount] = {};  // cell k of bitmap 103 = character 32 + k
  GLuint imageTextures[kImageSlotCount] = {};
};

extern GlyphTextures gTextures;

void LoadCodeGlyphs();
void LoadFontGlyphs();
void LoadImageTexture(int bitmapId, int slot, int alphaMode);
void ReleaseImageTextures();
void ReleaseFontGlyphs();
void ReleaseCodeGlyphs();
