// Where pictures come from: the built-in set (resources by id) and the user's folder of JPG, GIF
// and BMP files, decoded by the platform's PictureDecoder into one PictureSource.
//
// Life of one picture: nothing held -> picture held (a load; sizes from MeasurePicture) ->
// picture and pixels held (RenderPicture) -> picture held (FreePictureBitmap) -> nothing held
// (ReleasePicture). Sizes are pixels unless named HIMETRIC (0.01 mm).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DecodedPicture;

constexpr int kMaxPicturePathLength = 259;
// Folder pictures are fitted to this many pixels, so they are never decoded much larger.
constexpr int32_t kFolderPictureSide = 300;

struct PictureSource {
  DecodedPicture* picture = nullptr;  // null: none held
  int32_t himetricWidth = 0;
  int32_t himetricHeight = 0;
  int32_t pixelWidth = 0;  // the size it is rendered at: natural, then perhaps fitted
  int32_t pixelHeight = 0;
  // pixelHeight rows of pixelWidth pixels, 4 bytes each (blue, green, red, unused), rows
  // exactly pixelWidth x 4 bytes, top row first. Null unless rendered.
  uint8_t* pixels = nullptr;
};

extern PictureSource& gPictureSource;  // the running scene's (a member of gScene, host/scene.h)

// Decodes the built-in picture of that id (releasing a held one first) and measures it. False,
// with nothing held, when there is no such picture or it cannot be decoded.
bool LoadPictureResource(uint16_t resourceId);

// Decodes the file (a path of at most 259 characters) into the held picture, leaving the sizes
// alone (call MeasurePicture). A held picture is released first. False, with nothing held, for
// a longer path, a file that cannot be read, is not a JPEG, GIF or BMP, declares an absurd
// size (picture_header.h) or cannot be decoded. The file may be decoded at a reduced size.
bool LoadPictureFile(const std::string& path);

// LoadPictureFile's two halves, which hold nothing and so may run on a thread of their own: the
// file's bytes (false for an empty or too long path or a file that cannot be read), and those
// bytes checked and decoded (null when they are no picture).
bool ReadPictureFileBytes(const std::string& path, std::vector<uint8_t>* bytes);
std::unique_ptr<DecodedPicture> DecodePictureFileBytes(const std::vector<uint8_t>& bytes);

// The natural size of the held picture into the four sizes; all 0 when none is held.
void MeasurePicture();

// The longer side becomes length and the other follows in proportion (ratio in single
// precision, product truncated, but at least 1, so a thin strip stays a picture); a square counts
// as landscape. 400 x 250 to 300: 300 x 187; 1200 x 3 to 300: 300 x 1. Sizes below 1 are left
// alone.
void FitPicture(int32_t length);

// Renders the held picture, stretched to pixelWidth x pixelHeight, into pixels. False, with
// pixels null, when nothing is held, a size is below 1, memory runs out or the decoder fails.
bool RenderPicture();

// Frees the pixels (they become null).
void FreePictureBitmap();

// Releases the held picture and its pixels and sets the four sizes to 0; nothing when none is
// held.
void ReleasePicture();

// The bare name of match number n (from 0) of pattern (such as "*.jpg") in folder (a prefix
// ending with a separator) into out, from one search. False, out unchanged, when there are not
// n + 1 matches (the folder may have changed since the caller counted).
bool FindPictureFile(const std::string& folder, std::string* out, const char* pattern, int n);

// The bare name of one of the folder's *.jpg, *.gif and *.bmp files, each equally likely, into
// out, with one random draw: draw d takes match d of the *.jpg files, then of the *.gif files,
// then of the *.bmp files, from one FindFilesByPattern of the folder. False, out unchanged, when
// there is none (and then no draw).
bool PickRandomPictureFile(const std::string& folder, std::string* out);

// The same pick with the draw (0..32767) from `draw`, called once and only when there is a file,
// so that a thread other than the scene's can pick with a value drawn for it beforehand.
bool PickPictureFile(const std::string& folder, const std::function<int()>& draw, std::string* out);
