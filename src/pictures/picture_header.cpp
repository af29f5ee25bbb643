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
  const uint32_t headerSize = Le32(data + 14);
  if (headerSize == 12) {
    out->width = Le16(data + 18);
    out->height = Le16(data + 20);
  } else if (headerSize >= 40) {
    const int32_t width = static_cast<int32_t>(Le32(data + 18));
    const int32_t height = static_cast<int32_t>(Le32(data + 22));
    out->width = width;
    out->height = height < 0 ? -static_cast<int64_t>(height) : height;
    if (size < 34) return false;
    // Uncompressed rows have a known length: a file too short to hold them is broken.
    const uint32_t bits = Le16(data + 28);
    const uint32_t compression = Le32(data + 30);
    if ((compression == 0 || compression == 3) && out->width > 0 && out->height > 0 &&
        out->width <= kMaxPictureSide && out->height <= kMaxPictureSide && bits > 0 && bits <= 32) {
      const int64_t rowBits = out->width * bits;
      const int64_t stride = (rowBits + 31) / 32 * 4;
      const int64_t needed = Le32(data + 10) + stride * (out->height - 1) + (rowBits + 7) / 8;
      if (needed > static_cast<int64_t>(size)) return false;
    }
  } else {
    return false;
  }
  return out->width > 0 && out->height > 0;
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
    ok = h.width > 0 && h.height > 0;
  } else if (data != nullptr && size >= 2 && data[0] == 'B' && data[1] == 'M') {
    h.format = PictureFormat::Bmp;
    ok = ReadBmpSize(data, size, &h);
  }
  *out = ok ? h : PictureHeader{};
  return ok;
}

bool PictureSizeIsSafe(int64_t width, int64_t height, size_t fileBytes) {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return false;
  }
  const int64_t pixels = width * height;
  const int64_t plausible =
      kPicturePixelsAlways + static_cast<int64_t>(fileBytes) * kPicturePixelsPerByte;
  return pixels <= kMaxPicturePixels && pixels <= plausible;
}

bool PictureBytesAreDecodable(const uint8_t* data, size_t size) {
  PictureHeader header;
  return ReadPictureHeader(data, size, &header) &&
         PictureSizeIsSafe(header.width, header.height, size);
}
