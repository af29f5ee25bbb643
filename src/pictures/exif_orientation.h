// Which way up a photo is meant to be seen: the orientation a camera writes into a JPEG's Exif
// data (1..8, the values of the TIFF tag), and the pixels laid that way. Phones store a portrait
// photo as the sensor saw it, on its side, and say with this tag how to turn it.
//
// The values, as the stored picture's first row and first column are to be seen:
//   1 top, left (as stored)        2 top, right (mirrored left to right)
//   3 bottom, right (turned 180°)  4 bottom, left (mirrored top to bottom)
//   5 left, top (mirrored on the diagonal from the top left)
//   6 right, top (turned 90° clockwise)
//   7 right, bottom (mirrored on the other diagonal)
//   8 left, bottom (turned 90° anticlockwise)
// 5 to 8 swap the sides: a 4000 x 3000 photo tagged 6 is seen 3000 wide and 4000 high.
#pragma once

#include <cstddef>
#include <cstdint>

// The orientation tag of the JPEG file in data: the first APP1 segment that holds Exif data (the
// segments before the first scan are walked), its TIFF header in either byte order, and IFD0's
// entry 0x0112 as one SHORT of 1..8. 1 for anything else: no JPEG, no Exif, a segment or an IFD
// running past the bytes or past its segment, an offset outside them, another type or count, a
// value outside 1..8. Reads nothing outside data[0..size).
int JpegExifOrientation(const uint8_t* data, size_t size);

// Whether the orientation (anything outside 2..8 counts as 1) swaps width and height.
bool OrientationSwapsSides(int orientation);

// Lays out stored (storedWidth x storedHeight pixels of 4 bytes, rows exactly storedWidth x 4
// bytes, top row first) the way up orientation says into out, which holds the same number of
// pixels: storedHeight wide and storedWidth high when the sides swap, else the stored size.
// out must not overlap stored.
void OrientPixels(int orientation, const uint8_t* stored, int32_t storedWidth, int32_t storedHeight,
                  uint8_t* out);
