// The glyph sets over the real artwork (the strips compiled into the Linux program): a seeded
// field writes only the set's glyphs, by every way a glyph is written (spawn, fall, flicker,
// respawn), and every cell of every set has ink; a custom text's characters come as often as
// they are repeated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "rain/glyph_set.h"
#include "rain/linux/bitmap_resources.h"
#include "rain/strand_drawing.h"
#include "unit/rain_fixture.h"

namespace {

constexpr int kWrites = 10000;

// What a cell draws, read from the strips' layout (tools/README.md) rather than from the code
// under test: a character, or 0 for a code glyph of its own (katakana and the like).
char CharacterOfCell(GlyphCellSource source) {
  if (source.strip == GlyphStripId::Font) return static_cast<char>(32 + source.cell);
  if (source.cell >= 63 && source.cell <= 72) return static_cast<char>('0' + source.cell - 63);
  if (source.cell >= 54 && source.cell <= 61) return ":.\"=*+<>"[source.cell - 54];
  return 0;
}

class GlyphSetsTest : public RainTest {
 protected:
  void SetUp() override {
    RainTest::SetUp();
    gPlatform.resources = &resources_;
    for (int id : {kCodeGlyphBitmap, kFontGlyphBitmap}) {
      ASSERT_TRUE(resources_.ReadBitmap(id, &strips_[id]));
    }
  }

  // Whether the cell has a texel that is not transparent black once alpha comes from brightness.
  bool HasInk(GlyphCellSource source) {
    const BitmapPixels& strip =
        strips_[source.strip == GlyphStripId::Font ? kFontGlyphBitmap : kCodeGlyphBitmap];
    const uint8_t key[3] = {strip.rgb[0], strip.rgb[1], strip.rgb[2]};
    uint8_t texels[kGlyphCellSize * kGlyphCellSize * 4];
    ConvertPixels(strip, source.cell * kGlyphCellSize, 0, kGlyphCellSize, kGlyphCellSize,
                  Brightness, key, texels);
    float inset[4];
    return FindInkInset(texels, kGlyphCellSize, kGlyphCellSize, inset);
  }

  EmbeddedBitmapResources resources_;
  std::map<int, BitmapPixels> strips_;
};

TEST_F(GlyphSetsTest, AFieldWritesOnlyTheSetsGlyphsAndEveryCellHasInk) {
  struct Case {
    int32_t set;
    const char* text;        // "Glyph Text"
    const char* characters;  // what is written; null: the 79 code glyphs
  };
  const Case cases[] = {
      {kGlyphSetCode, "", nullptr},
      {kGlyphSetDigits, "", "0123456789"},
      {kGlyphSetBinary, "", "01"},
      {kGlyphSetHex, "", "0123456789ABCDEF"},
      {kGlyphSetDna, "", "ACGT"},
      {kGlyphSetLatin, "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {kGlyphSetLettersDigits, "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
      {kGlyphSetCustom, "Rain & snow: 2026!", "Rain&sow:026! "},
      {kGlyphSetCustom, "caf\xC3\xA9\t", "caf"},   // a hand edit: the printable ones
      {kGlyphSetCustom, "\xC3\xA9\x7F", nullptr},  // none printable: the code glyphs
      {kGlyphSetCustom, "", nullptr},
      {kGlyphSetHex + 100, "", nullptr},  // above the range: custom, with no text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.set) + " \"" + c.text + "\"");
    gSettings = DefaultSettings();
    gSettings.wantPics = 0;
    gSettings.numLines = 100;  // so that the frames write most of the 10,000
    gSettings.glyphSet = c.set;
    gSettings.glyphText = c.text;
    SetUpRain();
    const RainGlyphSet& set = gTextures.glyphSet;
    ASSERT_NE(gField.strands, nullptr);

    // Every cell has ink, but the code glyphs' two blanks (cells 0 and 78), gaps of their look.
    const std::set<char> wanted =
        c.characters ? std::set<char>(c.characters, c.characters + std::strlen(c.characters))
                     : std::set<char>();
    for (int k = 0; k < set.cellCount; ++k) {
      const char shown = CharacterOfCell(set.cells[k]);
      if (c.characters == nullptr) {
        EXPECT_EQ(set.cells[k].strip, GlyphStripId::Code);
        EXPECT_EQ(set.cells[k].cell, k);
        EXPECT_EQ(HasInk(set.cells[k]), k != 0 && k != 78) << k;
      } else {
        EXPECT_EQ(wanted.count(shown), 1u) << k;
        EXPECT_EQ(HasInk(set.cells[k]), shown != ' ') << shown;
      }
    }
    EXPECT_EQ(set.cellCount, c.characters ? static_cast<int>(wanted.size()) : kCodeGlyphCount);

    // Spawns, falls, flickers and respawns write glyphs: 40 frames, and then until 10,000 have
    // been seen.
    std::set<int32_t> written;
    int writes = 0;
    const auto look = [&] {
      for (int32_t i = 0; i < gField.strandCount; ++i) {
        const CodeStrand& s = gField.strands[i];
        for (int slot = 0; slot < s.glyphCount; ++slot, ++writes) written.insert(s.glyphs[slot]);
      }
    };
    look();
    for (int frame = 0; frame < 40 || writes < kWrites; ++frame) {
      gFrameTimes.frameStep = 0.5;
      UpdateField();
      FillRainBatch();
      look();
    }
    EXPECT_EQ(static_cast<int>(written.size()), set.cellCount);  // every cell, nothing else
    EXPECT_GE(*written.begin(), 0);
    EXPECT_LT(*written.rbegin(), set.cellCount);
    FreeRain();
  }
}

// A character repeated r times of n is written r / n of the time: within 4 standard deviations
// of 10,000 independent writes.
TEST_F(GlyphSetsTest, ACustomTextsRepeatsSetHowOftenEachCharacterComes) {
  const std::string text = "GATTACA01010";
  const RainGlyphSet set = GlyphSetOfText(text);
  ASSERT_EQ(set.cellCount, 6);
  std::map<char, int> counts;
  for (int i = 0; i < kWrites; ++i) counts[CharacterOfCell(set.cells[RandomGlyph(&set)])]++;
  ASSERT_EQ(counts.size(), 6u);  // exactly the six distinct characters
  for (const auto& [character, count] : counts) {
    SCOPED_TRACE(character);
    const double p = static_cast<double>(std::count(text.begin(), text.end(), character)) /
                     static_cast<double>(text.size());
    const double expected = kWrites * p;
    EXPECT_NEAR(count, expected, 4.0 * std::sqrt(expected * (1.0 - p)));
  }
}

}  // namespace
