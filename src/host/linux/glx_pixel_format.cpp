#include "host/linux/glx_pixel_format.h"

PixelFormatInfo DescribeGlxConfig(const GlxConfigFacts& facts) {
  PixelFormatInfo info;
  info.flags = kPfdSupportOpenGl;
  if (facts.windowBit && facts.hasVisual) info.flags |= kPfdDrawToWindow;
  if (facts.doubleBuffer) info.flags |= kPfdDoubleBuffer;
  switch (facts.caveat) {
    case GlxCaveat::NoCaveat:
      break;
    case GlxCaveat::NonConformant:
      info.flags |= kPfdGenericFormat | kPfdGenericAccelerated;
      break;
    case GlxCaveat::Slow:
      info.flags |= kPfdGenericFormat;
      break;
  }
  info.pixelType = facts.rgba ? kPfdTypeRgba : kPfdTypeColorIndex;
  info.colorBits = facts.redBits + facts.greenBits + facts.blueBits;
  info.depthBits = facts.depthBits;
  return info;
}
