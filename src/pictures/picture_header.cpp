#include "pictures/picture_header.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t Be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

bool IsJpegFrameMarker(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The bytes that follow a scan header: entropy-coded data, in which FF 00 is a stuffed byte and
// FF D0..D7 a restart; the position of the marker that ends it, or size.
size_t SkipEntropyData(const uint8_t* data, size_t size, size_t pos) {
  while (pos + 1 < size) {
    if (data[pos] != 0xFF || data[pos + 1] == 0x00 ||
        (data[pos + 1] >= 0xD0 && data[pos + 1] <= 0xD7)) {
      pos += data[pos] == 0xFF ? 2 : 1;
    } else if (data[pos + 1] == 0xFF) {
      ++pos;  // a fill byte before the marker
    } else {
      return pos;
    }
  }
  return size;
}

// The bytes libjpeg holds for a multi-scan image: the whole image's coefficients, 64 of 2 bytes
// a block, each component's blocks rounded up to its sampling factors as libjpeg allocates them.
uint64_t JpegCoefficientBytes(int64_t width, int64_t height, const uint8_t* components, int count) {
  int hMax = 1, vMax = 1;
  for (int i = 0; i < count; ++i) {
    hMax = std::max(hMax, components[3 * i + 1] >> 4);
    vMax = std::max(vMax, components[3 * i + 1] & 15);
  }
  uint64_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    const int64_t h = std::max(1, components[3 * i + 1] >> 4);
    const int64_t v = std::max(1, components[3 * i + 1] & 15);
    const int64_t across = (width * h + 8 * hMax - 1) / (8 * hMax);
    const int64_t down = (height * v + 8 * vMax - 1) / (8 * vMax);
    bytes += static_cast<uint64_t>((across + h - 1) / h * h) *
             static_cast<uint64_t>((down + v - 1) / v * v) * 64 * 2;
  }
  return bytes;
}

// The first frame header's size, and the segments walked on to the end marker: the bytes up to it
// are the file's data, and a progressive frame, or a first scan that leaves components out, makes
// libjpeg hold every coefficient of the image at once (wholeImageBytes). Markers are looked for as
// libjpeg does, stepping over stray bytes; without an end marker the whole file counts.
bool ReadJpeg(const uint8_t* data, size_t size, PictureHeader* out) {
  out->dataBytes = size;
  bool progressive = false;
  const uint8_t* components = nullptr;
  int componentCount = 0;
  bool scanned = false;
  size_t pos = 2;
  while (pos + 1 < size) {
    if (data[pos] != 0xFF) {
      if (components == nullptr) return false;
      ++pos;  // stray bytes between segments
      continue;
    }
    while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= size) break;
    const uint8_t marker = data[pos++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9) {
      if (components == nullptr) return false;  // the end before any frame
      out->dataBytes = pos;
      break;
    }
    if (marker == 0xDA && components == nullptr) return false;  // a scan before any frame
    if (pos + 2 > size) break;
    const uint32_t length = Be16(data + pos);
    if (length < 2) {
      if (components == nullptr) return false;
      continue;
    }
    if (IsJpegFrameMarker(marker) && components == nullptr) {
      if (length < 8 || pos + 8 > size) return false;
      out->height = Be16(data + pos + 3);
      out->width = Be16(data + pos + 5);
      componentCount = data[pos + 7];
      if (out->height <= 0 || out->width <= 0 || componentCount < 1 ||
          length < 8u + 3u * componentCount || pos + 8 + 3 * componentCount > size) {
        return false;
      }
      components = data + pos + 8;
      progressive = (marker & 3) == 2;  // C2, C6, CA and CE
    } else if (marker == 0xDA && !scanned && pos + 3 <= size) {
      scanned = true;
      if (progressive || data[pos + 2] < componentCount) {
        out->wholeImageBytes =
            JpegCoefficientBytes(out->width, out->height, components, componentCount);
      }
    }
    pos += length;
    if (marker == 0xDA) pos = SkipEntropyData(data, size, pos);
  }
  return components != nullptr;
}

