#include "pictures/exif_orientation.h"

#include <cstring>

namespace {

constexpr uint8_t kApp1 = 0xE1;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kIfdEntryBytes = 12;
constexpr char kExifId[] = "Exif\0";  // "Exif" and two NULs, with the literal's own
constexpr size_t kExifIdBytes = 6;

// The TIFF data of an Exif segment: every read is checked against its length.
struct Tiff {
  const uint8_t* data;
  size_t size;
  bool bigEndian;

  bool U16(size_t at, uint32_t* out) const {
    if (at > size || size - at < 2) return false;
    const uint8_t* p = data + at;
    *out = bigEndian ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8);
    return true;
  }
  bool U32(size_t at, uint32_t* out) const {
    if (at > size || size - at < 4) return false;
    const uint8_t* p = data + at;
    *out = bigEndian ? (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                     : p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return true;
  }
};

int TiffOrientation(const uint8_t* data, size_t size) {
  if (size < 8) return 1;
  Tiff tiff{data, size, false};
  if (data[0] == 'M' && data[1] == 'M') {
    tiff.bigEndian = true;
  } else if (data[0] != 'I' || data[1] != 'I') {
    return 1;
  }
  uint32_t magic = 0, ifd = 0, count = 0;
  if (!tiff.U16(2, &magic) || magic != 42 || !tiff.U32(4, &ifd) || !tiff.U16(ifd, &count)) {
    return 1;
  }
  // An IFD that claims more entries than the segment holds is broken as a whole.
  const size_t entries = static_cast<size_t>(ifd) + 2;
  if (count > (size - entries) / kIfdEntryBytes) return 1;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = entries + i * kIfdEntryBytes;
    uint32_t tag = 0, type = 0, values = 0, value = 0;
    tiff.U16(entry, &tag);
    if (tag != kOrientationTag) continue;
    tiff.U16(entry + 2, &type);
    tiff.U32(entry + 4, &values);
    tiff.U16(entry + 8, &value);  // a SHORT sits at the start of the value field
    if (type != kShortType || values != 1 || value < 1 || value > 8) return 1;
    return static_cast<int>(value);
  }
  return 1;
}

}  // namespace

int JpegExifOrientation(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 1;
  size_t pos = 2;
  while (pos < size) {
    if (data[pos] != 0xFF) return 1;
    while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= size) return 1;
    const uint8_t marker = data[pos++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return 1;  // the end, or the first scan: no Exif
    if (size - pos < 2) return 1;
    const size_t length = (static_cast<size_t>(data[pos]) << 8) | data[pos + 1];
    if (length < 2 || length > size - pos) return 1;
    const uint8_t* payload = data + pos + 2;
    const size_t payloadSize = length - 2;
    if (marker == kApp1 && payloadSize >= kExifIdBytes &&
        std::memcmp(payload, kExifId, kExifIdBytes) == 0) {
      return TiffOrientation(payload + kExifIdBytes, payloadSize - kExifIdBytes);
    }
    pos += length;
  }
  return 1;
}

bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

void OrientPixels(int orientation, const uint8_t* stored, int32_t storedWidth, int32_t storedHeight,
                  uint8_t* out) {
  const bool swaps = OrientationSwapsSides(orientation);
  const int32_t width = swaps ? storedHeight : storedWidth;
  const int32_t height = swaps ? storedWidth : storedHeight;
  const int32_t lastX = storedWidth - 1;
  const int32_t lastY = storedHeight - 1;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The stored pixel seen at (x, y).
      int32_t sx = x, sy = y;
      switch (orientation) {
        case 2:
          sx = lastX - x;
          break;
        case 3:
          sx = lastX - x;
          sy = lastY - y;
          break;
        case 4:
          sy = lastY - y;
          break;
        case 5:
          sx = y;
          sy = x;
          break;
        case 6:
          sx = y;
          sy = lastY - x;
          break;
        case 7:
          sx = lastX - y;
          sy = lastY - x;
          break;
        case 8:
          sx = lastX - y;
          sy = x;
          break;
        default:
          break;
      }
      std::memcpy(out + (static_cast<size_t>(y) * width + x) * 4,
                  stored + (static_cast<size_t>(sy) * storedWidth + sx) * 4, 4);
    }
  }
}
