// What every platform's PictureDecoder must do, checked through the real decoder of the
// platform the tests run on: the same files give the same sizes and the same pixel layout, and
// the broken and odd files of a user's folder give no picture or a sound one, never a crash.
#pragma once

#include <string>
#include <vector>

#include "common/platform.h"
#include "support/picture_fixtures.h"

// A decoded picture's natural size and its rendering at width x height (0: natural size),
// as 0xRRGGBB top row first; rendered is false when Render failed.
struct DecodedImage {
  bool decoded = false;
  bool rendered = false;
  int32_t naturalWidth = 0;
  int32_t naturalHeight = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> rgb;
};

DecodedImage DecodeAndRender(PictureDecoder* decoder, const Bytes& bytes, int32_t width = 0,
                             int32_t height = 0, int32_t reducedSide = 0);

// Expects the quadrant pattern (picture_fixtures.h) in the image: every pixel at least two
// pixels from a quadrant edge within tolerance of its quadrant's colour on each channel.
void ExpectQuadrants(const DecodedImage& image, int tolerance, const std::string& what);

// The well-formed pictures of every format, all showing the quadrant pattern.
struct GoodPicture {
  std::string name;
  Bytes bytes;
  int32_t width;
  int32_t height;
  int tolerance;  // per channel, at natural size
};
std::vector<GoodPicture> GoodPictures();

// Broken and odd files. Those that may decode must then render soundly; the others must not
// decode.
struct BadPicture {
  std::string name;
  Bytes bytes;
  bool mayDecode;
};
std::vector<BadPicture> BadPictures();

// FNV-1a over the 0xRRGGBB values, to compare renderings across platforms.
uint64_t ImageHash(const DecodedImage& image);

// The contract, each a group of expectations on one decoder:
// every good picture has its natural size and the pattern, at its size and stretched;
void ExpectGoodPicturesDecode(PictureDecoder* decoder);
// the bad ones decode to nothing, or to a picture that renders;
void ExpectBadPicturesFailSoundly(PictureDecoder* decoder);
// a GIF's transparent half comes out black;
void ExpectTransparencyOverBlack(PictureDecoder* decoder);
// a JPEG's Exif orientation is applied: each of the eight values, in either byte order, gives
// the picture the way up it says, with the sides swapped for 5 to 8, at its natural size,
// stretched and decoded as folder pictures are; so does the committed portrait fixture;
void ExpectExifOrientationApplied(PictureDecoder* decoder);
// a large picture, decoded as folder pictures are, renders at the size it is fitted to with its
// colour (Linux: decoded at a reduced scale; Windows: rendered to the small size);
void ExpectLargePictureRendersFitted(PictureDecoder* decoder);
// pictures of extreme shape (600 x 1, 32768 x 8, 4 x 1026) decode, as folder pictures are, and
// render fitted to 300 with their short side 1;
void ExpectExtremeShapesRender(PictureDecoder* decoder);
// the built-in kind of picture (a JPEG at its natural size) renders to the very pixels the
// other platform's decoder gives;
void ExpectSameJpegPixelsOnEveryPlatform(PictureDecoder* decoder);
// every built-in picture has the recorded natural size and, within a level, the recorded mean
// colour of each quadrant (golden/built_in_pictures.h): the platforms' JPEG decoders round
// chroma differently at colour edges, by a few levels there, but show the same pictures the
// same way up. SORVANE_GOLDEN_PRINT=1 prints the table.
void ExpectBuiltInPicturesAsRecorded(PictureDecoder* decoder, Resources* resources);

// Chooses the next picture from the folder alone, as the cycle does with "Show Only My Pics".
// True when it loaded (the grid is then filled and the picture released); false when the
// folder failed as it should: "Error loading picture file!" shown, own pictures off, pictures
// still on. Leaves the grid empty.
bool ChooseOnlyFromFolder(const std::string& folder);

// The picture records back to nothing held, the grid's cells and the picture released.
void ReleasePictureRecords();

// The files of a user's folder that every platform's folder test puts in a folder of their own,
// one at a time: the name, the content, and whether its picture shows (else the folder fails).
struct FolderFile {
  std::string what;
  std::string name;
  Bytes bytes;
  bool loads;
};
std::vector<FolderFile> FolderFiles();