bool ReadBmpSize(const uint8_t* data, size_t size, PictureHeader* out) {
  if (size < 26) return false;
  const uint32_t pixelOffset = Le32(data + 10);
  const uint32_t headerSize = Le32(data + 14);
  // Decoders read the whole info header before anything else: it must lie within the file.
  if (headerSize > size - kBmpFileHeaderBytes || pixelOffset >= size) return false;
  uint32_t bits = 0;
  uint32_t compression = kBmpRgb;
  if (headerSize == 12) {
    out->width = Le16(data + 18);
    out->height = Le16(data + 20);
    bits = Le16(data + 24);
  } else if (headerSize >= 40) {
    const int32_t width = static_cast<int32_t>(Le32(data + 18));
    const int32_t height = static_cast<int32_t>(Le32(data + 22));
    out->width = width;
    out->height = height < 0 ? -static_cast<int64_t>(height) : height;
    bits = Le16(data + 28);
    compression = Le32(data + 30);
  } else {
    return false;
  }
  if (out->width <= 0 || out->height <= 0 || bits == 0 || bits > 32) return false;
  // The palette (or a 40-byte header's three colour masks) lies between the header and the
  // pixels: decoders skip what is left up to the pixels' offset, and one inside the palette
  // makes them skip a negative count (a request for 4 GiB).
  uint64_t tables = 0;
  if (bits <= 8) {
    const uint32_t used = headerSize >= 40 ? Le32(data + 46) : 0;
    if (used > (1u << bits)) return false;
    tables = static_cast<uint64_t>(used != 0 ? used : 1u << bits) * (headerSize == 12 ? 3 : 4);
  } else if (headerSize == 40 &&
             (compression == kBmpBitFields || compression == kBmpAlphaBitFields)) {
    tables = compression == kBmpBitFields ? 12 : 16;
  }
  if (pixelOffset < kBmpFileHeaderBytes + headerSize + tables) return false;
  out->dataBytes = size - pixelOffset;
  if (compression == kBmpRle8 || compression == kBmpRle4) {
    out->pixelsPerByte = kRlePixelsPerByte;
    return true;
  }
  if (compression != kBmpRgb && compression != kBmpBitFields && compression != kBmpAlphaBitFields) {
    return false;
  }
  out->pixelsPerByte = UncompressedPixelsPerByte(bits);
  // Uncompressed rows have a known length: a file too short to hold them is broken.
  if (out->width <= kMaxPictureSide && out->height <= kMaxPictureSide) {
    const int64_t rowBits = out->width * bits;
    const int64_t stride = (rowBits + 31) / 32 * 4;
    const int64_t needed = pixelOffset + stride * (out->height - 1) + (rowBits + 7) / 8;
    if (needed > static_cast<int64_t>(size)) return false;
  }
  return true;
}

constexpr uint8_t kGifExtension = 0x21;
constexpr uint8_t kGifGraphicControl = 0xF9;
constexpr uint8_t kGifImage = 0x2C;
constexpr uint8_t kGifTrailer = 0x3B;

// Skips a run of GIF data sub-blocks (each a length byte and that many bytes, ended by a zero
// length); the position after it, or size when the bytes end first.
size_t SkipGifSubBlocks(const uint8_t* data, size_t size, size_t pos) {
  while (pos < size && data[pos] != 0) pos += 1 + data[pos];
  return pos < size ? pos + 1 : size;
}

// The largest frame the GIF's image descriptors declare, and whether one declares no pixels,
// walking its blocks to the trailer or to the end of the bytes.
void ReadGifFrames(const uint8_t* data, size_t size, PictureHeader* out) {
  size_t pos = 13;
  if (data[10] & 0x80) pos += 3u << ((data[10] & 7) + 1);  // global colour table
  while (pos < size) {
    const uint8_t block = data[pos];
    if (block == kGifExtension) {  // extension: label, sub-blocks
      pos = SkipGifSubBlocks(data, size, pos + 2);
    } else if (block == kGifImage && pos + 10 <= size) {  // image descriptor
      const int64_t w = Le16(data + pos + 5);
      const int64_t h = Le16(data + pos + 7);
      if (w > out->frameWidth) out->frameWidth = w;
      if (h > out->frameHeight) out->frameHeight = h;
      if (w == 0 || h == 0) out->emptyFrame = true;
      const uint8_t flags = data[pos + 9];
      pos += 10;
      if (flags & 0x80) pos += 3u << ((flags & 7) + 1);  // local colour table
      pos = SkipGifSubBlocks(data, size, pos + 1);       // after the LZW code size
    } else if (block == kGifTrailer) {
      return;  // the trailer
    } else {
      ++pos;  // a byte that starts no block: decoders step over it and look on
    }
  }
}

}  // namespace

