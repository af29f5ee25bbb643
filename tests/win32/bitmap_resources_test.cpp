// The bitmap loader over the resources linked into this program, the same as the saver's.
#include <string>
#include <vector>

#include "unit/picture_set_check.h"
#include "win32/win32_fixture.h"

namespace {

// The colour GetPixel gives for every step-th pixel of the bitmap, compared with the loader's.
void ExpectSameAsGetPixel(int id, const BitmapPixels& pixels, int step) {
  HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
  ASSERT_NE(bitmap, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  // GetPixel reads through a device context, so the bitmap is selected into one; the previous
  // object is kept to be put back.
  HGDIOBJ old = SelectObject(dc, bitmap);
  int mismatches = 0;
  // The index counts pixels row by row from the top: at width 3, index 5 is x 2, y 1. The loader's
  // bytes must follow the same order, three per pixel without row padding.
  for (int i = 0; i < pixels.width * pixels.height; i += step) {
    const int x = i % pixels.width, y = i / pixels.width;
    const COLORREF c = GetPixel(dc, x, y);
    const uint8_t* rgb = &pixels.rgb[static_cast<size_t>(i) * 3];
    if (GetRValue(c) != rgb[0] || GetGValue(c) != rgb[1] || GetBValue(c) != rgb[2]) {
      // Reports the first three mismatches in detail; the rest are only counted.
      if (++mismatches <= 3) ADD_FAILURE() << "bitmap " << id << " pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(mismatches, 0) << "bitmap " << id;
  // A bitmap cannot be deleted while a device context holds it, so the old object goes back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(BitmapResources, EveryBitmapLoadsTopRowFirstWithGetPixelsColours) {
  ModuleBitmapResources resources;
  struct Case {
    int id, width, height, step;
  };
  // The larger bitmaps are sampled, as GetPixel is slow. Each step above 1 shares no factor with
  // its width, so successive rows are sampled at shifting columns instead of the same few.
  const Case cases[] = {
      {101, 3, 3, 1},     {102, 3072, 32, 7}, {103, 3072, 32, 7},     {104, 557, 480, 97},
      {105, 256, 128, 3}, {106, 3, 3, 1},     {1104, 1114, 960, 389},
  };
  for (const Case& c : cases) {
    BitmapPixels pixels;
    ASSERT_TRUE(resources.ReadBitmap(c.id, &pixels)) << c.id;
    EXPECT_EQ(pixels.width, c.width) << c.id;
    EXPECT_EQ(pixels.height, c.height) << c.id;
    // This must stop the test on a wrong size, because the comparison below indexes rgb by the
    // bitmap's dimensions.
    ASSERT_EQ(pixels.rgb.size(), static_cast<size_t>(c.width) * c.height * 3) << c.id;
    ExpectSameAsGetPixel(c.id, pixels, c.step);
  }
}

TEST(BitmapResources, GlyphStripsAreNotBlank) {
  ModuleBitmapResources resources;
  for (int id : {102, 103}) {
    BitmapPixels pixels;
    ASSERT_TRUE(resources.ReadBitmap(id, &pixels));
    size_t lit = 0;
    // Counts channel bytes, not pixels. A strip of 3072 x 32 has 294912 of them, so more than 5898
    // must be above 128.
    for (uint8_t v : pixels.rgb) lit += v > 128;
    EXPECT_GT(lit, pixels.rgb.size() / 50) << id;
  }
}

TEST(BitmapResources, AnUnknownIdIsRefused) {
  ModuleBitmapResources resources;
  BitmapPixels pixels;
  EXPECT_FALSE(resources.ReadBitmap(107, &pixels));
  EXPECT_FALSE(resources.ReadBitmap(9999, &pixels));
  EXPECT_EQ(pixels.width, 0);
}

TEST(BitmapResources, TheBuiltInPicturesAreLinkedInAsIpicResources) {
  ModuleBitmapResources resources;
  ExpectBuiltInPictureSet(&resources);
}

TEST(BitmapResources, AMissingPictureLeavesTheBufferAlone) {
  ModuleBitmapResources resources;
  std::vector<uint8_t> bytes = {1, 2, 3};
  // 102 is a bitmap, not a picture; 65536 + 201 would wrap onto 201 if it reached the module.
  for (int id : {0, -1, 243, 102, 9999, 65536 + 201}) {
    EXPECT_FALSE(resources.ReadPictureBytes(id, &bytes)) << id;
    // The buffer is shared by all the ids, so each refusal must leave it as it was for the next.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3})) << id;
  }
}

}  // namespace

namespace {

TEST(ProgramResources, DescriptionIconAndManifestAreLinkedIn) {
  HMODULE module = GetModuleHandleA(nullptr);
  char text[64] = {};
  ASSERT_GT(LoadStringA(module, 1, text, sizeof(text)), 0);
  EXPECT_STREQ(text, "Sorvane Ellivar 3D");
  EXPECT_NE(LoadIconA(module, MAKEINTRESOURCEA(100)), nullptr);

  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr);
  const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  // Resource data has no terminating null to rely on, so the length comes from SizeofResource.
  const std::string manifest(data, SizeofResource(module, found));
  EXPECT_NE(manifest.find("PerMonitorV2, PerMonitor"), std::string::npos);
  EXPECT_NE(manifest.find("true/pm"), std::string::npos);
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
}

}  // namespace
