#include "rain/linux/bitmap_resources.h"

#include <cstring>

#include "common/embedded_resources.h"
#include "common/image_limits.h"

namespace {

constexpr uint8_t kBlack[3] = {0, 0, 0};

const EmbeddedResource* FindEmbedded(const EmbeddedResource* table, int count, int id) {
  for (int i = 0; i < count; ++i) {
    if (table[i].id == id && table[i].data != nullptr) return &table[i];
  }
  return nullptr;
}

uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct Palette {
  uint8_t rgb[256][3] = {};
  size_t count = 0;
};

// The output pixel for file row `row` (0 = first stored row) and column x.
struct Canvas {
  BitmapPixels* out;
  bool bottomUp;

  void Put(int64_t x, int64_t row, const uint8_t rgb[3]) const {
    const int64_t y = bottomUp ? out->height - 1 - row : row;
    uint8_t* p = &out->rgb[(static_cast<size_t>(y) * out->width + static_cast<size_t>(x)) * 3];
    p[0] = rgb[0];
    p[1] = rgb[1];
    p[2] = rgb[2];
  }
  void PutIndex(int64_t x, int64_t row, uint8_t index, const Palette& palette) const {
    Put(x, row, index < palette.count ? palette.rgb[index] : kBlack);
  }
};

bool DecodeRle8(const uint8_t* p, const uint8_t* end, const Canvas& canvas,
                const Palette& palette) {
  const int64_t width = canvas.out->width;
  const int64_t height = canvas.out->height;
  int64_t x = 0;
  int64_t row = 0;
  while (p < end && row < height) {
    if (end - p < 2) return false;
    const uint8_t count = p[0];
    const uint8_t value = p[1];
    p += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i, ++x) {
        if (x < width) canvas.PutIndex(x, row, value, palette);
      }
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++row;
        break;
      case 1:  // end of bitmap
        return true;
      case 2:  // delta: right, then up the stored rows
        if (end - p < 2) return false;
        x += p[0];
        row += p[1];
        p += 2;
        break;
      default: {  // absolute run, padded to an even byte count
        if (end - p < value) return false;
        for (int i = 0; i < value; ++i, ++x) {
          if (x < width) canvas.PutIndex(x, row, p[i], palette);
        }
        p += value;
        if ((value & 1) != 0 && p < end) ++p;
        break;
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, BitmapPixels* out) {
  if (data == nullptr || size < kBmpFileHeaderBytes + 40) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t pixelOffset = Read32(data + 10);
  const uint32_t headerSize = Read32(data + 14);
  if (headerSize < 40 || headerSize > size - kBmpFileHeaderBytes) return false;

  const int64_t width = static_cast<int32_t>(Read32(data + 18));
  const int64_t storedHeight = static_cast<int32_t>(Read32(data + 22));
  const uint16_t bitCount = Read16(data + 28);
  const uint32_t compression = Read32(data + 30);
  const uint32_t imageSize = Read32(data + 34);
  const uint32_t colorsUsed = Read32(data + 46);

  const bool bottomUp = storedHeight > 0;
  const int64_t height = bottomUp ? storedHeight : -storedHeight;
  if (width <= 0 || height <= 0 || pixelOffset >= size) return false;

  const bool palettized = bitCount == 8 && (compression == kBmpRgb || compression == kBmpRle8);
  const bool trueColor = bitCount == 24 && compression == kBmpRgb;
  if (!palettized && !trueColor) return false;
  Palette palette;
  if (palettized) {
    const size_t paletteStart = kBmpFileHeaderBytes + headerSize;
    size_t entries = colorsUsed == 0 || colorsUsed > 256 ? 256 : colorsUsed;
    // Some writers leave out unused entries; the pixels' offset bounds the palette.
    if (pixelOffset >= paletteStart && (pixelOffset - paletteStart) / 4 < entries) {
      entries = (pixelOffset - paletteStart) / 4;
    }
    if (paletteStart > size || (size - paletteStart) / 4 < entries) return false;
    for (size_t i = 0; i < entries; ++i) {
      const uint8_t* e = data + paletteStart + i * 4;
      palette.rgb[i][0] = e[2];
      palette.rgb[i][1] = e[1];
      palette.rgb[i][2] = e[0];
    }
    palette.count = entries;
  }

  // The pixels must fit in what the file holds before anything is allocated.
  const uint8_t* pixels = data + pixelOffset;
  const size_t available = size - pixelOffset;
  const size_t rleLength = imageSize != 0 && imageSize < available ? imageSize : available;
  const size_t rowBytes = static_cast<size_t>((width * (bitCount / 8) + 3) & ~int64_t{3});
  if (compression == kBmpRle8) {
    if (!DecodedSizeFits(width, height, rleLength, kRlePixelsPerByte, kBitmapLimits)) return false;
  } else if (available / rowBytes < static_cast<size_t>(height) ||
             !DecodedSizeFits(width, height, available, UncompressedPixelsPerByte(bitCount),
                              kBitmapLimits)) {
    return false;
  }

  BitmapPixels result;
  result.width = static_cast<int>(width);
  result.height = static_cast<int>(height);
  result.rgb.assign(static_cast<size_t>(width * height * 3), 0);
  const Canvas canvas{&result, bottomUp};

  if (compression == kBmpRle8) {
    if (!DecodeRle8(pixels, pixels + rleLength, canvas, palette)) return false;
  } else {
    for (int64_t row = 0; row < height; ++row) {
      const uint8_t* r = pixels + static_cast<size_t>(row) * rowBytes;
      for (int64_t x = 0; x < width; ++x) {
        if (palettized) {
          canvas.PutIndex(x, row, r[x], palette);
        } else {
          const uint8_t rgb[3] = {r[x * 3 + 2], r[x * 3 + 1], r[x * 3]};
          canvas.Put(x, row, rgb);
        }
      }
    }
  }
  *out = std::move(result);
  return true;
}

bool EmbeddedBitmapResources::ReadBitmap(int id, BitmapPixels* out) {
  const EmbeddedResource* found = FindEmbedded(kEmbeddedBitmaps, kEmbeddedBitmapCount, id);
  return found != nullptr && DecodeBmp(found->data, static_cast<size_t>(found->size), out);
}

bool EmbeddedBitmapResources::ReadPictureBytes(int id, std::vector<uint8_t>* out) {
  const EmbeddedResource* found = FindEmbedded(kEmbeddedPictures, kEmbeddedPictureCount, id);
  if (found == nullptr || found->size <= 0) return false;
  out->assign(found->data, found->data + found->size);
  return true;
}
