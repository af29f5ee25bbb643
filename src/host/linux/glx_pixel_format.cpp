/*
 * Maps GLX attribute values onto PixelFormatInfo with no X call and no kept state, so equal facts
 * give equal descriptions.
 */
#include "host/linux/glx_pixel_format.h"

PixelFormatInfo DescribeGlxConfig(const GlxConfigFacts& facts) {
  PixelFormatInfo info;
  info.window = facts.windowBit && facts.hasVisual;
  info.doubleBuffer = facts.doubleBuffer;
  info.rgba = facts.rgba;
  switch (facts.caveat) {
    case GlxCaveat::NoCaveat:
      info.acceleration = FormatAcceleration::Driver;
      break;
    case GlxCaveat::NonConformant:
      info.acceleration = FormatAcceleration::PartlyAccelerated;
      break;
    case GlxCaveat::Slow:
      info.acceleration = FormatAcceleration::Software;
      break;
  }
  // Sizes of 8, 8 and 8 give 24, whatever alpha the configuration has.
  info.colorBits = facts.redBits + facts.greenBits + facts.blueBits;
  info.depthBits = facts.depthBits;
  return info;
}
