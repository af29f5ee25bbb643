// Resources of the Linux program: the BMP files compiled in (kEmbeddedBitmaps), decoded by our own
// reader, and the built-in pictures' JPEG files (kEmbeddedPictures), handed out as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/platform.h"

// Decodes a BMP file held in memory into RGB, top row first. Reads a BITMAPINFOHEADER or one of
// its longer successors (V4, V5: the extra fields are ignored) with 8-bit palette pixels
// (uncompressed or RLE8) or 24-bit pixels; rows bottom-up (positive height) or top-down
// (negative). RLE8: runs, absolute runs, end of line, delta and end of bitmap; pixels skipped by
// a delta, an early end of line or an early end of bitmap are black, as are indices past the
// palette; runs past the row's end are clipped (encoders pad rows to a multiple of 4). Data that
// ends between two RLE commands ends the bitmap. False for anything else (other depths or
// compressions, a header, palette or pixel array that does not fit in size bytes, a size the
// pixel data cannot hold by the rule of common/image_limits.h, checked before anything is
// allocated: RLE8 at most 128 pixels a byte of its data); nothing is read outside data[0..size).
bool DecodeBmp(const uint8_t* data, size_t size, BitmapPixels* out);

// Resources over kEmbeddedBitmaps and kEmbeddedPictures.
class EmbeddedBitmapResources : public Resources {
 public:
  bool ReadBitmap(int id, BitmapPixels* out) override;
  bool ReadPictureBytes(int id, std::vector<uint8_t>* out) override;
};