bool ReadPictureHeader(const uint8_t* data, size_t size, PictureHeader* out) {
  PictureHeader h;
  bool ok = false;
  if (data != nullptr && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
    h.format = PictureFormat::Jpeg;
    ok = ReadJpeg(data, size, &h);
    h.pixelsPerByte = kJpegPixelsPerByte;
  } else if (data != nullptr && size >= 10 &&
             (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
    h.format = PictureFormat::Gif;
    h.width = Le16(data + 6);
    h.height = Le16(data + 8);
    ok = h.width > 0 && h.height > 0 && size >= 13;
    if (ok) ReadGifFrames(data, size, &h);
    h.dataBytes = size;
    h.pixelsPerByte = kGifPixelsPerByte;
  } else if (data != nullptr && size >= 2 && data[0] == 'B' && data[1] == 'M') {
    h.format = PictureFormat::Bmp;
    ok = ReadBmpSize(data, size, &h);
  }
  if (ok && h.format != PictureFormat::Gif) {
    h.frameWidth = h.width;
    h.frameHeight = h.height;
  }
  // GdkPixbuf and OLE decode a GIF or BMP whole, 4 bytes a pixel (the screen, or a larger
  // frame), before any reduction.
  if (ok && h.format != PictureFormat::Jpeg) {
    h.wholeImageBytes = static_cast<uint64_t>(std::max(h.width, h.frameWidth)) *
                        static_cast<uint64_t>(std::max(h.height, h.frameHeight)) * 4;
  }
  *out = ok ? h : PictureHeader{};
  return ok;
}

bool PictureSizeIsSafe(const PictureHeader& header, int64_t width, int64_t height) {
  return DecodedSizeFits(width, height, header.dataBytes, header.pixelsPerByte, kPictureLimits);
}

namespace {

PictureRefusal SizeRefusal(const PictureHeader& header, int64_t width, int64_t height) {
  if (PictureSizeIsSafe(header, width, height)) return PictureRefusal::None;
  const bool withinLimits = width >= 1 && height >= 1 && width <= kMaxPictureSide &&
                            height <= kMaxPictureSide && width * height <= kMaxPicturePixels;
  return withinLimits ? PictureRefusal::TooDense : PictureRefusal::TooLarge;
}

}  // namespace

PictureRefusal CheckPictureBytes(const uint8_t* data, size_t size) {
  PictureHeader header;
  if (!ReadPictureHeader(data, size, &header)) return PictureRefusal::Unreadable;
  if (header.emptyFrame) return PictureRefusal::EmptyFrame;
  PictureRefusal refusal = SizeRefusal(header, header.width, header.height);
  if (refusal == PictureRefusal::None && (header.frameWidth > 0 || header.frameHeight > 0)) {
    refusal = SizeRefusal(header, header.frameWidth, header.frameHeight);
  }
  if (refusal == PictureRefusal::None && header.wholeImageBytes > WholeImageBudget(header.format)) {
    refusal = PictureRefusal::OverBudget;
  }
  return refusal;
}

bool PictureBytesAreDecodable(const uint8_t* data, size_t size) {
  return CheckPictureBytes(data, size) == PictureRefusal::None;
}

bool FirstGifFrameOnly(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  PictureHeader header;
  if (!ReadPictureHeader(data, size, &header) || header.format != PictureFormat::Gif) return false;
  size_t pos = 13;
  if (data[10] & 0x80) pos += 3u << ((data[10] & 7) + 1);  // global colour table
  if (pos > size) return false;
  out->assign(data, data + pos);
  const uint8_t* graphicControl = nullptr;  // the last well-formed one before the frame
  while (pos < size) {
    const uint8_t block = data[pos];
    if (block == kGifExtension) {
      if (pos + 8 <= size && data[pos + 1] == kGifGraphicControl && data[pos + 2] == 4 &&
          data[pos + 7] == 0) {
        graphicControl = data + pos;
      }
      pos = SkipGifSubBlocks(data, size, pos + 2);
    } else if (block == kGifImage && pos + 10 <= size) {
      size_t end = pos + 10;
      if (data[pos + 9] & 0x80) end += 3u << ((data[pos + 9] & 7) + 1);  // local colour table
      if (end >= size) return false;
      end = SkipGifSubBlocks(data, size, end + 1);  // after the LZW code size
      if (graphicControl != nullptr) out->insert(out->end(), graphicControl, graphicControl + 8);
      out->insert(out->end(), data + pos, data + end);
      out->push_back(kGifTrailer);
      return true;
    } else if (block == kGifTrailer) {
      return false;
    } else {
      ++pos;
    }
  }
  return false;
}
