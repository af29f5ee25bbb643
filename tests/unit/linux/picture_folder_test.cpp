// A user's picture folder on the real file system, decoded by the real decoder: every odd or
// broken file ends in its picture shown or in the folder's failure, never in a crash or a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "host/linux/system_services.h"
#include "host/saver_records.h"
#include "pictures/linux/gdk_picture_decoder.h"
#include "pictures/picture_cycle.h"
#include "pictures/picture_source.h"
#include "settings/saver_settings.h"
#include "unit/linux/temp_folder.h"
#include "unit/picture_decoder_contract.h"

namespace {

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class PictureFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gPlatform;
    gPlatform.files = &files_;
    gPlatform.pictures = &decoder_;
  }
  void TearDown() override {
    ReleasePictureRecords();
    gPlatform = saved_;
    ResetSaverRecords();
  }

  bool ChooseFromFolder(const std::string& folder) { return ChooseOnlyFromFolder(folder); }

  PosixFileSystem files_;
  GdkPictureDecoder decoder_;

 private:
  Platform saved_;
};

TEST_F(PictureFolderTest, EachOddFileShowsOrFailsTheFolder) {
  for (const FolderFile& f : FolderFiles()) {
    TempFolder folder;
    folder.Write(f.name, AsText(f.bytes));
    EXPECT_EQ(ChooseFromFolder(folder.path() + "/"), f.loads) << f.what;
  }
}

TEST_F(PictureFolderTest, OddNamesAndOddFilesOfTheLinuxFileSystem) {
  const Bytes jpeg = ReadFixture("quadrants.jpg");
  ASSERT_FALSE(jpeg.empty());
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> make;
    bool loads;
  };
  const Case cases[] = {
      {"upper-case extensions",
       [&](const TempFolder& t) { t.Write("PHOTO.JPG", AsText(QuadrantBmp24(40, 30))); }, true},
      {"a non-ASCII name",
       [&](const TempFolder& t) { t.Write("\xc3\xa9t\xc3\xa9 \xe5\x86\x99.jpg", AsText(jpeg)); },
       true},
      {"a 250-byte name (the path is too long)",
       [&](const TempFolder& t) {
         t.Write(std::string(246, 'n') + ".jpg", AsText(jpeg));
         EXPECT_EQ(files_.FindFiles(t.path() + "/", "*.jpg").size(), 1u);
       },
       false},
      {"a symbolic link loop",
       [&](const TempFolder& t) {
         std::filesystem::create_symlink(t.path() + "/loop.jpg", t.path() + "/loop.jpg");
       },
       false},
      {"a pipe", [&](const TempFolder& t) { mkfifo((t.path() + "/pipe.jpg").c_str(), 0644); },
       false},
      {"a folder named .jpg",
       [&](const TempFolder& t) { std::filesystem::create_directory(t.path() + "/dir.jpg"); },
       false},
      {"no picture at all", [&](const TempFolder& t) { t.Write("notes.txt", "hello"); }, false},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    c.make(folder);
    EXPECT_EQ(ChooseFromFolder(folder.path() + "/"), c.loads) << c.what;
  }
  EXPECT_FALSE(ChooseFromFolder("/nonexistent/sorvane/pictures/")) << "a missing folder";
}

TEST_F(PictureFolderTest, AnUnreadableFileFailsTheFolder) {
  TempFolder folder;
  folder.Write("locked.jpg", AsText(ReadFixture("quadrants.jpg")));
  chmod(folder.path().c_str(), 0755);
  chmod((folder.path() + "/locked.jpg").c_str(), 0);
  // Root reads everything: the test reads as nobody then.
  const bool root = geteuid() == 0;
  if (root) { ASSERT_EQ(seteuid(65534), 0); }
  const bool loaded = ChooseFromFolder(folder.path() + "/");
  if (root) { ASSERT_EQ(seteuid(0), 0); }
  EXPECT_FALSE(loaded);
}

// A file seen by the walk and deleted before it is read.
class VanishingFileSystem : public PosixFileSystem {
 public:
  std::vector<std::vector<std::string>> FindFilesByPattern(
      const std::string& folder, const std::vector<const char*>& patterns) override {
    std::vector<std::vector<std::string>> found =
        PosixFileSystem::FindFilesByPattern(folder, patterns);
    for (const std::vector<std::string>& names : found) {
      for (const std::string& name : names) std::filesystem::remove(folder + name);
    }
    return found;
  }
};

TEST_F(PictureFolderTest, FilesVanishingBetweenTheWalkAndTheReadFailTheFolder) {
  VanishingFileSystem vanishing;
  gPlatform.files = &vanishing;
  TempFolder folder;
  folder.Write("gone.jpg", AsText(ReadFixture("quadrants.jpg")));
  EXPECT_FALSE(ChooseFromFolder(folder.path() + "/"));
}

TEST_F(PictureFolderTest, ReadingRefusesWhatIsNoPlainFileWithoutWaiting) {
  TempFolder folder;
  const std::string pipe = folder.path() + "/pipe.jpg";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  folder.Write("big.bmp", std::string(2000, 'x'));
  std::vector<uint8_t> bytes = {1, 2, 3};
  EXPECT_FALSE(files_.ReadFileBytes(pipe, 1000, &bytes));  // would block a plain open
  EXPECT_FALSE(files_.ReadFileBytes(folder.path(), 1000, &bytes));
  EXPECT_FALSE(files_.ReadFileBytes(folder.path() + "/big.bmp", 1999, &bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_TRUE(files_.ReadFileBytes(folder.path() + "/big.bmp", 2000, &bytes));
  EXPECT_EQ(bytes.size(), 2000u);
}

}  // namespace
