#include "pictures/picture_header.h"

#include <cstring>

namespace {

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t Be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

bool ReadJpegSize(const uint8_t* data, size_t size, PictureHeader* out) {
  size_t pos = 2;
  while (pos + 4 <= size) {
    if (data[pos] != 0xFF) return false;
    while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= size) return false;
    const uint8_t marker = data[pos++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return false;  // end or a scan before any frame
    if (pos + 2 > size) return false;
    const uint32_t length = Be16(data + pos);
    if (length < 2) return false;
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || pos + 7 > size) return false;
      out->height = Be16(data + pos + 3);
      out->width = Be16(data + pos + 5);
      return out->height > 0 && out->width > 0;
    }
    pos += length;
  }
  return false;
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

// The largest frame the GIF's image descriptors declare, walking its blocks to the trailer or to
// the end of the bytes.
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
    ok = ReadJpegSize(data, size, &h);
  } else if (data != nullptr && size >= 10 &&
             (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
    h.format = PictureFormat::Gif;
    h.width = Le16(data + 6);
    h.height = Le16(data + 8);
    ok = h.width > 0 && h.height > 0 && size >= 13;
    if (ok) ReadGifFrames(data, size, &h);
  } else if (data != nullptr && size >= 2 && data[0] == 'B' && data[1] == 'M') {
    h.format = PictureFormat::Bmp;
    ok = ReadBmpSize(data, size, &h);
  }
  if (ok && h.format == PictureFormat::Jpeg) {
    h.dataBytes = size;
    h.pixelsPerByte = kJpegPixelsPerByte;
  } else if (ok && h.format == PictureFormat::Gif) {
    h.dataBytes = size;
    h.pixelsPerByte = kGifPixelsPerByte;
  }
  if (ok && h.format != PictureFormat::Gif) {
    h.frameWidth = h.width;
    h.frameHeight = h.height;
  }
  *out = ok ? h : PictureHeader{};
  return ok;
}

bool PictureSizeIsSafe(const PictureHeader& header, int64_t width, int64_t height) {
  return DecodedSizeFits(width, height, header.dataBytes, header.pixelsPerByte, kPictureLimits);
}

bool PictureBytesAreDecodable(const uint8_t* data, size_t size) {
  PictureHeader header;
  if (!ReadPictureHeader(data, size, &header) ||
      !PictureSizeIsSafe(header, header.width, header.height)) {
    return false;
  }
  return (header.frameWidth == 0 && header.frameHeight == 0) ||
         PictureSizeIsSafe(header, header.frameWidth > 0 ? header.frameWidth : 1,
                           header.frameHeight > 0 ? header.frameHeight : 1);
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
