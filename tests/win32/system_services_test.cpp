// The current directory, the wildcard file search and the calendar on the real system.
#include <algorithm>

#include "common/calendar_days.h"
#include "settings/run_options.h"
#include "settings/settings_store.h"
#include "unit/pick_check.h"
#include "win32/win32_fixture.h"

namespace {

class FileSystemTest : public Win32Test {};

TEST_F(FileSystemTest, SearchFindsMatchingFilesButNoFolders) {
  TempFolder folder;
  folder.AddFile("a.jpg");
  folder.AddFile("B.JPG");
  folder.AddFile("c.gif");
  folder.AddFile("d.jpg.txt");
  folder.AddFolder("e.jpg");

  std::vector<std::string> found = files_.FindFiles(folder.path(), "*.jpg");
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"B.JPG", "a.jpg"}));
  EXPECT_EQ(CountPictureFiles(folder.path(), "*.gif"), 1);
  EXPECT_EQ(CountPictureFiles(folder.path(), "*.bmp"), 0);
  EXPECT_EQ(CountPictureFiles(folder.path() + "missing\\", "*.jpg"), 0);
}

TEST_F(FileSystemTest, SearchSkipsHiddenAndSystemFiles) {
  struct Case {
    const char* name;
    DWORD attributes;
    bool found;
  };
  const Case cases[] = {
      {"hidden.jpg", FILE_ATTRIBUTE_HIDDEN, false},
      {"system.jpg", FILE_ATTRIBUTE_SYSTEM, false},
      {"both.jpg", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},
      {"plain.jpg", FILE_ATTRIBUTE_NORMAL, true},
      {"readonly.jpg", FILE_ATTRIBUTE_READONLY, true},
      {"archive.jpg", FILE_ATTRIBUTE_ARCHIVE, true},
  };
  TempFolder folder;
  std::vector<std::string> want;
  for (const Case& c : cases) {
    folder.AddFile(c.name);
    ASSERT_TRUE(SetFileAttributesA((folder.path() + c.name).c_str(), c.attributes)) << c.name;
    if (c.found) want.push_back(c.name);
  }
  std::vector<std::string> found = files_.FindFiles(folder.path(), "*.jpg");
  std::sort(found.begin(), found.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(found, want);
  EXPECT_EQ(CountPictureFiles(folder.path(), "*.jpg"), static_cast<int>(want.size()));
  // Plain again, so that the folder can be removed.
  for (const Case& c : cases) {
    SetFileAttributesA((folder.path() + c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// The names the system's own searches find in odd ways: by the short name ("y.jpgx" is
// Y~....JPG, "z.gif~" Z~....GIF), with "*" spanning dots, case aside, outside the ANSI code page.
void AddOddlyMatchedNames(const TempFolder& folder) {
  for (const char* name : {"a.jpg", "B.JPG", "c.gif", "d.jpg.txt", "x.jpeg", "y.jpgx", "z.gif~",
                           "two.gif.jpg", "Upper.BMP", "lower.bmp", "noext", ".dot.jpg",
                           "long name with spaces.jpg", "bmp", "a.b.c.bmp"}) {
    folder.AddFile(name);
  }
  folder.AddFileW(L"\u00e9t\u00e9.gif", {});  // in the ANSI code page
  folder.AddFileW(L"\u5199\u771f.jpg", {});   // outside it: "??.jpg"
  folder.AddFileW(L"g\u0131f.GIF", {});       // a dotless i
  folder.AddFolder("e.jpg");
  folder.AddFile("hidden.bmp");
  SetFileAttributesA((folder.path() + "hidden.bmp").c_str(), FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(FileSystemTest, OneWalkForSeveralPatternsGivesWhatEachSearchGives) {
  TempFolder folder;
  AddOddlyMatchedNames(folder);
  struct Case {
    std::string folderText;
    std::vector<const char*> patterns;
  };
  const Case cases[] = {
      {folder.path(), {"*.jpg", "*.gif", "*.bmp"}},
      {folder.path(), {"*.BMP", "*.jpg"}},
      {folder.path().substr(0, folder.path().size() - 1) + "/", {"*.jpg", "*.gif"}},
      {folder.path() + "a", {"*.jpg", "*.bmp"}},  // a prefix without its separator
      {folder.path(), {"*", "?.gif", "*.j*"}},    // not plain: pattern by pattern
      {folder.path() + "missing\\", {"*.jpg", "*.gif"}},
      {folder.path(), {}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> each;
    for (const char* pattern : c.patterns) each.push_back(files_.FindFiles(c.folderText, pattern));
    EXPECT_EQ(files_.FindFilesByPattern(c.folderText, c.patterns), each) << c.folderText;
  }
  // The short names do count: the searches find these too.
  const std::vector<std::vector<std::string>> found =
      files_.FindFilesByPattern(folder.path(), {"*.jpg", "*.gif"});
  EXPECT_EQ(std::count(found[0].begin(), found[0].end(), "y.jpgx"), 1);
  EXPECT_EQ(std::count(found[1].begin(), found[1].end(), "z.gif~"), 1);
  SetFileAttributesA((folder.path() + "hidden.bmp").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileSystemTest, EachDrawPicksWhatTheSearchesGave) {
  TempFolder folder;
  AddOddlyMatchedNames(folder);
  ExpectEachDrawPicksWhatTheSearchesGave(&files_, folder.path());
  SetFileAttributesA((folder.path() + "hidden.bmp").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileSystemTest, CurrentDirectoryFollowsChangesAndRefusesMissingFolders) {
  TempFolder folder;
  ASSERT_TRUE(files_.ChangeDirectory(folder.path()));
  std::string current = files_.CurrentDirectory();
  EXPECT_EQ(current + "\\", folder.path());
  EXPECT_FALSE(files_.ChangeDirectory(folder.path() + "missing"));
  EXPECT_FALSE(files_.ChangeDirectory(""));
  EXPECT_EQ(files_.CurrentDirectory(), current);
}

// The picture folder rules over the real file search: the load keeps the stored folder and flag
// and stays in the current directory; the run shows the folder only when it has pictures.
TEST_F(FileSystemTest, MyPicturesStayOnOnlyForAFolderWithPictures) {
  TempFolder bmpOnly, empty;
  bmpOnly.AddFile("only.bmp");
  struct Case {
    std::string folder;
    bool showMyPics;  // for the run
    std::string picturePath;
  };
  const Case cases[] = {
      {bmpOnly.path(), true, bmpOnly.path()},
      {empty.path(), false, empty.path()},
      {empty.path() + "missing", false, empty.path() + "missing\\"},
  };
  for (const Case& c : cases) {
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    // A key holding only "Show My Pics" = 1 and the folder.
    class Key : public SettingsKey {
     public:
      explicit Key(const std::string& path) : path_(path) {}
      bool QueryDword(const char* name, uint32_t* value) override {
        if (std::string(name) != "Show My Pics") return false;
        *value = 1;
        return true;
      }
      bool QueryBytes(const char* name, char* buffer, uint32_t capacity, uint32_t* size) override {
        if (std::string(name) != "Picture Path" || path_.size() + 1 > capacity) return false;
        std::copy(path_.c_str(), path_.c_str() + path_.size() + 1, buffer);
        *size = static_cast<uint32_t>(path_.size() + 1);
        return true;
      }
      void WriteDword(const char*, uint32_t) override {}
      void WriteString(const char*, const char*) override {}
      bool Close(std::string*) override { return true; }
      std::string path_;
    };
    struct Store : SettingsStore {
      std::string path;
      std::unique_ptr<SettingsKey> OpenForRead() override { return std::make_unique<Key>(path); }
      std::unique_ptr<SettingsKey> OpenForWrite(std::string*) override { return nullptr; }
      std::string Location() const override { return path; }
    } store;
    store.path = c.folder;
    gPlatform.settings = &store;
    gSettings = DefaultSettings();
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(gSettings.showMyPics, 1) << c.folder;
    EXPECT_EQ(gSettings.picturePath, c.picturePath) << c.folder;
    StartRunOptions(gSettings);
    EXPECT_EQ(gRunOptions.showMyPics, c.showMyPics) << c.folder;
    char after[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, after);
    EXPECT_STREQ(after, folder) << c.folder;
  }
}

TEST_F(FileSystemTest, CalendarAgreesWithTheSystemClock) {
  SYSTEMTIME before;
  GetLocalTime(&before);
  const CalendarTime now = calendar_.Now();
  EXPECT_EQ(now.year, before.wYear);
  EXPECT_EQ(now.month, before.wMonth - 1);
  EXPECT_EQ(now.yearDay, DayOfYear(before.wYear, before.wMonth - 1, before.wDay));
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LE(now.millisecond, 999);
  EXPECT_GT(now.epochSeconds, 1600000000);  // after 2020
}

TEST(LessMotionTest, FollowsTheSystemsClientAreaAnimations) {
  // Changed for this session only (no profile write), and put back afterwards.
  BOOL before = TRUE;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &before, 0));
  for (BOOL animations : {FALSE, TRUE}) {
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0,
                                      reinterpret_cast<void*>(static_cast<INT_PTR>(animations)),
                                      0));
    EXPECT_EQ(SystemAsksForLessMotion(), animations == FALSE);
  }
  SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0,
                        reinterpret_cast<void*>(static_cast<INT_PTR>(before)), 0);
}

}  // namespace
