#include "unit/picture_decoder_contract.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "golden/built_in_pictures.h"
#include "overlay/decoding_message.h"
#include "pictures/picture_cycle.h"
#include "pictures/picture_source.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"
#include "support/fakes.h"

DecodedImage DecodeAndRender(PictureDecoder* decoder, const Bytes& bytes, int32_t width,
                             int32_t height, int32_t reducedSide) {
  DecodedImage image;
  std::unique_ptr<DecodedPicture> picture =
      decoder->Decode(bytes.data(), bytes.size(), reducedSide);
  if (!picture) return image;
  image.decoded = true;
  int32_t hmWidth = 0, hmHeight = 0;
  picture->Measure(&hmWidth, &hmHeight, &image.naturalWidth, &image.naturalHeight);
  image.width = width > 0 ? width : image.naturalWidth;
  image.height = height > 0 ? height : image.naturalHeight;
  if (image.width < 1 || image.height < 1) return image;
  std::vector<uint8_t> bgrx(static_cast<size_t>(image.width) * image.height * 4, 0xCD);
  image.rendered = picture->Render(image.width, image.height, bgrx.data());
  if (!image.rendered) return image;
  for (size_t i = 0; i < bgrx.size(); i += 4) {
    image.rgb.push_back((bgrx[i + 2] << 16) | (bgrx[i + 1] << 8) | bgrx[i]);
  }
  return image;
}

