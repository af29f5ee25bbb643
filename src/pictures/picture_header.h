// What a picture file says about itself before it is decoded: its format and its declared
// size, and whether decoding it is safe. Both platforms' decoders refuse what this refuses, so
// a folder file can neither exhaust memory nor reach a decoder for a format we do not show.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PictureFormat : uint8_t { Unknown, Jpeg, Gif, Bmp };

struct PictureHeader {
  PictureFormat format = PictureFormat::Unknown;
  int64_t width = 0;  // pixels, as declared (a BMP's height without its sign)
  int64_t height = 0;
  // A GIF's frames may declare sizes of their own: the widest and the tallest of those found
  // in the bytes at hand (0 when none). Other formats: width and height again.
  int64_t frameWidth = 0;
  int64_t frameHeight = 0;
};

// Limits of a picture we decode. Pictures are shown at most a few hundred pixels a side, so
// these only keep absurd files out: a side of more than 32768 pixels, more than 50 million
// pixels, or more pixels than the file's bytes could plausibly describe (4 million plus 1024 a
// byte; no JPEG, GIF or BMP of a real picture packs more).
constexpr int64_t kMaxPictureSide = 32768;
constexpr int64_t kMaxPicturePixels = 50000000;
constexpr int64_t kPicturePixelsAlways = 4000000;
constexpr int64_t kPicturePixelsPerByte = 1024;
// Larger files are not read at all.
constexpr size_t kMaxPictureFileBytes = 100u * 1024u * 1024u;

// The format from the first bytes (JPEG FF D8 FF, "GIF87a" or "GIF89a", "BM") and the declared
// size: a JPEG's first frame header (segments walked from the start; a frame header after the
// first scan or a height of 0 counts as no size), a GIF's logical screen (and its frames'
// sizes, as far as the bytes go), a BMP's core or info header. False, with out's format Unknown,
// for anything else, for a size that cannot be read from the bytes at hand, and for an uncompressed
// BMP too short to hold its rows.
bool ReadPictureHeader(const uint8_t* data, size_t size, PictureHeader* out);

// Whether a picture of this declared size, in a file of fileBytes bytes, is within the limits.
bool PictureSizeIsSafe(int64_t width, int64_t height, size_t fileBytes);

// ReadPictureHeader and PictureSizeIsSafe together, for the picture and for its largest frame:
// the bytes may go to a decoder.
bool PictureBytesAreDecodable(const uint8_t* data, size_t size);
