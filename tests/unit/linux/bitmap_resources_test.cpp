#include "rain/linux/bitmap_resources.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/embedded_resources.h"
#include "unit/picture_set_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP file: 14-byte file header, 40-byte info header, palette (BGR0 entries), pixel data.
Bytes MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
              const std::vector<uint32_t>& paletteRgb, const Bytes& pixels) {
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(paletteRgb.size()) * 4;
  Bytes b(offset, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(&b, 2, offset + static_cast<uint32_t>(pixels.size()));
  Put32(&b, 10, offset);
  Put32(&b, 14, 40);
  Put32(&b, 18, static_cast<uint32_t>(width));
  Put32(&b, 22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = static_cast<uint8_t>(bits);
  Put32(&b, 30, compression);
  Put32(&b, 34, static_cast<uint32_t>(pixels.size()));
  Put32(&b, 46, static_cast<uint32_t>(paletteRgb.size()));
  for (size_t i = 0; i < paletteRgb.size(); ++i) {
    b[54 + i * 4 + 0] = static_cast<uint8_t>(paletteRgb[i]);        // blue
    b[54 + i * 4 + 1] = static_cast<uint8_t>(paletteRgb[i] >> 8);   // green
    b[54 + i * 4 + 2] = static_cast<uint8_t>(paletteRgb[i] >> 16);  // red
  }
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// Pixels as 0xRRGGBB, top row first.
std::vector<uint32_t> Colors(const BitmapPixels& p) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
    out.push_back(static_cast<uint32_t>(p.rgb[i]) << 16 | p.rgb[i + 1] << 8 | p.rgb[i + 2]);
  }
  return out;
}

constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0x000000;
constexpr uint32_t kBiRle8 = 1;

TEST(DecodeBmpTest, TrueColorRowsArePaddedAndStoredBottomUp) {
  // 2 x 2: stored bottom row (blue, white) first; each 6-byte row padded to 8.
  const Bytes pixels = {0xFF, 0, 0,    0xFF, 0xFF, 0xFF, 0, 0,   // bottom: blue, white
                        0,    0, 0xFF, 0,    0xFF, 0,    0, 0};  // top: red, green
  const Bytes bottomUp = MakeBmp(2, 2, 24, 0, {}, pixels);
  BitmapPixels out;
  ASSERT_TRUE(DecodeBmp(bottomUp.data(), bottomUp.size(), &out));
  EXPECT_EQ(out.width, 2);
  EXPECT_EQ(out.height, 2);
  EXPECT_EQ(Colors(out), (std::vector<uint32_t>{R, G, B, W}));

  // Negative height: the same bytes are the rows from the top.
  const Bytes file = MakeBmp(2, -2, 24, 0, {}, pixels);
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &out));
  EXPECT_EQ(Colors(out), (std::vector<uint32_t>{B, W, R, G}));
}

TEST(DecodeBmpTest, PaletteIndicesWithAShortPalette) {
  // 3 x 2, rows padded to 4 bytes; the palette holds two colours, index 7 is past it.
  const Bytes pixels = {0, 1, 7, 0xEE,   // bottom
                        1, 1, 0, 0xEE};  // top
  const Bytes file = MakeBmp(3, 2, 8, 0, {R, G}, pixels);
  BitmapPixels out;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &out));
  EXPECT_EQ(Colors(out), (std::vector<uint32_t>{G, G, R, R, G, K}));
}

TEST(DecodeBmpTest, Rle8RunsAbsoluteRunsDeltasAndLineEnds) {
  // 5 x 4, bottom-up. Palette: 0 red, 1 green, 2 blue, 3 white.
  const Bytes rle = {
      3, 1, 0, 3, 2, 3, 2, 0,  // row 0: 3 x green, absolute (blue, white, blue) + pad
      0, 0,                    // end of line
      8, 3,                    // row 1: 8 x white, clipped at 5 (padding of the encoder)
      0, 0,                    //
      0, 2, 2, 1,              // delta: 2 right, 1 up: row 2 untouched, now row 3 at x = 2
      2, 0,                    // row 3: 2 x red at x 2..3
      0, 1,                    // end of bitmap; x = 4 of row 3 stays black
      9, 9,                    // never read
  };
  const Bytes file = MakeBmp(5, 4, 8, kBiRle8, {R, G, B, W}, rle);
  BitmapPixels out;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &out));
  EXPECT_EQ(Colors(out), (std::vector<uint32_t>{
                             K, K, R, R, K,  // row 3 (top)
                             K, K, K, K, K,  // row 2, skipped by the delta
                             W, W, W, W, W,  // row 1
                             G, G, G, B, W,  // row 0: the absolute run is clipped too
                         }));
}

