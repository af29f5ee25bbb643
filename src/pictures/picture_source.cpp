#include "pictures/picture_source.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "common/platform.h"
#include "common/random.h"
#include "pictures/picture_header.h"

namespace {

// Pictures loaded from bytes, built-in or from the folder. The bytes are checked before any
// decoder sees them.
std::unique_ptr<DecodedPicture> DecodePictureBytes(const std::vector<uint8_t>& bytes,
                                                   int32_t reducedSide) {
  if (gPlatform.pictures == nullptr || !PictureBytesAreDecodable(bytes.data(), bytes.size())) {
    return nullptr;
  }
  return gPlatform.pictures->Decode(bytes.data(), bytes.size(), reducedSide);
}

bool LoadPictureBytes(const std::vector<uint8_t>& bytes, int32_t reducedSide) {
  gPictureSource.picture = DecodePictureBytes(bytes, reducedSide).release();
  return gPictureSource.picture != nullptr;
}

}  // namespace

bool LoadPictureResource(uint16_t resourceId) {
  ReleasePicture();
  std::vector<uint8_t> bytes;
  if (gPlatform.resources == nullptr ||
      !gPlatform.resources->ReadPictureBytes(resourceId, &bytes)) {
    return false;
  }
  if (!LoadPictureBytes(bytes, 0)) return false;
  MeasurePicture();
  return true;
}

bool ReadPictureFileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
  if (path.empty() || path.size() > static_cast<size_t>(kMaxPicturePathLength) ||
      gPlatform.files == nullptr) {
    return false;
  }
  return gPlatform.files->ReadFileBytes(path, kMaxPictureFileBytes, bytes);
}

std::unique_ptr<DecodedPicture> DecodePictureFileBytes(const std::vector<uint8_t>& bytes) {
  // Fitted to 300 pixels later: twice that keeps the stretch a clean reduction.
  return DecodePictureBytes(bytes, 2 * kFolderPictureSide);
}

bool LoadPictureFile(const std::string& path) {
  ReleasePicture();
  std::vector<uint8_t> bytes;
  if (!ReadPictureFileBytes(path, &bytes)) return false;
  gPictureSource.picture = DecodePictureFileBytes(bytes).release();
  return gPictureSource.picture != nullptr;
}

void MeasurePicture() {
  PictureSource& p = gPictureSource;
  p.himetricWidth = p.himetricHeight = p.pixelWidth = p.pixelHeight = 0;
  if (p.picture == nullptr) return;
  p.picture->Measure(&p.himetricWidth, &p.himetricHeight, &p.pixelWidth, &p.pixelHeight);
}

void FitPicture(int32_t length) {
  PictureSource& p = gPictureSource;
  const int32_t w = p.pixelWidth;
  const int32_t h = p.pixelHeight;
  if (w < 1 || h < 1) return;
  if (h > w) {
    const float ratio = static_cast<float>(w) / static_cast<float>(h);
    p.pixelHeight = length;
    p.pixelWidth = std::max<int32_t>(1, static_cast<int32_t>(length * ratio));
  } else {
    const float ratio = static_cast<float>(h) / static_cast<float>(w);
    p.pixelWidth = length;
    p.pixelHeight = std::max<int32_t>(1, static_cast<int32_t>(length * ratio));
  }
}

bool RenderPicture() {
  PictureSource& p = gPictureSource;
  FreePictureBitmap();
  if (p.picture == nullptr || p.pixelWidth < 1 || p.pixelHeight < 1) return false;
  const size_t bytes = static_cast<size_t>(p.pixelWidth) * static_cast<size_t>(p.pixelHeight) * 4;
  p.pixels = new (std::nothrow) uint8_t[bytes]();
  if (p.pixels == nullptr) return false;
  if (!p.picture->Render(p.pixelWidth, p.pixelHeight, p.pixels)) {
    FreePictureBitmap();
    return false;
  }
  return true;
}

void FreePictureBitmap() {
  delete[] gPictureSource.pixels;
  gPictureSource.pixels = nullptr;
}

void ReleasePicture() {
  PictureSource& p = gPictureSource;
  if (p.picture == nullptr) return;
  FreePictureBitmap();
  delete p.picture;
  p.picture = nullptr;
  p.himetricWidth = p.himetricHeight = p.pixelWidth = p.pixelHeight = 0;
}

bool FindPictureFile(const std::string& folder, std::string* out, const char* pattern, int n) {
  // One search: a count before it would only walk the folder again to say what its size says.
  if (n < 0) return false;
  const std::vector<std::string> found = gPlatform.files->FindFiles(folder, pattern);
  if (static_cast<size_t>(n) >= found.size()) return false;
  *out = found[static_cast<size_t>(n)];
  return true;
}

bool PickRandomPictureFile(const std::string& folder, std::string* out) {
  return PickPictureFile(folder, Random, out);
}

bool PickPictureFile(const std::string& folder, const std::function<int()>& draw,
                     std::string* out) {
  // One look at the folder for the three kinds: the counts and the names come from the same
  // walk, in the order three searches would give them, so a draw picks the same file.
  const std::vector<std::vector<std::string>> found =
      gPlatform.files->FindFilesByPattern(folder, {"*.jpg", "*.gif", "*.bmp"});
  int total = 0;
  for (const std::vector<std::string>& kind : found) total += static_cast<int>(kind.size());
  if (total < 1) return false;
  size_t d = static_cast<size_t>(draw() % total);
  for (const std::vector<std::string>& kind : found) {
    if (d < kind.size()) {
      *out = kind[d];
      return true;
    }
    d -= kind.size();
  }
  return false;
}
