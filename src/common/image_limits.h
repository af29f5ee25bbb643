// How large an image a decoder may make. Every decoder of outside data (the compiled-in bitmaps,
// the pictures of the user's folder, on both platforms) checks the size the file declares against
// this before it allocates anything, so a small file cannot make it allocate and fill a huge image.
//
// The rule: both sides 1..limits.maxSide, at most limits.maxPixels in all, and no more pixels
// than the file's data (dataBytes) can hold at the format's densest coding (pixelsPerByte, one of
// the constants below; uncompressed data has its exact row size checked besides). A file whose
// size fails is refused like a damaged one.
#pragma once

#include <cstddef>
#include <cstdint>

struct ImageLimits {
  int64_t maxSide;    // pixels
  int64_t maxPixels;  // width x height
};

// The compiled-in bitmaps: 64 Mi pixels, 192 MiB as RGB.
constexpr ImageLimits kBitmapLimits{16384, int64_t{1} << 26};
// Pictures are shown at most a few hundred pixels a side: these only keep absurd files out.
constexpr ImageLimits kPictureLimits{32768, 50000000};

// BMP facts both BMP readers need: the file header's size and the info header's compression codes.
constexpr size_t kBmpFileHeaderBytes = 14;
constexpr uint32_t kBmpRgb = 0;
constexpr uint32_t kBmpRle8 = 1;
constexpr uint32_t kBmpRle4 = 2;
constexpr uint32_t kBmpBitFields = 3;
constexpr uint32_t kBmpAlphaBitFields = 6;

// The densest coding of each kind of pixel data, in pixels per byte of it.
// Uncompressed rows: 8 for 1-bit pixels, 1 from 8 bits up.
constexpr uint64_t UncompressedPixelsPerByte(uint32_t bitsPerPixel) {
  return bitsPerPixel >= 8 || bitsPerPixel == 0 ? 1 : 8 / bitsPerPixel;
}
// RLE8 and RLE4: a 2-byte run of 255 pixels.
constexpr uint64_t kRlePixelsPerByte = 128;
// JPEG: every 8 x 8 block of the first component costs at least one bit (its DC code in the
// first scan, with a 1-bit Huffman code and a progressive file's end-of-band runs for the rest).
constexpr uint64_t kJpegPixelsPerByte = 512;
// GIF: one 12-bit LZW code stands for at most 4096 pixels.
constexpr uint64_t kGifPixelsPerByte = 4096 * 8 / 12 + 1;

inline bool DecodedSizeFits(int64_t width, int64_t height, uint64_t dataBytes,
                            uint64_t pixelsPerByte, const ImageLimits& limits) {
  if (width < 1 || height < 1 || width > limits.maxSide || height > limits.maxSide) return false;
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (pixels > static_cast<uint64_t>(limits.maxPixels)) return false;
  // dataBytes * pixelsPerByte cannot overflow: dataBytes is a file's size, pixelsPerByte small.
  return pixels <= dataBytes * pixelsPerByte;
}
