// Text drawn with the font glyphs (gFontGlyphs.glyphs, one texture per character 32..127) as
// textured quads, in whatever units the current model-view transform gives (the overlay pass
// uses its 1024 x 768 overlay screen).
//
// Geometry, shared by every text on screen: a glyph of size w is a w x w quad; before each
// character, the first one included, the pen moves 0.75 w along x (neighbours overlap by a
// quarter); the pen line is the glyph's vertical centre, so a quad spans y from +w/2 to -w/2 and
// x from the pen to pen + w. Texture t = 0 is the glyph's top edge. A space only moves the pen.
//
// Characters the font does not have: a caption can be a file name in any language, so strings
// are read as UTF-8 where they can be. A byte 32..126 (printable ASCII) is itself. A UTF-8
// sequence (a lead byte 0xC0..0xF7 together with the continuation bytes 0x80..0xBF that follow
// it, at most as many as the lead announces) shows as one '?', so "Caf\xC3\xA9" shows as "Caf?"
// in four places. Every other byte (controls 1..31 and DEL 127, a stray continuation byte,
// 0xF8..0xFF, a byte of an 8-bit code page that is not followed by continuation bytes) shows as
// one '?' of its own. Nothing ever reads past the font's 96 glyphs, whatever the sign of char.
#pragma once

#include "common/color.h"

constexpr char kPlaceholderCharacter = '?';

// The character shown for the bytes at *cursor, which must not be at the string's end (NUL):
// 32..126. Moves *cursor past every byte it stands for (at least one).
char NextShownCharacter(const char** cursor);

// The number of places (pen advances) a NUL-terminated string takes. Null counts as empty.
int ShownLength(const char* text);

// Binds the glyph of character c and draws its quad with the left edge at the model-view origin
// (z = 0). c outside 33..127 draws the placeholder's glyph. Leaves all other GL state alone.
void DrawGlyph(char c, float glyphSize);

// What the bytes of a string are: Text, read by NextShownCharacter (a caption, "CountMessage");
// or FontCharacters, one glyph a byte (32..127, the rest the placeholder's glyph), for the
// saver's own strings whose glitches put random characters of the font in (clock, countdown).
// Both take one place a byte for ASCII, so ShownLength serves both.
enum class GlyphString : unsigned char { Text, FontCharacters };

// A NUL-terminated string in `color` (the saver's texts: the highlight colour) at opacity alpha,
// glyphSize overlay units per glyph, starting at the model-view origin. Leaves the model-view
// translated to the end of the string (callers save and restore it) and always ends with
// lighting enabled, blending disabled and the current colour opaque white. Null draws nothing
// but still leaves that end state.
void DrawGlyphText(const char* text, const ColorF& color, float glyphSize, float alpha,
                   GlyphString kind = GlyphString::Text);
