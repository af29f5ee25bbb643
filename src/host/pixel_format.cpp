/*
 * Filters pixel formats, scores those that qualify and picks the best; a separate helper computes
 * palette entries.
 */
#include "host/pixel_format.h"

#include <cstddef>

bool PixelFormatQualifies(const PixelFormatInfo& format) {
  return format.window && format.doubleBuffer && format.rgba;
}

int ScorePixelFormat(const PixelFormatInfo& format) {
  int score = format.colorBits + 2 * format.depthBits;
  // Each colour bit above 16 counts half: 32 bits add 32 - 8 = 24.
  if (format.colorBits > 16) score += (16 - format.colorBits) / 2;
  switch (format.acceleration) {
    case FormatAcceleration::Driver:
      score += 2000;
      break;
    case FormatAcceleration::PartlyAccelerated:
      score += 1000;
      break;
    case FormatAcceleration::Software:
      break;
  }
  return score;
}

int ChoosePixelFormatIndex(const std::vector<PixelFormatInfo>& formats) {
  int best = 0;
  int bestScore = 0;
  for (size_t i = 0; i < formats.size(); ++i) {
    if (!PixelFormatQualifies(formats[i])) continue;
    const int score = ScorePixelFormat(formats[i]);
    // The strict comparison keeps the earlier format on a tie.
    if (best == 0 || score > bestScore) {
      best = static_cast<int>(i) + 1;
      bestScore = score;
    }
  }
  return best;
}

uint8_t PaletteChannel(int index, int bits, int shift) {
  if (bits <= 0) return 0;
  if (bits > 8) bits = 8;
  // With 3 bits at shift 5, index 160 gives 5 * 255 / 7 = 182; the early return keeps the mask
  // from being a zero divisor.
  const int mask = (1 << bits) - 1;
  return static_cast<uint8_t>(((index >> shift) & mask) * 255 / mask);
}
