// The Linux picture decoder (GdkPixbuf) against the decoder contract, and the reduced decoding
// of large pictures.
#include "pictures/linux/gdk_picture_decoder.h"

#include <gtest/gtest.h>

#include "rain/linux/bitmap_resources.h"
#include "unit/picture_decoder_contract.h"

namespace {

TEST(GdkPictureDecoderTest, EveryFormatGivesItsSizeAndTheTopRowFirst) {
  GdkPictureDecoder decoder;
  ExpectGoodPicturesDecode(&decoder);
}

TEST(GdkPictureDecoderTest, BadFilesGiveNoPictureOrASoundOne) {
  GdkPictureDecoder decoder;
  ExpectBadPicturesFailSoundly(&decoder);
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
