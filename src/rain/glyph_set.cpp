#include "rain/glyph_set.h"

#include "common/random.h"
#include "rain/textures.h"

namespace {

// Code strip cells of characters that it shares with the text font.
constexpr int kCodeDigitZero = 63;
constexpr char kCodeSymbols[] = ":.\"=*+<>";  // cells 54..61
constexpr int kCodeFirstSymbol = 54;

constexpr const char* kSetCharacters[kGlyphSetCount] = {
    "",                                      // code glyphs
    "0123456789",                            // digits
    "01",                                    // binary
    "0123456789ABCDEF",                      // hexadecimal
    "ACGT",                                  // DNA
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ",            // Latin capitals
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",  // letters and digits
    "",                                      // custom: "Glyph Text"
};

bool SameCell(GlyphCellSource a, GlyphCellSource b) {
  return a.strip == b.strip && a.cell == b.cell;
}

}  // namespace

RainGlyphSet::RainGlyphSet() {
  for (int k = 0; k < kGlyphSetMaxCells; ++k) {
    cells[k] = GlyphCellSource{GlyphStripId::Code, static_cast<uint8_t>(k)};
    draws[k] = static_cast<uint8_t>(k);
  }
}

const char* GlyphSetCharacters(int choice) {
  return choice >= 0 && choice < kGlyphSetCount ? kSetCharacters[choice] : "";
}

GlyphCellSource GlyphCellOfCharacter(char c) {
  if (c >= '0' && c <= '9') {
    return {GlyphStripId::Code, static_cast<uint8_t>(kCodeDigitZero + (c - '0'))};
  }
  for (int k = 0; kCodeSymbols[k] != '\0'; ++k) {
    if (kCodeSymbols[k] == c) {
      return {GlyphStripId::Code, static_cast<uint8_t>(kCodeFirstSymbol + k)};
    }
  }
  return {GlyphStripId::Font, static_cast<uint8_t>(static_cast<unsigned char>(c) - 32)};
}

RainGlyphSet GlyphSetOfText(const std::string& characters) {
  RainGlyphSet set;
  int cellCount = 0;
  int drawCount = 0;
  for (char c : characters) {
    if (!IsGlyphTextCharacter(c) || drawCount == kGlyphSetMaxCells) continue;
    const GlyphCellSource source = GlyphCellOfCharacter(c);
    int cell = 0;
    while (cell < cellCount && !SameCell(set.cells[cell], source)) ++cell;
    if (cell == cellCount) set.cells[cellCount++] = source;
    set.draws[drawCount++] = static_cast<uint8_t>(cell);
  }
  if (drawCount == 0) return RainGlyphSet();
  set.cellCount = cellCount;
  set.drawCount = drawCount;
  return set;
}

RainGlyphSet ChooseGlyphSet(const SaverSettings& settings) {
  const int choice = ValueInRange(settings, &SaverSettings::glyphSet);
  if (choice == kGlyphSetCustom) return GlyphSetOfText(settings.glyphText);
  if (choice == kGlyphSetCode) return RainGlyphSet();
  return GlyphSetOfText(GlyphSetCharacters(choice));
}

int32_t RandomGlyph(const RainGlyphSet* set) {
  if (set == nullptr) return Random() % kCodeGlyphCount;
  return set->draws[Random() % set->drawCount];
}
