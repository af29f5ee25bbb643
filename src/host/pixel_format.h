// Choosing the GL surface's pixel format by score, the same rule on every platform. Each
// platform describes its formats in the neutral facts below (Windows: host/win32/gl_surface.h;
// GLX: host/linux/glx_pixel_format.h).
//
// Score = colour bits + 2 x depth bits, + (16 - colour bits) / 2 (toward zero) above 16 colour
// bits, + 2000 for a format of the display driver's own, else + 1000 for a partly accelerated
// one. Only double-buffered RGBA window formats qualify; the highest score wins and on a tie the
// lower index. Examples: driver 32/24 = 2072, partly accelerated 16/16 = 1048, software
// 32/32 = 88.
#pragma once

#include <cstdint>
#include <vector>

// Who draws with the format: the display driver itself, the system's generic implementation
// with some help of the hardware, or the generic implementation alone.
enum class FormatAcceleration : uint8_t { Driver, PartlyAccelerated, Software };

struct PixelFormatInfo {
  bool window = false;  // OpenGL can draw with it into a window
  bool doubleBuffer = false;
  bool rgba = false;  // else colour index
  int colorBits = 0;  // red + green + blue
  int depthBits = 0;
  FormatAcceleration acceleration = FormatAcceleration::Software;
};

bool PixelFormatQualifies(const PixelFormatInfo& format);
int ScorePixelFormat(const PixelFormatInfo& format);  // meaningful for qualifying formats only

// formats[0] is index 1. Returns the winning 1-based index, or 0 when none qualifies.
int ChoosePixelFormatIndex(const std::vector<PixelFormatInfo>& formats);

// Entry i of the palette of an RGBA format that needs one: per channel of `bits` bits at
// `shift`, ((i >> shift) & m) * 255 / m with m = 2^bits - 1. A channel of 0 bits gives 0.
uint8_t PaletteChannel(int index, int bits, int shift);
