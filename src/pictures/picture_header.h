// What a picture file says about itself before it is decoded: its format and its declared
// size, and whether decoding it is safe. Both platforms' decoders refuse what this refuses, so
// a folder file can neither exhaust memory nor reach a decoder for a format we do not show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/image_limits.h"

enum class PictureFormat : uint8_t { Unknown, Jpeg, Gif, Bmp };

struct PictureHeader {
  PictureFormat format = PictureFormat::Unknown;
  int64_t width = 0;  // pixels, as declared (a BMP's height without its sign)
  int64_t height = 0;
  // A GIF's frames may declare sizes of their own: the widest and the tallest of those found
  // in the bytes at hand (0 when none). Other formats: width and height again.
  int64_t frameWidth = 0;
  int64_t frameHeight = 0;
  // What any size of this file is checked against: the bytes of its pixel data (a BMP's from
  // its pixels' offset, other formats' the whole file) at the format's densest coding.
  uint64_t dataBytes = 0;
  uint64_t pixelsPerByte = 0;
  // A GIF frame declares no width or no height (GdkPixbuf cannot make such a frame).
  bool emptyFrame = false;
  // What the decoders hold for the whole picture at once before any reduction: a GIF's or a
  // BMP's pixels at 4 bytes each, a multi-scan JPEG's coefficients; 0 for a JPEG of one scan,
  // which libjpeg decodes a few rows at a time and at a reduced scale.
  uint64_t wholeImageBytes = 0;
};

// Limits of a picture we decode: the rule of common/image_limits.h with kPictureLimits.
constexpr int64_t kMaxPictureSide = kPictureLimits.maxSide;
constexpr int64_t kMaxPicturePixels = kPictureLimits.maxPixels;
// The most wholeImageBytes may be. Pictures are shown at most 300 pixels a side, or in a grid
// of a few hundred cells, so a decoder's whole-image buffers are a cost with nothing to show for
// it. Both budgets refuse the small files that declare 50 megapixels (a 98 KB progressive JPEG
// asking 400 MB of coefficients, an 18 KB GIF or a 390 KB RLE8 BMP asking 200 MB of pixels).
// A multi-scan JPEG's coefficients: 128 MiB keeps the progressive photos cameras and editors make
// (24 megapixels at 4:2:0 or 12 at 4:4:4, 72 MB), and the Linux saver stays under 200 MB with
// them, as the decode itself is reduced.
constexpr uint64_t kJpegCoefficientBudget = uint64_t{128} << 20;
// A GIF's or BMP's pixels: 64 MiB is 4096 x 4096, far beyond any normal GIF or BMP; the Linux
// saver then stays under 200 MB (a 32-bit 4096 x 4096 BMP, the file and its pixels, peaks at
// 196 MB). OLE holds a whole picture besides (docs/performance.md).
constexpr uint64_t kPictureDecodeBudget = uint64_t{64} << 20;

// The budget for a picture's wholeImageBytes in that format.
constexpr uint64_t WholeImageBudget(PictureFormat format) {
  return format == PictureFormat::Jpeg ? kJpegCoefficientBudget : kPictureDecodeBudget;
}
// Larger files are not read at all.
constexpr size_t kMaxPictureFileBytes = 100u * 1024u * 1024u;

// The format from the first bytes (JPEG FF D8 FF, "GIF87a" or "GIF89a", "BM") and the declared
// size: a JPEG's first frame header (segments walked from the start; a frame header after the
// first scan or a height of 0 counts as no size; the walk goes on through the scans to the end
// marker, and only the bytes up to it are the file's data), a GIF's logical screen (and every
// frame's size: the blocks are walked to the trailer or the end of the bytes, skipping extensions,
// and bytes that start no block are stepped over one at a time, as decoders do), a BMP's core or
// info header. False, with out's format Unknown, for anything else, for a size that cannot be read
// from the bytes at hand, for a BMP whose info header or pixels' offset lies past the file's end or
// whose compression is none we know, and for an uncompressed BMP too short to hold its rows.
bool ReadPictureHeader(const uint8_t* data, size_t size, PictureHeader* out);

// Whether a picture of width x height, from the file that header describes, is within the limits
// (kPictureLimits, and no more pixels than header.dataBytes hold at header.pixelsPerByte).
bool PictureSizeIsSafe(const PictureHeader& header, int64_t width, int64_t height);

// Why the bytes may not go to a decoder.
enum class PictureRefusal : uint8_t {
  None,        // they may
  Unreadable,  // ReadPictureHeader refuses them
  EmptyFrame,  // a GIF frame of no width or no height
  TooLarge,    // a side or the pixels beyond kPictureLimits (the picture or its largest frame)
  TooDense,    // more pixels than its data could hold at the format's densest coding
  OverBudget,  // wholeImageBytes above its format's WholeImageBudget
};

// ReadPictureHeader, PictureSizeIsSafe for the picture and for its largest frame, the empty
// frames and the budget, in that order: the first that refuses.
PictureRefusal CheckPictureBytes(const uint8_t* data, size_t size);

// CheckPictureBytes finds nothing: the bytes may go to a decoder.
bool PictureBytesAreDecodable(const uint8_t* data, size_t size);

// A GIF as decoders are given it: its header and colour table, its first frame (with the graphic
// control extension before it, when well-formed) and the trailer, in the blocks the header check
// walked. We show only the first frame, and a decoder then cannot read into a later frame, an
// extension or stray bytes differently from the check (and so meet a size it never saw). False
// for anything but a GIF with a frame.
bool FirstGifFrameOnly(const uint8_t* data, size_t size, std::vector<uint8_t>* out);
