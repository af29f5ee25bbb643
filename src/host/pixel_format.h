// Choosing the GL surface's pixel format by score, the same rule on every platform.
//
// Score = colour bits + 2 x depth bits, + (16 - colour bits) / 2 (toward zero) above 16 colour
// bits, + 2000 for a format of the display driver's own, else + 1000 for a generic accelerated
// one. Only double-buffered RGBA window formats with OpenGL support qualify; the highest score
// wins and on a tie the lower index. Examples: driver 32/24 = 2072, generic accelerated
// 16/16 = 1048, generic 32/32 = 88.
#pragma once

#include <cstdint>
#include <vector>

// Flag bits, as the Windows pixel-format descriptor spells them.
constexpr uint32_t kPfdDoubleBuffer = 0x00000001;
constexpr uint32_t kPfdDrawToWindow = 0x00000004;
constexpr uint32_t kPfdSupportOpenGl = 0x00000020;
constexpr uint32_t kPfdGenericFormat = 0x00000040;
constexpr uint32_t kPfdNeedPalette = 0x00000080;
constexpr uint32_t kPfdGenericAccelerated = 0x00001000;

constexpr uint8_t kPfdTypeRgba = 0;
constexpr uint8_t kPfdTypeColorIndex = 1;

struct PixelFormatInfo {
  uint32_t flags = 0;
  uint8_t pixelType = kPfdTypeRgba;
  int colorBits = 0;
  int depthBits = 0;
};

bool PixelFormatQualifies(const PixelFormatInfo& format);
int ScorePixelFormat(const PixelFormatInfo& format);  // meaningful for qualifying formats only

// formats[0] is index 1. Returns the winning 1-based index, or 0 when none qualifies.
int ChoosePixelFormatIndex(const std::vector<PixelFormatInfo>& formats);

// Entry i of the palette of an RGBA format that needs one: per channel of `bits` bits at
// `shift`, ((i >> shift) & m) * 255 / m with m = 2^bits - 1. A channel of 0 bits gives 0.
uint8_t PaletteChannel(int index, int bits, int shift);
