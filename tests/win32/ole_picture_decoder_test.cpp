// The Windows picture decoder (OLE pictures) against the decoder contract, under Wine.
#include "pictures/win32/ole_picture_decoder.h"

#include <gtest/gtest.h>

#include "rain/win32/bitmap_resources.h"
#include "unit/picture_decoder_contract.h"

namespace {

TEST(OlePictureDecoderTest, EveryFormatGivesItsSizeAndTheTopRowFirst) {
  OlePictureDecoder decoder;
  ExpectGoodPicturesDecode(&decoder);
}

TEST(OlePictureDecoderTest, BadFilesGiveNoPictureOrASoundOne) {
  OlePictureDecoder decoder;
  ExpectBadPicturesFailSoundly(&decoder);
}

// OLE decodes the whole picture; only the rendering is made at the fitted size.
TEST(OlePictureDecoderTest, ALargePictureRendersAtItsFittedSize) {
  OlePictureDecoder decoder;
  ExpectLargePictureRendersFitted(&decoder);
}

TEST(OlePictureDecoderTest, ExtremeShapesRenderAStripOfOnePixel) {
  OlePictureDecoder decoder;
  ExpectExtremeShapesRender(&decoder);
}

TEST(OlePictureDecoderTest, PhotosAreTurnedAsTheirExifOrientationSays) {
  OlePictureDecoder decoder;
  ExpectExifOrientationApplied(&decoder);
}

TEST(OlePictureDecoderTest, TransparentPartsAreBlack) {
  OlePictureDecoder decoder;
  ExpectTransparencyOverBlack(&decoder);
}

TEST(OlePictureDecoderTest, JpegPixelsAreThoseOfTheLinuxDecoder) {
  OlePictureDecoder decoder;
  ExpectSameJpegPixelsOnEveryPlatform(&decoder);
}

TEST(OlePictureDecoderTest, BuiltInPicturesLookAsOnLinux) {
  OlePictureDecoder decoder;
  ModuleBitmapResources resources;
  ExpectBuiltInPicturesAsRecorded(&decoder, &resources);
}

}  // namespace
