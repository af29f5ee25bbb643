// GLX framebuffer configurations described in the portable score's facts (host/pixel_format.h),
// so that it chooses among them as it does among the Windows formats.
//
//   window              GLX_DRAWABLE_TYPE holds GLX_WINDOW_BIT and the configuration has a visual
//   double buffer       GLX_DOUBLEBUFFER
//   RGBA                GLX_RENDER_TYPE holds GLX_RGBA_BIT; otherwise colour index
//   colour bits         red + green + blue sizes (alpha does not count, as in the Windows
//                       descriptor's colour bits), depth bits GLX_DEPTH_SIZE
//   driver              GLX_CONFIG_CAVEAT is GLX_NONE: the implementation's own full-speed format
//   partly accelerated  GLX_NON_CONFORMANT_CONFIG: accelerated but not fully conformant, the
//                       nearest thing to the partly accelerated generic formats of Windows
//   software            GLX_SLOW_CONFIG (a software fallback)
// No X or GLX types appear here; the adapter reads the attributes.
#pragma once

#include <cstdint>

#include "host/pixel_format.h"

enum class GlxCaveat : uint8_t { NoCaveat, Slow, NonConformant };

struct GlxConfigFacts {
  bool windowBit = false;  // GLX_DRAWABLE_TYPE & GLX_WINDOW_BIT
  bool hasVisual = false;  // GLX_VISUAL_ID != 0
  bool doubleBuffer = false;
  bool rgba = false;  // GLX_RENDER_TYPE & GLX_RGBA_BIT
  int redBits = 0, greenBits = 0, blueBits = 0, depthBits = 0;
  GlxCaveat caveat = GlxCaveat::NoCaveat;
};

PixelFormatInfo DescribeGlxConfig(const GlxConfigFacts& facts);
