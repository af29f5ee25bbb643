// The Linux picture decoder (GdkPixbuf) against the decoder contract, and the reduced decoding
// of large pictures.
#include "pictures/linux/gdk_picture_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "rain/linux/bitmap_resources.h"
#include "unit/picture_decoder_contract.h"

namespace {

// A field of /proc/self/status in KiB ("VmPeak", "VmSize"); -1 when missing.
int64_t StatusKib(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0) {
      return std::stoll(line.substr(field.size() + 1));
    }
  }
  return -1;
}

TEST(GdkPictureDecoderTest, EveryFormatGivesItsSizeAndTheTopRowFirst) {
  GdkPictureDecoder decoder;
  ExpectGoodPicturesDecode(&decoder);
}

TEST(GdkPictureDecoderTest, BadFilesGiveNoPictureOrASoundOne) {
  GdkPictureDecoder decoder;
  ExpectBadPicturesFailSoundly(&decoder);
}

// The fuzzer's findings made the loader ask for 360 MB to 4 GiB; the process's peak of
// address space shows whether any such request was made, granted or not.
TEST(GdkPictureDecoderTest, TheFuzzFindingsAreRefusedWithoutALargeAllocation) {
  constexpr int64_t kAllowedKib = 64 * 1024;
  GdkPictureDecoder decoder;
  for (const PictureFinding& finding : kPictureFindings) {
    const char* name = finding.name;
    const Bytes bytes = ReadPictureFinding(name);
    ASSERT_FALSE(bytes.empty()) << name;
    const int64_t peakBefore = StatusKib("VmPeak");
    const int64_t sizeBefore = StatusKib("VmSize");
    ASSERT_GT(peakBefore, 0);
    decoder.Decode(bytes.data(), bytes.size(), 600);
    EXPECT_LE(StatusKib("VmPeak"), std::max(peakBefore, sizeBefore + kAllowedKib)) << name;
  }
}

// 4096 x 4096 grey would be 48 MiB as RGB: libjpeg decodes it at a quarter of its sides.
TEST(GdkPictureDecoderTest, ALargePictureIsDecodedReduced) {
  constexpr int64_t kAllowedKib = 16 * 1024;
  GdkPictureDecoder decoder;
  const int64_t peakBefore = StatusKib("VmPeak");
  const int64_t sizeBefore = StatusKib("VmSize");
  ExpectLargePictureRendersFitted(&decoder);
  EXPECT_LE(StatusKib("VmPeak"), std::max(peakBefore, sizeBefore + kAllowedKib));
}

TEST(GdkPictureDecoderTest, ExtremeShapesRenderAStripOfOnePixel) {
  GdkPictureDecoder decoder;
  ExpectExtremeShapesRender(&decoder);
}

TEST(GdkPictureDecoderTest, PhotosAreTurnedAsTheirExifOrientationSays) {
  GdkPictureDecoder decoder;
  ExpectExifOrientationApplied(&decoder);
}

TEST(GdkPictureDecoderTest, TransparentPartsAreBlack) {
  GdkPictureDecoder decoder;
  ExpectTransparencyOverBlack(&decoder);
}

TEST(GdkPictureDecoderTest, JpegPixelsAreThoseOfTheWindowsDecoder) {
  GdkPictureDecoder decoder;
  ExpectSameJpegPixelsOnEveryPlatform(&decoder);
}

TEST(GdkPictureDecoderTest, BuiltInPicturesLookAsOnWindows) {
  GdkPictureDecoder decoder;
  EmbeddedBitmapResources resources;
  ExpectBuiltInPicturesAsRecorded(&decoder, &resources);
}

}  // namespace
