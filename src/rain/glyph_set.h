// The glyphs the rain writes ("Glyph Set", "Glyph Text"): which cells of the two glyph strips go
// into the rain's atlas, and how often a written glyph is each of them.
//
// Every set is made of the strips we embed, so no font is needed at run time. A character the
// code strip has (the digits and the symbols : . " = * + < >) is its code cell; any other is the
// text font's cell of that character. Both get the same treatment: alpha from brightness, mirrored
// at random like every code glyph.
#pragma once

#include <cstdint>
#include <string>

#include "settings/saver_settings.h"

constexpr int kGlyphSetMaxCells = 79;  // the code glyphs; a custom text has at most 79 characters

enum class GlyphStripId : uint8_t { Code, Font };

struct GlyphCellSource {
  GlyphStripId strip = GlyphStripId::Code;
  uint8_t cell = 0;  // 0..78 of the code strip, or 0..95 (the character - 32) of the font
};

// The atlas's cells and the draws: a glyph written into a strand is atlas cell
// draws[Random() % drawCount]. The default value is the code glyphs, cell k of the atlas being
// code cell k and every draw once, so that the random draws and the pixels are today's.
struct RainGlyphSet {
  int cellCount = 79;
  GlyphCellSource cells[kGlyphSetMaxCells] = {};  // cellCount distinct cells, in first-use order
  int drawCount = 79;
  uint8_t draws[kGlyphSetMaxCells] = {};  // atlas cells, a character's as often as it is given

  RainGlyphSet();
};

// The set the settings ask for: "Glyph Set" as used (ValueInRange); a custom set takes the
// printable ASCII characters of "Glyph Text" (others, from a hand edit, are skipped) and is the
// code glyphs when none is left.
RainGlyphSet ChooseGlyphSet(const SaverSettings& settings);

// The set of the given characters, each a draw (repeats included); the code glyphs for none.
RainGlyphSet GlyphSetOfText(const std::string& characters);

// The characters of a built-in choice ("0123456789ABCDEF" for hex); empty for the code glyphs
// and for custom.
const char* GlyphSetCharacters(int choice);

// The cell a printable ASCII character is drawn with.
GlyphCellSource GlyphCellOfCharacter(char c);

// One written glyph: an atlas cell, drawn from gRandom (one draw). Null is the code glyphs.
int32_t RandomGlyph(const RainGlyphSet* set);