TEST(DecodeBmpTest, Rle8DataEndingBetweenCommandsEndsTheBitmap) {
  const Bytes file = MakeBmp(2, 2, 8, kBiRle8, {R, G}, {2, 1});
  BitmapPixels out;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &out));
  EXPECT_EQ(Colors(out), (std::vector<uint32_t>{K, K, G, G}));
}

TEST(DecodeBmpTest, MalformedFilesAreRefused) {
  const Bytes good = MakeBmp(2, 2, 24, 0, {}, Bytes(16, 0));
  struct Case {
    const char* what;
    size_t at;       // byte to change, or SIZE_MAX
    uint32_t value;  // 32-bit little-endian value written at `at`
    size_t size;     // bytes handed to the decoder
  };
  const size_t all = good.size();
  const Case cases[] = {
      {"file header only", SIZE_MAX, 0, 14},
      {"no magic", 0, 0x0000'4D41, all},
      {"info header too short", 14, 12, all},
      {"info header past the end", 14, 4000, all},
      {"width 0", 18, 0, all},
      {"negative width", 18, 0xFFFF'FFFE, all},
      {"height 0", 22, 0, all},
      {"too wide", 18, 16385, all},
      {"height INT_MIN", 22, 0x8000'0000, all},
      {"4-bit pixels", 28, 4, all},
      {"32-bit pixels", 28, 32, all},
      {"bit fields", 30, 3, all},
      {"RLE8 on 24-bit pixels", 30, 1, all},
      {"pixels past the end", 10, 5000, all},
      {"last row cut short", SIZE_MAX, 0, all - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = good;
    if (c.at != SIZE_MAX) {
      if (c.at == 28) {
        file[28] = static_cast<uint8_t>(c.value);
      } else if (c.at == 0) {
        file[0] = 'A';
      } else {
        Put32(&file, c.at, c.value);
      }
    }
    BitmapPixels out;
    EXPECT_FALSE(DecodeBmp(file.data(), c.size, &out));
  }
  BitmapPixels out;
  EXPECT_FALSE(DecodeBmp(nullptr, 0, &out));
}

TEST(DecodeBmpTest, BrokenRle8CommandsAndPalettesAreRefused) {
  const struct {
    const char* what;
    Bytes rle;
  } cases[] = {
      {"count without its index", {2}},
      {"absolute run cut short", {0, 5, 1, 1}},
      {"delta cut short", {0, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = MakeBmp(4, 2, 8, kBiRle8, {R}, c.rle);
    BitmapPixels out;
    EXPECT_FALSE(DecodeBmp(file.data(), file.size(), &out));
  }
  // A palette said to hold 256 entries in a file that ends after 3 (the pixels' offset, inside
  // the header, gives no bound).
  Bytes file = MakeBmp(2, 1, 8, 0, {R, G}, {0, 1, 0, 0});
  Put32(&file, 46, 256);
  Put32(&file, 10, 30);
  BitmapPixels out;
  EXPECT_FALSE(DecodeBmp(file.data(), file.size(), &out));
}

TEST(DecodeBmpTest, EveryCutOfAValidFileIsSafe) {
  // Under the sanitizers this proves no read past the bytes handed over.
  const Bytes rle = {3, 1, 0, 3, 2, 3, 2, 0, 0, 0, 8, 3, 0, 2, 1, 1, 2, 0, 0, 1};
  const Bytes files[] = {MakeBmp(5, 4, 8, kBiRle8, {R, G, B, W}, rle),
                         MakeBmp(3, 2, 8, 0, {R, G}, Bytes(8, 1)),
                         MakeBmp(2, 2, 24, 0, {}, Bytes(16, 7))};
  for (const Bytes& file : files) {
    for (size_t size = 0; size < file.size(); ++size) {
      Bytes cut(file.begin(), file.begin() + static_cast<long>(size));
      BitmapPixels out;
      if (DecodeBmp(cut.data(), cut.size(), &out)) {
        EXPECT_EQ(out.rgb.size(), static_cast<size_t>(out.width) * out.height * 3);
      }
    }
  }
}

// The pixels a file declares are bounded by what its data can hold: RLE8 codes at most 128
// pixels a byte (a 2-byte run of 255), uncompressed rows need their bytes.
TEST(DecodeBmpTest, DeclaredSizesBeyondTheDataAreRefused) {
  const Bytes endOfBitmap = {0, 1};
  struct Case {
    const char* what;
    int32_t width, height;
    uint16_t bits;
    uint32_t compression;
    Bytes pixels;
    bool decodes;
  };
  const Case cases[] = {
      {"RLE8 at 128 pixels a byte", 256, 1, 8, kBiRle8, endOfBitmap, true},
      {"RLE8 one pixel more", 257, 1, 8, kBiRle8, endOfBitmap, false},
      {"RLE8 16384 x 16384 in 2 bytes", 16384, 16384, 8, kBiRle8, endOfBitmap, false},
      {"RLE8 top-down the same", 16384, -16384, 8, kBiRle8, endOfBitmap, false},
      {"24-bit rows that are not there", 16384, 16384, 24, 0, Bytes(64, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = MakeBmp(c.width, c.height, c.bits, c.compression, {}, c.pixels);
    BitmapPixels out;
    EXPECT_EQ(DecodeBmp(file.data(), file.size(), &out), c.decodes);
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define SORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORVANE_ASAN 1
#endif
#endif

// The 56-byte RLE8 file that declares 16384 x 16384 (768 MiB of RGB) is refused before any large
// allocation: decoded in a child whose address space allows 64 MiB more than it uses.
TEST(DecodeBmpTest, A56ByteFileDeclaringAHugeBitmapFailsWithoutALargeAllocation) {
#ifdef SORVANE_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
#else
  const Bytes file = MakeBmp(16384, 16384, 8, kBiRle8, {}, {0, 1});
  ASSERT_EQ(file.size(), 56u);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) _exit(3);
    std::fclose(statm);
    const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (64 << 20);
    const struct rlimit cap = {limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(4);
    BitmapPixels out;
    const bool decoded = DecodeBmp(file.data(), file.size(), &out);  // throws when it allocates
    _exit(decoded ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the decoder died (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST(EmbeddedBitmapResourcesTest, EveryCompiledInBitmapDecodes) {
  EmbeddedBitmapResources resources;
  for (int i = 0; i < kEmbeddedBitmapCount; ++i) {
    SCOPED_TRACE(kEmbeddedBitmaps[i].id);
    BitmapPixels out;
    ASSERT_TRUE(resources.ReadBitmap(kEmbeddedBitmaps[i].id, &out));
    EXPECT_GT(out.width, 0);
    EXPECT_EQ(out.rgb.size(), static_cast<size_t>(out.width) * out.height * 3);
  }
  BitmapPixels out;
  EXPECT_FALSE(resources.ReadBitmap(9999, &out));
}

TEST(EmbeddedBitmapResourcesTest, TheBuiltInPicturesAreCompiledIn) {
  EmbeddedBitmapResources resources;
  EXPECT_EQ(kEmbeddedPictureCount, kPictureResourceCount);
  ExpectBuiltInPictureSet(&resources);
}

TEST(EmbeddedBitmapResourcesTest, AMissingPictureLeavesTheBufferAlone) {
  EmbeddedBitmapResources resources;
  std::vector<uint8_t> bytes = {1, 2, 3};
  for (int id : {0, -1, 243, 102, 9999}) {
    EXPECT_FALSE(resources.ReadPictureBytes(id, &bytes)) << id;
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3})) << id;
  }
}

}  // namespace