void ExpectQuadrants(const DecodedImage& image, int tolerance, const std::string& what) {
  ASSERT_TRUE(image.rendered) << what;
  ASSERT_EQ(image.rgb.size(), static_cast<size_t>(image.width) * image.height) << what;
  // A stretch blurs each edge over about one source pixel.
  const int marginX = 2 + 2 * image.width / (image.naturalWidth > 0 ? image.naturalWidth : 1);
  const int marginY = 2 + 2 * image.height / (image.naturalHeight > 0 ? image.naturalHeight : 1);
  int wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int dx = std::abs(2 * x + 1 - image.width);  // twice the distance from the middle
      const int dy = std::abs(2 * y + 1 - image.height);
      if (dx < 2 * marginX || dy < 2 * marginY || x < marginX || y < marginY ||
          x >= image.width - marginX || y >= image.height - marginY) {
        continue;
      }
      const uint32_t want = QuadrantColor(x, y, image.width, image.height);
      const uint32_t got = image.rgb[static_cast<size_t>(y) * image.width + x];
      for (int shift = 0; shift <= 16; shift += 8) {
        const int d =
            static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(d) > tolerance) {
          if (wrong++ < 3) {
            ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << got
                          << ", want " << want;
          }
          break;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

std::vector<GoodPicture> GoodPictures() {
  return {
      {"baseline JPEG", ReadFixture("quadrants.jpg"), 64, 48, 8},
      {"24-bit BMP", QuadrantBmp24(30, 20), 30, 20, 0},
      {"16-bit BMP", QuadrantBmp16(30, 20), 30, 20, 7},
      {"RLE8 BMP", QuadrantBmpRle8(30, 20), 30, 20, 0},
      {"GIF", QuadrantGif(30, 20, 1, false), 30, 20, 0},
      {"animated GIF (its first frame)", QuadrantGif(30, 20, 3, false), 30, 20, 0},
  };
}

std::vector<BadPicture> BadPictures() {
  const Bytes jpeg = ReadFixture("quadrants.jpg");
  const Bytes gif = QuadrantGif(30, 20, 1, false);
  const Bytes bmp = QuadrantBmp24(30, 20);
  std::vector<BadPicture> bad = {
      {"zero bytes", {}, false},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, false},
      {"PNG named .jpg", ReadFixture("transparent-png.jpg"), false},
      {"JPEG header only", Truncated(jpeg, 20), false},
      {"JPEG cut in half", Truncated(jpeg, jpeg.size() / 2), true},
      {"JPEG scrambled after its headers", Scrambled(jpeg, jpeg.size() - 100), true},
      {"JPEG declaring 30000 x 30000", WithJpegSize(jpeg, 30000, 30000), false},
      {"JPEG declaring 0 x 0", WithJpegSize(jpeg, 0, 0), false},
      {"GIF cut in half", Truncated(gif, gif.size() / 2), true},
      {"GIF scrambled", Scrambled(gif, 13 + 768), true},
      {"GIF declaring 30000 x 30000", HugeGif(30000, 30000), false},
      {"GIF declaring 65535 x 1", HugeGif(65535, 1), false},
      {"GIF whose frame declares 60000 x 60000", GifWithFrameSize(60000, 60000), false},
      {"GIF whose frame is larger than its screen", GifWithFrameSize(8, 6), true},
      {"BMP cut in half", Truncated(bmp, bmp.size() / 2), false},
      {"BMP short of its last padding", Truncated(bmp, bmp.size() - 2), true},
      {"RLE8 BMP cut in half", Truncated(QuadrantBmpRle8(30, 20), 100), true},
      {"BMP declaring 30000 x 30000", HugeBmp(30000, 30000), false},
      {"BMP declaring 30000 x -30000", HugeBmp(30000, -30000), false},
      {"BMP declaring -5 x 5", HugeBmp(-5, 5), false},
      {"BMP declaring 2000 x 2000 in 118 bytes", HugeBmp(2000, 2000), false},
      {"BMP with a bad header size", Scrambled(Truncated(bmp, 18), 14), false},
  };
  // What the fuzzer found: every one once made a decoder ask for hundreds of MiB or more.
  for (const PictureFinding& f : kPictureFindings) {
    bad.push_back({f.name, ReadPictureFinding(f.name), !f.refused});
  }
  return bad;
}

uint64_t ImageHash(const DecodedImage& image) {
  uint64_t hash = 1469598103934665603ull;
  for (uint32_t v : image.rgb) {
    for (int i = 0; i < 3; ++i) {
      hash ^= (v >> (8 * i)) & 0xFF;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

void ExpectGoodPicturesDecode(PictureDecoder* decoder) {
  for (const GoodPicture& p : GoodPictures()) {
    ASSERT_FALSE(p.bytes.empty()) << p.name;
    const DecodedImage image = DecodeAndRender(decoder, p.bytes);
    ASSERT_TRUE(image.decoded) << p.name;
    EXPECT_EQ(image.naturalWidth, p.width) << p.name;
    EXPECT_EQ(image.naturalHeight, p.height) << p.name;
    ExpectQuadrants(image, p.tolerance, p.name);
    ExpectQuadrants(DecodeAndRender(decoder, p.bytes, 300, 200), p.tolerance + 8,
                    p.name + " at 300 x 200");
    ExpectQuadrants(DecodeAndRender(decoder, p.bytes, 16, 12), p.tolerance + 8,
                    p.name + " at 16 x 12");
  }
}

void ExpectBadPicturesFailSoundly(PictureDecoder* decoder) {
  for (const BadPicture& p : BadPictures()) {
    const DecodedImage image = DecodeAndRender(decoder, p.bytes, 40, 30);
    if (!p.mayDecode) { EXPECT_FALSE(image.decoded) << p.name; }
    if (image.decoded) {
      EXPECT_TRUE(image.rendered) << p.name;
      EXPECT_GT(image.naturalWidth, 0) << p.name;
      EXPECT_GT(image.naturalHeight, 0) << p.name;
    }
  }
}

void ExpectTransparencyOverBlack(PictureDecoder* decoder) {
  const DecodedImage image = DecodeAndRender(decoder, QuadrantGif(30, 20, 1, true));
  ASSERT_TRUE(image.rendered);
  ASSERT_EQ(image.rgb.size(), 600u);
  EXPECT_EQ(image.rgb[5 * 30 + 5], 0xFF0000u);   // top left: red
  EXPECT_EQ(image.rgb[15 * 30 + 5], 0x0000FFu);  // bottom left: blue
  EXPECT_EQ(image.rgb[5 * 30 + 25], 0x000000u);  // the transparent right half
  EXPECT_EQ(image.rgb[15 * 30 + 25], 0x000000u);
}

void ExpectLargePictureRendersFitted(PictureDecoder* decoder) {
  // 4096 x 4096 grey, 2 bits a block: 64 KiB of scan data.
  const DecodedImage image =
      DecodeAndRender(decoder, BareJpeg(0xC0, 4096, 4096, {0x11}, 1, 65536), 300, 300, 600);
  ASSERT_TRUE(image.rendered);
  EXPECT_EQ(image.naturalWidth, 4096);
  EXPECT_EQ(image.naturalHeight, 4096);
  ASSERT_EQ(image.rgb.size(), 300u * 300u);
  // Wine's reduction lands a few levels darker.
  for (const uint32_t rgb : image.rgb) {
    for (int shift : {0, 8, 16}) ASSERT_NEAR(static_cast<int>((rgb >> shift) & 0xFF), 128, 8);
  }
}

void ExpectExtremeShapesRender(PictureDecoder* decoder) {
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t width, height, fittedWidth, fittedHeight;
  };
  const Case cases[] = {
      {"BMP of 600 x 1", QuadrantBmp24(600, 1), 600, 1, 300, 1},
      {"BMP of 32768 x 8", QuadrantBmp24(32768, 8), 32768, 8, 300, 1},
      {"GIF of 4 x 1026", QuadrantGif(4, 1026, 1, false), 4, 1026, 1, 300},
  };
  for (const Case& c : cases) {
    const DecodedImage image =
        DecodeAndRender(decoder, c.bytes, c.fittedWidth, c.fittedHeight, 600);
    EXPECT_TRUE(image.rendered) << c.what;
    EXPECT_EQ(image.naturalWidth, c.width) << c.what;
    EXPECT_EQ(image.naturalHeight, c.height) << c.what;
    EXPECT_EQ(image.rgb.size(), static_cast<size_t>(c.fittedWidth) * c.fittedHeight) << c.what;
  }
}

void ExpectSameJpegPixelsOnEveryPlatform(PictureDecoder* decoder) {
  const DecodedImage image = DecodeAndRender(decoder, ReadFixture("quadrants.jpg"));
  ExpectQuadrants(image, 8, "baseline JPEG");
  // Both decoders were seen to give these very pixels (libjpeg-turbo through GdkPixbuf, and
  // Wine's OLE pictures): a change on one platform shows here on that platform.
  EXPECT_EQ(ImageHash(image), 0x29731f55bd663a83ull);
}

namespace {

// Whether each channel of got is within tolerance of want's.
bool Near(uint32_t got, uint32_t want, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d =
        static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
    if (std::abs(d) > tolerance) return false;
  }
  return true;
}

// The colours at the middles of the image's quarters: top left, top right, bottom left, bottom
// right, compared with want.
void ExpectQuarterColors(const DecodedImage& image, const uint32_t (&want)[4],
                         const std::string& what) {
  ASSERT_TRUE(image.rendered) << what;
  ASSERT_EQ(image.rgb.size(), static_cast<size_t>(image.width) * image.height) << what;
  for (int i = 0; i < 4; ++i) {
    const int x = image.width * (i % 2 ? 3 : 1) / 4;
    const int y = image.height * (i / 2 ? 3 : 1) / 4;
    const uint32_t got = image.rgb[static_cast<size_t>(y) * image.width + x];
    EXPECT_TRUE(Near(got, want[i], 8))
        << what << ": quarter " << i << " is " << std::hex << got << ", want " << want[i];
  }
}

}  // namespace

void ExpectExifOrientationApplied(PictureDecoder* decoder) {
  // The 64 x 48 quadrants (red, green / blue, white) tagged with each value: where each colour
  // is then seen.
  constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;
  struct Case {
    uint16_t orientation;
    uint32_t seen[4];
  };
  const Case cases[] = {
      {1, {R, G, B, W}}, {2, {G, R, W, B}}, {3, {W, B, G, R}}, {4, {B, W, R, G}},
      {5, {R, B, G, W}}, {6, {B, R, W, G}}, {7, {W, G, B, R}}, {8, {G, W, R, B}},
  };
  const Bytes jpeg = ReadFixture("quadrants.jpg");
  ASSERT_FALSE(jpeg.empty());
  for (const Case& c : cases) {
    for (bool big : {false, true}) {
      const std::string what =
          "orientation " + std::to_string(c.orientation) + (big ? " big-endian" : "");
      const Bytes tagged = WithSegment(jpeg, ExifSegment(c.orientation, big));
      const bool swaps = c.orientation >= 5;
      const DecodedImage natural = DecodeAndRender(decoder, tagged);
      EXPECT_EQ(natural.naturalWidth, swaps ? 48 : 64) << what;
      EXPECT_EQ(natural.naturalHeight, swaps ? 64 : 48) << what;
      ExpectQuarterColors(natural, c.seen, what);
      // Stretched out of proportion, and as a folder picture (reduced decoding allowed).
      ExpectQuarterColors(DecodeAndRender(decoder, tagged, 20, 90), c.seen, what + " at 20 x 90");
      const DecodedImage folder = DecodeAndRender(decoder, tagged, 90, 20, 600);
      EXPECT_EQ(folder.naturalWidth, natural.naturalWidth) << what;
      ExpectQuarterColors(folder, c.seen, what + " at 90 x 20");
    }
  }
  // A 64 x 48 photo stored on its side, cyan left and white right, tagged 6: seen 48 x 64, cyan
  // above white.
  const DecodedImage photo = DecodeAndRender(decoder, ReadFixture("mac-copy/portrait.jpg"));
  EXPECT_EQ(photo.naturalWidth, 48);
  EXPECT_EQ(photo.naturalHeight, 64);
  constexpr uint32_t C = 0x00FFFF;
  ExpectQuarterColors(photo, {C, C, W, W}, "the tagged photo");

  // As a folder picture it is fitted as the portrait it is: 225 wide, 300 high.
  FakeFiles files;
  files.contents["/p/portrait.jpg"] = ReadFixture("mac-copy/portrait.jpg");
  const Platform saved = gPlatform;
  gPlatform.files = &files;
  gPlatform.pictures = decoder;
  const bool loaded = LoadPictureFile("/p/portrait.jpg");
  MeasurePicture();
  FitPicture(kFolderPictureSide);
  const int32_t fittedWidth = gPictureSource.pixelWidth;
  const int32_t fittedHeight = gPictureSource.pixelHeight;
  uint32_t top = 0, bottom = 0;
  if (fittedWidth == 225 && fittedHeight == 300 && RenderPicture()) {
    const auto at = [](int x, int y) {
      const uint8_t* p = gPictureSource.pixels + (static_cast<size_t>(y) * 225 + x) * 4;
      return static_cast<uint32_t>((p[2] << 16) | (p[1] << 8) | p[0]);
    };
    top = at(112, 75);
    bottom = at(112, 225);
  }
  ReleasePicture();
  gPlatform = saved;
  EXPECT_TRUE(loaded);
  EXPECT_EQ(fittedWidth, 225);
  EXPECT_EQ(fittedHeight, 300);
  EXPECT_TRUE(Near(top, C, 8)) << std::hex << top;
  EXPECT_TRUE(Near(bottom, W, 8)) << std::hex << bottom;
}

bool ChooseOnlyFromFolder(const std::string& folder) {
  ReleasePictureGrid();
  gSettings = DefaultSettings();
  gSettings.showMyPics = 1;
  gSettings.showOnlyMyPics = 1;
  gSettings.picturePath = folder;
  gRunOptions = RunOptionsFrom(gSettings);
  gDecodingMessage = DecodingMessage{};
  ChooseNextPicture(ColorF{});
  const bool loaded = gPictureGrid.cells != nullptr;
  if (loaded) {
    EXPECT_TRUE(gRunOptions.showMyPics) << folder;
    EXPECT_GT(gPictureGrid.columns, 0) << folder;
    SamplePicture(true);
    EXPECT_EQ(gPictureSource.picture, nullptr) << folder;
  } else {
    EXPECT_EQ(std::string(gDecodingMessage.text, gDecodingMessage.length),
              "Error loading picture file!")
        << folder;
    EXPECT_FALSE(gRunOptions.showMyPics) << folder;
    EXPECT_TRUE(gRunOptions.wantPics) << folder;
    EXPECT_EQ(gSettings.showMyPics, 1) << "the stored record stays";
  }
  ReleasePictureGrid();
  return loaded;
}

void ReleasePictureRecords() {
  ReleasePictureGrid();
  ReleasePicture();
  gPictureCycle = PictureCycle{};
}

std::vector<FolderFile> FolderFiles() {
  const Bytes jpeg = ReadFixture("quadrants.jpg");
  return {
      {"a baseline JPEG", "photo.jpg", jpeg, true},
      {"a BMP named .gif (decoded by its content)", "odd.gif", QuadrantBmp24(40, 30), true},
      {"a 16-bit BMP", "a.bmp", QuadrantBmp16(40, 30), true},
      {"an RLE8 BMP", "a.bmp", QuadrantBmpRle8(40, 30), true},
      {"an animated GIF", "a.gif", QuadrantGif(40, 30, 4, false), true},
      {"a transparent GIF", "a.gif", QuadrantGif(40, 30, 1, true), true},
      {"a transparent PNG named .jpg", "a.jpg", ReadFixture("transparent-png.jpg"), false},
      {"a zero-byte file", "a.jpg", {}, false},
      {"a truncated JPEG", "a.jpg", Truncated(jpeg, jpeg.size() / 2), false},
      {"a corrupt JPEG", "a.jpg", Scrambled(jpeg, 200), false},
      {"a JPEG declaring 30000 x 30000", "a.jpg", WithJpegSize(jpeg, 30000, 30000), false},
      {"a BMP declaring 30000 x 30000", "a.bmp", HugeBmp(30000, 30000), false},
      {"a 1200 x 3 strip", "strip.bmp", QuadrantBmp24(1200, 3), true},
      {"a 3 x 1200 strip", "strip.bmp", QuadrantBmp24(3, 1200), true},
  };
}

void ExpectBuiltInPicturesAsRecorded(PictureDecoder* decoder, Resources* resources) {
  const bool print = std::getenv("SORVANE_GOLDEN_PRINT") != nullptr;
  int checked = 0;
  for (const BuiltInPictureFacts& want : kBuiltInPictureFacts) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(resources->ReadPictureBytes(want.id, &bytes)) << want.id;
    const DecodedImage image = DecodeAndRender(decoder, bytes);
    ASSERT_TRUE(image.rendered) << want.id;
    EXPECT_EQ(image.naturalWidth, want.width) << want.id;
    EXPECT_EQ(image.naturalHeight, want.height) << want.id;
    if (image.naturalWidth != want.width || image.naturalHeight != want.height) continue;
    double sums[4][3] = {};
    int counts[4] = {};
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const int q = (y >= image.height / 2 ? 2 : 0) + (x >= image.width / 2 ? 1 : 0);
        const uint32_t v = image.rgb[static_cast<size_t>(y) * image.width + x];
        for (int c = 0; c < 3; ++c) sums[q][c] += (v >> (16 - 8 * c)) & 0xFF;
        ++counts[q];
      }
    }
    if (print) std::printf("    {%d, %d, %d, {", want.id, image.width, image.height);
    for (int q = 0; q < 4; ++q) {
      for (int c = 0; c < 3; ++c) {
        const double mean = sums[q][c] / counts[q];
        if (print) std::printf("%.1f%s", mean, q == 3 && c == 2 ? "}},\n" : ", ");
        EXPECT_NEAR(mean, want.quadrantMeans[q * 3 + c], 1.0)
            << want.id << ": quadrant " << q << ", channel " << c;
      }
    }
    ++checked;
  }
  EXPECT_EQ(checked, 43);
}
