// The picture source over the fakes: loading with its checks, measuring, fitting, rendering and
// the folder walk.
#include "pictures/picture_source.h"

#include <gtest/gtest.h>

#include <set>

#include "pictures/picture_header.h"
#include "support/picture_fixtures.h"
#include "unit/fakes.h"

namespace {

class PictureSourceTest : public CoreTest {
 protected:
  void SetUp() override { CoreTest::SetUp(); }
  void TearDown() override {
    ReleasePicture();
    CoreTest::TearDown();
  }
  // A folder of the fake file system holding these names (contents added separately).
  std::string Folder(const std::vector<std::string>& names) {
    const std::string folder = std::string("/pictures/");
    files.folders[folder] = names;
    return folder;
  }
};

TEST(PictureHeaderTest, FormatAndDeclaredSizeDecideWhatMayBeDecoded) {
  const Bytes jpeg = ReadFixture("quadrants.jpg");
  const Bytes progressive = ReadFixture("progressive.jpg");
  ASSERT_FALSE(jpeg.empty());
  ASSERT_FALSE(progressive.empty());
  const uint16_t jpegBytes = static_cast<uint16_t>(jpeg.size());
  const Bytes bmpFinding = ReadPictureFinding(kBmpHeaderSizeFinding);
  const Bytes gifFinding = ReadPictureFinding(kGifLaterFrameFinding);
  ASSERT_EQ(bmpFinding.size(), 34u);
  ASSERT_EQ(gifFinding.size(), 35u);
  // An RLE8 BMP with a field changed.
  const auto rleBmpWith = [](size_t at, uint32_t value) {
    Bytes b = RleBmp(4, 4, 16);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return b;
  };
  // Bytes that count for nothing, after the end marker.
  const auto withTail = [](Bytes b, size_t n) {
    b.insert(b.end(), n, 0);
    return b;
  };
  using R = PictureRefusal;
  struct Case {
    const char* what;
    Bytes bytes;
    PictureFormat format;  // Unknown: no header read
    int64_t width, height;
    PictureRefusal refusal;
  };
  const Case cases[] = {
      {"a JPEG", jpeg, PictureFormat::Jpeg, 64, 48, R::None},
      {"a progressive JPEG", progressive, PictureFormat::Jpeg, 64, 48, R::None},
      {"a JPEG cut before its frame header", Truncated(jpeg, 20), PictureFormat::Unknown, 0, 0,
       R::Unreadable},
      {"a JPEG cut in its scan", Truncated(jpeg, jpeg.size() - 40), PictureFormat::Jpeg, 64, 48,
       R::None},
      {"a JPEG declaring 30000 x 30000", WithJpegSize(jpeg, 30000, 30000), PictureFormat::Jpeg,
       30000, 30000, R::TooLarge},
      // At most 512 pixels a byte of the file up to its end marker: one bit for each 8 x 8 block.
      {"a JPEG declaring 512 pixels a byte", WithJpegSize(jpeg, 512, jpegBytes),
       PictureFormat::Jpeg, 512, jpegBytes, R::None},
      {"a JPEG declaring one row more", WithJpegSize(jpeg, 512, jpegBytes + 1), PictureFormat::Jpeg,
       512, jpegBytes + 1, R::TooDense},
      {"a JPEG declaring 2 rows a byte with as many bytes after its end",
       withTail(WithJpegSize(jpeg, 512, 2 * jpegBytes), jpegBytes), PictureFormat::Jpeg, 512,
       2 * jpegBytes, R::TooDense},
      {"a JPEG declaring 2000 x 2000 in a few hundred bytes", WithJpegSize(jpeg, 2000, 2000),
       PictureFormat::Jpeg, 2000, 2000, R::TooDense},
      // A multi-scan JPEG's coefficients: 128 bytes a block, blocks as libjpeg rounds them.
      {"a progressive 4096 x 5456 at 4:4:4 (just under 128 MiB)",
       BareJpeg(0xC2, 4096, 5456, {0x11, 0x11, 0x11}, 3, 65536), PictureFormat::Jpeg, 4096, 5456,
       R::None},
      {"one pixel more down takes a row of blocks more",
       BareJpeg(0xC2, 4096, 5457, {0x11, 0x11, 0x11}, 3, 65536), PictureFormat::Jpeg, 4096, 5457,
       R::OverBudget},
      {"a progressive 24-megapixel photo at 4:2:0 (69 MiB)",
       BareJpeg(0xC2, 6000, 4000, {0x22, 0x11, 0x11}, 3, 65536), PictureFormat::Jpeg, 6000, 4000,
       R::None},
      {"a progressive 12-megapixel photo at 4:4:4 (69 MiB)",
       BareJpeg(0xC2, 4000, 3000, {0x11, 0x11, 0x11}, 3, 32768), PictureFormat::Jpeg, 4000, 3000,
       R::None},
      {"a progressive 4800 x 4800 at 4:4:4 (132 MiB)",
       BareJpeg(0xC2, 4800, 4800, {0x11, 0x11, 0x11}, 3, 65536), PictureFormat::Jpeg, 4800, 4800,
       R::OverBudget},
      {"a baseline 4800 x 4800 at 4:4:4 in one scan",
       BareJpeg(0xC0, 4800, 4800, {0x11, 0x11, 0x11}, 3, 65536), PictureFormat::Jpeg, 4800, 4800,
       R::None},
      {"a baseline 4800 x 4800 at 4:4:4 scanned a component at a time",
       BareJpeg(0xC0, 4800, 4800, {0x11, 0x11, 0x11}, 1, 65536), PictureFormat::Jpeg, 4800, 4800,
       R::OverBudget},
      {"the 98 KB progressive 7071 x 7071 JPEG with filler after its end",
       ReadPictureFinding("jpeg-98-kb-progressive-7071x7071x4-junk-after-eoi.jpg"),
       PictureFormat::Jpeg, 7071, 7071, R::TooDense},
      {"the 98 KB progressive 7071 x 7071 JPEG with filler in its scan",
       ReadPictureFinding("jpeg-98-kb-progressive-7071x7071x4-long-scan.jpg"), PictureFormat::Jpeg,
       7071, 7071, R::OverBudget},
      {"a GIF", QuadrantGif(30, 20, 1, false), PictureFormat::Gif, 30, 20, R::None},
      {"a GIF frame of 60000 x 60000", GifWithFrameSize(60000, 60000), PictureFormat::Gif, 4, 4,
       R::TooLarge},
      {"a GIF frame a little larger than its screen", GifWithFrameSize(8, 6), PictureFormat::Gif, 4,
       4, R::None},
      {"a GIF whose second frame is huge", GifWithSecondFrameSize(30000, 1000), PictureFormat::Gif,
       30, 20, R::TooDense},
      {"a GIF whose second frame fits", GifWithSecondFrameSize(30, 20), PictureFormat::Gif, 30, 20,
       R::None},
      {"a GIF declaring more than 2731 pixels a byte", HugeGif(2000, 2000), PictureFormat::Gif,
       2000, 2000, R::TooDense},
      {"the fuzzer's GIF: a 33796 x 10639 frame after stray bytes", gifFinding, PictureFormat::Gif,
       772, 88, R::TooLarge},
      {"a GIF screen of 0 x 0", HugeGif(0, 0), PictureFormat::Unknown, 0, 0, R::Unreadable},
      {"a GIF frame of 0 x 0", BareGif(4, 4, 0, 0, 4), PictureFormat::Gif, 4, 4, R::EmptyFrame},
      {"a GIF frame of 4 x 0", BareGif(4, 4, 4, 0, 4), PictureFormat::Gif, 4, 4, R::EmptyFrame},
      {"a GIF whose second frame is 0 x 0", GifWithSecondFrameSize(0, 0), PictureFormat::Gif, 30,
       20, R::EmptyFrame},
      {"the 0 x 0 frame finding", ReadPictureFinding("gif-0x0-frame.gif"), PictureFormat::Gif, 4, 4,
       R::EmptyFrame},
      // GIFs and BMPs are decoded whole, 4 bytes a pixel: 64 MiB is 4096 x 4096.
      {"a GIF of 4096 x 4096", BareGif(4096, 4096, 4096, 4096, 6200), PictureFormat::Gif, 4096,
       4096, R::None},
      {"a GIF of 4096 x 4097", BareGif(4096, 4097, 4096, 4096, 6200), PictureFormat::Gif, 4096,
       4097, R::OverBudget},
      {"a GIF of 4096 x 4096 whose frame is a row taller", BareGif(4096, 4096, 4096, 4097, 6200),
       PictureFormat::Gif, 4096, 4096, R::OverBudget},
      {"the 18 KB GIF of 7071 x 7071", ReadPictureFinding("gif-18-kb-7071x7071.gif"),
       PictureFormat::Gif, 7071, 7071, R::OverBudget},
      {"a top-down BMP", HugeBmp(20, -1), PictureFormat::Bmp, 20, 1, R::None},
      {"a BMP", QuadrantBmp24(30, 20), PictureFormat::Bmp, 30, 20, R::None},
      {"a BMP short of its rows", Truncated(QuadrantBmp24(30, 20), 1000), PictureFormat::Unknown, 0,
       0, R::Unreadable},
      {"a BMP of 32769 x 1", HugeBmp(32769, 1), PictureFormat::Bmp, 32769, 1, R::TooLarge},
      {"an RLE8 BMP of 128 pixels a byte of its data", RleBmp(128, 64, 64), PictureFormat::Bmp, 128,
       64, R::None},
      {"an RLE8 BMP of more", RleBmp(129, 64, 64), PictureFormat::Bmp, 129, 64, R::TooDense},
      {"an RLE8 BMP of 4096 x 4096", RleBmp(4096, 4096, 131072), PictureFormat::Bmp, 4096, 4096,
       R::None},
      {"an RLE8 BMP of 4097 x 4096", RleBmp(4097, 4096, 131200), PictureFormat::Bmp, 4097, 4096,
       R::OverBudget},
      {"the 390 KB RLE8 BMP of 7071 x 7071", ReadPictureFinding("bmp-390-kb-rle8-7071x7071.bmp"),
       PictureFormat::Bmp, 7071, 7071, R::OverBudget},
      {"a BMP of an unknown compression", WithBmpCompression(QuadrantBmp24(30, 20), 65535),
       PictureFormat::Unknown, 0, 0, R::Unreadable},
      {"a BMP whose pixels start inside its palette", rleBmpWith(10, 14 + 40 + 4),
       PictureFormat::Unknown, 0, 0, R::Unreadable},
      {"a BMP of 257 colours in 8 bits", rleBmpWith(46, 257), PictureFormat::Unknown, 0, 0,
       R::Unreadable},
      {"the fuzzer's BMP: an info header longer than the file", bmpFinding, PictureFormat::Unknown,
       0, 0, R::Unreadable},
      {"a PNG", ReadFixture("transparent-png.jpg"), PictureFormat::Unknown, 0, 0, R::Unreadable},
      {"nothing", {}, PictureFormat::Unknown, 0, 0, R::Unreadable},
  };
  for (const Case& c : cases) {
    PictureHeader header;
    EXPECT_EQ(ReadPictureHeader(c.bytes.data(), c.bytes.size(), &header),
              c.format != PictureFormat::Unknown)
        << c.what;
    EXPECT_EQ(header.format, c.format) << c.what;
    EXPECT_EQ(header.width, c.width) << c.what;
    EXPECT_EQ(header.height, c.height) << c.what;
    EXPECT_EQ(CheckPictureBytes(c.bytes.data(), c.bytes.size()), c.refusal) << c.what;
    EXPECT_EQ(PictureBytesAreDecodable(c.bytes.data(), c.bytes.size()), c.refusal == R::None)
        << c.what;
  }
}

TEST_F(PictureSourceTest, FitMakesTheLongerSideTheLength) {
  struct Case {
    int32_t width, height, length, fittedWidth, fittedHeight;
  };
  const Case cases[] = {
      {400, 250, 300, 300, 187},  // 187.5 truncated
      {250, 400, 300, 187, 300},  // portrait
      {123, 123, 300, 300, 300},  // a square counts as landscape
      {300, 200, 300, 300, 200},
      {3000, 2000, 300, 300, 200},
      {64, 48, 300, 300, 225},
      {0, 0, 300, 0, 0},  // nothing held: nothing to fit
      // A thin strip keeps at least one pixel across instead of being fitted to nothing.
      {1200, 3, 300, 300, 1},
      {3, 1200, 300, 1, 300},
      {1200, 4, 300, 300, 1},
      {1, 1, 300, 300, 300},
      {30000, 1, 300, 300, 1},
  };
  for (const Case& c : cases) {
    gPictureSource.pixelWidth = c.width;
    gPictureSource.pixelHeight = c.height;
    FitPicture(c.length);
    EXPECT_EQ(gPictureSource.pixelWidth, c.fittedWidth) << c.width << " x " << c.height;
    EXPECT_EQ(gPictureSource.pixelHeight, c.fittedHeight) << c.width << " x " << c.height;
  }
}

TEST_F(PictureSourceTest, AFileLoadsItsPictureAndMeasuringGivesTheNaturalSize) {
  const std::string folder = Folder({"sunset.jpg"});
  files.contents[folder + "sunset.jpg"] = pictures.Add(400, 250, 0x336699);

  MeasurePicture();
  EXPECT_EQ(gPictureSource.pixelWidth, 0);  // nothing held
  ASSERT_TRUE(LoadPictureFile(folder + "sunset.jpg"));
  EXPECT_EQ(gPictureSource.pixelWidth, 0);   // the load leaves the sizes to MeasurePicture
  EXPECT_EQ(pictures.lastReducedSide, 600);  // a folder picture may be decoded smaller
  MeasurePicture();
  EXPECT_EQ(gPictureSource.pixelWidth, 400);
  EXPECT_EQ(gPictureSource.pixelHeight, 250);
  EXPECT_EQ(gPictureSource.himetricWidth, 400 * 2540 / 96);

  FitPicture(300);
  ASSERT_TRUE(RenderPicture());
  ASSERT_NE(gPictureSource.pixels, nullptr);
  const uint8_t* last = gPictureSource.pixels + (300 * 187 - 1) * 4;
  EXPECT_EQ(last[0], 0x99);  // blue, green, red
  EXPECT_EQ(last[1], 0x66);
  EXPECT_EQ(last[2], 0x33);
  FreePictureBitmap();
  EXPECT_EQ(gPictureSource.pixels, nullptr);
  EXPECT_NE(gPictureSource.picture, nullptr);

  ReleasePicture();
  EXPECT_EQ(gPictureSource.picture, nullptr);
  EXPECT_EQ(gPictureSource.pixelWidth, 0);
  EXPECT_EQ(gPictureSource.himetricHeight, 0);
  ReleasePicture();  // nothing held: nothing changes
  EXPECT_EQ(gPictureSource.picture, nullptr);
}

TEST_F(PictureSourceTest, FilesThatMustNotReachTheDecoderDoNot) {
  const std::string folder = Folder({});
  const std::string longName(kMaxPicturePathLength + 1 - folder.size(), 'x');
  files.contents[folder + longName] = pictures.Add(10, 10, 0);
  files.contents[folder + "huge.bmp"] = HugeBmp(30000, 30000);
  pictures.images[HugeBmp(30000, 30000)] = FakeImage{30000, 30000, {}};
  files.contents[folder + "notes.jpg"] = Bytes{'h', 'i'};
  files.contents[folder + "unknown.gif"] = FakePictureBytes(20, 20, 99);  // the decoder fails
  const std::string cases[] = {longName, "huge.bmp", "notes.jpg", "unknown.gif", "missing.jpg"};
  for (const std::string& name : cases) {
    EXPECT_FALSE(LoadPictureFile(folder + name)) << name;
    EXPECT_EQ(gPictureSource.picture, nullptr) << name;
  }
  EXPECT_EQ(pictures.decodes, 0);
  // 259 characters are still a path.
  const std::string fitting(kMaxPicturePathLength - folder.size(), 'y');
  files.contents[folder + fitting] = pictures.Add(10, 10, 0);
  EXPECT_TRUE(LoadPictureFile(folder + fitting));
}

TEST_F(PictureSourceTest, ARenderingThatFailsLeavesNoPixels) {
  const std::string folder = Folder({"a.jpg"});
  files.contents[folder + "a.jpg"] = pictures.Add(40, 30, 0xFFFFFF);
  ASSERT_TRUE(LoadPictureFile(folder + "a.jpg"));
  EXPECT_FALSE(RenderPicture());  // not measured: no size
  MeasurePicture();
  pictures.renderFails = true;
  EXPECT_FALSE(RenderPicture());
  EXPECT_EQ(gPictureSource.pixels, nullptr);
}

TEST_F(PictureSourceTest, FindPictureFileCountsFromZeroAndStopsAtTheCount) {
  const std::string folder = Folder({"a.jpg", "b.gif", "c.JPG", "d.jpg"});
  std::string name = "unchanged";
  ASSERT_TRUE(FindPictureFile(folder, &name, "*.jpg", 0));
  EXPECT_EQ(name, "a.jpg");
  ASSERT_TRUE(FindPictureFile(folder, &name, "*.jpg", 2));  // count - 1: the last match
  EXPECT_EQ(name, "d.jpg");
  name = "unchanged";
  EXPECT_FALSE(FindPictureFile(folder, &name, "*.jpg", 3));  // n = count
  EXPECT_FALSE(FindPictureFile(folder, &name, "*.jpg", -1));
  EXPECT_FALSE(FindPictureFile(folder, &name, "*.bmp", 0));
  EXPECT_EQ(name, "unchanged");
}

// The pick looks at the folder once: its counts and the names it takes come from the same walk,
// so a file gone since a count can no longer make a draw miss.
class CountingFiles : public FakeFiles {
 public:
  std::vector<std::string> FindFiles(const std::string& folder, const char* pattern) override {
    ++searches;
    return FakeFiles::FindFiles(folder, pattern);
  }
  std::vector<std::vector<std::string>> FindFilesByPattern(
      const std::string& folder, const std::vector<const char*>& patterns) override {
    ++walks;
    return FakeFiles::FindFilesByPattern(folder, patterns);
  }
  int searches = 0;
  int walks = 0;
};

TEST_F(PictureSourceTest, APickWalksTheFolderOnceAndTakesTheLastFileItCounted) {
  CountingFiles counting;
  counting.folders["/p/"] = {"a.jpg", "b.jpg", "c.gif", "d.bmp"};
  gPlatform.files = &counting;
  uint32_t seed = 1;
  SeedRandom(seed);
  while (PeekRandom(1)[0] % 4 != 3) SeedRandom(++seed);  // a draw of the last file
  std::string name;
  ASSERT_TRUE(PickRandomPictureFile("/p/", &name));
  EXPECT_EQ(name, "d.bmp");
  EXPECT_EQ(counting.walks, 1);
  EXPECT_EQ(counting.searches, 0);
}

TEST_F(PictureSourceTest, RandomPicksAreUniformOverAllThreeKinds) {
  const std::string folder = Folder({"1.jpg", "2.gif", "3.bmp", "4.BMP", "notes.txt"});
  std::map<std::string, int> picks;
  for (int i = 0; i < 4000; ++i) {
    const int draw = PeekRandom(1)[0];
    std::string name;
    ASSERT_TRUE(PickRandomPictureFile(folder, &name));
    const char* expected[] = {"1.jpg", "2.gif", "3.bmp", "4.BMP"};
    EXPECT_EQ(name, expected[draw % 4]);
    ++picks[name];
  }
  EXPECT_EQ(picks.size(), 4u);
  for (const auto& p : picks) EXPECT_GT(p.second, 800) << p.first;
}

TEST_F(PictureSourceTest, AFolderOfBmpsPicksAmongThemAndAnEmptyOneDrawsNothing) {
  const std::string folder = Folder({"x.bmp", "y.bmp", "z.txt"});
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string name;
    ASSERT_TRUE(PickRandomPictureFile(folder, &name));
    seen.insert(name);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"x.bmp", "y.bmp"}));

  Folder({"readme.txt"});
  const uint32_t before = gRandom.state;
  std::string name = "kept";
  EXPECT_FALSE(PickRandomPictureFile(folder, &name));
  EXPECT_FALSE(PickRandomPictureFile("/missing/", &name));
  EXPECT_EQ(gRandom.state, before);
  EXPECT_EQ(name, "kept");
}

}  // namespace
