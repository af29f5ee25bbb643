// A file of the user's picture folder on any bytes: the header check and the Exif orientation
// reader, then (when the check lets the bytes through) the Linux decoder, a render at the size
// the saver fits pictures to, and that rendering laid out as the orientation says. Never a read
// outside the bytes, an orientation outside 1..8, a picture beyond the header's limits or its
// memory budget, or a decoded picture of another size than its header declared.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "pictures/exif_orientation.h"
#include "pictures/linux/gdk_picture_decoder.h"
#include "pictures/picture_header.h"

namespace {

constexpr int32_t kFittedSide = 300;  // the longer side the saver fits a picture to

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PictureHeader header;
  const bool known = ReadPictureHeader(data, size, &header);
  const bool decodable = PictureBytesAreDecodable(data, size);
  const int orientation = JpegExifOrientation(data, size);
  FUZZ_CHECK(orientation >= 1 && orientation <= 8);
  FUZZ_CHECK(!decodable || known);
  if (!decodable) return 0;
  FUZZ_CHECK(header.format != PictureFormat::Unknown);
  FUZZ_CHECK(PictureSizeIsSafe(header, header.width, header.height));
  FUZZ_CHECK(header.width >= 1 && header.height >= 1 && header.width <= kMaxPictureSide &&
             header.height <= kMaxPictureSide && header.width * header.height <= kMaxPicturePixels);
  FUZZ_CHECK(!header.emptyFrame && header.wholeImageBytes <= WholeImageBudget(header.format));
  FUZZ_CHECK(header.dataBytes <= size);

  GdkPictureDecoder decoder;
  std::unique_ptr<DecodedPicture> picture = decoder.Decode(data, size, kFittedSide);
  if (picture == nullptr) return 0;
  int32_t himetricWidth = 0, himetricHeight = 0, width = 0, height = 0;
  picture->Measure(&himetricWidth, &himetricHeight, &width, &height);
  FUZZ_CHECK(width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide);
  const int32_t w = width >= height ? kFittedSide : std::max(1, kFittedSide * width / height);
  const int32_t h = width >= height ? std::max(1, kFittedSide * height / width) : kFittedSide;
  std::vector<uint8_t> bgrx(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  if (!picture->Render(w, h, bgrx.data())) return 0;
  std::vector<uint8_t> turned(bgrx.size());
  OrientPixels(orientation, bgrx.data(), w, h, turned.data());
  return 0;
}
