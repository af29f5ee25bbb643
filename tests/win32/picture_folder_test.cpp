// A user's picture folder on the real Windows file system, decoded by OLE pictures: every odd
// or broken file ends in its picture shown or in the folder's failure, never in a crash.
#include "pictures/picture_cycle.h"
#include "pictures/picture_source.h"
#include "settings/settings_store.h"
#include "unit/picture_decoder_contract.h"
#include "win32/win32_fixture.h"

namespace {

class PictureFolderTest : public Win32Test {
 protected:
  void TearDown() override {
    ReleasePictureRecords();
    Win32Test::TearDown();
  }
};

TEST_F(PictureFolderTest, EachOddFileShowsOrFailsTheFolder) {
  for (const FolderFile& f : FolderFiles()) {
    TempFolder folder;
    folder.AddFile(f.name, f.bytes);
    EXPECT_EQ(ChooseOnlyFromFolder(folder.path()), f.loads) << f.what;
  }
}

TEST_F(PictureFolderTest, OddNamesOfTheWindowsFileSystem) {
  const Bytes jpeg = ReadFixture("quadrants.jpg");
  ASSERT_FALSE(jpeg.empty());
  const std::wstring names[] = {
      L"\u00e9t\u00e9.jpg",               // in the ANSI code page: shows
      L"\u5199\u771f.jpg",                // outside it: found as "??.jpg", cannot be opened
      std::wstring(246, L'n') + L".jpg",  // folder and name past 259 characters
  };
  const bool loads[] = {true, false, false};
  for (int i = 0; i < 3; ++i) {
    TempFolder folder;
    folder.AddFileW(names[i], jpeg);
    EXPECT_EQ(CountPictureFiles(folder.path(), "*.jpg"), 1) << i;
    EXPECT_EQ(ChooseOnlyFromFolder(folder.path()), loads[i]) << i;
  }
  TempFolder withFolder;
  withFolder.AddFolder("dir.jpg");
  EXPECT_FALSE(ChooseOnlyFromFolder(withFolder.path())) << "a folder named .jpg";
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
