// A user's picture folder on the real Windows file system, decoded by OLE pictures: every odd
// or broken file ends in its picture shown or in the folder's failure, never in a crash.
#include <functional>

#include "pictures/picture_cycle.h"
#include "pictures/picture_source.h"
#include "settings/settings_store.h"
#include "unit/picture_decoder_contract.h"
#include "win32/win32_fixture.h"

namespace {

class PictureFolderTest : public Win32Test {
 protected:
  void TearDown() override {
    ReleasePictureGrid();
    ReleasePicture();
    gPictureCycle = PictureCycle{};
    Win32Test::TearDown();
  }
};

TEST_F(PictureFolderTest, EachOddFileShowsOrFailsTheFolder) {
  const Bytes jpeg = ReadFixture("quadrants.jpg");
  ASSERT_FALSE(jpeg.empty());
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> make;
    bool loads;
  };
  const Case cases[] = {
      {"a baseline JPEG", [&](const TempFolder& t) { t.AddFile("photo.jpg", jpeg); }, true},
      {"a BMP named .gif (decoded by its content)",
       [&](const TempFolder& t) { t.AddFile("odd.gif", QuadrantBmp24(40, 30)); }, true},
      {"a 16-bit BMP", [&](const TempFolder& t) { t.AddFile("a.bmp", QuadrantBmp16(40, 30)); },
       true},
      {"an RLE8 BMP", [&](const TempFolder& t) { t.AddFile("a.bmp", QuadrantBmpRle8(40, 30)); },
       true},
      {"an animated GIF",
       [&](const TempFolder& t) { t.AddFile("a.gif", QuadrantGif(40, 30, 4, false)); }, true},
      {"a transparent GIF",
       [&](const TempFolder& t) { t.AddFile("a.gif", QuadrantGif(40, 30, 1, true)); }, true},
      {"a name in the ANSI code page",
       [&](const TempFolder& t) { t.AddFileW(L"\u00e9t\u00e9.jpg", jpeg); }, true},
      // The search's ANSI name of a file outside the code page cannot be opened again.
      {"a name outside the ANSI code page",
       [&](const TempFolder& t) {
         t.AddFileW(L"\u5199\u771f.jpg", jpeg);
         EXPECT_EQ(CountPictureFiles(t.path(), "*.jpg"), 1);  // found, as "??.jpg"
       },
       false},
      {"a transparent PNG named .jpg",
       [&](const TempFolder& t) { t.AddFile("a.jpg", ReadFixture("transparent-png.jpg")); },
       false},
      {"a zero-byte file", [&](const TempFolder& t) { t.AddFile("a.jpg"); }, false},
      {"a truncated JPEG",
       [&](const TempFolder& t) { t.AddFile("a.jpg", Truncated(jpeg, jpeg.size() / 2)); }, false},
      {"a corrupt JPEG", [&](const TempFolder& t) { t.AddFile("a.jpg", Scrambled(jpeg, 200)); },
       false},
      {"a JPEG declaring 30000 x 30000",
       [&](const TempFolder& t) { t.AddFile("a.jpg", WithJpegSize(jpeg, 30000, 30000)); }, false},
      {"a BMP declaring 30000 x 30000",
       [&](const TempFolder& t) { t.AddFile("a.bmp", HugeBmp(30000, 30000)); }, false},
      {"a 250-character name (the path is too long)",
       [&](const TempFolder& t) {
         t.AddFileW(std::wstring(246, L'n') + L".jpg", jpeg);
         EXPECT_EQ(CountPictureFiles(t.path(), "*.jpg"), 1);
       },
       false},
      {"a folder named .jpg", [&](const TempFolder& t) { t.AddFolder("dir.jpg"); }, false},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    c.make(folder);
    EXPECT_EQ(ChooseOnlyFromFolder(folder.path()), c.loads) << c.what;
  }
  EXPECT_FALSE(ChooseOnlyFromFolder("C:\\nonexistent\\sorvane\\pictures\\")) << "a missing folder";
}

TEST_F(PictureFolderTest, AFileLockedByAnotherProgramFailsTheFolder) {
  TempFolder folder;
  folder.AddFile("locked.jpg", ReadFixture("quadrants.jpg"));
  HANDLE lock = CreateFileA((folder.path() + "locked.jpg").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ChooseOnlyFromFolder(folder.path()));
  CloseHandle(lock);
  EXPECT_TRUE(ChooseOnlyFromFolder(folder.path()));
}

}  // namespace
