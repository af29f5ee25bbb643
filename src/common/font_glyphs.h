// The font the overlays write with: one GL texture per character 32..127, made from the font
// strip by the texture loader (rain/textures.h) during the start-up. A name of 0 (not loaded,
// or released) binds GL's default texture.
#pragma once

#include "common/gl.h"

constexpr int kFontGlyphCount = 96;
constexpr int kFirstFontCharacter = 32;

struct FontGlyphs {
  GLuint glyphs[kFontGlyphCount] = {};  // glyphs[k] draws character 32 + k
};

extern FontGlyphs& gFontGlyphs;  // process-wide (a member of gProcess, host/saver_records.h)
