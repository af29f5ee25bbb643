// Checks of the built-in picture set through a Resources adapter, shared by the Linux tests and
// the Windows tests under Wine, which read the same files from the two programs' resources.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/platform.h"
#include "pictures/picture_catalogue.h"

// What a JPEG file's headers say.
struct JpegFacts {
  bool jfif = false;
  int densityUnits = -1;  // 1: dots per inch
  int densityX = 0;
  int densityY = 0;
  int frameMarker = 0;  // 0xC0 baseline, 0xC2 progressive, …
  int precision = 0;
  int components = 0;
  int width = 0;
  int height = 0;
  bool endsWithEoi = false;
};

// Walks the markers from SOI to the first SOS. False when the headers are cut short or malformed.
inline bool ReadJpegFacts(const std::vector<uint8_t>& b, JpegFacts* facts) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  facts->endsWithEoi = b[b.size() - 2] == 0xFF && b[b.size() - 1] == 0xD9;
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return false;
    const int marker = b[at + 1];
    const size_t length = static_cast<size_t>(b[at + 2] << 8 | b[at + 3]);
    if (length < 2 || at + 2 + length > b.size()) return false;
    const uint8_t* p = &b[at + 4];
    if (marker == 0xE0 && length >= 16 && p[0] == 'J' && p[1] == 'F' && p[2] == 'I' &&
        p[3] == 'F' && p[4] == 0) {
      facts->jfif = true;
      facts->densityUnits = p[7];
      facts->densityX = p[8] << 8 | p[9];
      facts->densityY = p[10] << 8 | p[11];
    } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
               marker != 0xCC && length >= 8) {
      facts->frameMarker = marker;
      facts->precision = p[0];
      facts->height = p[1] << 8 | p[2];
      facts->width = p[3] << 8 | p[4];
      facts->components = p[5];
    } else if (marker == 0xDA) {
      return facts->frameMarker != 0;
    }
    at += 2 + length;
  }
  return false;
}

// Every picture id 201..244 but 243 reads as a baseline JFIF JPEG at 72 dpi, 200..347 pixels wide
// and 120..437 high, 8-bit colour; 243 and ids beside the range are missing; the whole set stays
// under 2 MB so the programs stay small.
inline void ExpectBuiltInPictureSet(Resources* resources) {
  size_t total = 0;
  for (int id = kFirstPictureId - 1; id <= kLastPictureId + 1; ++id) {
    SCOPED_TRACE(id);
    std::vector<uint8_t> bytes;
    const bool present = id >= kFirstPictureId && id <= kLastPictureId && id != kMissingPictureId;
    ASSERT_EQ(resources->ReadPictureBytes(id, &bytes), present);
    if (!present) continue;
    total += bytes.size();
    JpegFacts facts;
    ASSERT_TRUE(ReadJpegFacts(bytes, &facts));
    EXPECT_TRUE(facts.jfif);
    EXPECT_EQ(facts.densityUnits, 1);
    EXPECT_EQ(facts.densityX, 72);
    EXPECT_EQ(facts.densityY, 72);
    EXPECT_EQ(facts.frameMarker, 0xC0);  // baseline
    EXPECT_EQ(facts.precision, 8);
    EXPECT_EQ(facts.components, 3);
    EXPECT_GE(facts.width, 200);
    EXPECT_LE(facts.width, 347);
    EXPECT_GE(facts.height, 120);
    EXPECT_LE(facts.height, 437);
    EXPECT_TRUE(facts.endsWithEoi);
  }
  EXPECT_LT(total, 2u * 1024 * 1024);
}
