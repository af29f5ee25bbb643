// How large an image a decoder may make. Every decoder of outside data (the compiled-in bitmaps,
// the pictures of the user's folder) checks the size the file declares against this before it
// allocates anything, so a small file cannot make it allocate and fill a huge image.
//
// The rule: both sides 1..kMaxDecodedSide, at most kMaxDecodedPixels in all, and no more pixels
// than the file's pixel data can hold at the format's densest coding (pixelsPerByte: 1 for
// uncompressed data, whose exact row size is checked besides; 128 for RLE8, whose densest command
// is a 2-byte run of 255 pixels). A file whose size fails is refused like a damaged one.
#pragma once

#include <cstdint>

constexpr int64_t kMaxDecodedSide = 16384;              // pixels
constexpr int64_t kMaxDecodedPixels = int64_t{1} << 26;  // 64 Mi pixels, 192 MiB as RGB

inline bool DecodedSizeFits(int64_t width, int64_t height, uint64_t dataBytes,
                            uint64_t pixelsPerByte) {
  if (width < 1 || height < 1 || width > kMaxDecodedSide || height > kMaxDecodedSide) return false;
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (pixels > static_cast<uint64_t>(kMaxDecodedPixels)) return false;
  // dataBytes * pixelsPerByte cannot overflow: dataBytes is a file's size, pixelsPerByte small.
  return pixels <= dataBytes * pixelsPerByte;
}
