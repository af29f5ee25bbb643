/*
 * Keeps one message in gDecodingMessage, where a single alpha per character decides both how
 * opaque it is and whether its real character shows. Starting a message overwrites that state.
 * Each drawn frame first advances the state, then draws the characters that step chose.
 */
#include "overlay/decoding_message.h"

#include "common/gl.h"
#include "common/random.h"
#include "overlay/glyph_text.h"

namespace {

constexpr double kOpacityPerSecond = 0.5;

}  // namespace

void StartDecodingMessage(const char* text, Vec3 color, float holdTime, float glyphSize) {
  DecodingMessage& m = gDecodingMessage;
  m.holdTime = holdTime;
  m.glyphSize = glyphSize;
  m.active = true;
  m.color = color;
  int length = 0;
  if (text != nullptr) {
    while (*text != '\0' && length < kDecodingMaxLength) {
      m.text[length] = NextShownCharacter(&text);
      // A remainder of 100 gives -3.5: visible after 7 s and resolved after 9 s, if the hold lasts
      // that long.
      m.alpha[length] = static_cast<float>(-(Random() % 200) / 100.0 - 2.5);
      ++length;
    }
  }
  m.length = length;
}

void AdvanceDecodingMessage(double elapsed, char* shown) {
  DecodingMessage& m = gDecodingMessage;
  if (!m.active) return;
  m.holdTime = static_cast<float>(m.holdTime - elapsed);
  const bool dissolving = m.holdTime < 0.0f;
  const double change = kOpacityPerSecond * elapsed;
  bool finished = true;
  for (int i = 0; i < m.length; ++i) {
    float& a = m.alpha[i];
    if (!dissolving) {
      // May pass 1 for one frame; the next holding frame pins it.
      a = a < 1.0f ? static_cast<float>(a + change) : 1.0f;
      finished = false;
    } else {
      a = static_cast<float>(a - change);
      if (a > 0.0f) finished = false;
    }
    shown[i] = a >= 1.0f ? m.text[i] : RandomCharacter();
  }
  // With no characters the loop never clears finished, so an empty message ends on its first frame
  // even while holding.
  if (finished) m.active = false;
}

void DrawDecodingMessage(double elapsed) {
  DecodingMessage& m = gDecodingMessage;
  if (!m.active) return;
  char shown[kDecodingTextCapacity];
  AdvanceDecodingMessage(elapsed, shown);

  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glDisable(GL_LIGHTING);
  // Ten glyphs of size 16 start the pen at -72, so their quads span -60 to 64.
  glTranslated(-(m.length + 2) * m.glyphSize * 0.375, 0.0, 0.0);
  const double advance = 0.75 * m.glyphSize;
  for (int i = 0; i < m.length; ++i) {
    glColor4f(m.color.x, m.color.y, m.color.z, m.alpha[i]);
    glTranslated(advance, 0.0, 0.0);
    if (shown[i] != ' ') DrawGlyph(shown[i], m.glyphSize);
  }
  glEnable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
