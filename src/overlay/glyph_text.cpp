#include "overlay/glyph_text.h"

#include "common/color.h"
#include "common/font_glyphs.h"
#include "common/gl.h"

namespace {

constexpr int kLastPrintableCharacter = 126;  // 127 is DEL, a control

bool IsContinuationByte(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// How many continuation bytes a UTF-8 lead byte announces; 0 for a byte that leads nothing.
int ContinuationCount(unsigned char b) {
  if (b >= 0xC0 && b <= 0xDF) return 1;
  if (b >= 0xE0 && b <= 0xEF) return 2;
  if (b >= 0xF0 && b <= 0xF7) return 3;
  return 0;
}

}  // namespace

char NextShownCharacter(const char** cursor) {
  const unsigned char b = static_cast<unsigned char>(**cursor);
  ++*cursor;
  if (b >= kFirstFontCharacter && b <= kLastPrintableCharacter) return static_cast<char>(b);
  // A short or broken sequence ends at the first byte that does not continue it; that byte is
  // read again as a character of its own.
  for (int left = ContinuationCount(b);
       left > 0 && IsContinuationByte(static_cast<unsigned char>(**cursor)); --left) {
    ++*cursor;
  }
  return kPlaceholderCharacter;
}

int ShownLength(const char* text) {
  if (text == nullptr) return 0;
  int count = 0;
  while (*text != '\0') {
    NextShownCharacter(&text);
    ++count;
  }
  return count;
}

void DrawGlyph(char c, float glyphSize) {
  int code = static_cast<unsigned char>(c);
  if (code <= kFirstFontCharacter || code >= kFirstFontCharacter + kFontGlyphCount) {
    code = static_cast<unsigned char>(kPlaceholderCharacter);
  }
  const float w = glyphSize;
  const float half = static_cast<float>(w * 0.5);
  glBindTexture(GL_TEXTURE_2D, gFontGlyphs.glyphs[code - kFirstFontCharacter]);
  glBegin(GL_QUADS);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(w, half, 0.0f);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(0.0f, half, 0.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(0.0f, -half, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(w, -half, 0.0f);
  glEnd();
}

void DrawGlyphText(const char* text, const ColorF& color, float glyphSize, float alpha,
                   GlyphString kind) {
  glColor4f(color.r, color.g, color.b, alpha);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glDisable(GL_LIGHTING);
  const double advance = 0.75 * glyphSize;
  if (text != nullptr) {
    while (*text != '\0') {
      // The font's own characters are drawn as they are, DEL's glyph included.
      const char c = kind == GlyphString::FontCharacters ? *text++ : NextShownCharacter(&text);
      glTranslated(advance, 0.0, 0.0);
      if (c != ' ') DrawGlyph(c, glyphSize);
    }
  }
  glEnable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
